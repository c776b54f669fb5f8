#!/usr/bin/env bash
# scripts/packages.sh as players meet it: root installs what is missing; an unprivileged user
# (nobody, when the test runs as root) installs through sudo where sudo works without asking, and
# otherwise gets one message naming the packages and the command to run as root, with nothing tried;
# nothing missing asks for nothing; QUORVALE_NO_INSTALL=1 installs nothing; a system without
# dpkg-query and apt-get gets a note, and a failed configure there names the packages again.
# Stand-ins for dpkg-query, apt-get, sudo and cmake record every call; the PATH holds only them and the
# few real programs the scripts need, so a real sudo or apt-get on this machine is never reached. A
# refusal is held exactly: status 1 from the installer itself, its message alone, nothing called, and
# play.sh stopping there, before its build.
# Usage: install_test.sh SOURCE_DIR
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
source_dir=$(cd -- "${1:?usage: install_test.sh SOURCE_DIR}" && pwd -P)
# shellcheck source=tests/support/check.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/check.sh"
check_begin install
# A copy of the scripts that nobody can read, wherever the checkout is.
chmod 755 "$tmp"
mkdir -p "$tmp/tree" "$tmp/system" "$tmp/debian" "$tmp/sudo" "$tmp/record"
cp -R "$source_dir/scripts" "$tmp/tree/"
chmod -R a+rX "$tmp/tree"
chmod 777 "$tmp/record"

for program in bash env id grep cat dirname mkdir head sed true; do
  ln -s "$(type -P "$program")" "$tmp/system/$program"
done
# dpkg-query: the packages named in record/installed are installed.
cat >"$tmp/debian/dpkg-query" <<EOF
#!$(command -v bash)
echo "dpkg-query \$*" >>"$tmp/record/calls"
package=\${!#}
if grep -qxF -- "\$package" "$tmp/record/installed" 2>/dev/null; then printf 'install ok installed'; else exit 1; fi
EOF
cat >"$tmp/debian/apt-get" <<EOF
#!$(command -v bash)
echo "apt-get \$*" >>"$tmp/record/calls"
EOF
# sudo: record/sudo says whether it works without a password (yes) or is not allowed (no).
cat >"$tmp/sudo/sudo" <<EOF
#!$(command -v bash)
echo "sudo \$*" >>"$tmp/record/calls"
[ "\$(cat "$tmp/record/sudo")" = yes ] || { echo "sudo: a password is required" >&2; exit 1; }
[ "\$1" = -n ] && shift
exec "\$@"
EOF
# cmake: play.sh's build has begun.
cat >"$tmp/system/cmake" <<EOF
#!$(command -v bash)
echo "cmake \$*" >>"$tmp/record/calls"
exit 1
EOF
chmod 755 "$tmp/debian/dpkg-query" "$tmp/debian/apt-get" "$tmp/sudo/sudo" "$tmp/system/cmake"

# run USER PATH_PARTS INSTALLED SUDO NO_INSTALL COMMAND...: runs COMMAND in the copy as root or as
# nobody, in a session without a terminal, with the stand-ins named by PATH_PARTS (debian, sudo).
run() {
  local user=$1 parts=$2 installed=$3 sudo=$4 no_install=$5 path=""
  shift 5
  local part
  for part in $parts; do path="$path$tmp/$part:"; done
  : >"$tmp/record/calls"
  printf '%s\n' "$installed" | tr ' ' '\n' >"$tmp/record/installed"
  echo "$sudo" >"$tmp/record/sudo"
  chmod 666 "$tmp/record/calls"
  local as=()
  if [ "$user" = nobody ] && [ "$(id -u)" -eq 0 ]; then
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  rm -rf "$tmp/record/game"
  # The game's build folder is one the user may make, so that nothing but the installer stops play.sh.
  (cd -- "$tmp/tree" && setsid --wait "${as[@]}" "$tmp/system/env" -i PATH="${path}$tmp/system" HOME="$tmp" DISPLAY=:99 \
    QUORVALE_NO_INSTALL="$no_install" QUORVALE_BUILD_DIR="$tmp/record/game" "$tmp/system/bash" "$@" \
    </dev/null >"$tmp/out" 2>&1)
}

indent() { sed 's/^/        /'; }

# expect WHAT STATUS CALLS OUTPUT [exact]: the last run's exit status, its calls other than
# dpkg-query's, in order and one per line, and a text its output must hold (empty: anything), or with
# exact the whole of its output.
expect() {
  local calls output held=no
  calls=$(grep -v '^dpkg-query ' "$tmp/record/calls")
  output=$(cat "$tmp/out")
  if [ "${5:-}" = exact ]; then
    [ "$output" = "$4" ] && held=yes
  elif [[ $output == *"$4"* ]]; then
    held=yes
  fi
  if [ "$status" -eq "$2" ] && [ "$calls" = "$3" ] && [ $held = yes ]; then
    pass "$1"
  else
    fail "$1: exit $status (expected $2); calls:"
    indent <<<"$calls"
    echo "      expected calls:"
    indent <<<"$3"
    echo "      output (expected $([ "${5:-}" = exact ] && echo "to be exactly" || echo "to hold") '$4'):"
    indent <"$tmp/out"
  fi
}

packages=(cmake libsdl2-dev libpng-dev)
install_apt="env DEBIAN_FRONTEND=noninteractive apt-get"
message="Missing Debian packages: libsdl2-dev libpng-dev
Install them as root, then run this again:
  apt-get update && apt-get install --no-install-recommends libsdl2-dev libpng-dev"
function_call=(-c 'source scripts/packages.sh && quorvale_install_missing "$@"' install "${packages[@]}")

# A player without sudo, and one whom sudo refuses without a terminal to ask on (the one call is sudo's
# own check): the installer itself fails with its message alone, and the play command (every package
# of the game missing) ends with the same, before its build.
# shellcheck source=scripts/packages.sh
source "$source_dir/scripts/packages.sh"
play_message="Missing Debian packages: ${QUORVALE_GAME_PACKAGES[*]}
Install them as root, then run this again:
  apt-get update && apt-get install --no-install-recommends ${QUORVALE_GAME_PACKAGES[*]}"
play=(scripts/play.sh)
for refusal in "no sudo|debian|" "sudo not allowed, no terminal|debian sudo|sudo -n true"; do
  IFS='|' read -r what parts calls <<<"$refusal"
  run nobody "$parts" cmake no "" "${function_call[@]}"
  status=$?
  expect "$what: the installer names what is missing and the command, fails, tries nothing" 1 "$calls" "$message" exact
  run nobody "$parts" "" no "" "${play[@]}"
  status=$?
  expect "$what: play.sh ends with the same message, before its build" 1 "$calls" "$play_message" exact
  if [ -e "$tmp/record/game" ]; then
    fail "$what: play.sh made its build folder"
  fi
done

# The install itself, called as the scripts call it.
run nobody "debian sudo" cmake yes "" "${function_call[@]}"
status=$?
expect "sudo without a password: installs the missing ones through sudo" 0 "sudo -n true
sudo $install_apt update -q
apt-get update -q
sudo $install_apt install -y -q --no-install-recommends libsdl2-dev libpng-dev
apt-get install -y -q --no-install-recommends libsdl2-dev libpng-dev" "Installing: libsdl2-dev libpng-dev"
run nobody "debian sudo" "${packages[*]}" no "" "${function_call[@]}"
status=$?
expect "nothing missing: no sudo, no install" 0 "" ""
run root "debian sudo" cmake yes "" "${function_call[@]}"
status=$?
expect "root: installs with apt-get itself" 0 "apt-get update -q
apt-get install -y -q --no-install-recommends libsdl2-dev libpng-dev" "Installing: libsdl2-dev libpng-dev"
run root "debian sudo" cmake yes 1 "${function_call[@]}"
status=$?
expect "QUORVALE_NO_INSTALL=1: names what is missing, installs nothing, fails" 1 "" "$message" exact

# No dpkg-query nor apt-get: a note, and a configure that then fails names the packages again.
run nobody "sudo" "" yes "" "${function_call[@]}"
status=$?
expect "no dpkg-query: a note naming the Debian packages, nothing tried" 0 "" \
  "install their equivalents: cmake libsdl2-dev libpng-dev"
run nobody "sudo" "" yes "" -c 'source scripts/packages.sh && quorvale_install_missing "$@" && quorvale_build_failed' \
  install "${packages[@]}"
status=$?
expect "no dpkg-query, the configure failed: the packages named again, exit 1" 1 "" \
  "apt-get install --no-install-recommends cmake libsdl2-dev libpng-dev"

check_end "the install cases"
