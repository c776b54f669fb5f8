#!/usr/bin/env bash
# scripts/play.sh from any folder: a caller's CDPATH=.:/tmp, a player's folder named -P or -, a
# checkout under a folder named a#b (configured for real), and, when run as root, a normal user
# (nobody) after root has built there: one message naming the owner and what to do, nothing built.
# A stand-in cmake configures for real but builds, in place of the game, a program that records the
# folder it was started in, so no case waits for a build; a stand-in dpkg-query finds every package.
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
if [ "\$1" = --build ]; then
  mkdir -p "\$2/platform" || exit 1
  printf '#!/bin/sh\npwd >"%s"\n' "$tmp/record/played" >"\$2/platform/quorvale"
  chmod 755 "\$2/platform/quorvale"
  exit 0
fi
exec "$(command -v cmake)" "\$@"
EOF
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$tmp/stand-ins/dpkg-query"
chmod 755 "$tmp/stand-ins/cmake" "$tmp/stand-ins/dpkg-query"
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

check_end "the play cases"
