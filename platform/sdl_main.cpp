// The Linux game: an SDL2 window covering the screen with an OpenGL context, the key table and the
// main loop, in the same order as the Windows shell.
#include <SDL.h>

#include <cstdio>

#include "engine/engine.h"
#include "platform/sdl_keys.h"
#include "platform/window_names.h"
#include "world/world.h"

namespace {

void RecordKey(const SDL_KeyboardEvent &event, bool down) {
  int code = WindowsKeyCode(event.keysym.sym, (event.keysym.mod & KMOD_NUM) != 0);
  if (code > 0 && code < 256)
    keys[code] = down;
}

// One event, as the window procedure handles one message: keys are recorded (auto-repeat simply
// sets the entry again), Escape and closing the window ask to quit.
void HandleEvent(const SDL_Event &event) {
  switch (event.type) {
  case SDL_QUIT:
    bQuit = true;
    break;
  case SDL_WINDOWEVENT:
    if (event.window.event == SDL_WINDOWEVENT_CLOSE)
      bQuit = true;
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

// Without a window or a context the engine would draw into nothing, so the game stops and says why.
int Fail(const char *what) {
  std::fprintf(stderr, "quorvale: %s: %s\n", what, SDL_GetError());
  SDL_Quit();
  return 1;
}

} // namespace

int main(int, char **) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    return Fail("cannot open the display");

  // Created at the desktop's size as well as full screen: with no window manager, SDL leaves a
  // full-screen window at its creation size.
  SDL_Rect desktop = {0, 0, 640, 480};
  SDL_GetDisplayBounds(0, &desktop);

  // Double-buffered RGBA with 24 colour bits and a depth buffer, fixed-function OpenGL.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

  SDL_Window *window = SDL_CreateWindow(QUORVALE_WINDOW_TITLE, desktop.x, desktop.y, desktop.w, desktop.h,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SHOWN);
  if (!window)
    return Fail("cannot create the window");

  SDL_ShowCursor(SDL_DISABLE);
  // Keys are all the game reads: no text events, and no input method between the keys and the game.
  SDL_StopTextInput();

  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    SDL_DestroyWindow(window);
    return Fail("cannot create an OpenGL context");
  }

  // The drawable's size, which is also the viewport the context starts with.
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  EngineStart(height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f);

  // One event per pass; a frame only when none is waiting. No swap interval is requested, so the
  // buffer swap alone paces the game.
  while (!bQuit) {
    SDL_Event event;
    if (SDL_PollEvent(&event)) {
      HandleEvent(event);
    } else {
      EngineCycle();
      SDL_GL_SwapWindow(window);
    }
  }

  SDL_GL_MakeCurrent(window, nullptr);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
