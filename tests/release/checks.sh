# The steps the release checks share (check_deb.sh, check_windows_zip.sh, check_dist.sh,
# check_metadata.sh, version_bump.sh), sourced by each on top of the tests' pass-and-fail vocabulary
# (tests/support/check.sh): the release's facts of a build tree, making a package with cpack, the
# Windows program's imports, and the build machine's paths and names that no artefact may hold.
# shellcheck shell=bash disable=SC2034,SC2154

# shellcheck source=tests/support/check.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/check.sh"

# checks_facts BUILD_DIR: reads the release's version, date and artefacts' names that the configure of
# BUILD_DIR wrote (QUORVALE_VERSION, QUORVALE_DEB...); the script ends where there are none.
checks_facts() {
  if [ ! -f "$1/release-facts.sh" ]; then
    echo "FAIL: no $1/release-facts.sh (configure that tree first)" >&2
    exit 1
  fi
  # shellcheck source=/dev/null
  source "$1/release-facts.sh"
}

# checks_cpack GENERATOR BUILD_DIR FILE: makes the packages of BUILD_DIR with the script's $cpack into
# $tmp/out and prints the path of FILE among them; the script ends, with cpack's log, where there is none.
checks_cpack() {
  if ! "$cpack" -G "$1" --config "$2/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
    echo "FAIL: cpack failed:" >&2
    cat "$tmp/cpack.log" >&2
    exit 1
  fi
  if [ ! -f "$tmp/out/$3" ]; then
    echo "FAIL: no $3; cpack made: $(ls "$tmp/out")" >&2
    exit 1
  fi
  echo "$tmp/out/$3"
}

# checks_imports EXE WHAT: WHAT imports only the DLLs every Windows system has (read with the script's
# $objdump, by tests/windows/check_imports.sh of its $source_dir).
checks_imports() {
  local output
  if output=$(OBJDUMP=$objdump bash "$source_dir/tests/windows/check_imports.sh" "$1"); then
    pass "$2 imports only system DLLs: $(grep -o '[^ ]*\.dll' <<<"$output" | tr '\n' ' ')"
  else
    fail "imports: $output"
  fi
}

# checks_missing FILE STRING...: prints, each after a space and quoted, the STRINGs that FILE lacks.
checks_missing() {
  local file=$1 needle
  shift
  for needle; do
    grep -qF -- "$needle" "$file" || printf " '%s'" "$needle"
  done
}
