// The browser game: the settings text the page gives, the page's canvas drawn through the web GL layer,
// the key table kept from the browser's key events and the page's finger and gamepad steering, and the
// game frames due at each animation frame.
// The page may make several instances of this program in turn (one per Restart); each is a process
// of its own, with one EngineStart.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/engine.h"
#include "platform/frame_pass.h"
#include "platform/pad_slots.h"
#include "platform/shell.h"
#include "platform/shell_keys.h"
#include "webgl/web_gl.h"
#include "world/keys.h"
#include "world/settings.h"
#include "world/world.h"
// QUORVALE_DEFAULT_SETUP: the bytes of the repository's setup.txt, written by platform/web/web.cmake.
#include "web_default_setup.h"

namespace {

const char *const CANVAS = "#canvas";

bool ended = false;
// The page has made a newer instance: this one draws no more and listens to nothing.
bool stopped = false;

// The page shows its game-over line; the last frame stays on the canvas.
void EndGame() {
  if (ended)
    return;
  ended = true;
  EM_ASM({
    if (Module['onGameEnded'])
      Module['onGameEnded']();
  });
}

// Keys whose browser meaning (scrolling, leaving full screen) the game takes over.
bool IsGameKey(int code) {
  switch (code) {
  case KEY_A:
  case KEY_D:
  case KEY_S:
  case KEY_W:
  case KEY_NUMPAD2:
  case KEY_NUMPAD4:
  case KEY_NUMPAD6:
  case KEY_NUMPAD8:
  case KEY_LEFT:
  case KEY_UP:
  case KEY_RIGHT:
  case KEY_DOWN:
  case KEY_SPACE:
  case KEY_ESCAPE:
    return true;
  default:
    return false;
  }
}

// The DOM's keyCode is the Windows virtual-key code for letters, digits and the keypad; with Num
// Lock off the browser reports the keypad's arrow and editing codes instead, as Windows does.
EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent *event, void *) {
  const int code = static_cast<int>(event->keyCode);
  if (code == 0)
    return EM_FALSE;
  const bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
  ShellHoldKey(code, SHELL_KEYBOARD, down);
  if (down && code == KEY_ESCAPE) {
    bQuit = true;
    EndGame();
  }
  const bool shortcut = event->ctrlKey || event->altKey || event->metaKey;
  return IsGameKey(code) && !shortcut ? EM_TRUE : EM_FALSE;
}

// A key released while the page has no focus never reports its key-up, so every held key is let go.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent *, void *) {
  ShellReleaseAllKeys();
  return EM_FALSE;
}

// The game keeps its own pace whatever the screen's refresh rate: each animation frame runs the game
// frames due since the last (often none on a fast screen), and draws a picture while the picture
// moves, between the last two game frames by the share of a frame passed (platform/frame_pass.h), or
// when a frame ran. The page counts the game frames, since an animation frame need not be one. A lost
// game stops after its last frame is drawn; Escape stops before the next one. A hidden page gets no
// animation frames, and the time it was away is not played.
FramePass pass;
bool passStarted = false;

EM_BOOL OnAnimationFrame(double time, void *) {
  if (stopped)
    return EM_FALSE;
  // The page reads the gamepads first (WebPad), so that the frames see what they hold now.
  EM_ASM({
    if (Module['onAnimationFrame'])
      Module['onAnimationFrame']();
  });
  const double now = time / 1000.0;
  if (!passStarted)
    FramePassStart(&pass, now, 0.0, true);
  passStarted = true;
  const int ran = EngineStepFrames(FramePassFramesDue(&pass, now, false));
  const FramePicture picture = FramePassPicture(&pass, now, ran, EngineMoving(), bQuit, false);
  if (picture.present) {
    EngineDrawAt(picture.share);
    // A still game draws the same picture, which the kept drawing buffer shows already.
    WebGlFlushChanged();
  }
  if (ran > 0)
    EM_ASM(
        {
          if (Module['onGameFrames'])
            Module['onGameFrames']($0);
        },
        ran);
  if (bQuit) {
    EndGame();
    return EM_FALSE;
  }
  return EM_TRUE;
}

// The settings text read, the page's up to its first SETTINGS_TEXT_CAP bytes.
char givenSetup[SETTINGS_TEXT_CAP];

// The page has lost the window's focus or is hidden: the pads steer nothing and their Back ends
// nothing. A hidden page is not asked about its pads at all, so on the return whatever each pad
// holds, pressed before or while away, waits to be let go (padReturning, until its next reading), and
// a Back found held then is no press (padBackWaits, for the WebBack that the same reading brings).
bool padsAway = false;
bool padReturning[SHELL_PAD_COUNT];
bool padBackWaits = false;

EM_BOOL OnWindowBlur(int, const EmscriptenFocusEvent *, void *) {
  ShellReleaseAllKeys();
  padsAway = true;
  return EM_FALSE;
}

void PadsBack() {
  padsAway = false;
  for (bool &returning : padReturning)
    returning = true;
}

EM_BOOL OnWindowFocus(int, const EmscriptenFocusEvent *, void *) {
  PadsBack();
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent *event, void *) {
  if (event->hidden) {
    ShellReleaseAllKeys();
    padsAway = true;
  } else {
    PadsBack();
  }
  return EM_FALSE;
}

} // namespace

// The browser's setup.txt, read when EngineStart asks for the settings: the text the page gives
// (Module.setupText, as UTF-8), or without one the repository's setup.txt built in, read by
// ReadSettings as the desktop reads the file's bytes. This LoadGameModules stands in for the world
// library's file loader, which is then never linked into the page. The page is told which text was
// read, for its form.
void LoadGameModules() {
  const int given = EM_ASM_INT(
      {
        var text = Module['setupText'];
        if (typeof text != 'string')
          return -1;
        var bytes = new TextEncoder().encode(text).subarray(0, $1);
        HEAPU8.set(bytes, $0);
        return bytes.length;
      },
      givenSetup, static_cast<int>(SETTINGS_TEXT_CAP));
  const char *text = given >= 0 ? givenSetup : QUORVALE_DEFAULT_SETUP;
  const int length = given >= 0 ? given : static_cast<int>(sizeof QUORVALE_DEFAULT_SETUP);
  ReadSettings(text, static_cast<std::size_t>(length), SETTINGS, SETTING_COUNT);
  EM_ASM(
      {
        if (Module['onSettingsText'])
          Module['onSettingsText'](new TextDecoder().decode(HEAPU8.subarray($0, $0 + $1)));
      },
      text, length);
}

// The page's finger steering: right and down are -1, 0 or 1 (left, none, right; up, none, down),
// pressed through the same keys as the keyboard's W A S D, so every rule treats them alike.
extern "C" EMSCRIPTEN_KEEPALIVE void WebSteer(int right, int down) {
  ShellSteer(SHELL_FINGER, (right > 0   ? SHELL_RIGHT
                            : right < 0 ? SHELL_LEFT
                                        : 0) |
                               (down > 0   ? SHELL_DOWN
                                : down < 0 ? SHELL_UP
                                           : 0));
}

// The page's gamepads, read in every animation frame: pad is the Gamepad API's index, connected
// whether it is there (a pad gone since the last frame is passed once more, not connected, so that
// it lets go and frees its slot), dpad the d-pad's direction bits (SHELL_RIGHT 1, SHELL_LEFT 2,
// SHELL_UP 4, SHELL_DOWN 8), stickRight and stickDown the left stick's axes (-1 to 1).
extern "C" EMSCRIPTEN_KEEPALIVE void WebPad(int pad, int connected, int dpad, double stickRight,
                                            double stickDown) {
  if (pad < 0)
    return;
  padBackWaits = padsAway;
  // Browsers number pads without a bound: a pad takes a slot when it first shows, or, finding none,
  // once a pad that had one is gone (platform/pad_slots.h).
  if (!connected) {
    PadSlotRelease(pad);
    return;
  }
  const int slot = PadSlotTake(pad);
  if (slot < 0)
    return;
  padBackWaits = padsAway || padReturning[slot];
  if (padsAway)
    return;
  const unsigned directions = ShellPadDirections(static_cast<unsigned>(dpad), stickRight, stickDown);
  if (padReturning[slot])
    directionsWaiting[SHELL_FIRST_PAD + slot] |= directions;
  padReturning[slot] = false;
  ShellSteer(SHELL_FIRST_PAD + slot, directions);
}

// A pad's Back button, pressed while the page is not in full screen: the game ends, as on Escape.
extern "C" EMSCRIPTEN_KEEPALIVE void WebBack() {
  if (stopped || padBackWaits)
    return;
  bQuit = true;
  EndGame();
}

// The page starts a new instance in place of this one: its frames and event handlers end here.
extern "C" EMSCRIPTEN_KEEPALIVE void WebStop() {
  stopped = true;
  ShellReleaseAllKeys();
  emscripten_html5_remove_all_event_listeners();
}

int main() {
  // The canvas's WebGL context has the shells' format as far as WebGL lets a page ask: no alpha and a
  // depth buffer (WebGL takes no bit counts; it guarantees at least 16); the browser presents it.
  if (!WebGlCreate()) {
    EM_ASM({
      if (Module['onNoWebGl'])
        Module['onNoWebGl']();
    });
    return 1;
  }
  // The canvas's drawing size, which is also the viewport the context starts with.
  int width = 0;
  int height = 0;
  emscripten_get_canvas_element_size(CANVAS, &width, &height);

  EngineStart(ShellAspect(width, height));
  // The settings in play, in the table's order, for the page's status line, with the row that leaves
  // the game empty (or -1), and a cell's size and the viewing distance in world units, for the finger's
  // dead zone. A float setting goes as the float it is: a loader's 2147483647 is 2147483648 in ZOOM,
  // which no int holds.
  double inUse[SETTING_COUNT];
  for (int i = 0; i < SETTING_COUNT; ++i)
    inUse[i] = SettingValue(SETTINGS[i]);
  EM_ASM(
      {
        if (Module['onSettingsInUse'])
          Module['onSettingsInUse'](Array.from(HEAPF64.subarray($0 >> 3, ($0 >> 3) + $1)), $2, $3, $4);
      },
      inUse, SETTING_COUNT, CELL_SIZE, static_cast<double>(ZOOM), EmptyingSetting());

  emscripten_set_keydown_callback(CANVAS, nullptr, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(CANVAS, nullptr, EM_FALSE, OnKey);
  emscripten_set_blur_callback(CANVAS, nullptr, EM_FALSE, OnBlur);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnWindowBlur);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnWindowFocus);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
  return 0;
}
