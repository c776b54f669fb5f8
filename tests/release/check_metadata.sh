#!/usr/bin/env bash
# Checks the desktop integration files the Linux build makes: the desktop entry and the AppStream
# metainfo pass their validators, the man page renders without a warning, every file names the one
# application id, and the committed icons (the desktop's and the web app's) are the SVG's current rendering.
# Usage: check_metadata.sh BUILD_DIR SOURCE_DIR APP_ID
set -uo pipefail
build=${1:?usage: check_metadata.sh BUILD_DIR SOURCE_DIR APP_ID}
source_dir=${2:?}
app_id=${3:?}
files=$build/packaging/linux
# shellcheck source=tests/release/checks.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/checks.sh"
check_begin metadata

desktop=$files/$app_id.desktop
metainfo=$files/$app_id.metainfo.xml
for file in "$desktop" "$metainfo" "$files/quorvale.6.gz" "$files/quorvale"; do
  [ -f "$file" ] || {
    echo "FAIL: $file is missing (build the tree first)"
    exit 1
  }
done

if output=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$output" ]; then
  pass "desktop-file-validate: no remark on $(basename "$desktop")"
else
  fail "desktop-file-validate: $output"
fi

# appstreamcli fails on errors and warnings; infos and pedantic remarks are shown, not judged.
if output=$(appstreamcli validate --no-net "$metainfo" 2>&1) && ! grep -q '^[EW]:' <<<"$output"; then
  pass "appstreamcli validate --no-net: no error or warning"
else
  fail "appstreamcli validate --no-net:"
  printf '%s\n' "$output" >"$tmp/appstream.txt"
  sed 's/^/      /' "$tmp/appstream.txt"
fi

# man reports groff's warnings on its error output, with exit status 0.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$files/quorvale.6.gz" >"$tmp/man.txt" 2>"$tmp/man.err"
if [ -s "$tmp/man.err" ]; then
  fail "man quorvale.6 warns:"
  sed 's/^/      /' "$tmp/man.err"
else
  missing=$(checks_missing "$tmp/man.txt" NAME SYNOPSIS OPTIONS KEYS SETTINGS FILES 'EXIT STATUS' X_SIZE Y_SIZE ZOOM \
    NUMBER_ENTITIES PCSpeed 'quorvale/setup.txt' Escape)
  if [ -z "$missing" ]; then
    pass "man page renders without warnings, with the keys, the five settings, FILES and EXIT STATUS"
  else
    fail "the rendered man page lacks$missing"
  fi
fi

# The one id: the desktop file's name and icon, the window class the launcher sets and the desktop
# entry expects, and the AppStream id with its launchable.
entry() { sed -n "s/^$1=//p" "$desktop"; }
before=$failures
[ "$(entry Icon)" = "$app_id" ] || fail "Icon=$(entry Icon), not $app_id"
[ "$(entry StartupWMClass)" = "$app_id" ] || fail "StartupWMClass=$(entry StartupWMClass), not $app_id"
grep -qx "SDL_VIDEO_X11_WMCLASS=$app_id" "$files/quorvale" || fail "the launcher does not set SDL_VIDEO_X11_WMCLASS=$app_id"
grep -qx "SDL_VIDEO_WAYLAND_WMCLASS=$app_id" "$files/quorvale" ||
  fail "the launcher does not set SDL_VIDEO_WAYLAND_WMCLASS=$app_id"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"
[ $failures -eq "$before" ] && pass "desktop file, icon, window class and AppStream id are all $app_id"

# The committed PNGs and .ico must be what the SVG renders to today.
if bash "$source_dir/scripts/make_icons.sh" "$tmp/icons" >"$tmp/icons.log" 2>&1; then
  stale=""
  # name:size; the web app's iPhone icon (180) and its maskable one (512) have no transparency.
  for icon in 16:16 32:32 48:48 64:64 128:128 180:180 192:192 256:256 512:512 maskable-512:512; do
    name=quorvale-${icon%:*}.png
    size=${icon#*:}
    cmp -s "$tmp/icons/$name" "$source_dir/packaging/icons/$name" || stale="$stale ${icon%:*}"
    [ "$(file -b "$source_dir/packaging/icons/$name" | grep -o '[0-9]* x [0-9]*')" = "$size x $size" ] ||
      fail "$name is not $size by $size pixels"
  done
  for name in quorvale-180.png quorvale-maskable-512.png; do
    file -b "$source_dir/packaging/icons/$name" | grep -q 'RGBA' && fail "$name has an alpha channel"
  done
  cmp -s "$tmp/icons/quorvale.ico" "$source_dir/packaging/windows/quorvale.ico" || stale="$stale ico"
  if [ -z "$stale" ]; then
    pass "the PNG icons and the Windows .ico are the SVG's rendering"
  else
    fail "icons out of date with quorvale.svg ($stale); run bash scripts/make_icons.sh"
  fi
else
  fail "scripts/make_icons.sh failed: $(cat "$tmp/icons.log")"
fi
check_end "the desktop files"
