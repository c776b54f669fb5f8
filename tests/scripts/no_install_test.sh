#!/usr/bin/env bash
# No test installs packages: CTest gives every test QUORVALE_NO_INSTALL=1, and with it each script
# that installs what is missing (play.sh, web.sh, release.sh, test.sh) stops instead, naming what is
# missing, before it builds anything. Run on copies of the scripts in a checkout of their own, with
# stand-ins on PATH: dpkg-query finds nothing installed, sudo and apt-get note that they were called,
# cmake and emcmake (which the release command calls) note that a build began and end the run.
# Usage: no_install_test.sh SOURCE_DIR (from CTest, whose environment is the one checked)
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
source_dir=$(cd -- "${1:?usage: no_install_test.sh SOURCE_DIR}" && pwd -P)
# shellcheck source=tests/support/check.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/check.sh"
check_begin no-install

if [ "${QUORVALE_NO_INSTALL:-}" != 1 ]; then
  echo "FAIL: this test's environment has no QUORVALE_NO_INSTALL=1 ('${QUORVALE_NO_INSTALL:-}'), so a test may install packages" >&2
  exit 1
fi

checkout=$tmp/quorvale
mkdir -p "$checkout" "$tmp/bin"
cp -R "$source_dir/scripts" "$checkout/scripts"
cp "$source_dir/CMakeLists.txt" "$checkout/"
printf '#!/bin/sh\nexit 1\n' >"$tmp/bin/dpkg-query"
for tool in sudo:0 apt-get:0 cmake:42 emcmake:42; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit %s\n' "${tool%:*}" "$tmp" "${tool#*:}" >"$tmp/bin/${tool%:*}"
done
chmod +x "$tmp/bin/"*

# expect_stop PACKAGE SCRIPT ARGUMENT...: the script fails naming PACKAGE, having called none of the
# stand-ins.
expect_stop() {
  local package=$1 output status
  shift
  rm -f "$tmp/called"
  output=$(env -u QUORVALE_PLAY_BINARY PATH="$tmp/bin:$PATH" DISPLAY=:77 QUORVALE_BUILD_ROOT="$tmp/out" \
    QUORVALE_WEB_BUILD_DIR="$tmp/web" QUORVALE_WEB_PAGE_DIR="$tmp/page" QUORVALE_BUILD_DIR="$tmp/game" \
    timeout "$(scaled 60)" bash "$checkout/scripts/$1" "${@:2}" 2>&1)
  status=$?
  if [ $status -ne 0 ] && [ ! -e "$tmp/called" ] && [[ $output == *"$package"* ]]; then
    pass "$*: stopped ($status) naming what is missing: ${output:0:100}..."
  else
    fail "$*: exit $status, called: $(cat "$tmp/called" 2>/dev/null || echo nothing), said: $output"
  fi
}

expect_stop libsdl2-dev play.sh
expect_stop emscripten web.sh --build
expect_stop g++-mingw-w64-x86-64-posix release.sh
expect_stop xvfb test.sh

check_end "no script installs under QUORVALE_NO_INSTALL=1"
