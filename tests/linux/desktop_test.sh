#!/usr/bin/env bash
# The Linux game end to end: the real binary on its own Xvfb server, bare or under openbox, driven by
# real key events, one scenario a run: each scenario_* function below is one, declared on the line
# above it with its budget and purpose (`list` prints them, `list --describe` with the purposes, and
# CMake makes a test desktop_<scenario> of each).
# Usage: desktop_test.sh SCENARIO GAME WORLD_TOOL PROBE REPO_ROOT | desktop_test.sh list [--describe]
# Every check of a position waits for the frame that the generated world gives there, so a slow
# machine is slower, not red. The watchdog and the cleanup of tests/support/desktop.sh leave no X
# server, game or temporary folder behind.
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH

scenario=${1:?usage: desktop_test.sh SCENARIO GAME WORLD_TOOL PROBE REPO_ROOT | list [--describe]}
game=${2:-}
world_tool=${3:-}
probe=${4:-}
root=${5:-}

# shellcheck source=tests/support/desktop.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/desktop.sh"
desktop_world_command=("$world_tool")
desktop_game_command=("$game")

# 16:10, so that a wrong aspect ratio would show as oblong cells.
SCREEN_W=800
SCREEN_H=500
CX=$((SCREEN_W / 2))
CY=$((SCREEN_H / 2))
# At ZOOM 3 one world unit is 250 / (3 tan 22.5 degrees) = 201 pixels: a cell is 40 pixels wide
# and the player marker 20.
CELL=40
# A world whose row 0 is floor from the start to cell 11 and wall at cell 12, with no creature on it:
# D walks to x = 2.3 and stops at the wall, A back to x = -0.1 at the grid's left edge. (The grid's
# height decides which numbers fall on row 0; of the heights up to 250 only 176 gives this row.)
CORRIDOR=(40 176 3 20)
CORRIDOR_ROW='^row +0 \.{12}#'
AT_WALL=-2.3
AT_LEFT_EDGE=0.1

# start_game NAME SETTINGS...: a folder NAME whose setup.txt holds the given lines (none: no file),
# its world as this runtime generates it, and the game started there.
start_game() {
  desktop_game_folder "$@"
  desktop_launch
}

# expect_geometry WINDOW: the window covers the whole screen.
expect_geometry() {
  local geometry
  geometry=$("$probe" geometry "$1")
  [ "$geometry" = "0 0 $SCREEN_W $SCREEN_H $SCREEN_W $SCREEN_H" ] || desktop_fail "the window does not cover the screen: $geometry"
}

# walk_corridor: D walks to the wall, and back with A; 470 game frames at speed 10.
walk_corridor() {
  desktop_key_down d
  desktop_expect_frame at_wall "$AT_WALL" 0 60
  desktop_key_up
  desktop_key_down a
  desktop_expect_frame at_left_edge "$AT_LEFT_EDGE" 0 60
  desktop_key_up
}

# Resident memory of the game in kB.
resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$desktop_game_pid/status"; }

# wait_played SECONDS WHAT LOG: waits until the game has run for SECONDS since its start (at its own
# pace of 60 game frames a second, so a number of frames); fails if the game ends first.
wait_played() {
  local until=$((desktop_game_started + $1 * 1000000000))
  while [ "$(date +%s%N)" -lt $until ]; do
    kill -0 "$desktop_game_pid" 2>/dev/null || desktop_fail "$2 the game ended: $(cat "$3")"
    sleep 0.1
  done
}

# D let go short of the wall stops, held again walks to the wall; the keypad moves with Num Lock on
# only; Escape ends the game.
desktop_scenario play 120 "the whole screen, the first frame; D let go stops, held walks to the wall; the keypad; Escape"
scenario_play() {
  desktop_start_x $SCREEN_W $SCREEN_H
  # Speed 4: the walk to the wall takes 575 game frames, nearly 10 s, long after the first change of
  # the picture has shown even on a busy machine (at speed 10 a load average of 40 let it arrive
  # before the key was let go).
  start_game play "${CORRIDOR[@]}" 4
  desktop_expect_world '^enemies 10$' "$CORRIDOR_ROW"
  local window
  window=$(desktop_wait_window "$desktop_game_pid" 20) || exit 1
  expect_geometry "$window"
  # There is no window manager: keys go to the window under the pointer.
  xdotool mousemove $CX $CY

  desktop_expect_frame start 0 0
  # The shell hides the cursor before it draws, so by the first frame it is gone.
  [ "$("$probe" cursor)" = hidden ] || desktop_fail "the cursor is visible over the window"
  # The marker is square: the projection uses the window's width-to-height ratio.
  [ "$("$probe" run "$desktop_tmp/start.ppm" $CX $CY)" = "20 20" ] ||
    desktop_fail "player marker is $("$probe" run "$desktop_tmp/start.ppm" $CX $CY) pixels, expected 20 20"

  desktop_release_scenario start "$AT_WALL" d 60

  # Num Lock is off: keypad 4 is the left arrow, which the rules ignore.
  desktop_key_down KP_Left
  sleep 0.5
  desktop_key_up
  desktop_expect_frame keypad_arrow "$AT_WALL" 0 1

  xdotool key Num_Lock
  desktop_key_down KP_Left
  desktop_expect_frame keypad_four "$AT_LEFT_EDGE" 0 60
  desktop_key_up
  xdotool key Num_Lock

  xdotool key Escape
  desktop_expect_exit 10 0 Escape
}

desktop_scenario close 120 "the close request a window manager sends ends the game"
scenario_close() {
  desktop_start_x $SCREEN_W $SCREEN_H
  start_game close 40 30 3 20 10
  local window
  window=$(desktop_wait_window "$desktop_game_pid" 20) || exit 1
  desktop_expect_frame start 0 0
  "$probe" close "$window" || desktop_fail "cannot send the close request"
  desktop_expect_exit 10 0 "the close request"
}

desktop_scenario lost 120 "meeting a stronger enemy ends the game by itself"
scenario_lost() {
  desktop_start_x $SCREEN_W $SCREEN_H
  # A 7 by 7 world with two creatures: food far away and an enemy of strength 5 on cell (1, 0),
  # straight to the right of the start, which the player (strength 0) meets when holding D.
  start_game lost 7 7 3 2 10
  desktop_expect_world '^creature 1 1 0 5$' '^row +0 \.\.'
  desktop_wait_window "$desktop_game_pid" 20 >/dev/null || exit 1
  xdotool mousemove $CX $CY
  desktop_expect_frame start 0 0
  desktop_expect_colour start $((CX + CELL)) $CY ENEMY_GREEN "enemy right of the player"
  desktop_key_down d
  desktop_expect_exit 10 0 "meeting the stronger enemy"
  desktop_key_up
}

desktop_scenario no_setup 120 "no readable setup.txt: one line naming the folder, a black screen, Escape ends the game"
scenario_no_setup() {
  desktop_start_x $SCREEN_W $SCREEN_H
  local case
  # No file at all, and a folder in its place, which is no regular file.
  for case in missing folder; do
    desktop_game_folder "no_setup_$case"
    [ $case = missing ] || mkdir "$desktop_game_dir/setup.txt"
    desktop_launch
    desktop_wait_window "$desktop_game_pid" 20 >/dev/null || exit 1
    xdotool mousemove $CX $CY
    sleep 0.5
    desktop_shot "black_$case"
    desktop_expect_colour "black_$case" $CX $CY BLACK "centre of the empty world"
    desktop_expect_colour "black_$case" 10 10 BLACK "corner of the empty world"
    xdotool key Escape
    desktop_expect_exit 10 0 "Escape without setup.txt ($case)"
    if ! one_line_file "$desktop_game_dir/game.log" || ! grep -q "setup.txt.* $desktop_game_dir" "$desktop_game_dir/game.log"; then
      desktop_fail "the game without setup.txt ($case) did not say so in one line naming $desktop_game_dir"
    fi
    pass "without setup.txt ($case): $(cat "$desktop_game_dir/game.log")"
  done
}

# wait_log_line WHAT: waits (20 s, scaled) for the game's one line about its setup.txt, which the shell
# prints after its window is up and before the loader reads; fails if the game ends first.
wait_log_line() {
  local deadline=$((SECONDS + $(scaled 20)))
  until grep -q "setup.txt.* $desktop_game_dir" "$desktop_game_dir/game.log"; do
    kill -0 "$desktop_game_pid" 2>/dev/null || desktop_fail "$1: the game ended without its line"
    [ $SECONDS -lt $deadline ] || desktop_fail "$1: no line naming $desktop_game_dir within $(scaled 20) s"
    sleep 0.1
  done
  one_line_file "$desktop_game_dir/game.log" || desktop_fail "$1: more than one line: $(cat "$desktop_game_dir/game.log")"
}

# A named pipe, which an open would wait on for a writer, and a link to /dev/zero, which never ends.
# Each game says so in one line, shows a black screen and ends: the pipe's on Escape and on SIGTERM,
# the link's on Escape.
desktop_scenario odd_setup 120 "a setup.txt that is no regular file counts as none"
scenario_odd_setup() {
  desktop_start_x $SCREEN_W $SCREEN_H
  local case
  for case in pipe_escape pipe_term zero; do
    desktop_game_folder "odd_setup_$case"
    case $case in
      pipe_*) mkfifo "$desktop_game_dir/setup.txt" ;;
      zero) ln -s /dev/zero "$desktop_game_dir/setup.txt" ;;
    esac
    desktop_launch
    desktop_wait_window "$desktop_game_pid" 20 >/dev/null || exit 1
    xdotool mousemove $CX $CY
    wait_log_line "setup.txt as $case"
    desktop_shot "black_$case"
    desktop_expect_colour "black_$case" $CX $CY BLACK "centre of the empty world"
    if [ $case = pipe_term ]; then
      kill -TERM "$desktop_game_pid"
      desktop_expect_exit 5 0 "SIGTERM with setup.txt as $case"
    else
      xdotool key Escape
      desktop_expect_exit 10 0 "Escape with setup.txt as $case"
    fi
    pass "setup.txt as $case: $(cat "$desktop_game_dir/game.log")"
  done
}

# Its fifth line runs on in zero bytes to the end: the loader reads only its start. Run with a cap on
# its address space, so that a game reading the whole line fails instead of filling the machine's
# memory.
desktop_scenario large_setup 120 "a sparse setup.txt of 4 GB: the world of its five settings, with memory as usual"
scenario_large_setup() {
  desktop_start_x $SCREEN_W $SCREEN_H
  desktop_game_folder large_setup 40 30 3 20 10
  desktop_expect_world '^settings 40 30 3 20 10$'
  printf '40\n30\n3\n20\n10' >"$desktop_game_dir/setup.txt"
  truncate -s 4G "$desktop_game_dir/setup.txt"
  desktop_game_command=(prlimit --as=$((3 << 30)) -- "$game")
  desktop_launch
  desktop_wait_window "$desktop_game_pid" 20 >/dev/null || exit 1
  xdotool mousemove $CX $CY
  desktop_expect_frame start 0 0
  local peak
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$desktop_game_pid/status")
  echo "      peak resident memory $peak kB"
  [ "$peak" -le 524288 ] || desktop_fail "the game's resident memory peaked at $peak kB"
  xdotool key Escape
  desktop_expect_exit 10 0 Escape
}

desktop_scenario bom_setup 120 "setup.txt saved with a UTF-8 byte-order mark, as some editors save it: the default world"
scenario_bom_setup() {
  desktop_start_x $SCREEN_W $SCREEN_H
  local lines
  mapfile -t lines <"$root/setup.txt"
  desktop_game_folder bom_setup "${lines[@]}"
  desktop_expect_world '^settings 50 28 3 20 10$'
  { printf '\xEF\xBB\xBF' && cat "$root/setup.txt"; } >"$desktop_game_dir/with-bom.txt"
  mv "$desktop_game_dir/with-bom.txt" "$desktop_game_dir/setup.txt"
  desktop_launch
  desktop_wait_window "$desktop_game_pid" 20 >/dev/null || exit 1
  xdotool mousemove $CX $CY
  desktop_expect_frame start 0 0
  xdotool key Escape
  desktop_expect_exit 10 0 Escape
}

desktop_scenario signals 120 "SIGTERM and SIGINT end the game with exit code 0"
scenario_signals() {
  desktop_start_x $SCREEN_W $SCREEN_H
  local signal
  for signal in TERM INT; do
    start_game "signal_$signal" 40 30 3 20 10
    desktop_wait_window "$desktop_game_pid" 20 >/dev/null || exit 1
    desktop_expect_frame "before_$signal" 0 0
    kill -"$signal" "$desktop_game_pid"
    desktop_expect_exit 5 0 "SIG$signal"
  done
}

desktop_scenario memory 120 "thousands of frames with keys held leave the resident memory flat"
scenario_memory() {
  desktop_start_x $SCREEN_W $SCREEN_H
  start_game memory "${CORRIDOR[@]}" 10
  desktop_expect_world "$CORRIDOR_ROW"
  desktop_wait_window "$desktop_game_pid" 20 >/dev/null || exit 1
  xdotool mousemove $CX $CY
  desktop_expect_frame start 0 0
  sleep 1
  local first last
  first=$(resident_kb)
  # At 0.01 a frame, 2.3 there and 2.4 back are 470 frames: some 1900 in half a minute.
  local walk
  for walk in 1 2 3 4; do
    walk_corridor
  done
  last=$(resident_kb)
  echo "      resident memory after the first frames $first kB, after some $((walk * 470)) more frames $last kB"
  [ $((last - first)) -le 4096 ] || desktop_fail "the resident memory grew from $first kB to $last kB"
  xdotool key Escape
  desktop_expect_exit 10 0 Escape
}

# On Xvfb, whose buffer swap waits for nothing: D walks the corridor to the wall at speed 10, and the
# game sleeps between frames rather than spinning (desktop_pace_walk).
desktop_scenario pace 120 alone "the game's own pace: 60 game frames a second, sleeping between them"
scenario_pace() {
  desktop_start_x $SCREEN_W $SCREEN_H
  start_game pace "${CORRIDOR[@]}" 10
  desktop_expect_world "$CORRIDOR_ROW"
  desktop_wait_window "$desktop_game_pid" 20 >/dev/null || exit 1
  xdotool mousemove $CX $CY
  desktop_expect_frame start 0 0
  desktop_pace_walk "$AT_WALL" 30
  xdotool key Escape
  desktop_expect_exit 10 0 Escape
}

# start_logged_walk NAME LOG VARIABLE=VALUE...: the game of a 1 by 1 world at speed 1 (its one cell is
# the first the generator draws, floor on every runtime), started with the picture log library
# preloaded (tests/linux/slow_swap.cpp) writing LOG and the variables given, and its first frame seen.
start_logged_walk() {
  local name=$1 log=$2
  shift 2
  desktop_start_x $SCREEN_W $SCREEN_H
  desktop_game_folder "$name" 1 1 3 0 1
  desktop_expect_world '^row +0 \.$'
  local -a desktop_game_command=(env LD_PRELOAD="${QUORVALE_SLOW_SWAP:?the picture log library}"
    QUORVALE_SLOW_SWAP_LOG="$log" "$@" "$game")
  desktop_launch
  desktop_wait_window "$desktop_game_pid" 20 >/dev/null || exit 1
  xdotool mousemove $CX $CY
  desktop_expect_frame start 0 0
}

# Each buffer swap takes 50 ms longer (tests/linux/slow_swap.cpp, preloaded), so no more than 20
# pictures a second can show. In a 1 by 1 grid at speed 1 D walks from the grid's left edge to its
# right edge, 0.2 world units in steps of 0.001, 3.3 s at 60 a second, whatever the world's walls (the
# one cell is the first the generator draws, floor on every runtime). The shim logs the time, the
# camera and the pictures drawn at each swap, so the game frames run are the distance walked, judged
# over the pictures between the first that moved and the last before the edge: every game frame
# between them is one step.
desktop_scenario slow_drawing 120 alone "pictures slow to show: still 60 game frames a second, each picture drawn once"
scenario_slow_drawing() {
  local log=$desktop_tmp/swaps.log
  start_logged_walk slow_drawing "$log" QUORVALE_SLOW_SWAP_MS=50
  desktop_key_down a
  desktop_wait_log_camera "$log" 1 'x > 0.0985' "A to the grid's left edge"
  desktop_key_up
  local first
  first=$(($(wc -l <"$log") + 1))
  desktop_key_down d
  desktop_wait_log_camera "$log" "$first" 'x < -0.0985' "D to the grid's right edge"
  desktop_key_up

  local pictures frames ms drawn
  read -r pictures frames ms drawn < <(tail -n +"$first" "$log" | awk '
    NF == 5 { n++; t[n] = $1; x[n] = $2; drawn[n] = $3 }
    END {
      for (i = 2; i <= n; i++)
        if (x[i] < x[i - 1]) {
          if (!a) a = i
          else b = i - 1
        }
      for (i = a + 1; i <= b; i++) sum += drawn[i]
      printf "%d %d %d %d\n", b - a, (x[a] - x[b]) / 0.001 + 0.5, (t[b] - t[a]) / 1000000, sum
    }')
  [ "${ms:-0}" -ge 1000 ] || desktop_fail "the walk was too short to judge: $pictures pictures in $ms ms"
  local rates
  rates=$(awk -v f="$frames" -v p="$pictures" -v ms="$ms" 'BEGIN { printf "%.1f game frames and %.1f pictures a second", f * 1000 / ms, p * 1000 / ms }')
  echo "      over $ms ms of D: $frames game frames and $pictures pictures, drawn $drawn times: $rates"
  [ $((pictures * 1000)) -le $((20 * ms)) ] ||
    desktop_fail "$rates: the swaps were not slowed to 20 a second or fewer"
  [ $((frames * 1000)) -ge $((45 * ms)) ] || desktop_fail "$rates: under 45 game frames a second"
  # Faster than the game's own pace only by a frame or two of rounding.
  [ $((frames * 1000)) -le $((66 * ms)) ] || desktop_fail "$rates: faster than 60 game frames a second"
  [ "$drawn" -eq "$pictures" ] || desktop_fail "$pictures pictures were drawn $drawn times: the frames not shown were drawn too"
  pass "$rates, each picture drawn once"
  xdotool key Escape
  desktop_expect_exit 10 0 Escape
}

# A 144 Hz display whose swap waits (the preloaded picture log's QUORVALE_FAKE_REFRESH_HZ): while D
# walks, a new picture at nearly every refresh, each further on by an even step, the game frames still
# 60 a second. It judges a pace, so it runs alone.
desktop_scenario refresh_144 120 alone "a 144 Hz display: a new, evenly advanced picture at nearly every refresh while D walks, 60 game frames a second"
scenario_refresh_144() {
  local log=$desktop_tmp/pictures.log
  start_logged_walk refresh_144 "$log" QUORVALE_FAKE_REFRESH_HZ=144
  desktop_walk_across "$log" 144
  desktop_expect_smooth_walk "$desktop_walk" 144
  xdotool key Escape
  desktop_expect_exit 10 0 Escape
}

# A display number with no X server behind it.
dead_display() {
  local n=99
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  echo ":$n"
}

# expect_no_display NAME WHAT COMMAND...: the command ends within 5 s (scaled) with exit code 1 and one line.
expect_no_display() {
  local name=$1 what=$2
  shift 2
  "$@" >"$desktop_tmp/$name.log" 2>&1 &
  desktop_game_pid=$!
  desktop_track "$desktop_game_pid"
  desktop_wait_exit "$desktop_game_pid" 5 || desktop_fail "$what: still running after $(scaled 5) s"
  [ "$desktop_status" -eq 1 ] || desktop_fail "$what: exit code $desktop_status, not 1: $(cat "$desktop_tmp/$name.log")"
  one_line_file "$desktop_tmp/$name.log" || desktop_fail "$what: not one line: '$(cat "$desktop_tmp/$name.log")'"
  pass "$what: exit code 1, $(cat "$desktop_tmp/$name.log")"
}

# With SDL_VIDEODRIVER=offscreen the game runs with its memory flat, and stops on a signal.
desktop_scenario no_display 120 "a dead DISPLAY or none: exit code 1 and one line; offscreen, it runs flat and stops"
scenario_no_display() {
  local dead
  dead=$(dead_display)
  # Settings of its own, so that the only line is about the display.
  mkdir -p "$desktop_tmp/no_display"
  printf '%s\n' 40 30 3 20 10 >"$desktop_tmp/no_display/setup.txt"
  cd -- "$desktop_tmp/no_display" || exit 1
  expect_no_display dead "DISPLAY=$dead" env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$dead" "$game"
  grep -qF "$dead" "$desktop_tmp/dead.log" || desktop_fail "the line does not name the display $dead"
  expect_no_display none "no display variable" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game"

  # A driver the user names is honoured, the offscreen one too. Its swap does not wait for the
  # frame, so frames the shell left unfinished would pile up in the driver: the resident memory
  # must stay flat while the game plays, and a signal must still end it at once. Nothing can be
  # seen; the game keeps its own pace, so the time since its start tells how far it has played.
  local signal first last stop desktop_game_started
  for signal in TERM INT; do
    # Through a subshell's exec: a plain background command would start with SIGINT ignored.
    desktop_game_started=$(date +%s%N)
    (exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "$game") >"$desktop_tmp/offscreen.log" 2>&1 &
    desktop_game_pid=$!
    desktop_track "$desktop_game_pid"
    wait_played 2 "with SDL_VIDEODRIVER=offscreen" "$desktop_tmp/offscreen.log"
    # The start (Mesa's threads and compiled shaders) is over once a second passes with the memory
    # all but still, which took up to 5 s at a load average of 40. The count starts then, or after
    # 6 s at the latest: frames piling up in the driver grow the memory for over 10 s, and a later
    # start would hide them.
    local before played=2
    first=$(resident_kb)
    while [ $played -lt 6 ]; do
      before=$first
      played=$((played + 1))
      wait_played $played "with SDL_VIDEODRIVER=offscreen" "$desktop_tmp/offscreen.log"
      first=$(resident_kb)
      [ $((first - before)) -gt 256 ] || break
    done
    # Some 600 game frames.
    wait_played $((played + 10)) "with SDL_VIDEODRIVER=offscreen" "$desktop_tmp/offscreen.log"
    last=$(resident_kb)
    echo "      offscreen: resident memory $first kB after $played s of play, $last kB 10 s later"
    [ $((last - first)) -le 8192 ] ||
      desktop_fail "with SDL_VIDEODRIVER=offscreen the resident memory grew from $first kB to $last kB"
    stop=$(date +%s%N)
    kill -"$signal" "$desktop_game_pid"
    # 5 s is a hang check; the time taken is printed.
    desktop_expect_exit 5 0 "SIG$signal with SDL_VIDEODRIVER=offscreen"
    echo "      offscreen: the game ended $((($(date +%s%N) - stop) / 1000000)) ms after SIG$signal"
  done
}

# start_play SHOT FOLDER WINDOW_SECONDS COMMAND...: runs COMMAND in FOLDER as a player starts
# play.sh, its output in the game folder's game.log, and waits for the game's window (the build
# play.sh may run first included) and the first frame of the game folder's world, as SHOT.
start_play() {
  local shot=$1 folder=$2 seconds=$3
  shift 3
  (cd -- "$folder" && exec "$@") >"$desktop_game_dir/game.log" 2>&1 &
  desktop_game_pid=$!
  desktop_track "$desktop_game_pid"
  desktop_log "$desktop_game_dir/game.log"
  desktop_wait_window "$desktop_game_pid" "$seconds" >/dev/null || exit 1
  xdotool mousemove $CX $CY
  desktop_expect_frame "$shot" 0 0
}

desktop_scenario play_command 120 "scripts/play.sh: no display, a dead one, the player's own setup.txt, the default"
scenario_play_command() {
  local output status dead
  # No display: one line, a failure, and nothing installed or built.
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY QUORVALE_BUILD_DIR="$desktop_tmp/unused-build" \
    bash "$root/scripts/play.sh" 2>&1)
  status=$?
  [ "$status" -eq 1 ] || desktop_fail "play.sh without a display ended with $status"
  one_line "$output" || desktop_fail "play.sh without a display said: '$output'"
  [ ! -e "$desktop_tmp/unused-build" ] || desktop_fail "play.sh without a display started a build"
  pass "play.sh without a display: $output"

  # The game already built stands in for play.sh's own build: no package installed, no build tree
  # shared with a parallel ctest.
  export QUORVALE_PLAY_BINARY=$game
  dead=$(dead_display)
  output=$(cd -- "$desktop_tmp" && env -u WAYLAND_DISPLAY DISPLAY="$dead" bash "$root/scripts/play.sh" 2>&1)
  status=$?
  if [ "$status" -ne 1 ] || ! one_line "$output" || [[ $output != *"$dead"* ]]; then
    desktop_fail "play.sh with the dead display $dead ended with $status and said: $output"
  fi
  pass "play.sh with the dead display $dead: $output"

  desktop_start_x $SCREEN_W $SCREEN_H
  # A folder with the player's own setup.txt: a grid of one cell and no creature, so no enemy is
  # left from the start: a red player on one light blue cell.
  desktop_game_folder mine 1 1 3 0 10
  start_play own "$desktop_tmp" 20 bash "$root/scripts/play.sh" "$desktop_game_dir"
  desktop_expect_colour own $CX $((CY - CELL)) BLACK "no cell above in the player's 1 by 1 grid"
  xdotool key Escape
  desktop_expect_exit 10 0 "Escape in play.sh with the player's folder"

  # No folder named: the repository's setup.txt.
  desktop_game_dir=$desktop_tmp/default
  mkdir -p "$desktop_game_dir"
  (cd -- "$root" && "$world_tool" >"$desktop_game_dir/world.txt")
  start_play default "$desktop_tmp" 20 bash "$root/scripts/play.sh"
  xdotool key Escape
  desktop_expect_exit 10 0 "Escape in play.sh with the default settings"
}

# From a copy of the tree in a folder named with a space and Cyrillic letters, owned by that user
# (nobody, when the tests run as root), with every package present: the game built in the copy and
# its first frame shown, Escape ending it. The game's build makes this the slowest desktop scenario.
desktop_scenario normal_user 540 "play.sh as a player's own account: nothing installed, no sudo, the game built and played"
scenario_normal_user() {
  local home=$desktop_tmp/home tree as=() player
  player=$(id -un)
  tree="$home/Мои игры/quorvale"
  mkdir -p "$tree"
  tar -C "$root" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -xf - -C "$tree" ||
    desktop_fail "cannot copy the tree to $tree"
  # The player's folder: a grid of one cell and no creature, as in the play command's scenario.
  desktop_game_folder mine 1 1 3 0 10
  if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$desktop_tmp"
    chown -R 65534:65534 "$home" "$desktop_game_dir"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    player=nobody
    "${as[@]}" test -w "$tree" || desktop_fail "nobody cannot reach $tree (TMPDIR=${TMPDIR:-/tmp})"
  fi
  desktop_start_x $SCREEN_W $SCREEN_H
  # Installing is left on, as a player has it: with every package present nothing may be tried.
  start_play own "$desktop_game_dir" 400 "${as[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" \
    DISPLAY="$DISPLAY" bash "$tree/scripts/play.sh" "$desktop_game_dir"
  xdotool key Escape
  desktop_expect_exit 10 0 "Escape in the game play.sh built as $player"
  [ -x "$tree/build/game/platform/quorvale" ] || desktop_fail "play.sh built no game in $tree/build/game"
  if [ ${#as[@]} -gt 0 ]; then
    local foreign
    foreign=$(find "$home" ! -uid 65534 -print -quit)
    [ -z "$foreign" ] || desktop_fail "$foreign is not the player's own"
  fi
}

# The colour check fails, with the probe's reason, on a wrong colour and on every pixel it cannot
# read.
desktop_scenario harness 120 "the harness's colour check: right passes, wrong and unreadable fail with the reason"
scenario_harness() {
  local shots=$desktop_tmp/harness
  mkdir -p "$shots"
  # A 2 by 1 screenshot: one black pixel, one floor grey pixel (0.4 of 255 is 102).
  printf 'P6\n2 1\n255\n\000\000\000\146\146\146' >"$shots/small.ppm"
  head -c 12 "$shots/small.ppm" >"$shots/short.ppm"
  local expectation shot x y colour reason output status
  while read -r expectation shot x y colour reason; do
    output=$( (desktop_expect_colour "harness/$shot" "$x" "$y" "$colour" check) 2>&1)
    status=$?
    if [ "$expectation" = pass ]; then
      [ $status -eq 0 ] || desktop_fail "$colour at ($x, $y) of $shot should pass: $output"
    else
      if [ $status -eq 0 ] || [[ $output != *"$reason"* ]]; then
        desktop_fail "$colour at ($x, $y) of $shot should fail with '$reason', got $status: $output"
      fi
    fi
    pass "$expectation: $colour at ($x, $y) of $shot${reason:+ ($reason)}"
  done <<'EOF'
pass small 0 0 BLACK
pass small 1 0 FLOOR_GREY
fail small 1 0 BLACK not BLACK
fail small 0 0 FLOOR_GREY not FLOOR_GREY
fail small 2 0 BLACK outside
fail small 0 -1 BLACK outside
fail short 0 0 BLACK cannot read
fail missing 0 0 BLACK cannot read
fail small 0 0 NO_SUCH_COLOUR no colour named
EOF
}

# Under openbox the game must hold the keyboard focus for its keys.
start_openbox_game() {
  desktop_start_x $SCREEN_W $SCREEN_H openbox
  start_game "$1" "${CORRIDOR[@]}" "$2"
  desktop_expect_world '^enemies 10$' "$CORRIDOR_ROW"
  window=$(desktop_wait_window "$desktop_game_pid" 20) || exit 1
  # Keys and requests reach the window reliably only once openbox has finished managing it, which
  # ends with the full-screen state the game asked for.
  local deadline=$((SECONDS + $(scaled 10)))
  until xprop -id "$window" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; do
    [ $SECONDS -lt $deadline ] ||
      desktop_fail "the window is not in the full-screen state: $(xprop -id "$window" _NET_WM_STATE 2>&1)"
    sleep 0.1
  done
  desktop_focus "$window"
}

desktop_scenario openbox_play 120 "under openbox: the full-screen state, the first frame, D moves, Escape ends the game"
scenario_openbox_play() {
  local window
  start_openbox_game openbox_play 10
  xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
    desktop_fail "the window is not in the full-screen state: $(xprop -id "$window" _NET_WM_STATE)"
  desktop_expect_frame start 0 0
  expect_geometry "$window"
  desktop_key_down d
  desktop_expect_frame at_wall "$AT_WALL" 0
  desktop_key_up
  xdotool key Escape
  desktop_expect_exit 10 0 Escape
}

desktop_scenario openbox_close 120 "under openbox: Alt+F4 ends the game"
scenario_openbox_close() {
  local window
  start_openbox_game openbox_close 10
  desktop_expect_frame start 0 0
  # A key press openbox takes while it is still settling the window can be lost; a second one,
  # a few seconds on, tells that apart from a game that ignores the close.
  xdotool key alt+F4
  if ! desktop_wait_exit "$desktop_game_pid" 4; then
    xdotool key alt+F4
    desktop_wait_exit "$desktop_game_pid" 10 || desktop_fail "the game is still running after Alt+F4, pressed twice"
  fi
  [ "$desktop_status" -eq 0 ] || desktop_fail "Alt+F4 ended the game with exit code $desktop_status, not 0"
  pass "Alt+F4 ended the game with exit code 0"
}

# D held while an xterm takes the focus: the world stops short of the wall, stays still once the
# focus is back, and moves again with D.
desktop_scenario openbox_focus 120 "under openbox: D let go while an xterm has the focus stops the world"
scenario_openbox_focus() {
  local window
  start_openbox_game openbox_focus 1
  desktop_focus_scenario "$window" "$AT_WALL" 10
}

# Under openbox: a minimised game presents no pictures and is idle, and shows and moves once restored.
desktop_scenario openbox_minimised 120 "under openbox: a minimised game is idle, and shows and moves once restored"
scenario_openbox_minimised() {
  local window
  desktop_watch_pictures
  start_openbox_game openbox_minimised 10
  desktop_expect_frame start 0 0
  xdotool windowminimize "$window"
  local deadline=$((SECONDS + $(scaled 10)))
  until xprop -id "$window" WM_STATE | grep -q Iconic; do
    [ $SECONDS -lt $deadline ] || desktop_fail "the window was not minimised: $(xprop -id "$window" WM_STATE)"
    sleep 0.1
  done
  desktop_expect_minimised_idle

  desktop_focus "$window"
  desktop_expect_frame restored 0 0 10
  desktop_key_down d
  desktop_expect_frame at_wall "$AT_WALL" 0
  desktop_key_up
  desktop_expect_pictures_again "restored, D held"

  # Minimised, it still ends on a signal.
  xdotool windowminimize "$window"
  sleep 0.5
  kill -TERM "$desktop_game_pid"
  desktop_expect_exit 5 0 "SIGTERM while minimised"
}

# The X server gone mid-game, as when a session ends: the game ends with exit code 1 and Xlib's one
# line saying the connection to its display broke.
desktop_scenario display_lost 120 "the X server ended mid-game: exit code 1 and Xlib's one line"
scenario_display_lost() {
  desktop_start_x $SCREEN_W $SCREEN_H
  local xvfb display=$DISPLAY
  # The X server is the first process this scenario started.
  read -r xvfb _ <"$desktop_tmp/tracked"
  start_game display_lost 40 30 3 20 10
  desktop_wait_window "$desktop_game_pid" 20 >/dev/null || exit 1
  desktop_expect_frame start 0 0
  kill -TERM "$xvfb"
  desktop_expect_exit 10 1 "the X server's shutdown"
  if ! one_line_file "$desktop_game_dir/game.log" ||
    ! grep -q "^X connection to $display broken" "$desktop_game_dir/game.log"; then
    desktop_fail "the game did not end with Xlib's one line about $display: $(cat "$desktop_game_dir/game.log")"
  fi
  pass "the X server gone: $(cat "$desktop_game_dir/game.log")"
}

# expect_window_frame NAME WINDOW WIDTH HEIGHT: once the window is WIDTH by HEIGHT, waits (30 s,
# scaled) for a picture of it, cut from the screen as NAME.ppm, that is the start's frame at its size:
# every cell the world has there to its edges, the player at its centre, the marker square.
expect_window_frame() {
  local deadline=$((SECONDS + $(scaled 30))) x y width height marker
  while :; do
    read -r x y width height _ <<<"$("$probe" geometry "$2")"
    [ "$width $height" = "$3 $4" ] && break
    [ $SECONDS -lt $deadline ] || desktop_fail "$1: the window is ${width}x$height, not ${3}x$4"
    sleep 0.1
  done
  until desktop_shot "$1-screen" &&
    "$probe" crop "$desktop_tmp/$1-screen.ppm" "$x" "$y" "$width" "$height" "$desktop_tmp/$1.ppm" &&
    "$probe" frame "$desktop_tmp/$1.ppm" "$desktop_game_dir/world.txt" 0 0 >"$desktop_tmp/$1.txt" 2>&1; do
    kill -0 "$desktop_game_pid" 2>/dev/null || desktop_fail "$1: the game ended: $(cat "$desktop_game_dir/game.log")"
    [ $SECONDS -lt $deadline ] ||
      desktop_fail "$1: no picture of the start filling the ${3}x$4 window within $(scaled 30) s: $(cat "$desktop_tmp/$1.txt")"
    sleep 0.2
  done
  marker=$("$probe" run "$desktop_tmp/$1.ppm" $((width / 2)) $((height / 2)))
  [ "${marker% *}" = "${marker#* }" ] || desktop_fail "$1: the player marker is $marker pixels, not square"
  pass "$1: $(tail -n 1 "$desktop_tmp/$1.txt"), marker $marker"
}

# Under openbox, the window taken out of full screen and resized to other shapes, wider than the
# screen's, then taller, then between (xdotool windowsize): with the player standing still, each
# picture fills the window with the player at its centre; full screen again, the screen's picture. A
# change of the screen's own size comes to the game as the same size event, and Xvfb cannot change
# the size of its screen.
desktop_scenario openbox_resized 120 "under openbox: the window resized to other shapes gets a picture that fills it, the player at its centre"
scenario_openbox_resized() {
  local window shape
  start_openbox_game openbox_resized 10
  desktop_expect_frame start 0 0
  "$probe" fullscreen "$window" off || desktop_fail "cannot ask for the window out of full screen"
  local deadline=$((SECONDS + $(scaled 10)))
  while xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; do
    [ $SECONDS -lt $deadline ] || desktop_fail "the window stays in the full-screen state"
    sleep 0.1
  done
  for shape in 780x200 400x450 600x300; do
    xdotool windowsize "$window" "${shape%x*}" "${shape#*x}"
    expect_window_frame "resized_$shape" "$window" "${shape%x*}" "${shape#*x}"
  done
  "$probe" fullscreen "$window" on || desktop_fail "cannot ask for the window in full screen"
  desktop_expect_frame full_screen_again 0 0
  expect_geometry "$window"
  xdotool key Escape
  desktop_expect_exit 10 0 Escape
}

desktop_main desktop "$probe" "$scenario" "$game"
