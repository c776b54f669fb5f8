#!/usr/bin/env bash
# The Windows build under Wine on an X server without GLX, where no OpenGL pixel format exists: the game
# shows one message box, titled as the game, naming the step that failed; its own window is gone and
# the cursor is back while the box is up; Enter ends the game with exit code 1.
# The programs come from QUORVALE_EXE, QUORVALE_ENGINE_WINDOW_EXE and QUORVALE_X11_PROBE (set by CTest).
# Usage: wine_no_glx.sh [no_glx] | wine_no_glx.sh list [--describe]: its one scenario, declared with
# its budget as tests/windows/wine_play.sh declares its own.
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH

scenario=${1:-no_glx}
if [ "$scenario" != list ]; then
  for variable in QUORVALE_EXE QUORVALE_ENGINE_WINDOW_EXE QUORVALE_X11_PROBE; do
    if [ ! -f "${!variable:-}" ]; then
      echo "FAIL: $variable does not name a built program: '${!variable:-}' (build the Windows tree first)" >&2
      exit 1
    fi
  done
fi

# shellcheck source=tests/support/desktop.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/desktop.sh"

SCREEN_WIDTH=1280
SCREEN_HEIGHT=800

desktop_scenario no_glx 240 "no GLX: one message box titled as the game names the step; Enter ends the game with 1"
scenario_no_glx() {
  # Without a window manager, so that the box is a top-level X window of its own.
  desktop_glx=-
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  extensions=$(xdpyinfo -queryExtensions) || desktop_fail "xdpyinfo cannot read the X server's extensions"
  if grep -qw GLX <<<"$extensions"; then
    desktop_fail "the X server on $DISPLAY still offers GLX"
  fi
  pass "the X server on $DISPLAY has no GLX extension"

  desktop_wine_prefix "$desktop_tmp/prefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset WINESERVER WINELOADER
  desktop_log "$desktop_tmp/wineboot.log"
  if ! wineboot -u >"$desktop_tmp/wineboot.log" 2>&1 || ! wineserver -w; then
    desktop_fail "wineboot could not prepare the prefix"
  fi

  dir=$desktop_tmp/game
  mkdir -p "$dir"
  printf '%s\n' 40 30 3 20 10 >"$dir/setup.txt"
  cp "$QUORVALE_EXE" "$dir/quorvale.exe"
  (cd -- "$dir" && exec wine ./quorvale.exe >"$dir/game.log" 2>&1) &
  game_pid=$!
  desktop_track "$game_pid"
  desktop_log "$dir/game.log"

  # The box, as the game's process sees it: its text, and whether the game's window still exists.
  deadline=$((SECONDS + $(scaled 40)))
  until wine "$QUORVALE_ENGINE_WINDOW_EXE" box 2>/dev/null | tr -d '\r' >"$dir/box.txt"; do
    kill -0 "$game_pid" 2>/dev/null || desktop_fail "the game ended without a message box"
    [ $SECONDS -lt $deadline ] || desktop_fail "no message box titled '$QUORVALE_WINDOW_TITLE' after $(scaled 40) s"
    sleep 0.5
  done
  text=$(sed -n 's/^text //p' "$dir/box.txt")
  grep -q '^text The game could not start: choosing an OpenGL pixel format failed\.' "$dir/box.txt" ||
    desktop_fail "the message box does not name the pixel format: $(cat "$dir/box.txt")"
  pass "a message box titled '$QUORVALE_WINDOW_TITLE' says: $text"
  grep -q '^engine window none$' "$dir/box.txt" ||
    desktop_fail "the game's window of class $QUORVALE_WINDOW_CLASS is still there beside the box"

  # On the screen, the box is the only window titled as the game, and it is no full-screen window.
  mapfile -t windows < <(xdotool search --onlyvisible --name "^$QUORVALE_WINDOW_TITLE\$" 2>/dev/null)
  [ ${#windows[@]} -eq 1 ] ||
    desktop_fail "${#windows[@]} visible X windows titled '$QUORVALE_WINDOW_TITLE', not the box alone"
  read -r x y width height _ < <("$QUORVALE_X11_PROBE" geometry "${windows[0]}") ||
    desktop_fail "cannot read the geometry of X window ${windows[0]}"
  if [ "$width" -ge $SCREEN_WIDTH ] || [ "$height" -ge $SCREEN_HEIGHT ]; then
    desktop_fail "the window titled '$QUORVALE_WINDOW_TITLE' is ${width}x$height, not a message box"
  fi
  pass "the game's window is gone: the box (${width}x$height at $x, $y) is the only window titled as the game"

  # Without a window manager the keyboard follows the pointer, so resting it on the box both shows
  # the cursor the box has and gives it the Enter.
  xdotool mousemove $((x + width / 2)) $((y + height / 2)) || desktop_fail "xdotool cannot move the pointer"
  # Wine may set the box's cursor a moment after the pointer arrives: wait for it to show.
  deadline=$((SECONDS + $(scaled 10)))
  until cursor=$("$QUORVALE_X11_PROBE" cursor) && [ "$cursor" = visible ]; do
    [ -n "$cursor" ] || desktop_fail "cannot read the cursor"
    [ $SECONDS -lt $deadline ] || desktop_fail "the cursor is $cursor over the message box after $(scaled 10) s"
    sleep 0.2
  done
  pass "the cursor is visible over the box"

  kill -0 "$game_pid" 2>/dev/null || desktop_fail "the game ended before Enter was pressed"
  xdotool key Return || desktop_fail "xdotool cannot press Enter"
  desktop_wait_exit "$game_pid" 20 || desktop_fail "the game was still running $(scaled 20) s after Enter on the message box"
  if grep -iE 'unhandled|exception|page fault' "$dir/game.log"; then
    desktop_fail "the game crashed"
  fi
  [ "$desktop_status" -eq 1 ] || desktop_fail "Enter on the message box ended the game with exit code $desktop_status, not 1"
  pass "Enter on the message box ended the game with exit code 1"
}

desktop_main wine "${QUORVALE_X11_PROBE:-}" "$scenario" "${2:-}"
