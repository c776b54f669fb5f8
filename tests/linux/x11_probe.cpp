// A small X11 helper for the desktop tests: window geometry, the pointer's cursor, the window
// manager's close request, screenshots of the root window, and the pixel and shift checks run on them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/x11_screen.h"

namespace {

Display *OpenDisplay() {
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_probe: cannot open display\n");
    std::exit(2);
  }
  return display;
}

Window ParseWindow(const char *text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

// Prints the window's position on the root window, its size, and the screen's size.
int Geometry(const char *windowText) {
  Display *display = OpenDisplay();
  Window window = ParseWindow(windowText);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes))
    return 1;
  int x = 0;
  int y = 0;
  Window child;
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
  std::printf("%d %d %d %d %d %d\n", x, y, attributes.width, attributes.height,
              DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
  XCloseDisplay(display);
  return 0;
}

// Prints "hidden" when the cursor shown at the pointer has no visible pixel, else "visible".
int CursorState() {
  Display *display = OpenDisplay();
  XFixesCursorImage *cursor = XFixesGetCursorImage(display);
  if (!cursor)
    return 1;
  bool visible = false;
  for (int i = 0; i < cursor->width * cursor->height; ++i)
    if ((cursor->pixels[i] >> 24) & 0xff)
      visible = true;
  std::printf("%s\n", visible ? "visible" : "hidden");
  XFree(cursor);
  XCloseDisplay(display);
  return 0;
}

// What a window manager sends when the user closes a window.
int Close(const char *windowText) {
  Display *display = OpenDisplay();
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = ParseWindow(windowText);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

// Prints the colour at (x, y) as three numbers 0 to 255.
int Pixel(const char *path, int x, int y) {
  ScreenImage image;
  if (!LoadScreenPpm(path, &image) || x < 0 || y < 0 || x >= image.width || y >= image.height)
    return 1;
  const unsigned char *p = image.At(x, y);
  std::printf("%d %d %d\n", p[0], p[1], p[2]);
  return 0;
}

bool SameColour(const unsigned char *a, const unsigned char *b) { return std::memcmp(a, b, 3) == 0; }

// Prints how many pixels wide and high the patch of (x, y)'s colour is along the row and the
// column through (x, y).
int Run(const char *path, int x, int y) {
  ScreenImage image;
  if (!LoadScreenPpm(path, &image) || x < 0 || y < 0 || x >= image.width || y >= image.height)
    return 1;
  const unsigned char *colour = image.At(x, y);
  int left = x;
  while (left > 0 && SameColour(image.At(left - 1, y), colour))
    --left;
  int right = x;
  while (right + 1 < image.width && SameColour(image.At(right + 1, y), colour))
    ++right;
  int top = y;
  while (top > 0 && SameColour(image.At(x, top - 1), colour))
    --top;
  int bottom = y;
  while (bottom + 1 < image.height && SameColour(image.At(x, bottom + 1), colour))
    ++bottom;
  std::printf("%d %d\n", right - left + 1, bottom - top + 1);
  return 0;
}

bool Same(const unsigned char *a, const unsigned char *b) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[c] - b[c]) > 8)
      return false;
  return true;
}

// Finds the horizontal shift k for which after(x, y) best matches before(x + k, y), leaving out a
// square of the given half size at the centre, where the player marker stays. Prints k and the
// share of compared pixels that differ at that shift.
int Shift(const char *beforePath, const char *afterPath, int keepOut) {
  ScreenImage before;
  ScreenImage after;
  if (!LoadScreenPpm(beforePath, &before) || !LoadScreenPpm(afterPath, &after) ||
      before.width != after.width || before.height != after.height)
    return 1;
  const int cx = before.width / 2;
  const int cy = before.height / 2;
  auto nearCentre = [&](int x, int y) { return std::abs(x - cx) <= keepOut && std::abs(y - cy) <= keepOut; };
  int bestShift = 0;
  double bestMismatch = 2.0;
  const int reach = before.width - before.width / 8;
  for (int k = -reach; k <= reach; ++k) {
    long compared = 0;
    long differ = 0;
    for (int y = 0; y < before.height; y += 2)
      for (int x = 0; x < before.width; x += 2) {
        int source = x + k;
        if (source < 0 || source >= before.width || nearCentre(x, y) || nearCentre(source, y))
          continue;
        ++compared;
        if (!Same(after.At(x, y), before.At(source, y)))
          ++differ;
      }
    if (compared > 0 && static_cast<double>(differ) / compared < bestMismatch) {
      bestMismatch = static_cast<double>(differ) / compared;
      bestShift = k;
    }
  }
  std::printf("%d %.4f\n", bestShift, bestMismatch);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "geometry" && argc == 3)
    return Geometry(argv[2]);
  if (command == "cursor" && argc == 2)
    return CursorState();
  if (command == "close" && argc == 3)
    return Close(argv[2]);
  if (command == "shot" && argc == 3)
    return SaveScreenPpm(argv[2]) ? 0 : 1;
  if (command == "pixel" && argc == 5)
    return Pixel(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (command == "run" && argc == 5)
    return Run(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (command == "shift" && argc == 5)
    return Shift(argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(
      stderr,
      "usage: x11_probe geometry WINDOW | cursor | close WINDOW | shot FILE.ppm | pixel FILE.ppm X Y |"
      " run FILE.ppm X Y |"
      " shift BEFORE.ppm AFTER.ppm KEEP_OUT\n");
  return 2;
}
