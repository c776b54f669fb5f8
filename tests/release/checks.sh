# The common start of the release checks (check_deb.sh, check_metadata.sh, check_windows_zip.sh),
# sourced by each: a temporary folder removed on every exit, and pass/fail lines where a failure is
# recorded and the checks go on; the script ends with `exit $status`.
# shellcheck shell=bash disable=SC2034

tmp=
status=0

# checks_begin NAME: the temporary folder $tmp, removed on exit, on an interruption too.
checks_begin() {
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-$1.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
  trap 'echo "FAIL: interrupted"; exit 1' INT TERM HUP
}

pass() { echo "ok    $*"; }

# A failed check: shown, and the script's exit status becomes 1.
fail() {
  echo "FAIL  $*"
  status=1
}
