#!/usr/bin/env bash
# Builds the browser game and serves it: installs what is missing, builds the page into build/web/
# (index.html, page.js, page.css, quorvale.js, quorvale.wasm) and serves it on http://127.0.0.1:8000/;
# the page for a downloaded folder (one quorvale.js with the WebAssembly inside, opened from file://)
# goes to the build tree's download/ folder.
# Usage: bash scripts/web.sh [--build]   (--build only builds)
# QUORVALE_WEB_PAGE_DIR, QUORVALE_WEB_BUILD_DIR (the Emscripten build tree) and QUORVALE_WEB_PORT
# choose other places and another port.
set -euo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)

serve=yes
case "${1:-}" in
"") ;;
--build) serve=no ;;
*)
  echo "usage: bash scripts/web.sh [--build]" >&2
  exit 2
  ;;
esac

# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"
quorvale_install_missing "${QUORVALE_WEB_PACKAGES[@]}"

page=${QUORVALE_WEB_PAGE_DIR:-$root/build/web}
build=${QUORVALE_WEB_BUILD_DIR:-$root/build/web-cmake}
port=${QUORVALE_WEB_PORT:-8000}
# A relative folder named "-" would read as cd's previous folder.
[[ $page == /* ]] || page=./$page
mkdir -p -- "$page" "$build"
page=$(cd -- "$page" && pwd)

# The web preset holds the build (its toolchain, cmake/emscripten.cmake, with the environment Debian's
# emcc needs; Release, no benchmarks). The first build also compiles Emscripten's system libraries into
# its cache.
log=$build/web-build.log
# Configured every time (quick when nothing changed), so a changed option or an interrupted first
# configure never sticks.
[ -f "$build/CMakeCache.txt" ] || echo "Building the web page in $page (the first time takes a minute)..."
# A tree first configured with another toolchain file (Debian's own) keeps including it, without the
# environment: it is configured afresh.
fresh=()
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_TOOLCHAIN_FILE:[A-Z]*=.*/cmake/emscripten\.cmake$' "$build/CMakeCache.txt"; then
  fresh=(--fresh)
fi
if ! (cd -- "$root" && cmake --preset web "${fresh[@]}" -B "$build" -DQUORVALE_WEB_PAGE_DIR="$page") >"$log" 2>&1; then
  cat "$log" >&2
  quorvale_build_failed
fi
if ! cmake --build "$build" -j "$(nproc)" >>"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
echo "Built the web page in $page."
[ "$serve" = yes ] || exit 0
exec node "$root/scripts/web_serve.mjs" "$page" "$port"
