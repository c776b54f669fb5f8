// The Linux game: an SDL2 window covering the screen with an OpenGL context, the key table and the
// main loop, in the same order as the Windows shell.
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/gl.h"
#include "platform/frame_pass.h"
#include "platform/sdl/sdl_events.h"
#include "platform/shell.h"
#include "platform/window_names.h"
#include "world/world.h"

namespace {

// Without a window or a context the engine would draw into nothing, so the game stops and says why.
int Fail(const char *what) {
  std::fprintf(stderr, "quorvale: %s: %s\n", what, SDL_GetError());
  SDL_Quit();
  return 1;
}

const char *Environment(const char *name) {
  const char *value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Starts SDL's video on a driver that shows a window to a person: x11 for DISPLAY, then wayland for
// WAYLAND_DISPLAY. Left to itself SDL would fall back to its offscreen driver and run an invisible
// game; a driver the user names in SDL_VIDEODRIVER is still honoured, offscreen included. On
// failure prints one line naming the display tried and returns false.
bool OpenDisplay() {
  if (Environment("SDL_VIDEODRIVER") != nullptr) {
    if (SDL_Init(SDL_INIT_VIDEO) == 0)
      return true;
    std::fprintf(stderr, "quorvale: cannot start the video driver \"%s\": %s\n",
                 Environment("SDL_VIDEODRIVER"), SDL_GetError());
    return false;
  }
  const char *x11 = Environment("DISPLAY");
  const char *wayland = Environment("WAYLAND_DISPLAY");
  if (x11 == nullptr && wayland == nullptr) {
    std::fprintf(stderr, "quorvale: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    return false;
  }
  std::string tried;
  const struct {
    const char *display;
    const char *driver;
    const char *variable;
  } choices[] = {{x11, "x11", "DISPLAY"}, {wayland, "wayland", "WAYLAND_DISPLAY"}};
  for (const auto &choice : choices) {
    if (choice.display == nullptr)
      continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.driver);
    if (SDL_Init(SDL_INIT_VIDEO) == 0)
      return true;
    tried += std::string(tried.empty() ? "" : ", ") + choice.variable + "=" + choice.display + " (" +
             SDL_GetError() + ")";
    SDL_Quit();
  }
  std::fprintf(stderr, "quorvale: cannot open the display %s\n", tried.c_str());
  return false;
}

// The world code stays silent about a missing settings file; the player gets one line saying where
// the game looked. Like the loader it opens only a regular file: a pipe, a device or a folder in its
// place counts as none. The open does not block, so a pipe put there after the check cannot hold the
// game, and one byte is read to tell that the file can be read.
void HintWithoutSettings() {
  struct stat facts;
  const bool present = stat("setup.txt", &facts) == 0;
  const bool regular = present && S_ISREG(facts.st_mode);
  bool readable = false;
  if (regular) {
    const int fd = open("setup.txt", O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    char byte;
    readable = fd >= 0 && fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && read(fd, &byte, 1) >= 0;
    if (fd >= 0)
      close(fd);
  }
  if (readable)
    return;
  std::error_code error;
  const std::string folder = std::filesystem::current_path(error).string();
  const char *where = error ? "the current folder" : folder.c_str();
  if (present && !regular)
    std::fprintf(stderr,
                 "quorvale: setup.txt in %s is not a plain file (a folder, a pipe or a device), so it is not "
                 "read; every setting is 0, so the screen stays black\n",
                 where);
  else
    std::fprintf(stderr,
                 "quorvale: no readable setup.txt in %s; every setting is 0, so the screen stays black\n",
                 where);
}

} // namespace

int main(int, char **) {
  if (!OpenDisplay())
    return 1;
  // Gamepads, with SDL's own mappings and any in SDL_GAMECONTROLLERCONFIG. Without a joystick
  // subsystem (no access to /dev/input) the keyboard alone plays, so a failure here is no failure.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

  // Created at the desktop's size as well as full screen: with no window manager, SDL leaves a
  // full-screen window at its creation size.
  SDL_Rect desktop = {0, 0, 640, 480};
  SDL_GetDisplayBounds(0, &desktop);

  // Double-buffered RGBA with 24 colour bits and a depth buffer, fixed-function OpenGL.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, SHELL_CHANNEL_BITS);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, SHELL_CHANNEL_BITS);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, SHELL_CHANNEL_BITS);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, SHELL_DEPTH_BITS);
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

  // Where the driver offers it, each picture waits for the display's refresh, so none tears; the
  // game's pace is its own either way. Xvfb and SDL's offscreen driver offer none.
  SDL_GL_SetSwapInterval(1);

  // The drawable's size, which is also the viewport the context starts with.
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  HintWithoutSettings();
  EngineStart(ShellAspect(width, height));

  // One event per pass, or, when none is waiting, the game frames due and a picture when the frame
  // pass says (platform/frame_pass.h): at every refresh while the picture moves, drawn between the
  // last two frames; with nothing to present the loop sleeps until there is, or an event comes. While
  // the window is minimised or hidden no frame could change anything (held keys were released with the
  // focus), so the loop sleeps until the next event, and plays none of that time once it is back.
  const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
  const Uint64 start = SDL_GetPerformanceCounter();
  const auto seconds = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - start) * tick; };
  SDL_DisplayMode mode{};
  FramePass pass;
  FramePassStart(&pass, seconds(), SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0,
                 false);
  while (!bQuit) {
    SDL_Event event;
    if (windowHidden ? SDL_WaitEvent(&event) : SDL_PollEvent(&event)) {
      HandleEvent(event);
      continue;
    }
    const double now = seconds();
    const int ran = EngineStepFrames(FramePassFramesDue(&pass, now, false));
    const FramePicture picture = FramePassPicture(&pass, now, ran, EngineMoving(), bQuit, false);
    if (!picture.present) {
      if (SDL_WaitEventTimeout(&event, static_cast<int>(PacingWaitUnits(picture.wait, 1000))))
        HandleEvent(event);
      continue;
    }
    // Before the picture, so that it fills the new shape, moving or not.
    if (windowResized) {
      windowResized = false;
      SDL_GL_GetDrawableSize(window, &width, &height);
      EngineResize(width, height);
    }
    EngineDrawAt(picture.share);
    // The drawing done first, so that the swap's own time tells whether it waits for the display.
    glFinish();
    const double swapStart = seconds();
    SDL_GL_SwapWindow(window);
    // Not every swap waits for the frame: SDL's offscreen driver swaps a pbuffer, which does
    // nothing, and llvmpipe then queues frame after frame without bound (gigabytes within
    // seconds, and a stop that waits for all of them). Where the swap did wait, as on X11, the
    // frame is already done and this returns at once.
    glFinish();
    const double swapEnd = seconds();
    FramePassPresented(&pass, swapEnd - swapStart, swapEnd);
  }

  CloseGamepads();
  SDL_GL_MakeCurrent(window, nullptr);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
