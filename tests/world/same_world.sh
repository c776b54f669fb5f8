#!/usr/bin/env bash
# One world from the same settings on every platform: for each settings file of the table below, the
# Linux world printer and another platform's (the Windows one under Wine, the browser's under node)
# print the same settings, creatures and grid; a scenario_* function below for each, declared on the
# line above it with its budget and purpose.
# Usage: same_world.sh wine|node LINUX_WORLD OTHER_WORLD | same_world.sh list [--describe]
set -uo pipefail

platform=${1:?usage: same_world.sh wine|node LINUX_WORLD OTHER_WORLD | list [--describe]}
linux_world=${2:-}
other_world=${3:-}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# shellcheck source=tests/support/desktop.sh
source "$source_dir/tests/support/desktop.sh"

# NAME and the lines of its setup.txt; "default" is the repository's own file, and the raw_ ones are
# bytes that one word a line cannot hold (write_raw_settings).
WORLDS=(
  "default"
  "one_cell 1 1 3 20 10"
  # The start's floor, four cells, walled in by row 3.
  "walled_in 2 25 3 20 10"
  "largest 250 250 3 50 10"
  # Eight free cells at most for fifty creatures.
  "crowded 3 3 3 50 10"
  "no_grid 0 0 3 20 10"
  "raw_ctrl_z"
  "raw_crlf_at_the_cap"
)

# write_raw_settings NAME: the bytes of a raw_ world's setup.txt on standard output. A Ctrl-Z ends a
# number like any other byte (a text-mode reader would end the file there); a CR LF file whose fifth
# line starts at byte 65,536, just past the loader's cap (a text-mode reader would count its CR LF as
# one byte, and read the fifth line).
write_raw_settings() {
  local number
  case $1 in
  raw_ctrl_z) printf '50\n28\n3\x1a\n20\n10\n' ;;
  raw_crlf_at_the_cap)
    for number in 1 2 3 4; do
      printf '%-16382s\r\n' "$number"
    done
    printf '10\r\n'
    ;;
  esac
}

# compare_worlds: each world of the table printed by both, compared line by line; the Windows
# printer's standard output is text mode, so its carriage returns are dropped first.
compare_worlds() {
  local entry name lines
  for entry in "${WORLDS[@]}"; do
    read -r name lines <<<"$entry"
    desktop_game_dir=$desktop_tmp/$name
    mkdir -p "$desktop_game_dir"
    if [ "$name" = default ]; then
      cp "$source_dir/setup.txt" "$desktop_game_dir/setup.txt"
    elif [[ $name == raw_* ]]; then
      write_raw_settings "$name" >"$desktop_game_dir/setup.txt"
    else
      # shellcheck disable=SC2086 # the settings are one word a line
      printf '%s\n' $lines >"$desktop_game_dir/setup.txt"
    fi
    (cd "$desktop_game_dir" && "${desktop_world_command[@]}" 2>world.log | tr -d '\r' >world.txt) ||
      desktop_fail "${desktop_world_command[*]} failed on $name: $(cat "$desktop_game_dir/world.log")"
    (cd "$desktop_game_dir" && "$linux_world" >linux.txt 2>linux.log) ||
      desktop_fail "$linux_world failed on $name: $(cat "$desktop_game_dir/linux.log")"
    grep -q '^settings ' "$desktop_game_dir/linux.txt" || desktop_fail "$linux_world printed no world for $name"
    if ! cmp -s "$desktop_game_dir/linux.txt" "$desktop_game_dir/world.txt"; then
      desktop_fail "$name ($(head -n 1 "$desktop_game_dir/linux.txt")): the $platform world differs from the Linux one:
$(diff "$desktop_game_dir/linux.txt" "$desktop_game_dir/world.txt" | head -n 12)"
    fi
    pass "$name: $(head -n 2 "$desktop_game_dir/linux.txt" | tr '\n' ' ')$(grep -c '^creature ' "$desktop_game_dir/linux.txt") creatures, $(grep -c '^row ' "$desktop_game_dir/linux.txt") rows alike"
  done
}

# In a fresh prefix of its own and without a display; preparing it has taken up to 2 minutes on a busy
# machine.
desktop_scenario wine 420 "the Windows world printer under Wine prints the Linux one's worlds"
scenario_wine() {
  unset DISPLAY WINESERVER WINELOADER
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  desktop_wine_prefix "$desktop_tmp/prefix"
  if ! wineboot -u >"$desktop_tmp/wineboot.log" 2>&1 || ! wineserver -w; then
    desktop_fail "wineboot could not prepare the prefix: $(tail -n 5 "$desktop_tmp/wineboot.log")"
  fi
  desktop_world_command=(wine "$other_world")
  compare_worlds
}

desktop_scenario node 280 "the browser's world printer, built with Emscripten for node, prints the Linux one's worlds"
scenario_node() {
  desktop_world_command=(node "$other_world")
  compare_worlds
}

if [ "$platform" != list ]; then
  for tool in "$linux_world" "$other_world"; do
    [ -f "$tool" ] || { echo "FAIL: no world printer at '$tool' (build it first)" >&2; exit 1; }
  done
  # Each printer runs in the folder of its settings.
  linux_world=$(realpath "$linux_world")
  other_world=$(realpath "$other_world")
fi
desktop_main same-world "" "$platform" "$linux_world"
