#!/usr/bin/env bash
# How smooth the Linux game's motion is on displays of 60, 144 and 240 Hz and on plain Xvfb: a
# benchmark that prints, judging nothing. For each display it prints the pictures a second while D
# walks, the per cent of refreshes that show a new position, the unevenness of the step per refresh
# (coefficient of variation), the game frames a second, the median time from a key press to the first
# picture that moved (of 5 presses), and the processor share of the walk. Run it on a quiet machine.
# Usage: bench/refresh_bench.sh GAME WORLD_TOOL PROBE PICTURE_LOG_LIBRARY [DISPLAY...]
#   DISPLAY is a refresh rate in Hz, or "plain" for Xvfb's own swap (which waits for nothing); by
#   default 60 144 240 plain. With a dev build:
#   bash bench/refresh_bench.sh build/dev/platform/quorvale build/dev/tools/quorvale-world \
#     build/dev/tests/support/x11_probe build/dev/tests/linux/libslow_swap.so
set -uo pipefail
unset CDPATH

game=$(realpath "${1:?usage: refresh_bench.sh GAME WORLD_TOOL PROBE PICTURE_LOG_LIBRARY [DISPLAY...]}")
world_tool=$(realpath "${2:?the world tool}")
probe=$(realpath "${3:?the X11 probe}")
library=$(realpath "${4:?the picture log library (tests/linux/slow_swap.cpp)}")
shift 4
[ $# -gt 0 ] || set -- 60 144 240 plain

# shellcheck source=tests/support/desktop.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../tests/support/desktop.sh"
desktop_world_command=("$world_tool")

# The monotonic clock of the picture log, in nanoseconds, just after the key went.
press_at() {
  python3 -c 'import subprocess, sys, time
subprocess.run(["xdotool", sys.argv[1], sys.argv[2]], check=True)
print(time.clock_gettime_ns(time.CLOCK_MONOTONIC))' "$1" "$2"
}

# latency LOG: 5 presses of D from standing, each the time from the press to the first picture logged
# after it whose camera moved; prints the median in ms.
latency() {
  local times=() press lines at rest
  for _ in 1 2 3 4 5; do
    desktop_key_down a
    desktop_wait_log_camera "$1" 1 'x > 0.0985' "A to the grid's left edge"
    desktop_key_up
    sleep 0.5
    lines=$(wc -l <"$1")
    rest=$(tail -n 1 "$1" | awk '{ print $2 }')
    press=$(press_at keydown d)
    desktop_held_key=d
    desktop_wait_log_camera "$1" $((lines + 1)) "x < $rest" "D's first step"
    desktop_key_up
    at=$(tail -n +$((lines + 1)) "$1" | awk -v p="$press" -v rest="$rest" 'NF == 5 && $5 > p && $2 < rest { print ($5 - p) / 1e6; exit }')
    times+=("${at:-nan}")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n 3p
}

bench_walks() {
  desktop_start_x 800 500
  printf '%-8s %10s %7s %9s %10s %10s %11s %6s\n' display pictures/s "new %" "CV/step" "CV/screen" "frames/s" "latency ms" "cpu %"
  for display in "$@"; do
    local log=$desktop_tmp/pictures-$display.log
    desktop_game_folder "bench_$display" 1 1 3 0 1
    local -a desktop_game_command=(env LD_PRELOAD="$library" QUORVALE_SLOW_SWAP_LOG="$log")
    [ "$display" = plain ] || desktop_game_command+=(QUORVALE_FAKE_REFRESH_HZ="$display")
    desktop_game_command+=("$game")
    desktop_launch
    desktop_wait_window "$desktop_game_pid" 20 >/dev/null || exit 1
    xdotool mousemove 400 250
    desktop_expect_frame "start_$display" 0 0 >/dev/null
    local ticks started
    ticks=$(desktop_cpu_ticks)
    started=$(date +%s%N)
    # The plain display has no refresh of its own: its steps are judged per 60th of a second.
    desktop_walk_across "$log" "$([ "$display" = plain ] && echo 60 || echo "$display")"
    local cpu
    cpu=$((($(desktop_cpu_ticks) - ticks) * 100000 / $(getconf CLK_TCK) / (($(date +%s%N) - started) / 1000000)))
    local ms pictures new cv frames screen_cv
    read -r ms pictures new cv frames screen_cv <<<"$desktop_walk"
    printf '%-8s %10.1f %7s %9s %10s %10.1f %11.1f %6s\n' "$display" "$(awk -v p="$pictures" -v ms="$ms" 'BEGIN { print p * 1000 / ms }')" \
      "$new" "$cv" "$screen_cv" "$(awk -v f="$frames" -v ms="$ms" 'BEGIN { print f * 1000 / ms }')" "$(latency "$log")" "$cpu"
    xdotool key Escape
    desktop_expect_exit 10 0 Escape >/dev/null
  done
}

bench_displays=("$@")
desktop_scenario run 900 alone "the figures of each display, printed"
scenario_run() { bench_walks "${bench_displays[@]}"; }
desktop_main bench "$probe" run
