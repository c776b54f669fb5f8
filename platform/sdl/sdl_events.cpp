// The Linux shell's event handling: keys, focus, visibility and the requests to quit.
#include "platform/sdl/sdl_events.h"

#include "platform/sdl/sdl_keys.h"
#include "platform/shell.h"
#include "world/world.h"

bool windowHidden = false;

namespace {

void RecordKey(const SDL_KeyboardEvent &event, bool down) {
  const int code = WindowsKeyCode(event.keysym.sym, (event.keysym.mod & KMOD_NUM) != 0);
  if (code != 0)
    ShellSetKey(code, down);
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
      ShellReleaseAllKeys();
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
