#!/usr/bin/env bash
# Plays Quorvale: installs what is missing, builds the game and starts it full screen.
# Usage: bash scripts/play.sh [folder]. With a folder holding its own setup.txt the game reads that
# one; otherwise it reads the repository's default setup.txt. With QUORVALE_PLAY_BINARY naming a game
# already built (the tests do), nothing is installed or built. A DISPLAY naming a display that is
# gone is the game's to report: it stops with one line and exit code 1.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play.sh: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); run it from a desktop session." >&2
  exit 1
fi

# The folder the game runs in: the named one when it holds a setup.txt, else the repository root,
# whose setup.txt holds the default settings. The game never writes setup.txt.
folder=$root
if [ $# -gt 0 ]; then
  if [ ! -d "$1" ]; then
    echo "play.sh: no folder named '$1'." >&2
    exit 1
  fi
  if [ -f "$1/setup.txt" ]; then
    folder=$(cd "$1" && pwd)
  else
    echo "play.sh: '$1' holds no setup.txt; playing with the default settings of $root/setup.txt."
  fi
fi

if [ -n "${QUORVALE_PLAY_BINARY:-}" ]; then
  cd "$folder"
  exec "$QUORVALE_PLAY_BINARY"
fi

# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"
quorvale_install_missing "${QUORVALE_GAME_PACKAGES[@]}"

# A build folder of its own, configured on every run (cheap when nothing changed, and a changed
# option or an interrupted first configure is never stuck); only what changed is rebuilt. The build's
# output goes to a log that is shown only when something fails.
build=${QUORVALE_BUILD_DIR:-$root/build/game}
mkdir -p "$build"
build=$(cd "$build" && pwd)
log=$build/play-build.log
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "Building Quorvale in $build (the first time takes a minute)..."
fi
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVALE_TESTS=OFF \
  -DQUORVALE_BENCHMARKS=OFF >"$log" 2>&1; then
  cat "$log" >&2
  quorvale_build_failed
fi
if ! cmake --build "$build" --target quorvale -j "$(nproc)" >>"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi

cd "$folder"
exec "$build/platform/quorvale"
