#!/usr/bin/env bash
# The Windows build under Wine on a private Xvfb screen and Wine prefix, one scenario a run: each
# scenario_* function below is one, declared on the line above it with its budget and purpose (`list`
# prints them, `list --describe` with the purposes, and CMake makes a test wine_<scenario> of each).
# Preparing a prefix has taken up to 2 minutes of a scenario's time on a busy machine, so each budget
# allows 7 in all. Usage: wine_play.sh SCENARIO | wine_play.sh list [--describe]
# The programs come from QUORVALE_EXE, QUORVALE_WORLD_EXE, QUORVALE_WNDPROC_TEST_EXE,
# QUORVALE_ENGINE_WINDOW_EXE and QUORVALE_X11_PROBE (set by CTest); the pad scenarios also take
# QUORVALE_PADS_TEST_EXE and QUORVALE_XINPUT_STAND_IN.
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH

if [ $# -ne 1 ] && [ "$*" != "list --describe" ]; then
  echo "usage: wine_play.sh SCENARIO | list [--describe]" >&2
  exit 2
fi
scenario=$1
if [ "$scenario" != list ]; then
  for variable in QUORVALE_EXE QUORVALE_WORLD_EXE QUORVALE_WNDPROC_TEST_EXE QUORVALE_ENGINE_WINDOW_EXE \
    QUORVALE_X11_PROBE; do
    if [ ! -f "${!variable:-}" ]; then
      echo "FAIL: $variable does not name a built program: '${!variable:-}' (build the Windows tree first)" >&2
      exit 1
    fi
  done
fi

# shellcheck source=tests/support/desktop.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/desktop.sh"
desktop_world_command=(wine "${QUORVALE_WORLD_EXE:-}")
desktop_game_command=(wine ./quorvale.exe)
desktop_crash_pattern='unhandled|exception|page fault'

SCREEN_WIDTH=1280
SCREEN_HEIGHT=800

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINESERVER WINELOADER

# A fresh prefix; with "desktop" its desktop is a Wine virtual desktop of the screen's size, since
# without a window manager a maximised popup would otherwise keep its creation size.
prepare_prefix() {
  local started=$SECONDS log=$desktop_tmp/wineboot.log
  desktop_wine_prefix "$desktop_tmp/prefix"
  desktop_log "$log"
  if ! wineboot -u >"$log" 2>&1 || ! wineserver -w; then
    desktop_fail "wineboot could not prepare the prefix"
  fi
  if [ "${1:-}" = desktop ]; then
    if ! wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >>"$log" 2>&1 ||
      ! wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" /f \
        >>"$log" 2>&1; then
      desktop_fail "the virtual desktop could not be set up"
    fi
    wineserver -w
  fi
  echo "      Wine prefix ready on display $DISPLAY in $((SECONDS - started)) s"
}

# make_game_folder NAME SETTINGS...: the scenario's folder with the given settings as its setup.txt,
# the game beside it (as a player unpacks it), and the world the Windows runtime generates from them.
make_game_folder() {
  desktop_game_folder "$@"
  cp "$QUORVALE_EXE" "$desktop_game_dir/quorvale.exe"
}

# Waits up to $1 seconds (scaled) for the window of the game's class to exist; leaves its
# description in window.txt.
wait_for_window() {
  local limit=$((SECONDS + $(scaled "$1")))
  until wine "$QUORVALE_ENGINE_WINDOW_EXE" info 2>/dev/null | tr -d '\r' >"$desktop_game_dir/window.txt" &&
    grep -q '^title ' "$desktop_game_dir/window.txt"; do
    kill -0 "$desktop_game_pid" 2>/dev/null || desktop_fail "the game ended before its window appeared"
    [ $SECONDS -lt $limit ] || desktop_fail "no window of class $QUORVALE_WINDOW_CLASS after $(scaled "$1") s"
    sleep 0.5
  done
}

# True when $desktop_game_dir/window.txt shows the title and an outer rectangle covering the whole screen; leaves
# a one-line description in $summary.
window_covers_screen() {
  local title rect screen left top right bottom width height
  title=$(sed -n 's/^title //p' "$desktop_game_dir/window.txt")
  rect=$(sed -n 's/^rect //p' "$desktop_game_dir/window.txt")
  screen=$(sed -n 's/^screen //p' "$desktop_game_dir/window.txt")
  read -r left top right bottom <<<"$rect"
  read -r width height <<<"$screen"
  summary="title \"$title\", rectangle ($rect), screen $screen, $(grep '^visible' "$desktop_game_dir/window.txt")"
  [ "$title" = "$QUORVALE_WINDOW_TITLE" ] && [ "$width" = "$SCREEN_WIDTH" ] && [ "$height" = "$SCREEN_HEIGHT" ] &&
    [ "$left" -le 0 ] && [ "$top" -le 0 ] && [ "$right" -ge "$width" ] && [ "$bottom" -ge "$height" ] &&
    grep -q '^visible 1' "$desktop_game_dir/window.txt"
}

# The window's title, and its outer rectangle covering the whole screen. The window is created at
# 256 by 256 and maximised, and under load Wine can be seen between the two, so the check waits a
# few seconds for the maximised size before it fails.
check_window() {
  local summary deadline=$((SECONDS + $(scaled 10)))
  until window_covers_screen; do
    [ $SECONDS -lt $deadline ] || desktop_fail "window of class $QUORVALE_WINDOW_CLASS: $summary"
    sleep 0.5
    wine "$QUORVALE_ENGINE_WINDOW_EXE" info 2>/dev/null | tr -d '\r' >"$desktop_game_dir/window.txt"
  done
  pass "window of class $QUORVALE_WINDOW_CLASS covers the screen: $summary"
}

# Runs the game to its first frame: window checked and picture matched against the world.
open_game() {
  desktop_launch
  wait_for_window 40
  check_window
  desktop_expect_frame first 0 0 20
}

desktop_scenario wndproc 420 "wndproc_test.exe: the WndProc table and the WGL context"
scenario_wndproc() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix
  desktop_game_dir=$desktop_tmp/wndproc
  mkdir -p "$desktop_game_dir"
  desktop_log "$desktop_game_dir/test.log"
  (cd -- "$desktop_game_dir" && wine "$QUORVALE_WNDPROC_TEST_EXE" 2>"$desktop_game_dir/test.log" | tr -d '\r' >"$desktop_game_dir/test.txt")
  local status=$?
  sed 's/^/      /' "$desktop_game_dir/test.txt"
  if [ $status -ne 0 ] || ! grep -q '^0 failed' "$desktop_game_dir/test.txt"; then
    desktop_fail "wndproc_test.exe exit code $status"
  fi
  pass "WndProc table and WGL context (wndproc_test.exe exit code 0)"
}

# D held moves the world, and let go short of the wall stops it there; held again it walks on to the
# wall and stops. Escape ends the game with exit code 0.
desktop_scenario frame 420 "under a Wine virtual desktop: the whole screen, the first frame; D let go stops, held walks to the wall"
scenario_frame() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  # Row 0 is floor for 14 cells, with no creature: at speed 2 the camera stops at the wall at
  # x = 2.7 (870 pixels on) after 1350 frames, long after the first change has shown, and soon
  # enough under Wine on a loaded machine.
  make_game_folder frame 40 36 3 0 2
  desktop_expect_world '^enemies 0$' '^row +0 \.{14}#'
  open_game

  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  desktop_release_scenario first -2.7 d 240

  xdotool key Escape
  desktop_expect_exit 20 0 Escape
}

desktop_scenario close 420 "WM_CLOSE posted to the window ends the game with exit code 0"
scenario_close() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  make_game_folder close 40 30 3 20 10
  desktop_expect_world '^enemies 10$'
  open_game
  wine "$QUORVALE_ENGINE_WINDOW_EXE" close >"$desktop_game_dir/close.log" 2>&1 ||
    desktop_fail "engine_window.exe could not post WM_CLOSE: $(cat "$desktop_game_dir/close.log")"
  desktop_expect_exit 20 0 WM_CLOSE
}

desktop_scenario lost 420 "walking into a stronger enemy ends the game by itself"
scenario_lost() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  # One row of six cells: floor, an enemy of strength 5 on floor, floor, wall, food behind the wall, wall.
  make_game_folder lost 6 1 3 2 10
  desktop_expect_world '^creature 1 1 0 5$' '^creature 0 4 0 0$' '^row +0 \.\.\.#\.#$'
  open_game
  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  desktop_key_down d
  desktop_wait_exit "$desktop_game_pid" 20 || desktop_fail "the game was still running $(scaled 20) s after walking into the enemy"
  desktop_key_up
  if desktop_crash_report >/dev/null; then
    desktop_fail "the game crashed: $(desktop_crash_report)"
  fi
  pass "meeting the stronger enemy ended the game by itself (exit code $desktop_status, the wParam of the last message)"
}

# D held while an xterm takes the focus and let go there stops the world short of the wall; it stays
# still once the focus is back, and D moves it again.
desktop_scenario openbox_focus 420 "under openbox, no virtual desktop: D let go while an xterm has the focus stops the world"
scenario_openbox_focus() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT openbox
  prepare_prefix
  # Row 0 is floor for 14 cells (every Windows world has a wall three cells up column 0, so W would
  # have no room); no creature, so nothing on the way changes the picture. At speed 1 the walk to
  # the wall at x = 2.7 takes 2700 frames.
  make_game_folder focus 40 36 3 0 1
  desktop_expect_world '^enemies 0$' '^row +0 \.{14}#'
  open_game
  local window
  window=$(desktop_wait_window "$desktop_game_pid" 20) || exit 1
  desktop_focus_scenario "$window" -2.7 20
}

# Under a Wine virtual desktop, whose buffer swap waits for nothing: D walks row 0 to the wall at
# speed 10, and the game sleeps between frames rather than spinning (desktop_pace_walk).
desktop_scenario pace 420 alone "the game's own pace: 60 game frames a second, sleeping between them"
scenario_pace() {
  # A small screen, so that each screenshot is quick and the walk's bounds are close.
  SCREEN_WIDTH=640
  SCREEN_HEIGHT=400
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  # Row 0 is floor for 12 cells and wall at the 13th, with no creature: the camera stops at x = 2.3.
  make_game_folder pace 40 176 3 0 10
  desktop_expect_world '^enemies 0$' '^row +0 \.{12}#'
  open_game
  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  desktop_pace_walk -2.3 60
  xdotool key Escape
  desktop_expect_exit 20 0 Escape
}

# A 144 Hz display whose swap waits (the preloaded picture log's QUORVALE_FAKE_REFRESH_HZ; Wine's X11
# driver presents with glXSwapBuffers): while D walks, a new picture at nearly every refresh, each
# further on by an even step, the game frames still 60 a second. It judges a pace, so it runs alone.
desktop_scenario refresh_144 420 alone "a 144 Hz display: a new, evenly advanced picture at nearly every refresh while D walks, 60 game frames a second"
scenario_refresh_144() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  make_game_folder refresh_144 1 1 3 0 1
  desktop_expect_world '^row +0 \.$'
  local log=$desktop_tmp/pictures.log
  local -a desktop_game_command=(env "LD_PRELOAD=${QUORVALE_SLOW_SWAP:?the picture log library}${LD_PRELOAD:+:$LD_PRELOAD}"
    "QUORVALE_SLOW_SWAP_LOG=$log" QUORVALE_FAKE_REFRESH_HZ=144 "${desktop_game_command[@]}")
  open_game
  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  desktop_walk_across "$log" 144
  desktop_expect_smooth_walk "$desktop_walk" 144
  xdotool key Escape
  desktop_expect_exit 20 0 Escape
}

# Under openbox: minimised by the window manager, the game presents no pictures and all but sleeps;
# restored, it shows the same picture and D moves it. It judges the processor time against the clock
# too, so it runs alone.
desktop_scenario openbox_minimised 420 alone "under openbox: minimised, the game runs no frames and all but sleeps; restored, D moves it"
scenario_openbox_minimised() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT openbox
  prepare_prefix
  # Row 0 is floor for 14 cells, with no creature: at speed 10 the camera stops at x = 2.7.
  make_game_folder minimised 40 36 3 0 10
  desktop_expect_world '^enemies 0$' '^row +0 \.{14}#'
  desktop_watch_pictures
  open_game
  local window deadline=$((SECONDS + $(scaled 20)))
  window=$(desktop_wait_window "$desktop_game_pid" 20) || exit 1
  desktop_focus "$window"
  xdotool windowminimize "$window"
  # Iconified by openbox, and minimised on the Windows side (IsIconic), which Wine makes of it.
  until xprop -id "$window" WM_STATE | grep -q Iconic &&
    wine "$QUORVALE_ENGINE_WINDOW_EXE" info 2>/dev/null | tr -d '\r' | grep -q ' minimised 1$'; do
    [ $SECONDS -lt $deadline ] ||
      desktop_fail "the window was not minimised: $(xprop -id "$window" WM_STATE | tr '\n' ' '), $(wine "$QUORVALE_ENGINE_WINDOW_EXE" info 2>/dev/null | grep '^visible')"
    sleep 0.2
  done
  desktop_expect_minimised_idle

  desktop_focus "$window"
  desktop_expect_frame restored 0 0 20
  desktop_key_down d
  desktop_expect_frame at_wall -2.7 0 60
  desktop_key_up
  desktop_expect_pictures_again "restored, D held"
  xdotool key Escape
  desktop_expect_exit 20 0 Escape
}

# pads_folder NAME SETTINGS...: the scenario's folder, as make_game_folder makes it, with the stand-in
# xinput1_4.dll beside the game (or the table test); its pads are what set_pads last wrote.
pads_folder() {
  local variable
  for variable in QUORVALE_PADS_TEST_EXE QUORVALE_XINPUT_STAND_IN; do
    [ -f "${!variable:-}" ] ||
      desktop_fail "$variable does not name a built file: '${!variable:-}' (build the Windows tree first)"
  done
  make_game_folder "$@"
  cp "$QUORVALE_XINPUT_STAND_IN" "$desktop_game_dir/xinput1_4.dll"
}

# set_pads LINE...: the stand-in's pads from now on, one "SLOT BUTTONS STICK_X STICK_Y" line each
# (XInput's buttons: right 0x8, Back 0x20), written whole so that the game never reads half a file.
set_pads() {
  if ! printf '%s\n' "$@" >"$desktop_game_dir/pads.new" ||
    ! mv "$desktop_game_dir/pads.new" "$desktop_game_dir/pads.txt"; then
    desktop_fail "cannot write the stand-in's pads.txt"
  fi
}

# The stand-in is chosen over Wine's own DLL as xinput1_4.dll; then as xinput1_3.dll with xinput1_4
# missing, and as xinput9_1_0.dll with both missing.
desktop_scenario pads_table 420 "xinput_pads_test.exe: the pad table, through the stand-in as each of the three XInput DLLs"
scenario_pads_table() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  pads_folder pads_table
  cp "$QUORVALE_PADS_TEST_EXE" "$desktop_game_dir/xinput_pads_test.exe"
  rm "$desktop_game_dir/xinput1_4.dll"
  desktop_log "$desktop_game_dir/test.log"
  local name missing='' status
  for name in xinput1_4 xinput1_3 xinput9_1_0; do
    cp "$QUORVALE_XINPUT_STAND_IN" "$desktop_game_dir/$name.dll"
    echo "      the stand-in as $name.dll${missing:+, $missing missing}:"
    (cd "$desktop_game_dir" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;${missing:+$missing=;}$name=n" \
      wine ./xinput_pads_test.exe "$name.dll" 2>"$desktop_game_dir/test.log" | tr -d '\r' >"$desktop_game_dir/test.txt")
    status=$?
    sed 's/^/      /' "$desktop_game_dir/test.txt"
    if [ $status -ne 0 ] || ! grep -q '^0 failed' "$desktop_game_dir/test.txt"; then
      desktop_fail "xinput_pads_test.exe with the stand-in as $name.dll: exit code $status"
    fi
    rm "$desktop_game_dir/$name.dll" "$desktop_game_dir/pads.txt"
    missing=${missing:+$missing,}$name
  done
  pass "pad table with the stand-in as each of XInput's three names (xinput_pads_test.exe exit code 0)"
}

# open_pads_game NAME: under a Wine virtual desktop, the game with the stand-in XInput beside it and
# its pad in slot 1 at rest, in the world of scenario_frame (floor along row 0 to a wall 2.7 on, no
# creature), open and in front.
open_pads_game() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  pads_folder "$1" 40 36 3 0 2
  desktop_expect_world '^enemies 0$' '^row +0 \.{14}#'
  set_pads "0 0 0 0"
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;xinput1_4=n"
  open_game
  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
}

desktop_scenario pads_play 420 "a pad of the stand-in in slot 1: the d-pad moves the world and let go stops it; Back ends the game"
scenario_pads_play() {
  open_pads_game pads_play
  set_pads "0 0x8 0 0"
  desktop_wait_change first moving 20
  set_pads "0 0 0 0"
  desktop_expect_stopped first released -2.7 "the d-pad's right"
  pass "the d-pad's right moved the world $desktop_moved pixels, and let go it stopped"
  # A key pressed and let go first (space does nothing in the game): an exit code taken from the last
  # message, not from the quit request, would be its code.
  xdotool key space
  set_pads "0 0x20 0 0"
  desktop_expect_exit 20 0 "the pad's Back"
}

desktop_scenario pads_none 420 "every XInput DLL disabled: the game starts, the stand-in's pad walks nothing, the keyboard plays"
scenario_pads_none() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  pads_folder pads_none 40 36 3 0 2
  desktop_expect_world '^enemies 0$' '^row +0 \.{14}#'
  set_pads "0 0x8 0 0"
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;xinput1_4,xinput1_3,xinput9_1_0="
  open_game
  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  desktop_expect_stays first first_later "with every XInput DLL disabled and the stand-in's right held"
  desktop_expect_moves first_later moving d "with every XInput DLL disabled"
  xdotool key Escape
  desktop_expect_exit 20 0 Escape
}

# The game window's state as engine_window.exe prints it: "1" when WORD (maximised, minimised) is.
window_state() {
  wine "$QUORVALE_ENGINE_WINDOW_EXE" info 2>/dev/null | tr -d '\r' | sed -n "s/^visible .* $1 \([01]\).*/\1/p"
}

# wait_window_state WORD VALUE SECONDS: waits (scaled) until the window's state WORD is VALUE.
wait_window_state() {
  local deadline=$((SECONDS + $(scaled "$3")))
  until [ "$(window_state "$1")" = "$2" ]; do
    kill -0 "$desktop_game_pid" 2>/dev/null || desktop_fail "the game ended while its window was to become $1 $2"
    [ $SECONDS -lt $deadline ] || desktop_fail "the game's window was not $1 $2 within $(scaled "$3") s"
    sleep 0.2
  done
}

# Under a Wine virtual desktop, where no window manager takes Alt or F10: D held, then Alt, then D let
# go and Alt let go (D's key-up comes as WM_SYSKEYUP) stops the world, and A moves it again; a tap of
# Alt, one of F10, and D held with Alt (Alt+D) start no menu loop, so the world moves after each; after
# a last tap of Alt the first Escape ends the game with exit code 0. The walks go right and left by
# turns, so that however long a busy machine makes them the player stays between the start and the wall.
desktop_scenario alt_keys 420 "under a virtual desktop: a key let go while Alt is held stops; taps of Alt and F10 and Alt+D start no menu; the first Escape after Alt ends with 0"
scenario_alt_keys() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  # Row 0 is floor for 14 cells, with no creature: at speed 1 the walk to the wall at 2.7 takes 2700
  # frames.
  make_game_folder alt_keys 40 36 3 0 1
  desktop_expect_world '^enemies 0$' '^row +0 \.{14}#'
  open_game
  xdotool mousemove $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2))
  desktop_key_down d
  desktop_wait_change first moving 20
  xdotool keydown alt || desktop_fail "xdotool cannot press Alt"
  desktop_key_up
  xdotool keyup alt || desktop_fail "xdotool cannot release Alt"
  desktop_expect_stopped first released -2.7 "D (let go while Alt was held)"
  pass "D let go while Alt was held: the world stopped ($desktop_moved pixels on)"
  desktop_expect_moves released_later after_alt_release a "after D was let go while Alt was held"
  local tap walk
  for tap in alt:d F10:a; do
    walk=${tap#*:}
    tap=${tap%:*}
    desktop_shot_settled "before_$tap"
    xdotool key "$tap"
    desktop_expect_moves "before_$tap" "after_$tap" "$walk" "after $tap was tapped"
  done
  desktop_shot_settled before_alt_d
  xdotool keydown alt || desktop_fail "xdotool cannot press Alt"
  desktop_expect_moves before_alt_d with_alt d "with Alt held (Alt+D)"
  xdotool keyup alt || desktop_fail "xdotool cannot release Alt"
  desktop_shot_settled after_alt_d
  desktop_expect_moves after_alt_d after_alt_d_moving a "after Alt+D"
  xdotool key alt
  xdotool key Escape
  desktop_expect_exit 20 0 "Escape, the first after a tap of Alt"
}

# Alt+F4 ends the game with exit code 0, as the default window procedure makes it a close request.
desktop_scenario alt_f4 420 "under a virtual desktop: Alt+F4 ends the game with exit code 0"
scenario_alt_f4() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  make_game_folder alt_f4 40 30 3 20 10
  desktop_expect_world '^enemies 10$'
  open_game
  xdotool key alt+F4
  desktop_expect_exit 20 0 Alt+F4
}

# Alt+Space opens the window's system menu, asked for on purpose (its picture covers part of the
# game's), and its Close (C) ends the game with exit code 0.
desktop_scenario system_menu 420 "under a virtual desktop: Alt+Space opens the system menu on purpose, and its Close ends the game with 0"
scenario_system_menu() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  make_game_folder system_menu 40 30 3 20 10
  desktop_expect_world '^enemies 10$'
  open_game
  xdotool key alt+space
  desktop_wait_change first menu 20
  pass "Alt+Space opened the system menu over the game"
  xdotool key c
  desktop_expect_exit 20 0 "the system menu's Close"
}

# With the stand-in's pad in slot 1, minimised and restored (engine_window.exe), the d-pad's right and
# Back pressed while the game was minimised: on its return the game runs on, the world stays still, and
# once let go and pressed again the right moves it; Back pressed again ends the game with exit code 0.
desktop_scenario pads_away 420 "the stand-in pad: Back held on restore keeps the game running; a direction first pressed while away waits"
scenario_pads_away() {
  open_pads_game pads_away
  wine "$QUORVALE_ENGINE_WINDOW_EXE" minimise >/dev/null 2>&1
  wait_window_state minimised 1 20
  set_pads "0 0x28 0 0"
  wine "$QUORVALE_ENGINE_WINDOW_EXE" restore >/dev/null 2>&1
  wait_window_state minimised 0 20
  desktop_expect_frame restored 0 0 20
  desktop_expect_stays restored restored_later "the d-pad's right and Back, pressed while the game was minimised"
  kill -0 "$desktop_game_pid" 2>/dev/null || desktop_fail "Back, held when the game came back, ended it"
  pass "restored with the d-pad's right and Back held: the game runs on and the world stays still"
  set_pads "0 0 0 0"
  desktop_expect_stays restored_later released "the pad let go"
  set_pads "0 0x8 0 0"
  desktop_wait_change released moving_again 20
  pass "the d-pad's right pressed again moves the world"
  set_pads "0 0x28 0 0"
  desktop_expect_exit 20 0 "the pad's Back pressed again"
}

# XInput comes from the game's own folder or the system's, never from the folder the game was started
# from: with Wine's own xinput1_4 disabled and gone from the system folder (as on Windows 7, which has
# none), a stand-in there is not loaded (its log stays empty), and one beside the game is (and its
# right moves the world).
desktop_scenario pads_folders 420 "a stand-in xinput1_4.dll in the folder the game starts from is never loaded; the one beside the exe is"
scenario_pads_folders() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  pads_folder pads_folders 40 36 3 0 2
  desktop_expect_world '^enemies 0$' '^row +0 \.{14}#'
  local started_in=$desktop_game_dir game_dir=$desktop_tmp/pads_folders_game
  mkdir -p "$game_dir"
  mv "$started_in/quorvale.exe" "$game_dir/quorvale.exe"
  desktop_game_command=(wine "$game_dir/quorvale.exe")
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;xinput1_4=n"
  # Wine's placeholder there would end the search for the name before the starting folder is reached.
  rm -f "$WINEPREFIX/drive_c/windows/system32/xinput1_4.dll"
  set_pads "0 0 0 0"
  # The pads are read, and XInput loaded, before the first frame.
  open_game
  [ ! -s "$started_in/stand_in.log" ] ||
    desktop_fail "the game loaded the xinput1_4.dll of the folder it was started from"
  pass "the stand-in in the folder the game was started from was not loaded"
  xdotool key Escape
  desktop_expect_exit 20 0 Escape

  cp "$QUORVALE_XINPUT_STAND_IN" "$game_dir/xinput1_4.dll"
  open_game
  [ -s "$game_dir/stand_in.log" ] || desktop_fail "the game did not load the xinput1_4.dll beside it"
  [ ! -s "$started_in/stand_in.log" ] ||
    desktop_fail "the game loaded the xinput1_4.dll of the folder it was started from"
  set_pads "0 0x8 0 0"
  desktop_wait_change first moving 20
  pass "the stand-in beside the game was loaded, and its right moves the world"
  set_pads "0 0x28 0 0"
  desktop_expect_exit 20 0 "the pad's Back"
}

# wait_window_frame NAME CAMX CAMY SECONDS: takes screenshots until the game window's client area, cut
# out of one (engine_window.exe gives where it is), shows the folder's world with the camera there
# and the player at its centre, as NAME.ppm with the probe's report in NAME.txt.
wait_window_frame() {
  local deadline=$((SECONDS + $(scaled "$4"))) left top right bottom width height border
  while :; do
    wine "$QUORVALE_ENGINE_WINDOW_EXE" info 2>/dev/null | tr -d '\r' >"$desktop_game_dir/window.txt"
    read -r left top right bottom <<<"$(sed -n 's/^rect //p' "$desktop_game_dir/window.txt")"
    read -r width height <<<"$(sed -n 's/^client //p' "$desktop_game_dir/window.txt")"
    if [ -n "$height" ]; then
      # The thin border is as wide on every side.
      border=$(((right - left - width) / 2))
      desktop_shot "$1-screen"
      if "$desktop_probe" crop "$desktop_tmp/$1-screen.ppm" $((left + border)) $((top + border)) "$width" "$height" \
        "$desktop_tmp/$1.ppm" >"$desktop_tmp/$1.txt" 2>&1 &&
        "$desktop_probe" frame "$desktop_tmp/$1.ppm" "$desktop_game_dir/world.txt" "$2" "$3" >"$desktop_tmp/$1.txt" 2>&1; then
        pass "$1: client area ${width}x$height at ($((left + border)), $((top + border))): $(tail -n 1 "$desktop_tmp/$1.txt")"
        return 0
      fi
    fi
    kill -0 "$desktop_game_pid" 2>/dev/null || desktop_fail "the game ended before $1"
    [ $SECONDS -lt $deadline ] ||
      desktop_fail "$1: no frame of the world filling the window's client area within $(scaled "$4") s: $(cat "$desktop_tmp/$1.txt")"
    sleep 0.2
  done
}

# The window given another place and size (wider, then taller than before): each time the picture
# fills its client area, with the player's marker at the new centre.
desktop_scenario resize 420 "the window resized: the picture fills it with the player at its centre"
scenario_resize() {
  desktop_start_x $SCREEN_WIDTH $SCREEN_HEIGHT
  prepare_prefix desktop
  make_game_folder resize 40 36 3 0 2
  desktop_expect_world '^enemies 0$' '^row +0 \.{14}#'
  open_game
  xdotool mousemove 5 5
  local place
  for place in "150 100 900 300" "400 50 420 700"; do
    # shellcheck disable=SC2086 # four numbers
    wine "$QUORVALE_ENGINE_WINDOW_EXE" move $place >"$desktop_game_dir/move.log" 2>&1 ||
      desktop_fail "engine_window.exe could not move the window to $place: $(cat "$desktop_game_dir/move.log")"
    wait_window_frame "resized_${place// /_}" 0 0 20
  done
  xdotool key Escape
  desktop_expect_exit 20 0 Escape
}

desktop_main wine "${QUORVALE_X11_PROBE:-}" "$@"
