#!/usr/bin/env bash
# Installs a Linux build into a staging folder (DESTDIR) and plays it through its launcher, as the
# desktop entry starts it, with a temporary HOME on its own Xvfb server: the player's folder and
# setup.txt appear, the window's WM_CLASS is the entry's StartupWMClass, Escape exits with 0, an
# edited setup.txt is kept and played, a folder the player may not write in is played when it holds a
# setup.txt; and the launcher's bad uses each get one line and a failure.
# Its one scenario is declared with its budget as tests/linux/desktop_test.sh declares its own.
# Usage: staged_play.sh play BUILD_DIR PROBE SOURCE_DIR APP_ID | staged_play.sh list [--describe]
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
usage='usage: staged_play.sh play BUILD_DIR PROBE SOURCE_DIR APP_ID | list [--describe]'
scenario=${1:?$usage}
build=${2:-}
probe=${3:-}
app_id=${5:-}
if [ "$scenario" != list ] && [ -z "$app_id" ]; then
  echo "$usage" >&2
  exit 2
fi
# shellcheck source=tests/support/desktop.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/desktop.sh"

SCREEN_W=640
SCREEN_H=400
CX=$((SCREEN_W / 2))
CY=$((SCREEN_H / 2))

desktop_scenario play 150 "the staged install played through its launcher, as the desktop entry starts it"
scenario_play() {
  tmp=$desktop_tmp
  stage=$tmp/stage
  if ! DESTDIR=$stage cmake --install "$build" >"$tmp/install.log" 2>&1; then
    desktop_log "$tmp/install.log"
    desktop_fail "cmake --install into DESTDIR failed"
  fi
  desktop=$(find "$stage" -path "*/share/applications/$app_id.desktop")
  [ -f "$desktop" ] || desktop_fail "no $app_id.desktop in the staged install"
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
  launcher=$stage$exec_line
  [ -x "$launcher" ] || desktop_fail "the desktop entry's Exec=$exec_line is not a program in the staged install"
  pass "staged install made; the desktop entry starts $exec_line"

  export HOME=$tmp/home
  mkdir -p "$HOME"
  unset XDG_CONFIG_HOME DISPLAY WAYLAND_DISPLAY
  folder=$HOME/.config/quorvale
  defaults=$(dirname -- "$(find "$stage" -path '*/share/quorvale/setup.txt')")/setup.txt

  # Bad uses, before any display exists: one line on the error output and a failure each.
  expect_refusal() {
    local what=$1 status
    shift
    timeout "$(scaled 20)" "$@" >"$tmp/out.txt" 2>"$tmp/err.txt"
    status=$?
    if [ $status -ne 0 ] && [ ! -s "$tmp/out.txt" ] && one_line_file "$tmp/err.txt"; then
      pass "$what: exit $status, '$(cat "$tmp/err.txt")'"
    else
      desktop_fail "$what: exit $status, output '$(cat "$tmp/out.txt" "$tmp/err.txt")'"
    fi
  }
  expect_refusal "a folder that does not exist" "$launcher" "$tmp/no-such-folder"
  touch "$tmp/plain-file"
  expect_refusal "a settings folder that cannot be made" env XDG_CONFIG_HOME="$tmp/plain-file" "$launcher"
  mkdir "$tmp/locked"
  if [ "$(id -u)" -eq 0 ]; then
    # Root may write anywhere, so the launcher runs as nobody on a folder nobody may not write.
    chmod 0755 "$tmp"
    expect_refusal "a folder that cannot be written" setpriv --reuid=65534 --regid=65534 --clear-groups \
      "$launcher" "$tmp/locked"
  else
    chmod 0555 "$tmp/locked"
    expect_refusal "a folder that cannot be written" "$launcher" "$tmp/locked"
  fi
  [ ! -e "$folder" ] || desktop_fail "a refused start made $folder"

  # XDG_CONFIG_HOME, when set, holds the folder. SDL is held to X11 here, where no display is set, so
  # the game itself stops at once, after the launcher has done its part.
  export SDL_VIDEODRIVER=x11
  timeout "$(scaled 20)" env XDG_CONFIG_HOME="$tmp/xdg" "$launcher" >/dev/null 2>&1
  [ -f "$tmp/xdg/quorvale/setup.txt" ] || desktop_fail "XDG_CONFIG_HOME=$tmp/xdg gave no $tmp/xdg/quorvale/setup.txt"
  # A named folder without a setup.txt gets the default one.
  mkdir "$tmp/named"
  timeout "$(scaled 20)" "$launcher" "$tmp/named" >"$tmp/out.txt" 2>/dev/null
  cmp -s "$tmp/named/setup.txt" "$defaults" || desktop_fail "the named folder did not get the default setup.txt"
  pass "XDG_CONFIG_HOME is honoured; a named folder without setup.txt gets the defaults ($(cat "$tmp/out.txt"))"
  [ ! -e "$folder" ] || desktop_fail "starts with XDG_CONFIG_HOME or a named folder made $folder"

  desktop_start_x $SCREEN_W $SCREEN_H

  # play SHOT COLOUR NAME [COMMAND...]: starts the launcher as the desktop entry does (or COMMAND),
  # checks the window's class and that the first frame's player shows COLOUR (a name from
  # engine/palette.h; screenshot SHOT.ppm), then quits with Escape and expects exit code 0. The game's
  # output goes to SHOT.log.
  play() {
    local shot=$1 colour=$2 name=$3 window got game_pid command=("${@:4}")
    [ ${#command[@]} -gt 0 ] || command=("$launcher")
    (cd -- "$tmp" && exec "${command[@]}") >"$tmp/$shot.log" 2>&1 &
    game_pid=$!
    desktop_track "$game_pid"
    desktop_log "$tmp/$shot.log"
    window=$(desktop_wait_window "$game_pid" 20) || exit 1
    got=$(xprop -id "$window" WM_CLASS)
    [ "$got" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ] ||
      desktop_fail "$name: the window's $got is not StartupWMClass=$wm_class"
    # There is no window manager: keys go to the window under the pointer.
    xdotool mousemove $CX $CY
    desktop_wait_colour "$shot" $CX $CY "$colour" 20 "$game_pid" "$name: the player at the centre"
    xdotool key Escape
    desktop_wait_exit "$game_pid" 10 || desktop_fail "$name: still running $(scaled 10) s after Escape"
    [ "$desktop_status" -eq 0 ] || desktop_fail "$name: Escape ended the game with exit code $desktop_status"
    pass "$name: window class $wm_class, player $colour at the centre, Escape exit 0"
  }

  play first_start PLAYER_GREY "first start"
  cmp -s "$folder/setup.txt" "$defaults" || desktop_fail "the first start left no default setup.txt in $folder"
  pass "first start made $folder with the default setup.txt"

  # A world of one cell and no creature: no enemy, so a red player from the first frame.
  printf '1\n1\n3\n0\n10\n' >"$folder/setup.txt"
  cp "$folder/setup.txt" "$tmp/edited.txt"
  play edited_start PLAYER_RED "second start, edited setup.txt"
  cmp -s "$folder/setup.txt" "$tmp/edited.txt" || desktop_fail "the second start changed the edited setup.txt"
  pass "the edited setup.txt was played and kept"

  # A folder that holds its setup.txt is played without being written in, one the player may not write
  # in included (as nobody when run as root, since root may write anywhere).
  kept=$tmp/kept
  mkdir "$kept"
  printf '1\n1\n3\n0\n10\n' >"$kept/setup.txt"
  chmod 0644 "$kept/setup.txt"
  as=()
  if [ "$(id -u)" -eq 0 ]; then
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    chmod 0555 "$kept"
  fi
  ! "${as[@]}" test -w "$kept" || desktop_fail "the player may write in $kept"
  play kept_start PLAYER_RED "a folder the player may not write in, holding setup.txt" "${as[@]}" "$launcher" "$kept"
  [ "$(ls -A "$kept")" = setup.txt ] || desktop_fail "the unwritable folder now holds $(ls -A "$kept")"
  chmod 0755 "$kept"
  pass "a folder the player may not write in, holding setup.txt, was played and left as it was"
}

desktop_main release-staged "$probe" "$scenario" "$build"
