// The Linux shell's event handling: keys, focus, visibility and the requests to quit.
#include "platform/sdl/sdl_events.h"

#include "platform/sdl/sdl_keys.h"
#include "platform/shell.h"
#include "world/world.h"

bool windowHidden = false;

namespace {

// The code each physical key set when it went down. Its key-up releases that code, whatever the
// layout or Num Lock say by then: a layout switched (or Num Lock pressed) while the key was held
// would otherwise map the release to another code and leave the player walking.
int pressedCode[SDL_NUM_SCANCODES];

void RecordKey(const SDL_KeyboardEvent &event, bool down) {
  const SDL_Scancode place = event.keysym.scancode;
  const bool known = place > SDL_SCANCODE_UNKNOWN && place < SDL_NUM_SCANCODES;
  int code = WindowsKeyCode(event.keysym.sym, place, (event.keysym.mod & KMOD_NUM) != 0);
  if (known) {
    const int before = pressedCode[place];
    if (down && before != 0 && before != code)
      ShellSetKey(before, false);
    if (!down && before != 0)
      code = before;
    pressedCode[place] = down ? code : 0;
  }
  if (code != 0)
    ShellSetKey(code, down);
}

void ReleaseAllKeys() {
  ShellReleaseAllKeys();
  for (int &code : pressedCode)
    code = 0;
}

} // namespace

void HandleEvent(const SDL_Event &event) {
  switch (event.type) {
  case SDL_QUIT:
    bQuit = true;
    break;
  case SDL_WINDOWEVENT:
    if (event.window.event == SDL_WINDOWEVENT_CLOSE)
      bQuit = true;
    // SDL on X11 sends key-ups for held keys when the focus goes, but not every video driver
    // does; the release here does not depend on it.
    else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
      ReleaseAllKeys();
    else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN)
      windowHidden = true;
    else if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
             event.window.event == SDL_WINDOWEVENT_EXPOSED)
      windowHidden = false;
    break;
  case SDL_KEYDOWN:
    RecordKey(event.key, true);
    if (event.key.keysym.sym == SDLK_ESCAPE)
      bQuit = true;
    break;
  case SDL_KEYUP:
    RecordKey(event.key, false);
    break;
  default:
    break;
  }
}
