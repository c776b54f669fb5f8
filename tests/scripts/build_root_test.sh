#!/usr/bin/env bash
# scripts/test.sh removes build folders from below its build root, so the root it accepts is checked
# before anything else runs: every root that could take sources with it is refused (exit 2, one line),
# and a safe one gets as far as the first step. Stand-ins for dpkg-query and shellcheck on PATH keep
# the run from installing anything and end it at its first step, before any folder is removed.
# Usage: build_root_test.sh SOURCE_DIR
set -uo pipefail
root=$(cd "${1:?usage: build_root_test.sh SOURCE_DIR}" && pwd -P)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-build-root.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

mkdir "$tmp/bin"
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$tmp/bin/dpkg-query"
printf '#!/bin/sh\necho reached >"%s/reached"\nexit 42\n' "$tmp" >"$tmp/bin/shellcheck"
chmod +x "$tmp/bin/dpkg-query" "$tmp/bin/shellcheck"

failures=0
# expect refuse|accept ROOT WHAT
expect() {
  local output status
  rm -f "$tmp/reached"
  output=$(PATH="$tmp/bin:$PATH" QUORVALE_BUILD_ROOT=$2 timeout 60 bash "$root/scripts/test.sh" 2>&1 >/dev/null)
  status=$?
  if [ "$1" = refuse ]; then
    if [ $status -eq 2 ] && [ ! -e "$tmp/reached" ] && [[ $output =~ [^[:space:]] ]] && [[ $output != *$'\n'* ]]; then
      echo "ok    refused $3 ($2): $output"
      return
    fi
  elif [ $status -eq 42 ] && [ -e "$tmp/reached" ]; then
    echo "ok    accepted $3 ($2)"
    return
  fi
  echo "FAIL: expected to $1 $3 ($2): exit $status, reached the first step: $([ -e "$tmp/reached" ] && echo yes || echo no), said: $output" >&2
  failures=$((failures + 1))
}

expect refuse build "a relative path"
expect refuse / "the file system's root"
expect refuse "$HOME" "the home folder"
expect refuse "$root" "the checkout"
expect refuse "$root/" "the checkout, with a slash"
expect refuse "$root/tests" "a source folder"
expect refuse "$root/buildx" "a folder of the checkout named like build"
expect refuse "$root/build/../world" "a source folder reached through build/"
expect refuse "$(dirname "$root")" "the folder holding the checkout"
expect refuse "$(dirname "$(dirname "$root")")" "a folder further up"
ln -s "$root/tests" "$tmp/link"
expect refuse "$tmp/link" "a link to a source folder"
expect accept "$root/build" "the checkout's build folder"
expect accept "$root/build/ci" "a folder under build/"
expect accept "$tmp/out" "a folder outside the checkout"

[ $failures -eq 0 ] || exit 1
echo "passed: build roots"
