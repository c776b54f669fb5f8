// Preloaded (LD_PRELOAD) into a game to watch and shape what it presents: each picture shown is logged
// with the camera it was drawn with, and a swap can be made slower or made to wait for a refresh tick.
//
// QUORVALE_SLOW_SWAP_LOG names the log, one line a picture presented, written just before the real
// swap: "ASKED CAMERA_X DRAWN CAMERA_Y SHOWN". ASKED is the monotonic clock in nanoseconds when the
// swap was asked for; CAMERA_X and CAMERA_Y the camera of the last picture drawn before it (the x is
// the distance walked: one step of the speed a game frame); DRAWN the pictures drawn since the swap
// before; SHOWN the monotonic nanoseconds the picture counts as shown at: the refresh tick waited
// for, or without one the clock when the real swap was called.
// QUORVALE_SLOW_SWAP_MS is the time added to each swap (0 when unset).
// QUORVALE_FAKE_REFRESH_HZ=R (1 to 1000) makes each swap, after that time, wait for the next tick of
// the monotonic clock at a whole multiple of 1/R s, as a swap synchronised to a display of R Hz does.
//
// A swap is a call of glXSwapBuffers or glXSwapBuffersMscOML however the caller found it: linked
// directly, through dlsym or through glXGetProcAddress(ARB). SDL and Wine's X11 driver (so a Windows
// game under Wine too) both load libGL themselves, find glXGetProcAddressARB with dlsym and ask it
// for the swap; the driver asks it for every GL function too.
// The engine clears the buffer once a picture and translates by the camera first after the clear
// (engine/render.cpp), so glClear counts the pictures and the translation after it is the camera.
#include <GL/gl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

struct _XDisplay;
using GLXDrawable = unsigned long;
using Procedure = void (*)();

extern "C" {
void glClear(GLbitfield mask);
void glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glXSwapBuffers(_XDisplay *display, GLXDrawable drawable);
int64_t glXSwapBuffersMscOML(_XDisplay *display, GLXDrawable drawable, int64_t target, int64_t divisor,
                             int64_t remainder);
Procedure glXGetProcAddress(const GLubyte *name);
Procedure glXGetProcAddressARB(const GLubyte *name);
}

namespace {

// The functions wrapped, in the order of wrapped[].
enum Hook {
  HOOK_CLEAR,
  HOOK_TRANSLATE,
  HOOK_SWAP,
  HOOK_SWAP_MSC,
  HOOK_GET_PROC_ADDRESS,
  HOOK_GET_PROC_ADDRESS_ARB
};

// Each function wrapped, and the real one it calls: the first found through a lookup the game made,
// else the next definition after this library.
struct Wrapped {
  const char *name;
  Procedure hook;
  void *real;
};
Wrapped wrapped[] = {
    {"glClear", reinterpret_cast<Procedure>(glClear), nullptr},
    {"glTranslatef", reinterpret_cast<Procedure>(glTranslatef), nullptr},
    {"glXSwapBuffers", reinterpret_cast<Procedure>(glXSwapBuffers), nullptr},
    {"glXSwapBuffersMscOML", reinterpret_cast<Procedure>(glXSwapBuffersMscOML), nullptr},
    {"glXGetProcAddress", reinterpret_cast<Procedure>(glXGetProcAddress), nullptr},
    {"glXGetProcAddressARB", reinterpret_cast<Procedure>(glXGetProcAddressARB), nullptr},
};

int logFile = -2; // -2: not yet opened; -1: no log
long delayNanoseconds = 0;
long long refreshNanoseconds = 0; // 0: no refresh tick to wait for
int drawn = 0;
bool cameraNext = false;
float cameraX = 0.0f;
float cameraY = 0.0f;

// As glibc declares it: a call from the noexcept dlsym below can then be a tail call.
using Dlsym = void *(*)(void *, const char *) noexcept;

Dlsym RealDlsym() {
  // The real dlsym, found by its version, since a plain lookup of "dlsym" would find this library's.
  static const Dlsym real = [] {
    void *found = dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (found == nullptr)
      found = dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    if (found == nullptr) {
      std::fprintf(stderr, "slow_swap: no dlsym to wrap\n");
      std::abort();
    }
    return reinterpret_cast<Dlsym>(found);
  }();
  return real;
}

Wrapped *Find(const char *name) {
  if (name == nullptr)
    return nullptr;
  for (Wrapped &entry : wrapped)
    if (std::strcmp(entry.name, name) == 0)
      return &entry;
  return nullptr;
}

// A lookup found REAL for NAME: when it is one wrapped here, the real one is kept and the hook given in
// its place.
void *Substitute(const char *name, void *real) {
  Wrapped *entry = real != nullptr ? Find(name) : nullptr;
  if (entry == nullptr || real == reinterpret_cast<void *>(entry->hook))
    return real;
  if (entry->real == nullptr)
    entry->real = real;
  return reinterpret_cast<void *>(entry->hook);
}

template <typename Function> Function Real(Hook which) {
  Wrapped &entry = wrapped[which];
  if (entry.real == nullptr)
    entry.real = RealDlsym()(RTLD_NEXT, entry.name);
  if (entry.real == nullptr) {
    std::fprintf(stderr, "slow_swap: no %s to wrap\n", entry.name);
    std::abort();
  }
  return reinterpret_cast<Function>(entry.real);
}

long long Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void SleepUntil(long long nanoseconds) {
  const timespec until{static_cast<time_t>(nanoseconds / 1000000000LL),
                       static_cast<long>(nanoseconds % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

void OpenLog() {
  const char *path = std::getenv("QUORVALE_SLOW_SWAP_LOG");
  logFile = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  const char *ms = std::getenv("QUORVALE_SLOW_SWAP_MS");
  delayNanoseconds = ms != nullptr ? std::atol(ms) * 1000000L : 0;
  const char *hz = std::getenv("QUORVALE_FAKE_REFRESH_HZ");
  if (hz != nullptr) {
    char *end = nullptr;
    const long rate = std::strtol(hz, &end, 10);
    // A test that asks for a rate it cannot have must not run at another.
    if (end == hz || *end != '\0' || rate < 1 || rate > 1000) {
      std::fprintf(stderr, "slow_swap: QUORVALE_FAKE_REFRESH_HZ is '%s', not a rate of 1 to 1000\n", hz);
      std::abort();
    }
    refreshNanoseconds = 1000000000LL / rate;
  }
}

// Before each real swap: the added time, the wait for the refresh tick, and the picture's line.
void Presenting() {
  if (logFile == -2)
    OpenLog();
  const long long asked = Now();
  if (delayNanoseconds > 0)
    SleepUntil(asked + delayNanoseconds);
  long long shown;
  if (refreshNanoseconds > 0) {
    shown = (Now() / refreshNanoseconds + 1) * refreshNanoseconds;
    SleepUntil(shown);
  } else {
    shown = Now();
  }
  if (logFile >= 0) {
    char line[128];
    const int length =
        std::snprintf(line, sizeof line, "%lld %.6f %d %.6f %lld\n", asked, static_cast<double>(cameraX),
                      drawn, static_cast<double>(cameraY), shown);
    // One write a line, so that a reader never sees half of one.
    if (length > 0 && write(logFile, line, static_cast<size_t>(length)) != length)
      std::fprintf(stderr, "slow_swap: cannot write the log\n");
  }
  drawn = 0;
}

} // namespace

extern "C" {

void glClear(GLbitfield mask) {
  ++drawn;
  cameraNext = true;
  Real<void (*)(GLbitfield)>(HOOK_CLEAR)(mask);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  if (cameraNext) {
    cameraX = x;
    cameraY = y;
  }
  cameraNext = false;
  Real<void (*)(GLfloat, GLfloat, GLfloat)>(HOOK_TRANSLATE)(x, y, z);
}

void glXSwapBuffers(_XDisplay *display, GLXDrawable drawable) {
  Presenting();
  Real<void (*)(_XDisplay *, GLXDrawable)>(HOOK_SWAP)(display, drawable);
}

int64_t glXSwapBuffersMscOML(_XDisplay *display, GLXDrawable drawable, int64_t target, int64_t divisor,
                             int64_t remainder) {
  Presenting();
  return Real<int64_t (*)(_XDisplay *, GLXDrawable, int64_t, int64_t, int64_t)>(HOOK_SWAP_MSC)(
      display, drawable, target, divisor, remainder);
}

Procedure glXGetProcAddress(const GLubyte *name) {
  const char *text = reinterpret_cast<const char *>(name);
  void *found = reinterpret_cast<void *>(Real<Procedure (*)(const GLubyte *)>(HOOK_GET_PROC_ADDRESS)(name));
  return reinterpret_cast<Procedure>(Substitute(text, found));
}

Procedure glXGetProcAddressARB(const GLubyte *name) {
  const char *text = reinterpret_cast<const char *>(name);
  void *found =
      reinterpret_cast<void *>(Real<Procedure (*)(const GLubyte *)>(HOOK_GET_PROC_ADDRESS_ARB)(name));
  return reinterpret_cast<Procedure>(Substitute(text, found));
}

void *dlsym(void *handle, const char *name) noexcept {
  // RTLD_NEXT is relative to the caller, which the real dlsym reads from its return address: such a
  // lookup is handed on as a tail call, which leaves that address the caller's.
  if (handle == RTLD_NEXT)
    return RealDlsym()(handle, name);
  return Substitute(name, RealDlsym()(handle, name));
}

} // extern "C"
