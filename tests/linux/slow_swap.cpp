// Preloaded into the Linux game by the slow-drawing test: each buffer swap takes longer on purpose, and
// each picture shown is logged with the camera it was drawn with and how many times it was drawn.
//
// QUORVALE_SLOW_SWAP_LOG names the log, one line a swap: "NANOSECONDS CAMERA_X DRAWN", the monotonic
// clock when the swap was asked for, the camera's x of the last picture drawn before it (the distance
// walked: one step of the speed a game frame), and the pictures drawn since the swap before.
// QUORVALE_SLOW_SWAP_MS is the time added to each swap (0 when unset: a log of an unslowed game).
// The engine clears the buffer once a picture and translates by the camera first after the clear
// (engine/render.cpp), so glClear counts the pictures and the translation after it is the camera.
#include <GL/gl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Window;

namespace {

int logFile = -2; // -2: not yet opened; -1: no log
long delayNanoseconds = 0;
int drawn = 0;
bool cameraNext = false;
float cameraX = 0.0f;

template <typename Function> Function Real(const char *name) {
  Function real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  if (real == nullptr) {
    std::fprintf(stderr, "slow_swap: no %s to wrap\n", name);
    std::abort();
  }
  return real;
}

void OpenLog() {
  const char *path = std::getenv("QUORVALE_SLOW_SWAP_LOG");
  logFile = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  const char *ms = std::getenv("QUORVALE_SLOW_SWAP_MS");
  delayNanoseconds = ms != nullptr ? std::atol(ms) * 1000000L : 0;
}

} // namespace

extern "C" {

void glClear(GLbitfield mask) {
  static const auto real = Real<void (*)(GLbitfield)>("glClear");
  ++drawn;
  cameraNext = true;
  real(mask);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  static const auto real = Real<void (*)(GLfloat, GLfloat, GLfloat)>("glTranslatef");
  if (cameraNext)
    cameraX = x;
  cameraNext = false;
  real(x, y, z);
}

void SDL_GL_SwapWindow(SDL_Window *window) {
  static const auto real = Real<void (*)(SDL_Window *)>("SDL_GL_SwapWindow");
  if (logFile == -2)
    OpenLog();
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (logFile >= 0) {
    char line[96];
    const int length = std::snprintf(line, sizeof line, "%lld %.6f %d\n",
                                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                                     static_cast<double>(cameraX), drawn);
    // One write a line, so that a reader never sees half of one.
    if (length > 0 && write(logFile, line, static_cast<size_t>(length)) != length)
      std::fprintf(stderr, "slow_swap: cannot write the log\n");
  }
  drawn = 0;
  if (delayNanoseconds > 0) {
    timespec delay{delayNanoseconds / 1000000000L, delayNanoseconds % 1000000000L};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
  }
  real(window);
}

} // extern "C"
