#!/usr/bin/env bash
# Makes the Windows ZIP from the cross build with cpack and checks what a player downloads: one folder
# holding quorvale.exe, the default setup.txt and HOWTOPLAY.txt; the exe stripped, with its icon
# (16, 32, 48, 256), version information and manifest read back from the file, importing only system
# DLLs; the names and the version are those the tree's configure wrote. With "play", the exe from the
# ZIP is then played under Wine by the Wine test's frame scenario.
# Usage: check_windows_zip.sh WINDOWS_BUILD CPACK SOURCE_DIR [play]
# (the frame scenario also needs the Wine test's programs in QUORVALE_WORLD_EXE and the rest)
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
build=${1:?usage: check_windows_zip.sh WINDOWS_BUILD CPACK SOURCE_DIR [play]}
cpack=${2:?}
source_dir=${3:?}
mode=${4:-check}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
# shellcheck source=tests/release/checks.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/checks.sh"
check_begin zip
checks_facts "$build"
version=$QUORVALE_VERSION

top=$QUORVALE_WINDOWS_TOP
archive=$(checks_cpack ZIP "$build" "$QUORVALE_WINDOWS_ZIP") || exit 1
mkdir "$tmp/unpacked"
(cd -- "$tmp/unpacked" && cmake -E tar xf "$archive")
exe=$tmp/unpacked/$top/quorvale.exe

if [ "$mode" = play ]; then
  QUORVALE_EXE=$exe bash "$source_dir/tests/windows/wine_play.sh" frame
  exit $?
fi

(cd -- "$tmp/unpacked" && find . -type f | sed 's|^\./||' | sort) >"$tmp/list.txt"
printf '%s\n' "$top/HOWTOPLAY.txt" "$top/quorvale.exe" "$top/setup.txt" >"$tmp/expected.txt"
if diff -u "$tmp/expected.txt" "$tmp/list.txt"; then
  pass "$top.zip holds quorvale.exe, setup.txt and HOWTOPLAY.txt in $top/"
else
  fail "the archive does not hold exactly quorvale.exe, setup.txt and HOWTOPLAY.txt in $top/"
fi
cmp -s "$tmp/unpacked/$top/setup.txt" "$source_dir/setup.txt" || fail "the packed setup.txt is not the default one"
grep -q 'setup.txt' "$tmp/unpacked/$top/HOWTOPLAY.txt" || fail "HOWTOPLAY.txt does not explain the settings"
[ -f "$exe" ] || exit 1

# Stripped: no debug sections and no symbol table left.
if "$objdump" -h "$exe" | grep -q ' \.debug_'; then
  fail "quorvale.exe in the ZIP keeps debug sections"
elif [ "$("$objdump" -t "$exe" | grep -c '^\[')" -ne 0 ]; then
  fail "quorvale.exe in the ZIP keeps its symbol table"
else
  pass "quorvale.exe is stripped: $(stat -c %s "$exe") bytes, built $(stat -c %s "$build/platform/quorvale.exe")"
fi

# The icon group: the first one is what Explorer shows.
if wrestool --extract --type=14 --name=1 "$exe" >"$tmp/icon.ico" 2>"$tmp/wrestool.log" &&
  sizes=$(icotool --list "$tmp/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | sort -n |
    tr '\n' ' ') && [ "$sizes" = "16x16 32x32 48x48 256x256 " ]; then
  pass "icon resource with sizes $sizes"
else
  fail "icon resource: sizes '${sizes:-none}' $(cat "$tmp/wrestool.log")"
fi

# Version information: the fixed part (after its signature and structure version) holds the file and
# product versions; then the version strings.
if wrestool --extract --raw --type=16 "$exe" >"$tmp/version.bin" 2>/dev/null && [ -s "$tmp/version.bin" ]; then
  words=$(od -An -v -tx4 -w4 "$tmp/version.bin" | tr -d ' ' | grep -A5 -m1 '^feef04bd$' | tail -n4 | tr '\n' ' ')
  read -r file_ms file_ls product_ms product_ls <<<"$words"
  dotted() { echo "$((0x$1 >> 16)).$((0x$1 & 0xffff)).$((0x$2 >> 16)).$((0x$2 & 0xffff))"; }
  strings=$(tr -d '\0' <"$tmp/version.bin")
  if [ -n "${product_ls:-}" ] && [ "$(dotted "$file_ms" "$file_ls")" = "$version.0" ] &&
    [ "$(dotted "$product_ms" "$product_ls")" = "$version.0" ] &&
    grep -q "FileVersion$version" <<<"$strings" && grep -q "ProductVersion$version" <<<"$strings" &&
    grep -q 'ProductNameQuorvale' <<<"$strings"; then
    pass "version resource: file and product version $version.0, ProductVersion \"$version\""
  else
    fail "version resource does not carry $version (fixed part: ${words:-none})"
  fi
else
  fail "no version resource"
fi

# The manifest.
if wrestool --extract --raw --type=24 --name=1 "$exe" >"$tmp/manifest.xml" 2>/dev/null && [ -s "$tmp/manifest.xml" ]; then
  missing=$(checks_missing "$tmp/manifest.xml" 'level="asInvoker"' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
    '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '>PerMonitorV2' '>true/pm<')
  if [ -z "$missing" ]; then
    pass "manifest: asInvoker, supported Windows versions 7 to 11, per-monitor DPI awareness"
  else
    fail "the manifest lacks$missing"
  fi
else
  fail "no manifest resource (type 24, id 1)"
fi

checks_imports "$exe" quorvale.exe
check_end "the Windows ZIP"
