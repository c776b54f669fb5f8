#!/usr/bin/env bash
# The Windows build under Wine on a private Xvfb screen and Wine prefix, one scenario a run:
#   wndproc        the WndProc table and WGL context test program
#   frame          the window covers the screen, the first frame matches the world, holding D moves the
#                  world left until the player stops at a wall, Escape ends the game with exit code 0
#   close          a WM_CLOSE posted to the window ends the game with exit code 0
#   lost           walking into a stronger enemy ends the game by itself
#   openbox_focus  under openbox, without Wine's virtual desktop: D held while an xterm takes the focus
#                  and let go there stops the player, who stays still once the focus is back
# The programs come from QUORVALE_EXE, QUORVALE_WORLD_EXE, QUORVALE_WNDPROC_TEST_EXE,
# QUORVALE_ENGINE_WINDOW_EXE and QUORVALE_X11_PROBE (set by CTest).
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: wine_play.sh wndproc|frame|close|lost|openbox_focus" >&2
  exit 2
fi
scenario=$1
for variable in QUORVALE_EXE QUORVALE_WORLD_EXE QUORVALE_WNDPROC_TEST_EXE QUORVALE_ENGINE_WINDOW_EXE \
  QUORVALE_X11_PROBE; do
  if [ ! -f "${!variable:-}" ]; then
    echo "FAIL: $variable does not name a built program: '${!variable:-}' (build the Windows tree first)" >&2
    exit 1
  fi
done

# shellcheck source=tests/support/desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/desktop.sh"
desktop_begin "wine-$scenario" "$QUORVALE_X11_PROBE" "${QUORVALE_WINE_SECONDS:-240}"

SCREEN_WIDTH=1280
SCREEN_HEIGHT=800

desktop_wine_prefix "$desktop_tmp/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINESERVER WINELOADER
game_pid=""

# A fresh prefix; with "desktop" its desktop is a Wine virtual desktop of the screen's size, since
# without a window manager a maximised popup would otherwise keep its creation size.
prepare_prefix() {
  local started=$SECONDS log=$desktop_tmp/wineboot.log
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

# make_game_folder NAME SETTINGS...: the scenario's folder with the given five settings as its
# setup.txt, the game beside it, and the world the Windows runtime generates from them in world.txt.
make_game_folder() {
  dir="$desktop_tmp/$1"
  mkdir -p "$dir"
  printf '%s\n' "${@:2}" >"$dir/setup.txt"
  cp "$QUORVALE_EXE" "$dir/quorvale.exe"
  (cd "$dir" && wine "$QUORVALE_WORLD_EXE" 2>"$dir/world.log" | tr -d '\r' >"$dir/world.txt") ||
    desktop_fail "quorvale-world.exe failed: $(cat "$dir/world.log")"
}

# expect_world REGEX...: the folder's world is the one the scenario was chosen for; every extended
# regular expression must match a line of it.
expect_world() {
  local line
  for line in "$@"; do
    grep -Eq "$line" "$dir/world.txt" ||
      desktop_fail "the Windows runtime's world for $(tr '\n' ' ' <"$dir/setup.txt")lacks /$line/: $(grep -E '^(settings|enemies|creature)|^row +0 ' "$dir/world.txt" | tr '\n' ' ')"
  done
}

# Waits up to $1 seconds for the window of the game's class to exist; leaves its description in
# window.txt.
wait_for_window() {
  local limit=$((SECONDS + $1))
  until wine "$QUORVALE_ENGINE_WINDOW_EXE" info 2>/dev/null | tr -d '\r' >"$dir/window.txt" &&
    grep -q '^title ' "$dir/window.txt"; do
    kill -0 "$game_pid" 2>/dev/null || desktop_fail "the game ended before its window appeared"
    [ $SECONDS -lt $limit ] || desktop_fail "no window of class $QUORVALE_WINDOW_CLASS after $1 s"
    sleep 0.5
  done
}

# True when $dir/window.txt shows the title and an outer rectangle covering the whole screen; leaves
# a one-line description in $summary.
window_covers_screen() {
  local title rect screen left top right bottom width height
  title=$(sed -n 's/^title //p' "$dir/window.txt")
  rect=$(sed -n 's/^rect //p' "$dir/window.txt")
  screen=$(sed -n 's/^screen //p' "$dir/window.txt")
  read -r left top right bottom <<<"$rect"
  read -r width height <<<"$screen"
  summary="title \"$title\", rectangle ($rect), screen $screen, $(grep '^visible' "$dir/window.txt")"
  [ "$title" = "$QUORVALE_WINDOW_TITLE" ] && [ "$width" = "$SCREEN_WIDTH" ] && [ "$height" = "$SCREEN_HEIGHT" ] &&
    [ "$left" -le 0 ] && [ "$top" -le 0 ] && [ "$right" -ge "$width" ] && [ "$bottom" -ge "$height" ] &&
    grep -q '^visible 1' "$dir/window.txt"
}

# The window's title, and its outer rectangle covering the whole screen. The window is created at
# 256 by 256 and maximised, and under load Wine can be seen between the two, so the check waits a
# few seconds for the maximised size before it fails.
check_window() {
  local summary deadline=$((SECONDS + 10))
  until window_covers_screen; do
    [ $SECONDS -lt $deadline ] || desktop_fail "window of class $QUORVALE_WINDOW_CLASS: $summary"
    sleep 0.5
    wine "$QUORVALE_ENGINE_WINDOW_EXE" info 2>/dev/null | tr -d '\r' >"$dir/window.txt"
  done
  desktop_pass "window of class $QUORVALE_WINDOW_CLASS covers the screen: $summary"
}

# wait_frame NAME CAMX CAMY SECONDS: the frame of the folder's world with the camera there.
wait_frame() {
  desktop_wait_frame "$1" "$dir/world.txt" "$2" "$3" "$4" "$game_pid" ||
    desktop_fail "no frame with the camera at ($2, $3) within $4 s: $(cat "$desktop_tmp/$1.txt")"
  desktop_pass "$1: $(tail -n 1 "$desktop_tmp/$1.txt")"
}

# Runs the game to its first frame: window checked and picture matched against the world.
open_game() {
  (cd "$dir" && exec wine ./quorvale.exe >"$dir/game.log" 2>&1) &
  game_pid=$!
  desktop_track "$game_pid"
  desktop_log "$dir/game.log"
  wait_for_window 40
  check_window
  wait_frame first 0 0 20
}

crash_report() {
  grep -iE 'unhandled|exception|page fault' "$dir/game.log"
}

# expect_clean_exit WHAT: the game ends within 20 s, after WHAT, with exit code 0 and no crash.
expect_clean_exit() {
  desktop_wait_exit "$game_pid" 20 || desktop_fail "the game was still running 20 s after $1"
  if [ "$desktop_status" -ne 0 ] || crash_report >/dev/null; then
    desktop_fail "$1 ended the game with exit code $desktop_status $(crash_report)"
  fi
  desktop_pass "$1 ended the game with exit code 0"
}

scenario_wndproc() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix
  dir="$desktop_tmp/wndproc"
  mkdir -p "$dir"
  desktop_log "$dir/test.log"
  (cd "$dir" && wine "$QUORVALE_WNDPROC_TEST_EXE" 2>"$dir/test.log" | tr -d '\r' >"$dir/test.txt")
  local status=$?
  sed 's/^/      /' "$dir/test.txt"
  if [ $status -ne 0 ] || ! grep -q '^0 failed' "$dir/test.txt"; then
    desktop_fail "wndproc_test.exe exit code $status"
  fi
  desktop_pass "WndProc table and WGL context (wndproc_test.exe exit code 0)"
}

scenario_frame() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  make_game_folder frame 40 30 3 20 10
  # Cells (0, 0) and (1, 0) are floor and (2, 0) is wall: holding D stops the player at x = 0.3.
  expect_world '^enemies 10$' '^row +0 \.\.#'
  open_game

  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  desktop_key_down d
  wait_frame moved -0.3 0 20
  desktop_key_up
  sleep 0.5
  wait_frame released -0.3 0 5

  xdotool key Escape
  expect_clean_exit Escape
}

scenario_close() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  make_game_folder close 40 30 3 20 10
  expect_world '^enemies 10$'
  open_game
  wine "$QUORVALE_ENGINE_WINDOW_EXE" close >"$dir/close.log" 2>&1 ||
    desktop_fail "engine_window.exe could not post WM_CLOSE: $(cat "$dir/close.log")"
  expect_clean_exit WM_CLOSE
}

scenario_lost() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  # One row of six cells: floor, an enemy of strength 5 on floor, floor, wall, food behind the wall, wall.
  make_game_folder lost 6 1 3 2 10
  expect_world '^creature 1 1 0 5$' '^creature 0 4 0 0$' '^row +0 \.\.\.#\.#$'
  open_game
  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  desktop_key_down d
  desktop_wait_exit "$game_pid" 20 || desktop_fail "the game was still running 20 s after walking into the enemy"
  desktop_key_up
  if crash_report >/dev/null; then
    desktop_fail "the game crashed: $(crash_report)"
  fi
  desktop_pass "meeting the stronger enemy ended the game by itself (exit code $desktop_status, the wParam of the last message)"
}

scenario_openbox_focus() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT openbox
  prepare_prefix
  # Row 0 is floor for 14 cells (every Windows world has a wall three cells up column 0, so W would
  # have no room); no creature, so nothing on the way changes the picture. At speed 1 the walk to
  # the wall at x = 2.7 takes 2700 frames.
  make_game_folder focus 40 36 3 0 1
  expect_world '^enemies 0$' '^row +0 \.{14}#'
  open_game
  local window
  window=$(desktop_wait_window "$game_pid" 20) || exit 1
  desktop_start_xterm
  desktop_focus "$window"
  wait_frame start 0 0 10

  desktop_key_down d
  desktop_wait_change start moving 20
  # D is still held while the xterm takes the focus, and let go there.
  desktop_focus "$desktop_xterm"
  desktop_key_up
  desktop_shot away
  # Short of the wall, so that a key still held would have room to show.
  if "$desktop_probe" frame "$desktop_tmp/away.ppm" "$dir/world.txt" -2.7 0 >/dev/null; then
    desktop_fail "the player reached the wall before the focus left; nothing left to see"
  fi
  sleep 1
  desktop_shot away_later
  desktop_expect_still away away_later "with the focus on the xterm the picture kept changing"
  desktop_pass "D held while the focus left, released in the xterm: the picture stopped"
  desktop_focus "$window"
  sleep 1
  desktop_shot back
  desktop_expect_still away back "after the focus came back the picture changed"
  desktop_pass "after the focus came back the picture stays still"
  xdotool key Escape
  expect_clean_exit Escape
}

case "$scenario" in
wndproc | frame | close | lost | openbox_focus)
  started=$SECONDS
  "scenario_$scenario"
  echo "passed: $scenario (Wine run took $((SECONDS - started)) s)"
  ;;
*) desktop_fail "unknown scenario $scenario" ;;
esac
