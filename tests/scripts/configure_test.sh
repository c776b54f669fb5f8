#!/usr/bin/env bash
# Configures the real tree in a temporary folder with libraries hidden from CMake, as on a machine with
# only the game's packages: what needs a missing library is left out with one line naming its Debian
# package and the game is still there; asked for with ON (or by a Windows build to test), the same
# library stops the configure, naming the package. One tree for every case, so the compilers are
# probed once.
# Usage: configure_test.sh SOURCE_DIR CMAKE
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
root=$(cd -- "${1:?usage: configure_test.sh SOURCE_DIR CMAKE}" && pwd -P)
cmake=$(command -v "${2:?usage: configure_test.sh SOURCE_DIR CMAKE}")
ctest=$(dirname -- "$cmake")/ctest
# shellcheck source=tests/support/check.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/check.sh"
check_begin configure
tree=$tmp/tree

hide_all=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON)
show_all=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=OFF
  -DCMAKE_DISABLE_FIND_PACKAGE_X11=OFF -DCMAKE_DISABLE_FIND_PACKAGE_PNG=OFF)
defaults=(-DQUORVALE_TESTS=AUTO -DQUORVALE_BENCHMARKS=AUTO -DQUORVALE_REPLAY=AUTO -DQUORVALE_WINDOWS_BUILD_DIR=)
x11_line="Left out the tests that play on X (desktop, wine, release_staged_play): X11, Xfixes not found (Debian packages libx11-dev libxfixes-dev)"


# configure CASE ok|fails ARGUMENT...: one configure of the tree; its output is in $output.
configure() {
  check_case=$1
  local want=$2 status
  shift 2
  output=$("$cmake" -S "$root" -B "$tree" "${defaults[@]}" "$@" 2>&1)
  status=$?
  if [ "$want" = ok ] && [ $status -ne 0 ]; then
    fail "configure failed (exit $status): $output"
  elif [ "$want" = fails ] && [ $status -eq 0 ]; then
    fail "configure succeeded, expected it to stop"
  fi
}

# left_out LINE...: the lines saying what was left out are exactly these (none when given none).
left_out() {
  local want got
  want=$(printf '%s\n' "$@" | sed '/^$/d' | sort)
  got=$(grep '^Left out ' <<<"$output" | sort)
  [ "$got" = "$want" ] || fail "left-out lines were:
$got
expected:
$want"
}

# has_line LINE: the output holds LINE as a line of its own.
has_line() { grep -qxF -- "$1" <<<"$output" || fail "no line '$1' in: $output"; }

# says TEXT: the output, with CMake's line breaks undone, holds TEXT.
says() {
  tr '\n' ' ' <<<"$output" | tr -s ' ' | grep -qF -- "$1" || fail "no '$1' in: $output"
}

# targets NAME...: the build knows these targets; no_targets NAME...: it does not.
target_list() { "$cmake" --build "$tree" --target help 2>/dev/null | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p'; }
targets() {
  local name list
  list=$(target_list)
  for name in "$@"; do grep -qx -- "$name" <<<"$list" || fail "no target $name"; done
}
no_targets() {
  local name list
  list=$(target_list)
  for name in "$@"; do grep -qx -- "$name" <<<"$list" && fail "target $name is there"; done
}

# tests NAME...: ctest lists these tests; no_tests PATTERN...: it lists none matching.
test_list() { (cd -- "$tree" && "$ctest" -N 2>/dev/null) | sed -n 's/^ *Test *#[0-9]*: //p'; }
tests() {
  local name list
  list=$(test_list)
  for name in "$@"; do grep -qx -- "$name" <<<"$list" || fail "no test $name"; done
}
no_tests() {
  local pattern list
  list=$(test_list)
  for pattern in "$@"; do grep -q -- "$pattern" <<<"$list" && fail "a test matching $pattern is there"; done
}

configure "every library found" ok "${show_all[@]}"
left_out
targets quorvale quorvale-world quorvale-replay quorvale_bench x11_probe
tests test_command_build_root desktop_play release_staged_play

configure "the game's packages alone" ok "${hide_all[@]}"
left_out "Left out the tests: GoogleTest not found (Debian package libgtest-dev)" \
  "Left out the benchmark: Google Benchmark not found (Debian package libbenchmark-dev)" \
  "Left out the replay tool (quorvale-replay): PNG not found (Debian package libpng-dev)"
targets quorvale quorvale-world
no_targets quorvale-replay quorvale_bench x11_probe
no_tests .

configure "no X11" ok "${show_all[@]}" -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON
left_out "$x11_line"
no_tests desktop_ release_staged_play
tests test_command_build_root release_deb
targets quorvale-replay quorvale_bench

configure "the tests asked for without GoogleTest" fails "${show_all[@]}" -DQUORVALE_TESTS=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
says "Cannot build the tests: GoogleTest not found (Debian package libgtest-dev)"

configure "the tests asked for without X11" fails "${show_all[@]}" -DQUORVALE_TESTS=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON
says "Cannot build the tests that play on X (desktop, wine, release_staged_play): X11, Xfixes not found (Debian packages libx11-dev libxfixes-dev)"

configure "a Windows build to test without X11" fails "${show_all[@]}" -DQUORVALE_WINDOWS_BUILD_DIR="$tmp/windows" \
  -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON
says "Cannot build the tests that play on X"

configure "the benchmark asked for without Google Benchmark" fails "${show_all[@]}" -DQUORVALE_BENCHMARKS=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
says "Cannot build the benchmark: Google Benchmark not found (Debian package libbenchmark-dev)"

configure "the replay tool asked for without PNG" fails "${show_all[@]}" -DQUORVALE_REPLAY=ON -DQUORVALE_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON
says "Cannot build the replay tool (quorvale-replay): PNG not found (Debian package libpng-dev)"

configure "OFF says nothing" ok "${hide_all[@]}" -DQUORVALE_TESTS=OFF -DQUORVALE_BENCHMARKS=NO -DQUORVALE_REPLAY=0
left_out
targets quorvale

configure "a value that is neither" fails "${show_all[@]}" -DQUORVALE_TESTS=maybe
says "QUORVALE_TESTS is 'maybe': it takes AUTO, ON or OFF"

# EGL's header hidden (with the system's include folder, so other headers searched anew go too; GL's is
# given): what runs the headless context is left out, the game is not. Last, as the tree keeps it.
configure "no EGL" ok "${show_all[@]}" -DCMAKE_IGNORE_PATH=/usr/include -DOPENGL_INCLUDE_DIR=/usr/include \
  -DOPENGL_EGL_INCLUDE_DIR=OPENGL_EGL_INCLUDE_DIR-NOTFOUND
has_line "Left out the engine's GL tests (engine_tests): EGL not found (Debian package libegl-dev)"
has_line "Left out the benchmark: EGL not found (Debian package libegl-dev)"
targets quorvale quorvale-world
no_targets quorvale_headless quorvale-replay
tests test_command_build_root

check_end "configure with libraries missing"
