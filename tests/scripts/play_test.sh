#!/usr/bin/env bash
# scripts/play.sh from any folder: a caller's CDPATH=.:/tmp, a player's folder named -P or -, a
# checkout under a folder named a#b (configured for real, for play.sh and web.sh) and one under
# -P/#a b (for test.sh --quick), a read-only checkout, and, when run as root, a normal user (nobody)
# after root has built there: one message naming the owner and what to do, nothing built.
# A stand-in cmake configures for real but builds, in place of the game, a program that records the
# folder it was started in, so no case waits for a build; a stand-in ctest records its call, and a
# stand-in dpkg-query finds every package.
# Usage: play_test.sh SOURCE_DIR
set -uo pipefail
# The cases set their own.
unset CDPATH
source_dir=$(cd -- "${1:?usage: play_test.sh SOURCE_DIR}" && pwd -P)
# shellcheck source=tests/support/check.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/check.sh"
check_begin play
# A failure shows what the case printed.
check_shown=$tmp/out
tree="$tmp/a#b/quorvale"
mkdir -p "$tree" "$tmp/stand-ins" "$tmp/record" "$tmp/home" "$tmp/player/mine" "$tmp/player/-P" "$tmp/player/-"
tar -C "$source_dir" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -xf - -C "$tree" ||
  exit 1
for folder in mine -P -; do printf '%s\n' 1 1 3 0 10 >"$tmp/player/$folder/setup.txt"; done
cat >"$tmp/stand-ins/cmake" <<EOF
#!$(command -v bash)
# A preset's build (test.sh's) is only recorded.
if [ "\$1" = --build ] && [ "\$2" = --preset ]; then
  echo "cmake \$*" >>"$tmp/record/calls"
  exit 0
fi
if [ "\$1" = --build ]; then
  mkdir -p "\$2/platform" || exit 1
  printf '#!/bin/sh\npwd >"%s"\n' "$tmp/record/played" >"\$2/platform/quorvale"
  chmod 755 "\$2/platform/quorvale"
  exit 0
fi
exec "$(command -v cmake)" "\$@"
EOF
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$tmp/stand-ins/dpkg-query"
printf '#!/bin/sh\necho "ctest $*" >>"%s"\n' "$tmp/record/calls" >"$tmp/stand-ins/ctest"
chmod 755 "$tmp/stand-ins/cmake" "$tmp/stand-ins/dpkg-query" "$tmp/stand-ins/ctest"
# Readable and writable by nobody, wherever the checkout is.
chmod -R a+rwX "$tmp"


# play AS FOLDER CDPATH ARGUMENTS...: play.sh run in FOLDER by AS (me, or nobody), with CDPATH set to
# CDPATH when it is not empty; sets status.
play() {
  local as=() folder=$2 cdpath=$3
  [ "$1" = nobody ] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  shift 3
  rm -f "$tmp/record/played"
  (cd -- "$folder" && "${as[@]}" env -i PATH="$tmp/stand-ins:/usr/local/bin:/usr/bin:/bin" HOME="$tmp/home" \
    DISPLAY=:99 ${cdpath:+CDPATH="$cdpath"} bash "$@") </dev/null >"$tmp/out" 2>&1
  status=$?
}

# expect_played WHAT FOLDER: the last run started the game in FOLDER.
expect_played() {
  local played
  played=$(cat "$tmp/record/played" 2>/dev/null)
  if [ "$status" -eq 0 ] && [ "$played" = "$2" ]; then
    pass "$1: the game started in $played"
  else
    fail "$1: exit $status, the game started in '${played:-nowhere}', not in $2"
  fi
}

# Relative paths, which CDPATH is searched for: the script's own and the player's folder.
play me "$tmp" .:/tmp "a#b/quorvale/scripts/play.sh" player/mine
expect_played "CDPATH=.:/tmp, from a checkout under a#b" "$tmp/player/mine"
play me "$tree" .:/tmp scripts/play.sh
expect_played "CDPATH=.:/tmp, the default settings" "$tree"
for folder in -P -; do
  play me "$tmp/player" "" "$tree/scripts/play.sh" "$folder"
  expect_played "a folder named $folder" "$tmp/player/$folder"
done

# The contributor's commands, each configured for real (their builds are stand-ins): test.sh --quick,
# which runs cmake --preset dev, in a checkout under -P/#a b, and web.sh, which configures the web
# preset, in the one under a#b.
# expect_configured WHAT FOLDER: the last run passed and configured FOLDER without a CMake error or
# warning (CMake warns where it drops a definition holding a '#').
expect_configured() {
  if [ "$status" -eq 0 ] && [ -f "$2/CMakeCache.txt" ] && ! grep -q 'CMake Error\|CMake Warning\|WARNING' "$tmp/out"; then
    pass "$1: configured $2"
  else
    fail "$1: exit $status, $2 $([ -f "$2/CMakeCache.txt" ] || echo "not ")configured, or with an error or warning"
  fi
}
: >"$tmp/record/calls"
spaced="$tmp/-P/#a b/quorvale"
mkdir -p "$spaced"
tar -C "$source_dir" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -xf - -C "$spaced"
play me "$spaced" "" scripts/test.sh --quick
expect_configured "test.sh --quick (cmake --preset dev) under -P/#a b" "$spaced/build/dev"
grep -q '^ctest --preset quick' "$tmp/record/calls" || fail "test.sh --quick under -P/#a b ran no ctest"
if command -v emcc >/dev/null; then
  play me "$tree" "" scripts/web.sh --build
  expect_configured "web.sh --build under a#b" "$tree/build/web-cmake"
else
  echo "skip  web.sh --build under a#b: no emcc (Emscripten)"
fi

# After one run as root, the build folder is root's: a normal user is told so, with what to do,
# before anything is tried; the same when only the folder it would be made in is root's.
if [ "$(id -u)" -ne 0 ]; then
  echo "skip  a normal user after root has built: not run as root"
else
  for left in "build/game" "build"; do
    [ "$left" = build ] && rm -rf "$tree/build/game"
    play nobody "$tmp/player" "" "$tree/scripts/play.sh" mine
    output=$(cat "$tmp/out")
    if [ "$status" -eq 1 ] && [[ $output == *"$tree/build/game"*"belongs to root"*"Remove it"* ]] &&
      [[ $output != *"ermission denied"* ]] && [ ! -e "$tmp/record/played" ]; then
      pass "$left left by root, played by nobody: $(head -n 1 "$tmp/out")"
    else
      fail "$left left by root, played by nobody: exit $status"
    fi
  done
fi

# A read-only checkout of the player's own: play.sh says the checkout cannot be written and how to
# play from a copy, and the copy it names then plays.
readonly_tree=$tmp/readonly/quorvale
mkdir -p "$readonly_tree"
tar -C "$source_dir" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -xf - -C "$readonly_tree"
player=me
if [ "$(id -u)" -eq 0 ]; then
  player=nobody
  chown -R 65534:65534 "$tmp/readonly"
fi
chmod -R a-w "$readonly_tree"
rm -rf "$tmp/home/quorvale"
play "$player" "$tmp/player" "" "$readonly_tree/scripts/play.sh" mine
output=$(cat "$tmp/out")
advice=$(sed -n 's/^Play from a copy of your own: //p' "$tmp/out")
if [ "$status" -eq 1 ] && [[ $output == *"checkout $readonly_tree cannot be written"* ]] && [ -n "$advice" ] &&
  [[ $output != *"not yours"* ]] && [[ $output != *"ermission denied"* ]] && [ ! -e "$tmp/record/played" ] &&
  [ ! -e "$readonly_tree/build" ]; then
  pass "a read-only checkout: $(head -n 1 "$tmp/out")"
else
  fail "a read-only checkout: exit $status"
fi
if [ -n "$advice" ]; then
  play "$player" "$tmp/player" "" -c "$advice"
  expect_played "the copy the read-only checkout's message names" "$tmp/home/quorvale"
fi
chmod -R u+w "$readonly_tree"

check_end "the play cases"
