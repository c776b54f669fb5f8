#!/usr/bin/env bash
# Plays Quorvale: installs what is missing, builds the game and starts it full screen.
# Usage: bash scripts/play.sh [folder]. With a folder holding its own setup.txt the game reads that
# one; otherwise it reads the repository's default setup.txt. With QUORVALE_PLAY_BINARY naming a game
# already built (the tests do), nothing is installed or built. A DISPLAY naming a display that is
# gone is the game's to report: it stops with one line and exit code 1.
set -euo pipefail
# A CDPATH of the caller's would send a relative cd elsewhere and make it print the folder.
unset CDPATH
root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play.sh: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); run it from a desktop session." >&2
  exit 1
fi

# The folder the game runs in: the named one when it holds a setup.txt, else the repository root,
# whose setup.txt holds the default settings. The game never writes setup.txt.
folder=$root
if [ $# -gt 0 ]; then
  # A relative name is given its ./, so that a folder named "-" is not cd's previous folder.
  given=$1
  [[ $given == /* ]] || given=./$given
  if [ ! -d "$given" ]; then
    echo "play.sh: no folder named '$1'." >&2
    exit 1
  fi
  if [ -f "$given/setup.txt" ]; then
    folder=$(cd -- "$given" && pwd)
  else
    echo "play.sh: '$1' holds no setup.txt; playing with the default settings of $root/setup.txt."
  fi
fi

if [ -n "${QUORVALE_PLAY_BINARY:-}" ]; then
  cd -- "$folder"
  exec "$QUORVALE_PLAY_BINARY"
fi

# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"
quorvale_install_missing "${QUORVALE_GAME_PACKAGES[@]}"

# A build folder of its own, configured on every run (cheap when nothing changed, and a changed
# option or an interrupted first configure is never stuck); only what changed is rebuilt. The build's
# output goes to a log that is shown only when something fails. Only the game is configured, not the
# packages or the tests.
build=${QUORVALE_BUILD_DIR:-$root/build/game}
[[ $build == /* ]] || build=./$build

# A build folder that another account made (one run with sudo is enough) cannot be built in: the
# player is told whose it is and what to do, rather than shown a permission error and their log. A
# checkout or build folder that cannot be written (a read-only one, say) is named as such.
blocked=$build
while [ ! -e "$blocked" ]; do blocked=$(dirname -- "$blocked"); done
if [ "$blocked" = "$build" ]; then
  blocked=$(find "$build" ! -user "$(id -u)" -print -quit 2>/dev/null || true)
  [ -n "$blocked" ] || [ -w "$build" ] || blocked=$build
elif [ -w "$blocked" ] && [ -x "$blocked" ]; then
  blocked=
fi
if [ -n "$blocked" ]; then
  owner=$(stat -c %U -- "$blocked")
  # Another account's only when it was made for a build: at or below the build folder, or in the checkout.
  made_for_build=no
  case "$blocked/" in
  "$build"/* | "$root"/?*) made_for_build=yes ;;
  esac
  if [ "$made_for_build" = yes ] && [ "$(stat -c %u -- "$blocked")" != "$(id -u)" ]; then
    echo "play.sh: the build folder $build is not yours: $blocked belongs to $owner, and you are $(id -un)." >&2
    echo "Remove it as $owner (sudo rm -rf '$build' when that is root) and run this again, or play from a copy of the game of your own." >&2
  else
    if [ "$blocked" = "$root" ]; then
      echo "play.sh: the checkout $root cannot be written, so the game cannot be built in it." >&2
    else
      echo "play.sh: $blocked cannot be written, so the game cannot be built in $build." >&2
    fi
    printf 'Play from a copy of your own: cp -R %q ~/quorvale && chmod -R u+w ~/quorvale && bash ~/quorvale/scripts/play.sh\n' \
      "$root" >&2
  fi
  exit 1
fi

mkdir -p -- "$build"
build=$(cd -- "$build" && pwd)
log=$build/play-build.log
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "Building Quorvale in $build (the first time takes a minute)..."
fi
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVALE_TESTS=OFF \
  -DQUORVALE_BENCHMARKS=OFF -DQUORVALE_PACKAGING=OFF >"$log" 2>&1; then
  cat "$log" >&2
  quorvale_build_failed
fi
if ! cmake --build "$build" --target quorvale -j "$(nproc)" >>"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi

cd -- "$folder"
exec "$build/platform/quorvale"
