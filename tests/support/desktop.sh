# The common part of the desktop, Wine and release end-to-end tests (tests/linux/desktop_test.sh,
# tests/windows/wine_play.sh, tests/release/staged_play.sh), sourced by each: a private X server with
# or without the openbox window manager, a watchdog and a cleanup that leave nothing behind, waits for
# a window, a frame, a colour or an exit, screenshots, and moving the keyboard focus to another window
# (an xterm) and back; and what the Linux and the Windows game are tested alike with: the game's
# folder and world, its start, its frames, its exit, the focus scenario, the timed walk that judges
# its pace, the pictures a minimised game presents, and the dispatch on a script's scenario_* functions,
# each declared with its budget and purpose.
# Its results (desktop_status, desktop_xterm, desktop_game_dir, desktop_game_pid, desktop_moved) are
# read by the scripts that source it.
# Its passes are the shell tests' (tests/support/check.sh); desktop_fail also ends the run. Each wait
# takes the seconds it needs on an ordinary machine and waits that times the time scale (scaled).
# shellcheck shell=bash disable=SC2034

# shellcheck source=tests/support/check.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/check.sh"

# The window's title and class, read from the header the shells are built with.
desktop_window_name() {
  sed -n "s/^#define $1 \"\(.*\)\"\$/\1/p" "$(dirname -- "${BASH_SOURCE[0]}")/../../platform/window_names.h"
}
QUORVALE_WINDOW_TITLE=$(desktop_window_name QUORVALE_WINDOW_TITLE)
QUORVALE_WINDOW_CLASS=$(desktop_window_name QUORVALE_WINDOW_CLASS)
if [ -z "$QUORVALE_WINDOW_TITLE" ] || [ -z "$QUORVALE_WINDOW_CLASS" ]; then
  echo "FAIL: no window title or class in platform/window_names.h" >&2
  exit 1
fi

desktop_name=
desktop_probe=
desktop_tmp=
desktop_logs=()
desktop_held_key=
desktop_status=
desktop_moved=
desktop_xterm=
# Set by the script: the commands that print the world of the current folder's setup.txt and that
# run the game there, and an extended regular expression for a crash report in the game's output.
desktop_world_command=()
desktop_game_command=()
desktop_crash_pattern=
# The current game's folder and process.
desktop_game_dir=
desktop_game_pid=
# The pictures counted by the end of the minimised seconds.
desktop_minimised_pictures=0

# What each scenario_* function is, declared on the line above it (desktop_scenario), in the order
# declared.
desktop_declared=()
declare -A desktop_budgets=() desktop_alone=() desktop_purposes=()

# desktop_scenario NAME SECONDS [alone] PURPOSE: declares scenario_NAME, written on the line above it.
# SECONDS is its budget, the time it needs on an ordinary machine: CMake reads it from `list` as its
# test's budget (tests/CMakeLists.txt, quorvale_scenarios), and run by hand it is the watchdog's
# deadline, scaled as quorvale_test scales it. "alone": it judges the game against the clock, so no
# other test runs beside it. PURPOSE is what it shows, in one line (`list --describe`).
desktop_scenario() {
  local name=$1 seconds=${2:-} alone=
  if [ "${3:-}" = alone ]; then
    alone=alone
    shift
  fi
  desktop_declared+=("$name")
  desktop_budgets[$name]=$seconds
  desktop_alone[$name]=$alone
  desktop_purposes[$name]=${3:-}
}

# desktop_scenarios_checked: fails, naming each, unless every scenario_* function is declared with a
# budget and a purpose and every declaration has its function.
desktop_scenarios_checked() {
  local name errors=0 form='desktop_scenario NAME SECONDS [alone] "what it shows"'
  for name in $(declare -F | sed -n 's/^declare -f scenario_//p'); do
    if [ -z "${desktop_budgets[$name]+set}" ]; then
      echo "FAIL: $0: scenario_$name has no budget: write $form on the line above it" >&2
      errors=$((errors + 1))
    fi
  done
  for name in "${desktop_declared[@]}"; do
    if ! declare -F "scenario_$name" >/dev/null; then
      echo "FAIL: $0: desktop_scenario $name declares no function scenario_$name" >&2
      errors=$((errors + 1))
    elif ! [[ ${desktop_budgets[$name]} =~ ^[1-9][0-9]*$ ]]; then
      echo "FAIL: $0: scenario_$name: budget '${desktop_budgets[$name]}' is not a number of seconds ($form)" >&2
      errors=$((errors + 1))
    elif ! [[ ${desktop_purposes[$name]} =~ [^[:space:]] ]] || [[ ${desktop_purposes[$name]} == *$'\n'* ]]; then
      echo "FAIL: $0: scenario_$name: say in one line what it shows ($form)" >&2
      errors=$((errors + 1))
    fi
  done
  [ "$errors" -eq 0 ]
}

# desktop_deadline NAME: the seconds a run of scenario NAME has: QUORVALE_TEST_SECONDS under CTest
# (its budget as quorvale_test scaled it), its budget scaled when run by hand.
desktop_deadline() { echo "${QUORVALE_TEST_SECONDS:-$(scaled "${desktop_budgets[$1]}")}"; }

# desktop_list [--describe]: each scenario as NAME SECONDS, with "alone" after one that runs alone
# (what CMake reads); with --describe, in columns: the deadline a run here would have, and what it
# shows.
desktop_list() {
  local name
  for name in "${desktop_declared[@]}"; do
    if [ "${1:-}" = --describe ]; then
      printf '%-20s %4s s  %-5s  %s\n' "$name" "$(desktop_deadline "$name")" "${desktop_alone[$name]}" \
        "${desktop_purposes[$name]}"
    else
      echo "$name ${desktop_budgets[$name]}${desktop_alone[$name]:+ alone}"
    fi
  done
}

# desktop_main PREFIX PROBE SCENARIO: "list" (or "list --describe") prints the scenarios, for CMake to
# make one test of each; a scenario runs as desktop_begin PREFIX-SCENARIO PROBE SECONDS, then
# scenario_SCENARIO, SECONDS being its deadline (desktop_deadline).
desktop_main() {
  desktop_scenarios_checked || exit 1
  if [ "$3" = list ]; then
    desktop_list "${4:-}"
    exit 0
  fi
  if ! declare -F "scenario_$3" >/dev/null; then
    echo "FAIL: unknown scenario '$3'; the scenarios are: ${desktop_declared[*]}" >&2
    exit 2
  fi
  local seconds
  seconds=$(desktop_deadline "$3")
  echo "      $3: $seconds s to run"
  desktop_begin "$1-$3" "$2" "$seconds"
  local started=$SECONDS
  "scenario_$3"
  echo "passed: $3 ($((SECONDS - started)) s)"
}

# desktop_begin NAME PROBE SECONDS: a temporary folder ($desktop_tmp), the cleanup on every exit, and
# a watchdog that ends the run after SECONDS. PROBE is the x11_probe program.
desktop_begin() {
  desktop_name=$1
  desktop_probe=$2
  desktop_tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-$1.XXXXXX")
  trap desktop_cleanup EXIT
  trap 'echo "FAIL ($desktop_name): out of time or interrupted" >&2; exit 1' INT TERM HUP
  rm -f "$PWD/$desktop_name-failure.ppm"
  # Detached (double fork), so that it outlives this script when it is killed outright (SIGKILL, as
  # CTest does on a timeout) and its cleanup never runs.
  (setsid bash -c "$(declare -f desktop_started desktop_end_tracked desktop_watchdog)"'
    desktop_watchdog "$@"' desktop-watchdog $$ "$desktop_tmp" "$3" </dev/null >/dev/null 2>&1 &)
}

# desktop_watchdog SCRIPT_PID TMP SECONDS: ends the script with SIGTERM after SECONDS, in time for its
# own cleanup. Should the script vanish without one, it ends what the script started (the tracked
# processes, the Wine server of its prefix) and removes the temporary folder.
desktop_watchdog() {
  local script=$1 tmp=$2 end=$((SECONDS + $3)) script_started
  echo $$ >"$tmp/watchdog.pid"
  script_started=$(desktop_started "$script") || script_started=gone
  while [ "$(desktop_started "$script")" = "$script_started" ]; do
    if [ $SECONDS -ge $end ]; then
      kill -TERM "$script" 2>/dev/null
      end=$((SECONDS + 1000000))
    fi
    sleep 1
  done
  [ -f "$tmp/wineprefix" ] && WINEPREFIX=$(cat "$tmp/wineprefix") wineserver -k 2>/dev/null
  desktop_end_tracked "$tmp/tracked"
  rm -rf "$tmp"
}

# desktop_started PID: prints when process PID started (in clock ticks since boot), which tells it
# apart from a later process given the same number; fails once it has ended (a zombie included).
desktop_started() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  # The fields after the command name, which is in parentheses and may itself hold spaces: the
  # state, and 19 further on the start time.
  read -ra fields <<<"${stat##*) }"
  [ "${fields[0]}" != Z ] || return 1
  echo "${fields[19]}"
}

# desktop_end_tracked FILE: ends each process listed in FILE (lines "PID START") that still runs, the
# last listed first: SIGTERM, and SIGKILL for one still there a second later.
desktop_end_tracked() {
  [ -f "$1" ] || return 0
  local pid started
  while read -r pid started; do
    [ "$(desktop_started "$pid")" = "$started" ] || continue
    kill "$pid" 2>/dev/null
    timeout 1 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -KILL "$pid" 2>/dev/null
  done < <(tac "$1")
}

# desktop_track PID: a process the cleanup ends, the last tracked first; listed in a file, so that the
# watchdog can end it too.
desktop_track() {
  local started
  # One that has already ended and been collected needs no ending.
  started=$(desktop_started "$1") || return 0
  echo "$1 $started" >>"$desktop_tmp/tracked"
}

# desktop_wine_prefix DIR: exports WINEPREFIX=DIR, a private Wine prefix whose Wine server the cleanup
# (or the watchdog) ends before the X server goes.
desktop_wine_prefix() {
  export WINEPREFIX=$1
  echo "$1" >"$desktop_tmp/wineprefix"
}

desktop_cleanup() {
  trap - EXIT INT TERM HUP
  if [ -n "$desktop_held_key" ] && [ -n "${DISPLAY:-}" ]; then
    xdotool keyup "$desktop_held_key" >/dev/null 2>&1
  fi
  if [ -f "$desktop_tmp/wineprefix" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
  fi
  desktop_end_tracked "$desktop_tmp/tracked"
  if [ -f "$desktop_tmp/watchdog.pid" ]; then
    kill "$(cat "$desktop_tmp/watchdog.pid")" 2>/dev/null
  fi
  rm -rf "$desktop_tmp"
}

# desktop_log FILE: a log shown when the run fails.
desktop_log() { desktop_logs+=("$1"); }

# one_line TEXT / one_line_file FILE: exactly one line, and not a blank one (an empty output printed
# with a newline is one line too).
one_line() { [[ $1 =~ [^[:space:]] ]] && [[ $1 != *$'\n'* ]]; }
one_line_file() { [ "$(wc -l <"$1")" -eq 1 ] && grep -q '[^[:space:]]' "$1"; }

# Prints why, the logs and the last screenshot's name, and ends the run with 1. The last screenshot is
# kept beside the test's build output as NAME-failure.ppm.
desktop_fail() {
  echo "FAIL ($desktop_name): $*" >&2
  local log last
  for log in "${desktop_logs[@]}"; do
    if [ -s "$log" ]; then
      echo "--- $(basename "$log")" >&2
      tail -n 40 "$log" >&2
    fi
  done
  # shellcheck disable=SC2012 # the screenshots have plain names of our own
  last=$(ls -t "$desktop_tmp"/*.ppm 2>/dev/null | head -n 1)
  if [ -n "$last" ] && cp "$last" "$PWD/$desktop_name-failure.ppm"; then
    echo "last screenshot: $PWD/$desktop_name-failure.ppm" >&2
  fi
  exit 1
}

# desktop_start_x WIDTH HEIGHT [openbox]: an Xvfb server of that size on a free display, exported
# as DISPLAY, and with "openbox" the openbox window manager on it, ready to manage windows. With
# desktop_glx=- set beforehand, the server has no GLX extension.
desktop_start_x() {
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" "${desktop_glx:-+}extension" GLX -nolisten tcp -noreset \
    3>"$desktop_tmp/display" >"$desktop_tmp/xvfb.log" 2>&1 &
  desktop_track $!
  local xvfb=$! deadline=$((SECONDS + $(scaled 20)))
  until grep -q '^[0-9]\+$' "$desktop_tmp/display" 2>/dev/null; do
    kill -0 "$xvfb" 2>/dev/null || desktop_fail "Xvfb did not start: $(cat "$desktop_tmp/xvfb.log")"
    [ $SECONDS -lt $deadline ] || desktop_fail "Xvfb gave no display number"
    sleep 0.05
  done
  DISPLAY=":$(head -n 1 "$desktop_tmp/display")"
  export DISPLAY
  unset WAYLAND_DISPLAY
  [ "${3:-}" = openbox ] || return 0

  openbox --sm-disable >"$desktop_tmp/openbox.log" 2>&1 &
  desktop_track $!
  desktop_log "$desktop_tmp/openbox.log"
  local wm=$!
  # Ready once it has announced itself on the root window.
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$wm" 2>/dev/null || desktop_fail "openbox did not start"
    [ $SECONDS -lt $deadline ] || desktop_fail "openbox did not take over the screen"
    sleep 0.1
  done
}

# desktop_wait_window PID SECONDS: prints the id of the visible X window titled as the game, once
# there is one; fails if process PID ends first or the time (scaled) runs out.
desktop_wait_window() {
  local limit window
  limit=$(scaled "$2")
  local deadline=$((SECONDS + limit))
  while :; do
    window=$(xdotool search --onlyvisible --name "^$QUORVALE_WINDOW_TITLE\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$1" 2>/dev/null || desktop_fail "the game ended before its window appeared"
    [ $SECONDS -lt $deadline ] || desktop_fail "no window titled '$QUORVALE_WINDOW_TITLE' after $limit s"
    sleep 0.1
  done
  echo "$window"
}

# desktop_wait_exit PID SECONDS: waits for process PID (a child of this shell) to end and sets
# desktop_status to its exit code; returns 1 if it is still running after SECONDS (scaled).
desktop_wait_exit() {
  local deadline=$((SECONDS + $(scaled "$2")))
  while kill -0 "$1" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
  wait "$1"
  desktop_status=$?
}

# desktop_shot NAME: a screenshot of the whole screen as $desktop_tmp/NAME.ppm.
desktop_shot() {
  "$desktop_probe" shot "$desktop_tmp/$1.ppm" 2>"$desktop_tmp/probe.log" ||
    desktop_fail "cannot take screenshot $1: $(cat "$desktop_tmp/probe.log")"
}

# desktop_expect_colour SHOT X Y COLOUR WHAT: the pixel shows that colour of engine/palette.h (its
# name there, such as FLOOR_GREY). A pixel that cannot be read fails too, with the probe's reason.
desktop_expect_colour() {
  local got status
  got=$("$desktop_probe" colour "$desktop_tmp/$1.ppm" "$2" "$3" "$4" 2>&1)
  status=$?
  case $status in
  0) ;;
  1) desktop_fail "$5: pixel ($2, $3) of $1 is $got" ;;
  *) desktop_fail "$5: cannot check pixel ($2, $3) of $1: $got" ;;
  esac
}

# desktop_wait_colour NAME X Y COLOUR SECONDS PID WHAT: takes screenshots as NAME until the pixel
# shows that colour of engine/palette.h; fails once SECONDS (scaled) have passed or process PID has
# ended without it, and at once on a pixel that cannot be read.
desktop_wait_colour() {
  local limit got status
  limit=$(scaled "$5")
  local deadline=$((SECONDS + limit))
  while :; do
    desktop_shot "$1"
    got=$("$desktop_probe" colour "$desktop_tmp/$1.ppm" "$2" "$3" "$4" 2>&1)
    status=$?
    case $status in
    0) return 0 ;;
    1) ;;
    *) desktop_fail "$7: cannot check pixel ($2, $3) of $1: $got" ;;
    esac
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$6" 2>/dev/null; then
      desktop_fail "$7: pixel ($2, $3) of $1 is $got after $limit s"
    fi
    sleep 0.1
  done
}

# desktop_wait_frame NAME WORLD CAMX CAMY SECONDS PID: takes screenshots until one shows the world
# printed in file WORLD with the camera at (CAMX, CAMY), as NAME.ppm with the probe's report in
# NAME.txt; returns 1 once SECONDS (scaled) have passed or process PID has ended without one.
desktop_wait_frame() {
  local deadline=$((SECONDS + $(scaled "$5")))
  while :; do
    desktop_shot "$1"
    "$desktop_probe" frame "$desktop_tmp/$1.ppm" "$2" "$3" "$4" >"$desktop_tmp/$1.txt" 2>&1 && return 0
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$6" 2>/dev/null; then
      return 1
    fi
    sleep 0.2
  done
}

# desktop_shift BEFORE AFTER: prints the horizontal shift that carries screenshot BEFORE onto AFTER
# (world content moving left is positive), leaving out the player marker at the centre; fails
# unless nearly all compared pixels match at that shift.
desktop_shift() {
  local result shift mismatch
  result=$("$desktop_probe" shift "$desktop_tmp/$1.ppm" "$desktop_tmp/$2.ppm" 30 2>&1) ||
    desktop_fail "cannot compare $1 and $2: $result"
  read -r shift mismatch <<<"$result"
  awk -v m="$mismatch" 'BEGIN { exit !(m < 0.05) }' || desktop_fail "$2 is not $1 shifted sideways ($result)"
  echo "$shift"
}

# desktop_key_down KEY / desktop_key_up: holds one key with real key events, released by the cleanup
# should the run end first.
desktop_key_down() {
  xdotool keydown "$1" || desktop_fail "xdotool cannot press $1"
  desktop_held_key=$1
}
desktop_key_up() {
  xdotool keyup "$desktop_held_key" || desktop_fail "xdotool cannot release $desktop_held_key"
  desktop_held_key=
}

# desktop_start_xterm: starts a small xterm in the bottom right corner, to take the keyboard focus
# from the game, and sets desktop_xterm to its window id.
desktop_start_xterm() {
  xterm -T quorvale-focus-target -geometry 16x2-0-0 -e sleep 100000 >"$desktop_tmp/xterm.log" 2>&1 &
  desktop_track $!
  local xterm=$! deadline=$((SECONDS + $(scaled 20)))
  while :; do
    desktop_xterm=$(xdotool search --onlyvisible --name '^quorvale-focus-target$' 2>/dev/null | head -n 1)
    [ -n "$desktop_xterm" ] && break
    kill -0 "$xterm" 2>/dev/null || desktop_fail "xterm did not start: $(cat "$desktop_tmp/xterm.log")"
    [ $SECONDS -lt $deadline ] || desktop_fail "no xterm window after $(scaled 20) s"
    sleep 0.1
  done
}

# desktop_focus WINDOW: asks the window manager to activate WINDOW and waits until it has the
# keyboard focus.
desktop_focus() {
  local deadline=$((SECONDS + $(scaled 10)))
  xdotool windowactivate "$1" 2>/dev/null
  until [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || desktop_fail "window $1 did not get the keyboard focus"
    sleep 0.1
    xdotool windowactivate "$1" 2>/dev/null
  done
}

# desktop_expect_still FIRST SECOND WHAT: the two screenshots show the world at the same place: a
# shift of 0 (the small xterm in its corner may be hidden in one of them).
desktop_expect_still() {
  local shift
  shift=$(desktop_shift "$1" "$2") || exit 1
  [ "$shift" -eq 0 ] || desktop_fail "$3: the world moved $shift pixels from $1 to $2"
}

# desktop_wait_shift BEFORE NAME SECONDS: takes screenshots as NAME until one shows the world of
# BEFORE shifted sideways, and prints the shift; returns 1 once SECONDS (scaled) have passed or the
# game has ended without one.
desktop_wait_shift() {
  local deadline=$((SECONDS + $(scaled "$3"))) result shift mismatch
  while :; do
    desktop_shot "$2"
    if result=$("$desktop_probe" shift "$desktop_tmp/$1.ppm" "$desktop_tmp/$2.ppm" 30 2>&1); then
      read -r shift mismatch <<<"$result"
      if [ "$shift" -ne 0 ] && awk -v m="$mismatch" 'BEGIN { exit !(m < 0.05) }'; then
        echo "$shift"
        return 0
      fi
    fi
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$desktop_game_pid" 2>/dev/null; then
      return 1
    fi
    sleep 0.05
  done
}

# desktop_expect_stays FIRST LATER WHAT: screenshot LATER, taken a second after FIRST, shows the
# world at the same place. Stillness needs time to show: a second is 60 game frames or more.
desktop_expect_stays() {
  sleep 1
  desktop_shot "$2"
  desktop_expect_still "$1" "$2" "$3"
}

# desktop_expect_stopped BEFORE SHOT WALL_CAMX INPUT: INPUT (a key, the d-pad's right), held, moved the
# world from screenshot BEFORE and has been let go short of the wall where the camera stops at
# WALL_CAMX. Screenshot SHOT, once the game has settled, shows the world moved to the left but not at
# the wall, and a second later (SHOT_later) it is still there: an input whose release never arrived
# would walk on. Sets desktop_moved to the pixels moved.
desktop_expect_stopped() {
  desktop_shot_settled "$2"
  desktop_expect_not_frame "$2" "$3" 0 "the player reached the wall before $4 was let go; nothing left to see"
  desktop_moved=$(desktop_shift "$1" "$2") || exit 1
  [ "$desktop_moved" -gt 0 ] ||
    desktop_fail "holding $4 did not move the world to the left: shift $desktop_moved from $1 to $2"
  desktop_expect_stays "$2" "$2_later" "after $4 was let go short of the wall"
}

# desktop_expect_moves BEFORE NAME KEY WHAT: the positive control of a check that the world stays
# still: holding KEY moves the world away from BEFORE again, so a frozen or throttled game cannot
# pass for a stopped player.
desktop_expect_moves() {
  local moved
  desktop_key_down "$3"
  moved=$(desktop_wait_shift "$1" "$2" 20) || desktop_fail "$4: holding $3 did not move the world from $1 within $(scaled 20) s"
  desktop_key_up
  pass "$4: holding $3 moves the world again ($moved pixels)"
}

# desktop_game_folder NAME [SETTINGS...]: $desktop_game_dir, a folder NAME whose setup.txt holds the
# given lines (none: no file), and in its world.txt the world desktop_world_command prints there, so
# that every frame is judged against the world this runtime generates.
desktop_game_folder() {
  desktop_game_dir=$desktop_tmp/$1
  shift
  mkdir -p "$desktop_game_dir"
  [ $# -eq 0 ] || printf '%s\n' "$@" >"$desktop_game_dir/setup.txt"
  (cd -- "$desktop_game_dir" && "${desktop_world_command[@]}" 2>world.log | tr -d '\r' >world.txt) ||
    desktop_fail "${desktop_world_command[*]} failed: $(cat "$desktop_game_dir/world.log")"
}

# desktop_expect_world REGEX...: each extended regular expression matches a line of the folder's
# world, so that a changed generator shows as such and not as a broken game.
desktop_expect_world() {
  local line settings=none
  [ -f "$desktop_game_dir/setup.txt" ] && settings=$(tr '\n' ' ' <"$desktop_game_dir/setup.txt")
  for line in "$@"; do
    grep -Eq "$line" "$desktop_game_dir/world.txt" ||
      desktop_fail "this runtime's world for the settings $settings lacks /$line/: $(grep -E '^(settings|enemies|creature)|^row +0 ' "$desktop_game_dir/world.txt" | tr '\n' ' ')"
  done
}

# desktop_launch: runs desktop_game_command in $desktop_game_dir, its output in game.log there, and
# sets desktop_game_pid. Through a subshell's exec, as a person's shell would start it: a plain
# background command would start with SIGINT ignored.
desktop_launch() {
  (cd -- "$desktop_game_dir" && exec "${desktop_game_command[@]}") >"$desktop_game_dir/game.log" 2>&1 &
  desktop_game_pid=$!
  desktop_track "$desktop_game_pid"
  desktop_log "$desktop_game_dir/game.log"
}

# desktop_expect_frame NAME CAMX CAMY [SECONDS]: waits (30 s unless told, scaled) for the frame of the
# folder's world with the camera there.
desktop_expect_frame() {
  desktop_wait_frame "$1" "$desktop_game_dir/world.txt" "$2" "$3" "${4:-30}" "$desktop_game_pid" ||
    desktop_fail "no frame with the camera at ($2, $3) within $(scaled "${4:-30}") s: $(cat "$desktop_tmp/$1.txt")"
  pass "$1: $(tail -n 1 "$desktop_tmp/$1.txt")"
}

# desktop_expect_not_frame SHOT CAMX CAMY WHAT: screenshot SHOT is not the frame with the camera
# there (a key let go short of a wall is told apart from a player the wall stopped).
desktop_expect_not_frame() {
  if "$desktop_probe" frame "$desktop_tmp/$1.ppm" "$desktop_game_dir/world.txt" "$2" "$3" >/dev/null 2>&1; then
    desktop_fail "$4"
  fi
}

desktop_crash_report() {
  [ -n "$desktop_crash_pattern" ] && grep -iE "$desktop_crash_pattern" "$desktop_game_dir/game.log"
}

# desktop_expect_exit SECONDS CODE WHAT: the game ends within SECONDS (scaled) with exit code CODE,
# and its output holds no crash report.
desktop_expect_exit() {
  desktop_wait_exit "$desktop_game_pid" "$1" || desktop_fail "the game is still running $(scaled "$1") s after $3"
  if desktop_crash_report >/dev/null; then
    desktop_fail "the game crashed after $3: $(desktop_crash_report)"
  fi
  # Wine's server sends SIGKILL to a process still on its way out a short while after its last
  # Windows thread ended, and on a busy machine the game's own exit (its GL driver's threads) can
  # take longer; the Windows exit code is then gone. Nothing else here sends the game SIGKILL.
  if [ "$desktop_status" -eq 137 ] && [ -f "$desktop_tmp/wineprefix" ]; then
    pass "$3 ended the game (Wine ended the last of its exit, so its exit code was not seen)"
    return 0
  fi
  [ "$desktop_status" -eq "$2" ] || desktop_fail "$3 ended the game with exit code $desktop_status, not $2"
  pass "$3 ended the game with exit code $2"
}

# desktop_shot_settled NAME: a screenshot NAME once the game shows what its last input asked for: two
# shots 0.2 s apart without a shift between them, or the last of six. On a busy machine the first
# shot after a key-up can still show frames from before it; a key-up that never came shows as the
# movement the caller's stillness check then finds.
desktop_shot_settled() {
  local tries result shift
  desktop_shot "$1"
  for tries in 1 2 3 4 5; do
    sleep 0.2
    mv "$desktop_tmp/$1.ppm" "$desktop_tmp/$1-earlier.ppm"
    desktop_shot "$1"
    result=$("$desktop_probe" shift "$desktop_tmp/$1-earlier.ppm" "$desktop_tmp/$1.ppm" 30 2>&1) || continue
    read -r shift _ <<<"$result"
    [ "$shift" -ne 0 ] || return 0
  done
}

# desktop_release_scenario BEFORE WALL_CAMX KEY SECONDS: holding KEY moves the world from screenshot
# BEFORE; let go short of the wall where the camera stops at WALL_CAMX, the world stays where it is
# (a key-up that never arrived would walk on); held again, it walks on to the wall within SECONDS
# (scaled).
desktop_release_scenario() {
  desktop_key_down "$3"
  # The first change of the picture, which is quick to see (a shift search over a large screen takes
  # long enough for the player to reach the wall); the shift is measured once the key is let go.
  desktop_wait_change "$1" moving 20
  desktop_key_up
  desktop_expect_stopped "$1" released "$2" "$3"
  pass "$3 let go short of the wall (the world had moved $desktop_moved pixels): the world stopped"
  desktop_key_down "$3"
  desktop_expect_frame at_wall "$2" 0 "$4"
  desktop_key_up
}

# desktop_focus_scenario WINDOW WALL_CAMX EXIT_SECONDS: in the game's WINDOW, whose world has floor
# along row 0 up to a wall where the camera stops at WALL_CAMX, D is held while an xterm takes the
# keyboard focus and let go there. The world stops short of the wall, stays there once the game has
# the focus back, and moves again when D is held once more; Escape ends the game with 0.
desktop_focus_scenario() {
  local window=$1 wall=$2
  desktop_start_xterm
  desktop_focus "$window"
  desktop_expect_frame start 0 0 10
  desktop_key_down d
  # The first change of the picture, which is quick to see; the shift is measured after the focus left.
  desktop_wait_change start moving 20
  # D is still held while the xterm takes the focus, and let go there.
  desktop_focus "$desktop_xterm"
  desktop_key_up
  desktop_shot_settled away
  # Short of the wall, so that a key still held would have room to show.
  desktop_expect_not_frame away "$wall" 0 "the player reached the wall before the focus left; nothing left to see"
  local moved
  moved=$(desktop_shift start away) || exit 1
  [ "$moved" -gt 0 ] || desktop_fail "holding D did not move the world to the left: shift $moved from start to away"
  desktop_expect_stays away away_later "with the focus on the xterm"
  pass "D held while the focus left, let go in the xterm: the world stopped short of the wall ($moved pixels on)"
  desktop_focus "$window"
  desktop_expect_stays away back "after the focus came back"
  pass "after the focus came back the world stays still"
  desktop_expect_moves back moving_again d "with the focus back"
  xdotool key Escape
  desktop_expect_exit "$3" 0 Escape
}

# desktop_wait_change FIRST NAME SECONDS: takes screenshots as NAME until one differs from FIRST in
# more than a few pixels; fails after SECONDS (scaled).
desktop_wait_change() {
  local limit share
  limit=$(scaled "$3")
  local deadline=$((SECONDS + limit))
  while :; do
    desktop_shot "$2"
    share=$("$desktop_probe" differ "$desktop_tmp/$1.ppm" "$desktop_tmp/$2.ppm" 30 2>&1) ||
      desktop_fail "cannot compare $1 and $2: $share"
    awk -v s="$share" 'BEGIN { exit !(s >= 0.02) }' && return 0
    [ $SECONDS -lt $deadline ] || desktop_fail "the picture did not change from $1 within $limit s"
    sleep 0.05
  done
}

# The game's processor time in clock ticks (llvmpipe's threads included), and the nanoseconds its
# main thread has run or waited to run: all of the time, for a loop that never sleeps, however busy
# the machine. Wine runs the exe's main thread on the process's first.
desktop_cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$desktop_game_pid/stat"; }
desktop_runnable_ns() { awk '{ printf "%.0f\n", $1 + $2 }' "/proc/$desktop_game_pid/task/$desktop_game_pid/schedstat"; }

# desktop_walk_figures LOG FIRST STEP HZ: the pictures of the preloaded picture log
# (tests/linux/slow_swap.cpp) from line FIRST on, over one walk to the right at STEP world units a game
# frame on a display of HZ: from the first picture that moved to the last, by the refresh each was shown
# at. Prints "MS PICTURES NEW CV FRAMES SCREEN_CV": the span in ms, the pictures in it, the per cent of
# its refreshes that showed a new position, the coefficient of variation of the camera's step between
# pictures shown at consecutive refreshes (0 for an even motion; those a busy machine shows a refresh
# late, drawn for the time they were due, are left out), the game frames the distance walked makes, and the
# coefficient of variation of the motion refresh by refresh as the screen shows it (a refresh without
# a new picture a step of 0: 1.18 at 144 Hz for a picture only with each game frame).
desktop_walk_figures() {
  tail -n +"$2" "$1" | awk -v step="$3" -v hz="$4" '
    NF == 5 { n++; t[n] = $5; x[n] = $2 }
    END {
      for (i = 2; i <= n; i++)
        if (x[i] < x[i - 1]) {
          if (!a) a = i
          b = i
        }
      if (!a || b <= a + 1) { print "0 0 0 0 0 0"; exit }
      for (i = a + 1; i <= b; i++) {
        ticks = int((t[i] - t[i - 1]) * hz / 1e9 + 0.5)
        if (ticks < 1) ticks = 1
        refreshes += ticks
        d = x[i - 1] - x[i]
        if (d > 0) moved++
        if (ticks == 1) { sum += d; squares += d * d; steps++ }
        shown = x[i - 1] - x[i]
        screen += shown; screenSquares += shown * shown
      }
      # No two pictures at consecutive refreshes, or none moved between them: no evenness to speak of.
      mean = steps ? sum / steps : 0
      variance = mean > 0 ? squares / steps - mean * mean : 0
      screenMean = screen / refreshes
      screenVariance = screenSquares / refreshes - screenMean * screenMean
      printf "%d %d %d %.3f %d %.3f\n", (t[b] - t[a]) / 1000000, b - a, moved * 100 / refreshes,
        (mean > 0 ? (variance > 0 ? sqrt(variance) : 0) / mean : 99), (x[a] - x[b]) / step + 0.5,
        (screenVariance > 0 ? sqrt(screenVariance) : 0) / screenMean
    }'
}

# desktop_walk_across LOG HZ: the game, started in a 1 by 1 grid at speed 1 with the preloaded picture
# log writing LOG, on screen with the camera at the start: A walks to the grid's left edge, then D to
# its right edge, 200 game frames, 3.3 s at 60 a second, whatever the world's walls (the one cell is
# the first the generator draws, floor on every runtime). Sets desktop_walk to desktop_walk_figures'
# line for the walk to the right, on a display of HZ.
desktop_walk_across() {
  local first
  desktop_key_down a
  desktop_wait_log_camera "$1" 1 'x > 0.0985' "A to the grid's left edge"
  desktop_key_up
  first=$(($(wc -l <"$1") + 1))
  desktop_key_down d
  desktop_wait_log_camera "$1" "$first" 'x < -0.0985' "D to the grid's right edge"
  desktop_key_up
  desktop_walk=$(desktop_walk_figures "$1" "$first" 0.001 "$2")
}

# desktop_wait_log_camera LOG FIRST TEST WHAT: waits for a picture of the picture log LOG, from line
# FIRST on, whose camera x passes TEST (an awk condition on x); fails if the game ends first.
desktop_wait_log_camera() {
  local deadline=$((SECONDS + $(scaled 30)))
  until tail -n +"$2" "$1" 2>/dev/null | awk "NF == 5 { x = \$2; if ($3) found = 1 } END { exit !found }"; do
    kill -0 "$desktop_game_pid" 2>/dev/null || desktop_fail "$4: the game ended: $(cat "$desktop_game_dir/game.log")"
    [ $SECONDS -lt $deadline ] || desktop_fail "$4: no picture with the camera at x $3 within $(scaled 30) s: $(tail -n 3 "$1")"
    sleep 0.1
  done
}

# desktop_expect_smooth_walk FIGURES HZ: desktop_walk_figures' line of a walk on a display of HZ
# whose swap waits: over 100 pictures a second at 144 Hz (a picture only when a game frame is due gives
# 60), an even step per refresh between them (coefficient of variation under 0.5; a picture drawn at
# the current game frame, not between two, gives about 1), and 45 to 66 game frames a second. Wide
# bounds: a busy machine misses refreshes.
desktop_expect_smooth_walk() {
  local ms pictures new cv frames screen_cv
  read -r ms pictures new cv frames screen_cv <<<"$1"
  [ "${ms:-0}" -ge 1000 ] || desktop_fail "the walk was too short to judge: $pictures pictures in $ms ms"
  local rates
  rates=$(awk -v f="$frames" -v p="$pictures" -v ms="$ms" -v new="$new" -v cv="$cv" -v screen="$screen_cv" 'BEGIN {
    printf "%.1f pictures and %.1f game frames a second, %d %% at a new position, variation of the step %.3f (refresh by refresh %.3f)", p * 1000 / ms, f * 1000 / ms, new, cv, screen }')
  echo "      at $2 Hz over $ms ms of D: $rates"
  [ $((pictures * 1000)) -gt $((100 * ms)) ] || desktop_fail "$rates: not over 100 pictures a second"
  awk -v cv="$cv" 'BEGIN { exit !(cv < 0.5) }' || desktop_fail "$rates: the motion is uneven"
  [ $((frames * 1000)) -ge $((45 * ms)) ] || desktop_fail "$rates: under 45 game frames a second"
  [ $((frames * 1000)) -le $((66 * ms)) ] || desktop_fail "$rates: faster than 60 game frames a second"
  pass "$rates"
}

# desktop_watch_pictures: the game is started with tests/linux/slow_swap.cpp ($QUORVALE_SLOW_SWAP)
# preloaded, which logs each picture it presents to $desktop_tmp/pictures.log, one line a picture.
# Preloaded into wine, it sees the Windows game's pictures too: Wine's X11 driver finds the buffer
# swap of GLX as SDL does, glXGetProcAddressARB found with dlsym.
desktop_watch_pictures() {
  desktop_game_command=(env "LD_PRELOAD=${QUORVALE_SLOW_SWAP:?the picture log library}${LD_PRELOAD:+:$LD_PRELOAD}"
    "QUORVALE_SLOW_SWAP_LOG=$desktop_tmp/pictures.log" "${desktop_game_command[@]}")
}

# desktop_pictures: the pictures the game has presented so far.
desktop_pictures() {
  if [ -f "$desktop_tmp/pictures.log" ]; then
    wc -l <"$desktop_tmp/pictures.log"
  else
    echo 0
  fi
}

# desktop_expect_minimised_idle: the game, started with desktop_watch_pictures and now minimised,
# presents no picture over 3 s (one at most: the picture of the moment it was minimised, on its way
# then) and uses under 10 % of one core meanwhile. Sets desktop_minimised_pictures to the count at
# the end, from which desktop_expect_pictures_again counts.
desktop_expect_minimised_idle() {
  local pictures_before pictures ticks_before ticks ticks_per_second
  pictures_before=$(desktop_pictures)
  # The first frame was seen on the screen: a log without it does not see this game's pictures.
  [ "$pictures_before" -gt 0 ] || desktop_fail "no picture of the game was logged before it was minimised"
  ticks_before=$(desktop_cpu_ticks)
  sleep 3
  ticks=$(($(desktop_cpu_ticks) - ticks_before))
  desktop_minimised_pictures=$(desktop_pictures)
  pictures=$((desktop_minimised_pictures - pictures_before))
  ticks_per_second=$(getconf CLK_TCK)
  echo "      minimised for 3 s: $pictures pictures presented, $ticks ticks of processor time ($ticks_per_second a second)"
  [ "$pictures" -le 1 ] || desktop_fail "the minimised game presented $pictures pictures in 3 s"
  # The processor time is a second, wide check: a loop that polls for events in place of waiting
  # for them shows there, but a loaded machine gives such a loop less of it.
  [ $((ticks * 10)) -lt $((3 * ticks_per_second)) ] ||
    desktop_fail "the minimised game used $ticks ticks of processor time in 3 s"
  pass "minimised for 3 s: $pictures pictures presented, $ticks ticks of processor time"
}

# desktop_expect_pictures_again WHAT: the positive control of desktop_expect_minimised_idle: the game,
# restored, presents pictures again (more than the one allowed while minimised), which a log that
# missed them, or a game that stays stopped, would not show.
desktop_expect_pictures_again() {
  local deadline=$((SECONDS + $(scaled 20)))
  until [ "$(desktop_pictures)" -gt $((desktop_minimised_pictures + 1)) ]; do
    [ $SECONDS -lt $deadline ] || desktop_fail "$1: no picture presented within $(scaled 20) s"
    sleep 0.1
  done
  pass "$1: $(($(desktop_pictures) - desktop_minimised_pictures)) pictures presented since it was minimised"
}

# desktop_pace_walk WALL_CAMX SECONDS: the game's own pace, on a screen whose buffer swap waits for
# nothing. D walks row 0 at speed 10 to the wall where the camera stops at WALL_CAMX, 230 game frames,
# in about 3.8 s at 60 a second (0.4 s at 600, 7.7 s at 30), and the game sleeps between frames
# rather than spinning. Screenshots are taken until one shows the wall (SECONDS, scaled, at most);
# the player got there after the last one taken before it started and before that one ended, and the
# walk is judged by those bounds, so that a screenshot slowed by a busy machine cannot tell a wrong
# time.
desktop_pace_walk() {
  local ticks_before ticks_after runnable_before runnable_after started shot_at after earliest latest
  local ms share runnable limit
  limit=$(scaled "$2")
  local deadline=$((SECONDS + limit))
  ticks_before=$(desktop_cpu_ticks)
  runnable_before=$(desktop_runnable_ns)
  started=$(date +%s%N)
  desktop_key_down d
  shot_at=$started
  while :; do
    earliest=$shot_at
    shot_at=$(date +%s%N)
    desktop_shot at_wall
    after=$(date +%s%N)
    "$desktop_probe" frame "$desktop_tmp/at_wall.ppm" "$desktop_game_dir/world.txt" "$1" 0 \
      >"$desktop_tmp/at_wall.txt" 2>&1 && break
    kill -0 "$desktop_game_pid" 2>/dev/null || desktop_fail "the game ended while D was held"
    [ $SECONDS -lt $deadline ] || desktop_fail "D did not walk to the wall within $limit s: $(cat "$desktop_tmp/at_wall.txt")"
  done
  ticks_after=$(desktop_cpu_ticks)
  runnable_after=$(desktop_runnable_ns)
  desktop_key_up
  earliest=$(((earliest - started) / 1000000))
  latest=$(((after - started) / 1000000))
  ms=$(((shot_at - started) / 1000000))
  # Processor time over wall time, in per cent of one core, and the share of the time the main
  # thread was running or ready to: a loaded machine lowers the first even for a loop that spins,
  # never the second.
  share=$(((ticks_after - ticks_before) * 100000 / $(getconf CLK_TCK) / ms))
  runnable=$(((runnable_after - runnable_before) / 10000 / ms))
  echo "      230 game frames at speed 10 took $earliest to $latest ms (3833 at 60 a second); the game used $share % of one core, its main thread was running or ready to run $runnable % of the time"
  if [ "$earliest" -gt 5500 ] || [ "$latest" -lt 2900 ]; then
    desktop_fail "the walk of 230 game frames took $earliest to $latest ms, not 2.9 to 5.5 s"
  fi
  # At hundreds of frames a second the Linux game used 113 %; 60 frames of its small screen take a
  # few per cent. Under Wine, measured on a loaded machine: 19 to 27 %; with a wait that returned at
  # once 50 to 57 %, spinning on the clock 71 %. The main thread sleeps in every round trip to the X
  # or the Wine server, so even those loops were runnable only 68 to 74 % of the time, and a busy
  # machine raises the share of a loop that sleeps: the bound on it catches only a loop that never
  # sleeps at all.
  [ "$share" -lt 40 ] || desktop_fail "the game used $share % of one core while walking"
  [ "$runnable" -lt 80 ] ||
    desktop_fail "the game's main thread was running or ready to run $runnable % of the time: it does not sleep between frames"
  pass "230 game frames in $earliest to $latest ms, $share % of one core, main thread runnable $runnable % of the time"
}
