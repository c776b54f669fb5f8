#!/usr/bin/env bash
# Installs a Linux build into a staging folder (DESTDIR) and plays it through its launcher, as the
# desktop entry starts it, with a temporary HOME on its own Xvfb server: the player's folder and
# setup.txt appear, the window's WM_CLASS is the entry's StartupWMClass, Escape exits with 0, an
# edited setup.txt is kept and played; and the launcher's bad uses each get one line and a failure.
# Usage: staged_play.sh BUILD_DIR PROBE SOURCE_DIR APP_ID
set -uo pipefail
build=${1:?usage: staged_play.sh BUILD_DIR PROBE SOURCE_DIR APP_ID}
probe=${2:?}
source_dir=${3:?}
app_id=${4:?}
# shellcheck source=tests/support/window_names.sh
source "$source_dir/tests/support/window_names.sh"

SCREEN_W=640
SCREEN_H=400
CX=$((SCREEN_W / 2))
CY=$((SCREEN_H / 2))

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-staged.XXXXXX")
xvfb_pid=
game_pid=
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill -KILL "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'echo "FAIL: interrupted"; exit 1' INT TERM HUP

fail() {
  echo "FAIL  $*"
  [ -s "$tmp/game.log" ] && sed 's/^/      game: /' "$tmp/game.log"
  exit 1
}
pass() { echo "ok    $*"; }

stage=$tmp/stage
if ! DESTDIR=$stage cmake --install "$build" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  fail "cmake --install into DESTDIR failed"
fi
desktop=$(find "$stage" -path "*/share/applications/$app_id.desktop")
[ -f "$desktop" ] || fail "no $app_id.desktop in the staged install"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
launcher=$stage$exec_line
[ -x "$launcher" ] || fail "the desktop entry's Exec=$exec_line is not a program in the staged install"
pass "staged install made; the desktop entry starts $exec_line"

export HOME=$tmp/home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME DISPLAY WAYLAND_DISPLAY
folder=$HOME/.config/quorvale
defaults=$(dirname "$(find "$stage" -path '*/share/quorvale/setup.txt')")/setup.txt

# Bad uses, before any display exists: one line on the error output and a failure each.
expect_refusal() {
  local what=$1 status
  shift
  timeout 20 "$@" >"$tmp/out.txt" 2>"$tmp/err.txt"
  status=$?
  if [ $status -ne 0 ] && [ ! -s "$tmp/out.txt" ] && [ "$(wc -l <"$tmp/err.txt")" -eq 1 ]; then
    pass "$what: exit $status, '$(cat "$tmp/err.txt")'"
  else
    fail "$what: exit $status, output '$(cat "$tmp/out.txt" "$tmp/err.txt")'"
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
[ ! -e "$folder" ] || fail "a refused start made $folder"

# XDG_CONFIG_HOME, when set, holds the folder. SDL is held to X11 here, where no display is set, so
# the game itself stops at once, after the launcher has done its part.
export SDL_VIDEODRIVER=x11
timeout 20 env XDG_CONFIG_HOME="$tmp/xdg" "$launcher" >/dev/null 2>&1
[ -f "$tmp/xdg/quorvale/setup.txt" ] || fail "XDG_CONFIG_HOME=$tmp/xdg gave no $tmp/xdg/quorvale/setup.txt"
# A named folder without a setup.txt gets the default one.
mkdir "$tmp/named"
timeout 20 "$launcher" "$tmp/named" >"$tmp/out.txt" 2>/dev/null
cmp -s "$tmp/named/setup.txt" "$defaults" || fail "the named folder did not get the default setup.txt"
pass "XDG_CONFIG_HOME is honoured; a named folder without setup.txt gets the defaults ($(cat "$tmp/out.txt"))"
[ ! -e "$folder" ] || fail "starts with XDG_CONFIG_HOME or a named folder made $folder"

Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" +extension GLX -nolisten tcp -noreset \
  3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
deadline=$((SECONDS + 15))
until grep -q '^[0-9]\+$' "$tmp/display" 2>/dev/null; do
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
  [ $SECONDS -lt $deadline ] || fail "Xvfb gave no display number"
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$tmp/display")"
export DISPLAY

# play NAME COLOUR: starts the launcher as the desktop entry does, checks the window's class and that
# the first frame's player shows COLOUR (a name from engine/palette.h), then quits with Escape and
# expects exit code 0.
play() {
  local name=$1 colour=$2 window='' got
  (cd "$tmp" && exec "$launcher") >"$tmp/game.log" 2>&1 &
  game_pid=$!
  deadline=$((SECONDS + 20))
  while [ -z "$window" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "$name: the game ended before its window appeared"
    [ $SECONDS -lt $deadline ] || fail "$name: no window titled '$QUORVALE_WINDOW_TITLE'"
    sleep 0.1
    window=$(xdotool search --onlyvisible --name "^$QUORVALE_WINDOW_TITLE\$" 2>/dev/null | head -n 1)
  done
  got=$(xprop -id "$window" WM_CLASS)
  [ "$got" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ] ||
    fail "$name: the window's $got is not StartupWMClass=$wm_class"
  xdotool mousemove $CX $CY
  deadline=$((SECONDS + 20))
  while :; do
    "$probe" shot "$tmp/$name.ppm" || fail "$name: no screenshot"
    got=$("$probe" colour "$tmp/$name.ppm" $CX $CY "$colour") && break
    [ $SECONDS -lt $deadline ] || fail "$name: the player at the centre is $got"
    sleep 0.1
  done
  xdotool key Escape
  deadline=$((SECONDS + 10))
  while kill -0 "$game_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "$name: still running 10 s after Escape"
    sleep 0.05
  done
  wait "$game_pid"
  local status=$?
  game_pid=
  [ $status -eq 0 ] || fail "$name: Escape ended the game with exit code $status"
  pass "$name: window class $wm_class, player $colour at the centre, Escape exit 0"
}

play "first start" PLAYER_GREY
cmp -s "$folder/setup.txt" "$defaults" || fail "the first start left no default setup.txt in $folder"
pass "first start made $folder with the default setup.txt"

# A world of one cell and no creature: no enemy, so a red player from the first frame.
printf '1\n1\n3\n0\n10\n' >"$folder/setup.txt"
cp "$folder/setup.txt" "$tmp/edited.txt"
play "second start, edited setup.txt" PLAYER_RED
cmp -s "$folder/setup.txt" "$tmp/edited.txt" || fail "the second start changed the edited setup.txt"
pass "the edited setup.txt was played and kept"
