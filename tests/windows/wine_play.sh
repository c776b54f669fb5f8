#!/usr/bin/env bash
# The Windows build under Wine on a private Xvfb screen and Wine prefix, one scenario a run: each
# scenario_* function below is one (`list` prints them, and CMake makes a test wine_<scenario> of
# each). Usage: wine_play.sh SCENARIO | wine_play.sh list
# The programs come from QUORVALE_EXE, QUORVALE_WORLD_EXE, QUORVALE_WNDPROC_TEST_EXE,
# QUORVALE_ENGINE_WINDOW_EXE and QUORVALE_X11_PROBE (set by CTest).
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH

if [ $# -ne 1 ]; then
  echo "usage: wine_play.sh SCENARIO | list" >&2
  exit 2
fi
scenario=$1
if [ "$scenario" != list ]; then
  for variable in QUORVALE_EXE QUORVALE_WORLD_EXE QUORVALE_WNDPROC_TEST_EXE QUORVALE_ENGINE_WINDOW_EXE \
    QUORVALE_X11_PROBE; do
    if [ ! -f "${!variable:-}" ]; then
      echo "FAIL: $variable does not name a built program: '${!variable:-}' (build the Windows tree first)" >&2
      exit 1
    fi
  done
fi

# shellcheck source=tests/support/desktop.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/desktop.sh"
desktop_world_command=(wine "${QUORVALE_WORLD_EXE:-}")
desktop_game_command=(wine ./quorvale.exe)
desktop_crash_pattern='unhandled|exception|page fault'

SCREEN_WIDTH=1280
SCREEN_HEIGHT=800

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINESERVER WINELOADER

# A fresh prefix; with "desktop" its desktop is a Wine virtual desktop of the screen's size, since
# without a window manager a maximised popup would otherwise keep its creation size.
prepare_prefix() {
  local started=$SECONDS log=$desktop_tmp/wineboot.log
  desktop_wine_prefix "$desktop_tmp/prefix"
  desktop_log "$log"
  if ! wineboot -u >"$log" 2>&1 || ! wineserver -w; then
    desktop_fail "wineboot could not prepare the prefix"
  fi
  if [ "${1:-}" = desktop ]; then
    if ! wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >>"$log" 2>&1 ||
      ! wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" /f \
        >>"$log" 2>&1; then
      desktop_fail "the virtual desktop could not be set up"
    fi
    wineserver -w
  fi
  echo "      Wine prefix ready on display $DISPLAY in $((SECONDS - started)) s"
}

# make_game_folder NAME SETTINGS...: the scenario's folder with the given settings as its setup.txt,
# the game beside it (as a player unpacks it), and the world the Windows runtime generates from them.
make_game_folder() {
  desktop_game_folder "$@"
  cp "$QUORVALE_EXE" "$desktop_game_dir/quorvale.exe"
}

# Waits up to $1 seconds for the window of the game's class to exist; leaves its description in
# window.txt.
wait_for_window() {
  local limit=$((SECONDS + $1))
  until wine "$QUORVALE_ENGINE_WINDOW_EXE" info 2>/dev/null | tr -d '\r' >"$desktop_game_dir/window.txt" &&
    grep -q '^title ' "$desktop_game_dir/window.txt"; do
    kill -0 "$desktop_game_pid" 2>/dev/null || desktop_fail "the game ended before its window appeared"
    [ $SECONDS -lt $limit ] || desktop_fail "no window of class $QUORVALE_WINDOW_CLASS after $1 s"
    sleep 0.5
  done
}

# True when $desktop_game_dir/window.txt shows the title and an outer rectangle covering the whole screen; leaves
# a one-line description in $summary.
window_covers_screen() {
  local title rect screen left top right bottom width height
  title=$(sed -n 's/^title //p' "$desktop_game_dir/window.txt")
  rect=$(sed -n 's/^rect //p' "$desktop_game_dir/window.txt")
  screen=$(sed -n 's/^screen //p' "$desktop_game_dir/window.txt")
  read -r left top right bottom <<<"$rect"
  read -r width height <<<"$screen"
  summary="title \"$title\", rectangle ($rect), screen $screen, $(grep '^visible' "$desktop_game_dir/window.txt")"
  [ "$title" = "$QUORVALE_WINDOW_TITLE" ] && [ "$width" = "$SCREEN_WIDTH" ] && [ "$height" = "$SCREEN_HEIGHT" ] &&
    [ "$left" -le 0 ] && [ "$top" -le 0 ] && [ "$right" -ge "$width" ] && [ "$bottom" -ge "$height" ] &&
    grep -q '^visible 1' "$desktop_game_dir/window.txt"
}

# The window's title, and its outer rectangle covering the whole screen. The window is created at
# 256 by 256 and maximised, and under load Wine can be seen between the two, so the check waits a
# few seconds for the maximised size before it fails.
check_window() {
  local summary deadline=$((SECONDS + 10))
  until window_covers_screen; do
    [ $SECONDS -lt $deadline ] || desktop_fail "window of class $QUORVALE_WINDOW_CLASS: $summary"
    sleep 0.5
    wine "$QUORVALE_ENGINE_WINDOW_EXE" info 2>/dev/null | tr -d '\r' >"$desktop_game_dir/window.txt"
  done
  pass "window of class $QUORVALE_WINDOW_CLASS covers the screen: $summary"
}

# Runs the game to its first frame: window checked and picture matched against the world.
open_game() {
  desktop_launch
  wait_for_window 40
  check_window
  desktop_expect_frame first 0 0 20
}

# wndproc_test.exe: the WndProc table and the WGL context.
scenario_wndproc() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix
  desktop_game_dir=$desktop_tmp/wndproc
  mkdir -p "$desktop_game_dir"
  desktop_log "$desktop_game_dir/test.log"
  (cd -- "$desktop_game_dir" && wine "$QUORVALE_WNDPROC_TEST_EXE" 2>"$desktop_game_dir/test.log" | tr -d '\r' >"$desktop_game_dir/test.txt")
  local status=$?
  sed 's/^/      /' "$desktop_game_dir/test.txt"
  if [ $status -ne 0 ] || ! grep -q '^0 failed' "$desktop_game_dir/test.txt"; then
    desktop_fail "wndproc_test.exe exit code $status"
  fi
  pass "WndProc table and WGL context (wndproc_test.exe exit code 0)"
}

# Under a Wine virtual desktop: the window covers the screen and the first frame matches the world;
# D held moves the world, and let go short of the wall stops it there; held again it walks on to the
# wall and stops. Escape ends the game with exit code 0.
scenario_frame() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  # Row 0 is floor for 14 cells, with no creature: at speed 2 the camera stops at the wall at
  # x = 2.7 (870 pixels on) after 1350 frames, long after the first change has shown, and soon
  # enough under Wine on a loaded machine.
  make_game_folder frame 40 36 3 0 2
  desktop_expect_world '^enemies 0$' '^row +0 \.{14}#'
  open_game

  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  desktop_release_scenario first -2.7 d 240

  xdotool key Escape
  desktop_expect_exit 20 0 Escape
}

# WM_CLOSE posted to the window ends the game with exit code 0.
scenario_close() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  make_game_folder close 40 30 3 20 10
  desktop_expect_world '^enemies 10$'
  open_game
  wine "$QUORVALE_ENGINE_WINDOW_EXE" close >"$desktop_game_dir/close.log" 2>&1 ||
    desktop_fail "engine_window.exe could not post WM_CLOSE: $(cat "$desktop_game_dir/close.log")"
  desktop_expect_exit 20 0 WM_CLOSE
}

# Walking into a stronger enemy ends the game by itself.
scenario_lost() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  # One row of six cells: floor, an enemy of strength 5 on floor, floor, wall, food behind the wall, wall.
  make_game_folder lost 6 1 3 2 10
  desktop_expect_world '^creature 1 1 0 5$' '^creature 0 4 0 0$' '^row +0 \.\.\.#\.#$'
  open_game
  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  desktop_key_down d
  desktop_wait_exit "$desktop_game_pid" 20 || desktop_fail "the game was still running 20 s after walking into the enemy"
  desktop_key_up
  if desktop_crash_report >/dev/null; then
    desktop_fail "the game crashed: $(desktop_crash_report)"
  fi
  pass "meeting the stronger enemy ended the game by itself (exit code $desktop_status, the wParam of the last message)"
}

# Under openbox, without Wine's virtual desktop: D held while an xterm takes the focus and let go
# there stops the world short of the wall; it stays still once the focus is back, and D moves it again.
scenario_openbox_focus() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT openbox
  prepare_prefix
  # Row 0 is floor for 14 cells (every Windows world has a wall three cells up column 0, so W would
  # have no room); no creature, so nothing on the way changes the picture. At speed 1 the walk to
  # the wall at x = 2.7 takes 2700 frames.
  make_game_folder focus 40 36 3 0 1
  desktop_expect_world '^enemies 0$' '^row +0 \.{14}#'
  open_game
  local window
  window=$(desktop_wait_window "$desktop_game_pid" 20) || exit 1
  desktop_focus_scenario "$window" -2.7 20
}

desktop_main wine "${QUORVALE_X11_PROBE:-}" "${QUORVALE_TEST_SECONDS:-240}" "$scenario"
