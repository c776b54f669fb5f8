// Screenshots of an X server's root window as binary PPM files, and reading them back, for the probes of the
// desktop and Wine tests.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstdio>
#include <vector>

struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  const unsigned char *At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// One channel of an X pixel scaled to 0..255, whatever the visual's masks.
inline int ScreenChannel(unsigned long pixel, unsigned long mask) {
  if (!mask)
    return 0;
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return static_cast<int>(((pixel >> shift) & mask) * 255 / mask);
}

// Saves the root window of the display in DISPLAY; false, with a line on stderr, when it cannot.
inline bool SaveScreenPpm(const char *path) {
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the display\n");
    return false;
  }
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage *image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  FILE *file = image != nullptr ? std::fopen(path, "wb") : nullptr;
  if (file == nullptr) {
    std::fprintf(stderr, image == nullptr ? "cannot read the screen\n" : "cannot write %s\n", path);
    if (image != nullptr)
      XDestroyImage(image);
    XCloseDisplay(display);
    return false;
  }
  std::fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const unsigned char rgb[3] = {static_cast<unsigned char>(ScreenChannel(pixel, image->red_mask)),
                                    static_cast<unsigned char>(ScreenChannel(pixel, image->green_mask)),
                                    static_cast<unsigned char>(ScreenChannel(pixel, image->blue_mask))};
      std::fwrite(rgb, 1, 3, file);
    }
  std::fclose(file);
  XDestroyImage(image);
  XCloseDisplay(display);
  return true;
}

// Reads a binary PPM written by SaveScreenPpm.
inline bool LoadScreenPpm(const char *path, ScreenImage *image) {
  FILE *file = std::fopen(path, "rb");
  if (file == nullptr)
    return false;
  int maxValue = 0;
  bool ok = std::fscanf(file, "P6 %d %d %d", &image->width, &image->height, &maxValue) == 3 &&
            maxValue == 255 && image->width > 0 && image->height > 0 && image->width <= 16384 &&
            image->height <= 16384 && std::fgetc(file) != EOF;
  if (ok) {
    image->rgb.resize(static_cast<std::size_t>(image->width) * image->height * 3);
    ok = std::fread(image->rgb.data(), 1, image->rgb.size(), file) == image->rgb.size();
  }
  std::fclose(file);
  return ok;
}
