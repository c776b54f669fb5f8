#!/usr/bin/env bash
# The Linux game end to end: the real binary on its own Xvfb server, driven by real key events.
# Usage: desktop_test.sh SCENARIO GAME PROBE [REPO_ROOT BUILD_DIR]
#   play          window covers the screen, first frame, D and the keypad move the world, Escape ends it
#   close         the window manager's close request ends it
#   lost          meeting a stronger enemy ends it by itself
#   play_command  scripts/play.sh: no display, the user's own setup.txt, the default one
# Every step has a deadline, and the X server, the game and the temporary folder are removed on any
# exit, so a failing run leaves nothing behind.
set -uo pipefail

scenario=$1
game=$2
probe=$3
root=${4:-}
build=${5:-}

# 16:10, so that a wrong aspect ratio would show as oblong cells.
SCREEN_W=800
SCREEN_H=500
CX=$((SCREEN_W / 2))
CY=$((SCREEN_H / 2))
# At ZOOM 3 one world unit is 250 / (3 tan 22.5 degrees) = 201 pixels: a cell is 40 pixels wide
# and the player marker 20.
CELL=40

LIGHT_GREY="178 178 178"
GREY="102 102 102"
BLACK="0 0 0"
GREEN="0 255 0"
BROWN="153 64 0"
# The colours of a board with no enemy left.
RED="255 0 0"
LIGHT_BLUE="102 102 255"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-desktop.XXXXXX")
xvfb_pid=
game_pid=
watchdog_pid=

cleanup() {
  if [ -n "$watchdog_pid" ]; then
    kill "$watchdog_pid" 2>/dev/null
    wait "$watchdog_pid" 2>/dev/null
  fi
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill -KILL "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'echo "FAIL ($scenario): out of time or interrupted" >&2; exit 1' INT TERM HUP

# CTest's timeout kills without warning, which would leave the temporary folder; the watchdog ends
# the run first, through the cleanup above.
budget=${QUORVALE_DESKTOP_SECONDS:-60}
(
  trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
  sleep "$budget" &
  sleeper=$!
  wait "$sleeper" && kill -TERM $$
) &
watchdog_pid=$!
rm -f "$PWD/desktop-$scenario-failure.ppm"

fail() {
  echo "FAIL ($scenario): $*" >&2
  if [ -f "$tmp/game.log" ]; then
    echo "--- game output" >&2
    cat "$tmp/game.log" >&2
  fi
  # The last screenshot stays beside the test's build output for a look at what went wrong.
  local last
  # shellcheck disable=SC2012 # the screenshots have plain names of our own
  last=$(ls -t "$tmp"/*.ppm 2>/dev/null | head -n 1)
  if [ -n "$last" ]; then
    cp "$last" "$PWD/desktop-$scenario-failure.ppm" && echo "screenshot: $PWD/desktop-$scenario-failure.ppm" >&2
  fi
  exit 1
}

start_x() {
  Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" +extension GLX -nolisten tcp -noreset \
    3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  local deadline=$((SECONDS + 15))
  until grep -q '^[0-9]\+$' "$tmp/display" 2>/dev/null; do
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
    [ $SECONDS -lt $deadline ] || fail "Xvfb gave no display number"
    sleep 0.05
  done
  DISPLAY=":$(head -n 1 "$tmp/display")"
  export DISPLAY
  unset WAYLAND_DISPLAY
}

# Starts the game in a fresh folder whose setup.txt holds the given lines.
start_game() {
  mkdir -p "$tmp/play"
  printf '%s\n' "$@" >"$tmp/play/setup.txt"
  (cd "$tmp/play" && exec "$game") >"$tmp/game.log" 2>&1 &
  game_pid=$!
}

# Prints the id of the game's window once it is mapped.
find_window() {
  local deadline=$((SECONDS + 20))
  local window
  while :; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window appeared"
    window=$(xdotool search --onlyvisible --name '^Quorvale Game Engine$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    [ $SECONDS -lt $deadline ] || fail "no window titled 'Quorvale Game Engine'"
    sleep 0.1
  done
  echo "$window"
}

shot() { "$probe" shot "$tmp/$1.ppm" || fail "cannot take screenshot $1"; }
pixel() { "$probe" pixel "$tmp/$1.ppm" "$2" "$3"; }

# expect_colour SHOT X Y "R G B" WHAT: the pixel is that colour, give or take rounding.
expect_colour() {
  local got
  got=$(pixel "$1" "$2" "$3")
  read -r r g b <<<"$got"
  read -r er eg eb <<<"$4"
  if [ $((r - er)) -lt -2 ] || [ $((r - er)) -gt 2 ] || [ $((g - eg)) -lt -2 ] || [ $((g - eg)) -gt 2 ] ||
    [ $((b - eb)) -lt -2 ] || [ $((b - eb)) -gt 2 ]; then
    fail "$5: pixel ($2, $3) of $1 is ($got), expected ($4)"
  fi
}

# wait_frame NAME [PLAYER_COLOUR]: waits until a frame with the player marker at the centre is on
# the screen, as screenshot NAME.
wait_frame() {
  local deadline=$((SECONDS + 20))
  while :; do
    shot "$1"
    [ "$(pixel "$1" $CX $CY)" = "${2:-$LIGHT_GREY}" ] && return
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its first frame"
    [ $SECONDS -lt $deadline ] || fail "no frame with the player at the centre"
    sleep 0.1
  done
}

# Sets exit_code once the game has ended, failing if it is still running after the given seconds.
wait_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$game_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the game is still running after $1 seconds"
    sleep 0.05
  done
  wait "$game_pid"
  exit_code=$?
  game_pid=
}

# hold KEY SECONDS
hold() {
  xdotool keydown "$1" && sleep "$2" && xdotool keyup "$1"
  # A few frames after the key-up, so the screenshot shows where the movement stopped.
  sleep 0.2
}

# Prints the horizontal shift that carries screenshot $1 onto $2 (world content moving left is
# positive) and fails unless nearly all compared pixels match at it.
world_shift() {
  local result
  result=$("$probe" shift "$tmp/$1.ppm" "$tmp/$2.ppm" 14) || fail "cannot compare $1 and $2"
  read -r shift mismatch <<<"$result"
  awk -v m="$mismatch" 'BEGIN { exit !(m < 0.05) }' || fail "$2 is not $1 shifted sideways ($result)"
  echo "$shift"
}

scenario_play() {
  start_x
  # Row 0 of this world is floor for eleven cells to the right of the start, with no creature on it.
  start_game 40 49 3 20 2
  local window
  window=$(find_window) || exit 1
  [ "$("$probe" geometry "$window")" = "0 0 $SCREEN_W $SCREEN_H $SCREEN_W $SCREEN_H" ] ||
    fail "the window does not cover the screen: $("$probe" geometry "$window")"
  # There is no window manager: keys go to the window under the pointer.
  xdotool mousemove $CX $CY

  wait_frame start
  # The shell hides the cursor before it draws, so by the first frame it is gone.
  [ "$("$probe" cursor)" = hidden ] || fail "the cursor is visible over the window"
  expect_colour start $CX $CY "$LIGHT_GREY" "player at the centre"
  expect_colour start $((CX + 15)) $CY "$GREY" "floor right of the player"
  expect_colour start $((CX - 15)) $CY "$GREY" "floor left of the player"
  expect_colour start $CX $((CY - 15)) "$GREY" "floor above the player"
  expect_colour start $((CX - 30)) $CY "$BLACK" "nothing left of the grid"
  expect_colour start $CX $((CY + 30)) "$BLACK" "nothing below the grid"
  # The marker is square: the projection uses the window's width-to-height ratio.
  [ "$("$probe" run "$tmp/start.ppm" $CX $CY)" = "20 20" ] ||
    fail "player marker is $("$probe" run "$tmp/start.ppm" $CX $CY) pixels, expected 20 20"

  hold d 0.4
  shot after_d
  local moved
  moved=$(world_shift start after_d) || exit 1
  [ "$moved" -gt 0 ] || fail "holding D did not move the world left (shift $moved)"
  expect_colour after_d $CX $CY "$LIGHT_GREY" "player still at the centre"

  # Num Lock is off: keypad 6 is the right arrow, which the rules ignore; the key-up of D has
  # also stopped the movement.
  hold KP_Right 0.4
  shot keypad_arrow
  moved=$(world_shift after_d keypad_arrow) || exit 1
  [ "$moved" -eq 0 ] || fail "keypad 6 without Num Lock moved the world (shift $moved)"

  xdotool key Num_Lock
  hold KP_Right 0.4
  shot keypad_six
  moved=$(world_shift keypad_arrow keypad_six) || exit 1
  [ "$moved" -gt 0 ] || fail "keypad 6 with Num Lock did not move the world (shift $moved)"
  xdotool key Num_Lock

  xdotool key Escape
  wait_exit 10
  [ "$exit_code" -eq 0 ] || fail "Escape ended the game with exit code $exit_code"
}

scenario_close() {
  start_x
  start_game 40 30 3 20 10
  local window
  window=$(find_window) || exit 1
  wait_frame start
  "$probe" close "$window" || fail "cannot send the close request"
  wait_exit 10
  [ "$exit_code" -eq 0 ] || fail "closing the window ended the game with exit code $exit_code"
}

scenario_lost() {
  start_x
  # A 5 by 10 world with two creatures: food far away and an enemy of strength 5 on cell (1, 0),
  # straight to the right of the start, which the player (strength 0) meets when holding D.
  start_game 5 10 3 2 10
  find_window >/dev/null
  xdotool mousemove $CX $CY
  wait_frame start
  expect_colour start $((CX + CELL)) $CY "$GREEN" "enemy right of the player"
  sleep 0.5
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before the player moved"
  xdotool keydown d
  wait_exit 10
  [ "$exit_code" -eq 0 ] || fail "the lost game ended with exit code $exit_code"
}

scenario_play_command() {
  if [ -z "$root" ] || [ -z "$build" ]; then
    fail "play_command needs REPO_ROOT and BUILD_DIR"
  fi
  local output status

  # No display: one line, a failure, and nothing installed or built.
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY QUORVALE_BUILD_DIR="$tmp/unused-build" \
    bash "$root/scripts/play.sh" 2>&1)
  status=$?
  [ "$status" -ne 0 ] || fail "play.sh without a display succeeded"
  [ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || fail "play.sh without a display said: $output"
  [ ! -e "$tmp/unused-build" ] || fail "play.sh without a display started a build"

  start_x
  # A folder with the player's own setup.txt: a grid of one cell and no creature, so no enemy is
  # left from the start: a red player on one light blue cell.
  mkdir -p "$tmp/mine"
  printf '1\n1\n3\n0\n10\n' >"$tmp/mine/setup.txt"
  (cd "$tmp" && QUORVALE_BUILD_DIR="$build" exec bash "$root/scripts/play.sh" "$tmp/mine") \
    >"$tmp/game.log" 2>&1 &
  game_pid=$!
  find_window >/dev/null
  xdotool mousemove $CX $CY
  wait_frame own "$RED"
  expect_colour own $((CX + 15)) $CY "$LIGHT_BLUE" "the one floor cell"
  expect_colour own $CX $((CY - CELL)) "$BLACK" "no cell above in the player's 1 by 1 grid"
  xdotool key Escape
  wait_exit 10
  [ "$exit_code" -eq 0 ] || fail "play.sh with the player's folder ended with exit code $exit_code"

  # No folder named: the repository's setup.txt, whose world has floor above the start and food
  # three cells right of it on the row above.
  (cd "$tmp" && QUORVALE_BUILD_DIR="$build" exec bash "$root/scripts/play.sh") >"$tmp/game.log" 2>&1 &
  game_pid=$!
  find_window >/dev/null
  xdotool mousemove $CX $CY
  wait_frame default
  expect_colour default $CX $((CY - CELL)) "$GREY" "floor above the start in the default world"
  expect_colour default $((CX + 3 * CELL)) $((CY - CELL)) "$BROWN" "food at (3, 1) in the default world"
  xdotool key Escape
  wait_exit 10
  [ "$exit_code" -eq 0 ] || fail "play.sh with the default settings ended with exit code $exit_code"
}

case "$scenario" in
play | close | lost | play_command) "scenario_$scenario" ;;
*) fail "unknown scenario" ;;
esac
echo "passed: $scenario"
