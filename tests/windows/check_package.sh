#!/usr/bin/env bash
# Runs cpack on the Windows build into a temporary folder and checks the ZIP a player downloads: one
# folder holding quorvale.exe as built, the default setup.txt and HOWTOPLAY.txt.
set -uo pipefail
build=${1:?usage: check_package.sh windows-build-dir cpack source-dir}
cpack=${2:?}
source_dir=${3:?}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

if ! "$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  echo "FAIL: cpack failed:"
  cat "$tmp/cpack.log"
  exit 1
fi
archives=("$tmp"/out/*.zip)
if [ ${#archives[@]} -ne 1 ] || [ ! -f "${archives[0]}" ]; then
  echo "FAIL: expected one ZIP, found: ${archives[*]}"
  exit 1
fi
archive=${archives[0]}
echo "archive $(basename "$archive"):"
(cd "$tmp" && cmake -E tar tf "$archive") | sort | tee "$tmp/list.txt" | sed 's/^/  /'
top=$(basename "$archive" .zip)
printf '%s\n' "$top/HOWTOPLAY.txt" "$top/quorvale.exe" "$top/setup.txt" >"$tmp/expected.txt"
status=0
if ! diff -u "$tmp/expected.txt" <(grep -v '/$' "$tmp/list.txt"); then
  echo "FAIL: the archive does not hold exactly quorvale.exe, setup.txt and HOWTOPLAY.txt in $top/"
  exit 1
fi
mkdir "$tmp/unpacked"
(cd "$tmp/unpacked" && cmake -E tar xf "$archive")
cmp -s "$tmp/unpacked/$top/quorvale.exe" "$build/platform/quorvale.exe" || {
  echo "FAIL: the packed quorvale.exe is not the built one"
  status=1
}
cmp -s "$tmp/unpacked/$top/setup.txt" "$source_dir/setup.txt" || {
  echo "FAIL: the packed setup.txt is not the default one"
  status=1
}
grep -q 'setup.txt' "$tmp/unpacked/$top/HOWTOPLAY.txt" || {
  echo "FAIL: HOWTOPLAY.txt does not explain the settings"
  status=1
}
[ $status -eq 0 ] && echo "ok    $(basename "$archive") holds the game, the default settings and how to play"
exit $status
