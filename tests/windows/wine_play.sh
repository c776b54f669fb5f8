#!/usr/bin/env bash
# Runs the Windows build under Wine on a private Xvfb screen and Wine prefix, one scenario after another:
#   wndproc  the WndProc table and WGL context test program
#   frame    the window appears and covers the screen, the first frame matches the world, holding D moves
#            the world left until the player stops at a wall, Escape ends the game with exit code 0
#   close    a WM_CLOSE posted to the window ends the game with exit code 0
#   lost     walking into a stronger enemy ends the game by itself
# The programs come from QUORVALE_EXE, QUORVALE_WORLD_EXE, QUORVALE_WNDPROC_TEST_EXE,
# QUORVALE_ENGINE_WINDOW_EXE and QUORVALE_SCREEN_PROBE (set by CTest). With QUORVALE_WINE_ARTIFACTS set,
# the screenshots and logs are copied into that folder at the end.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: wine_play.sh wndproc|frame|close|lost..." >&2
  exit 2
fi
for variable in QUORVALE_EXE QUORVALE_WORLD_EXE QUORVALE_WNDPROC_TEST_EXE QUORVALE_ENGINE_WINDOW_EXE \
  QUORVALE_SCREEN_PROBE; do
  if [ ! -f "${!variable:-}" ]; then
    echo "FAIL: $variable does not name a built program: '${!variable:-}' (build the Windows tree first)" >&2
    exit 1
  fi
done

SCREEN_WIDTH=1280
SCREEN_HEIGHT=800

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-wine.XXXXXX")
export WINEPREFIX="$tmp/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINESERVER WINELOADER
xvfb_pid=""
game_pid=""
watchdog_pid=""
key_held=""

# Ends everything this run started: the game, the Wine processes and server of the private prefix,
# the X server and the temporary folder.
cleanup() {
  trap - EXIT INT TERM HUP
  if [ -n "$key_held" ] && [ -n "${DISPLAY:-}" ]; then
    xdotool keyup "$key_held" >/dev/null 2>&1
  fi
  if [ -n "$game_pid" ]; then
    kill "$game_pid" >/dev/null 2>&1
    wait "$game_pid" >/dev/null 2>&1
  fi
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" >/dev/null 2>&1
    wait "$xvfb_pid" >/dev/null 2>&1
  fi
  if [ -n "${QUORVALE_WINE_ARTIFACTS:-}" ]; then
    mkdir -p "$QUORVALE_WINE_ARTIFACTS"
    find "$tmp" -path "$WINEPREFIX" -prune -o -type f \( -name '*.ppm' -o -name '*.log' -o -name '*.txt' \) \
      -exec sh -c 'for f; do cp "$f" "$0/$(basename "$(dirname "$f")")-$(basename "$f")"; done' \
      "$QUORVALE_WINE_ARTIFACTS" {} + 2>/dev/null
  fi
  rm -rf "$tmp"
  if [ -n "$watchdog_pid" ]; then
    kill "$watchdog_pid" >/dev/null 2>&1
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Should this script be killed outright (a CTest timeout), a detached watchdog still does the cleanup.
# shellcheck disable=SC2016 # the watchdog's own shell expands its arguments
setsid bash -c '
  while kill -0 "$1" 2>/dev/null; do sleep 1; done
  [ -f "$2/xvfb.pid" ] && kill "$(cat "$2/xvfb.pid")" 2>/dev/null
  [ -d "$2/prefix" ] && WINEPREFIX="$2/prefix" wineserver -k 2>/dev/null
  rm -rf "$2"' watchdog $$ "$tmp" </dev/null >/dev/null 2>&1 &
watchdog_pid=$!

failures=0
passes=0
pass() {
  echo "ok    $*"
  passes=$((passes + 1))
}
fail() {
  echo "FAIL  $*"
  failures=$((failures + 1))
}

start_x_server() {
  Xvfb -displayfd 3 -screen 0 "${SCREEN_WIDTH}x${SCREEN_HEIGHT}x24" -nolisten tcp -noreset \
    3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  echo "$xvfb_pid" >"$tmp/xvfb.pid"
  local waited=0
  while [ ! -s "$tmp/display" ] && [ $waited -lt 100 ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
    waited=$((waited + 1))
  done
  if [ ! -s "$tmp/display" ]; then
    echo "FAIL: Xvfb did not start:" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
  fi
  DISPLAY=":$(head -n1 "$tmp/display")"
  export DISPLAY
}

# A fresh prefix whose desktop is a Wine virtual desktop of the screen's size: without a window manager
# a maximised popup would otherwise keep its creation size.
prepare_prefix() {
  local started=$SECONDS
  if ! wineboot -u >"$tmp/wineboot.log" 2>&1 || ! wineserver -w; then
    echo "FAIL: wineboot could not prepare the prefix:" >&2
    cat "$tmp/wineboot.log" >&2
    exit 1
  fi
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >>"$tmp/wineboot.log" 2>&1 &&
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" /f \
      >>"$tmp/wineboot.log" 2>&1
  local status=$?
  wineserver -w
  if [ $status -ne 0 ]; then
    echo "FAIL: the virtual desktop could not be set up:" >&2
    cat "$tmp/wineboot.log" >&2
    exit 1
  fi
  echo "      Wine prefix ready on display $DISPLAY in $((SECONDS - started)) s"
}

# A scenario's folder with the given five settings as its setup.txt and the game beside it.
make_game_folder() {
  local dir="$tmp/$1"
  mkdir -p "$dir"
  printf '%s\n' "${@:2}" >"$dir/setup.txt"
  cp "$QUORVALE_EXE" "$dir/quorvale.exe"
  echo "$dir"
}

# Prints the world of the folder's settings as the Windows runtime generates it.
dump_world() {
  (cd "$1" && wine "$QUORVALE_WORLD_EXE" 2>"$1/world.log" | tr -d '\r' >"$1/world.txt")
}

start_game() {
  (cd "$1" && exec wine ./quorvale.exe >"$1/game.log" 2>&1) &
  game_pid=$!
}

# Waits up to $1 seconds for the game to end; sets game_status.
wait_for_game_exit() {
  local limit=$((SECONDS + $1))
  while kill -0 "$game_pid" 2>/dev/null && [ $SECONDS -lt $limit ]; do
    sleep 0.2
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    return 1
  fi
  wait "$game_pid"
  game_status=$?
  game_pid=""
  return 0
}

stop_game() {
  if [ -n "$game_pid" ]; then
    kill "$game_pid" >/dev/null 2>&1
    wait "$game_pid" >/dev/null 2>&1
    game_pid=""
  fi
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
}

release_key() {
  if [ -n "$key_held" ]; then
    xdotool keyup "$key_held"
    key_held=""
  fi
}

# Waits up to $2 seconds for the window of class "Engine" to exist; leaves its description in $1/window.txt.
wait_for_window() {
  local limit=$((SECONDS + $2))
  while [ $SECONDS -lt $limit ]; do
    if wine "$QUORVALE_ENGINE_WINDOW_EXE" info 2>/dev/null | tr -d '\r' >"$1/window.txt" &&
      grep -q '^title ' "$1/window.txt"; then
      return 0
    fi
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# Checks the window's title and that its outer rectangle covers the whole screen.
check_window() {
  local title rect screen left top right bottom width height
  title=$(sed -n 's/^title //p' "$1/window.txt")
  rect=$(sed -n 's/^rect //p' "$1/window.txt")
  screen=$(sed -n 's/^screen //p' "$1/window.txt")
  read -r left top right bottom <<<"$rect"
  read -r width height <<<"$screen"
  local summary
  summary="title \"$title\", rectangle ($rect), screen $screen, $(grep '^visible' "$1/window.txt")"
  if [ "$title" = "Quorvale Game Engine" ] && [ "$width" = "$SCREEN_WIDTH" ] && [ "$height" = "$SCREEN_HEIGHT" ] &&
    [ "$left" -le 0 ] && [ "$top" -le 0 ] && [ "$right" -ge "$width" ] && [ "$bottom" -ge "$height" ] &&
    grep -q '^visible 1' "$1/window.txt"; then
    pass "window of class Engine covers the screen: $summary"
  else
    fail "window of class Engine: $summary"
    return 1
  fi
}

# Takes screenshots until one matches the world for the camera at ($2, $3) or $4 seconds pass; the last
# screenshot is kept as $1/$5.ppm and the probe's report in $1/$5.txt.
wait_for_frame() {
  local dir=$1 camx=$2 camy=$3 limit=$((SECONDS + $4)) name=$5
  while :; do
    "$QUORVALE_SCREEN_PROBE" grab "$dir/$name.ppm" &&
      "$QUORVALE_SCREEN_PROBE" frame "$dir/$name.ppm" "$dir/world.txt" "$camx" "$camy" >"$dir/$name.txt" &&
      return 0
    if [ $SECONDS -ge $limit ] || ! kill -0 "$game_pid" 2>/dev/null; then
      return 1
    fi
    sleep 0.3
  done
}

# The folder's world must be the one the scenario was chosen for: $2 is an extended regular expression
# every line of which must be found in the dump.
expect_world() {
  local dir=$1 line
  shift
  if ! dump_world "$dir"; then
    fail "quorvale-world.exe failed: $(cat "$dir/world.log")"
    return 1
  fi
  for line in "$@"; do
    if ! grep -Eq "$line" "$dir/world.txt"; then
      fail "the Windows runtime's world for $(tr '\n' ' ' <"$dir/setup.txt")lacks /$line/:"
      grep -E '^(settings|enemies|creature)|^row +0 ' "$dir/world.txt" | sed 's/^/      /'
      return 1
    fi
  done
}

# Runs the game to its first frame: window checked and picture matched against the world.
open_game() {
  local dir=$1
  start_game "$dir"
  if ! wait_for_window "$dir" 40; then
    fail "no window of class Engine appeared; game log:"
    sed 's/^/      /' "$dir/game.log"
    return 1
  fi
  check_window "$dir" || return 1
  if wait_for_frame "$dir" 0 0 20 first; then
    pass "first frame: $(tail -n1 "$dir/first.txt")"
  else
    fail "first frame does not match the world:"
    sed 's/^/      /' "$dir/first.txt" 2>/dev/null
    return 1
  fi
}

crash_report() {
  grep -iE 'unhandled|exception|page fault' "$1/game.log"
}

# Expects the game in folder $1 to end within 20 s, after $2, with exit code 0 and no crash.
expect_clean_exit() {
  if ! wait_for_game_exit 20; then
    fail "the game was still running 20 s after $2"
  elif [ "$game_status" -eq 0 ] && ! crash_report "$1" >/dev/null; then
    pass "$2 ended the game with exit code 0"
  else
    fail "$2 ended the game with exit code $game_status $(crash_report "$1")"
  fi
}

scenario_wndproc() {
  local dir="$tmp/wndproc" status
  mkdir -p "$dir"
  (cd "$dir" && wine "$QUORVALE_WNDPROC_TEST_EXE" 2>"$dir/test.log" | tr -d '\r' >"$dir/test.txt")
  status=$?
  sed 's/^/      /' "$dir/test.txt"
  if [ $status -eq 0 ] && grep -q '^0 failed' "$dir/test.txt"; then
    pass "WndProc table and WGL context (wndproc_test.exe exit code 0)"
  else
    fail "wndproc_test.exe exit code $status"
    sed 's/^/      /' "$dir/test.log"
  fi
}

scenario_frame() {
  local dir
  dir=$(make_game_folder frame 40 30 3 20 10)
  # Cells (0, 0) and (1, 0) are floor and (2, 0) is wall: holding D stops the player at x = 0.3.
  expect_world "$dir" '^enemies 10$' '^row +0 \.\.#' || return
  open_game "$dir" || { stop_game; return; }

  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  xdotool keydown d
  key_held=d
  if wait_for_frame "$dir" -0.3 0 20 moved; then
    pass "holding D: the world moved left by 1.5 cells, player stopped at the wall: $(tail -n1 "$dir/moved.txt")"
  else
    fail "holding D did not bring the player to the wall at x = 0.3:"
    sed 's/^/      /' "$dir/moved.txt" 2>/dev/null
  fi
  release_key
  sleep 0.5
  if wait_for_frame "$dir" -0.3 0 5 released; then
    pass "after D is released the world stays put"
  else
    fail "the picture changed after D was released:"
    sed 's/^/      /' "$dir/released.txt" 2>/dev/null
  fi

  xdotool key Escape
  expect_clean_exit "$dir" Escape
  stop_game
}

scenario_close() {
  local dir
  dir=$(make_game_folder close 40 30 3 20 10)
  expect_world "$dir" '^enemies 10$' || return
  open_game "$dir" || { stop_game; return; }
  if ! wine "$QUORVALE_ENGINE_WINDOW_EXE" close >"$dir/close.log" 2>&1; then
    fail "engine_window.exe could not post WM_CLOSE: $(cat "$dir/close.log")"
  else
    expect_clean_exit "$dir" WM_CLOSE
  fi
  stop_game
}

scenario_lost() {
  local dir
  # One row of six cells: floor, an enemy of strength 5 on floor, floor, wall, food behind the wall, wall.
  dir=$(make_game_folder lost 6 1 3 2 10)
  expect_world "$dir" '^creature 1 1 0 5$' '^creature 0 4 0 0$' '^row +0 \.\.\.#\.#$' || return
  open_game "$dir" || { stop_game; return; }
  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  xdotool keydown d
  key_held=d
  if wait_for_game_exit 20; then
    release_key
    if ! crash_report "$dir" >/dev/null; then
      pass "meeting the stronger enemy ended the game by itself (exit code $game_status, the wParam of the last message)"
    else
      fail "the game crashed: $(crash_report "$dir")"
    fi
  else
    release_key
    fail "the game was still running 20 s after walking into the enemy"
  fi
  stop_game
}

started=$SECONDS
start_x_server
prepare_prefix
for scenario in "$@"; do
  case "$scenario" in
  wndproc | frame | close | lost)
    echo "== $scenario"
    "scenario_$scenario"
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
  esac
done
echo "$passes passed, $failures failed (Wine run took $((SECONDS - started)) s)"
[ $failures -eq 0 ]
