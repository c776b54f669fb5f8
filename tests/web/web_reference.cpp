// The native side of the browser tests: the shared facts the tests compare against (palette, key codes,
// title, the enemy strength and the projection) and the scenes of scenes.cpp drawn by the engine in the
// headless EGL context. Usage: web_reference facts            prints them as JSON
//        web_reference frame SCENE W H  writes the frame's RGBA rows, bottom row first, to standard output
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/palette.h"
#include "engine/render.h"
#include "platform/headless/headless_context.h"
#include "platform/window_names.h"
#include "scenes.h"
#include "testbed/temp_folder.h"
#include "world/keys.h"
#include "world/settings.h"

namespace {

int PrintFacts() {
  std::printf("{\n  \"title\": \"%s\",\n  \"colours\": {\n", QUORVALE_WINDOW_TITLE);
  const std::size_t count = sizeof PALETTE / sizeof PALETTE[0];
  for (std::size_t i = 0; i < count; ++i) {
    const Colour &colour = PALETTE[i].colour;
    std::printf("    \"%s\": [%d, %d, %d]%s\n", PALETTE[i].name, ChannelByte(colour.r), ChannelByte(colour.g),
                ChannelByte(colour.b), i + 1 < count ? "," : "");
  }
  std::printf(
      "  },\n  \"keys\": {\"KEY_A\": %d, \"KEY_D\": %d, \"KEY_S\": %d, \"KEY_W\": %d, \"KEY_ESCAPE\": %d,\n",
      KEY_A, KEY_D, KEY_S, KEY_W, KEY_ESCAPE);
  std::printf("    \"KEY_RIGHT\": %d, \"KEY_NUMPAD6\": %d},\n", KEY_RIGHT, KEY_NUMPAD6);
  // The settings in the file's order, so that the tests name the page's fields from the table.
  std::printf("  \"settings\": [\n");
  for (int i = 0; i < SETTING_COUNT; ++i)
    std::printf("    {\"name\": \"%s\", \"default\": %d}%s\n", SETTINGS[i].name, SETTINGS[i].defaultValue,
                i + 1 < SETTING_COUNT ? "," : "");
  std::printf("  ],\n");
  std::printf("  \"foodMaxStrength\": %d,\n  \"fieldOfView\": %.9g,\n  \"nearPlane\": %.9g,\n  \"farPlane\": "
              "%.9g\n}\n",
              FOOD_MAX_STRENGTH, static_cast<double>(FIELD_OF_VIEW), static_cast<double>(NEAR_PLANE),
              static_cast<double>(FAR_PLANE));
  return 0;
}

int DrawFrame(int scene, int width, int height) {
  if (scene < 0 || scene >= SCENE_COUNT || width < 1 || height < 1 || width > 4096 || height > 4096) {
    std::fprintf(stderr, "web_reference: no scene %d at %dx%d\n", scene, width, height);
    return 2;
  }
  if (!HeadlessContextCreate(width, height)) {
    std::fprintf(stderr, "web_reference: no headless OpenGL context\n");
    return 1;
  }
  {
    // No setup.txt: the engine starts on an empty world, which the scene then replaces.
    TempFolder folder;
    EngineStart(static_cast<float>(width) / static_cast<float>(height));
  }
  SetScene(scene);
  Render();
  glFinish();
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::fwrite(rgba.data(), 1, rgba.size(), stdout);
  HeadlessContextDestroy();
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "facts") == 0)
    return PrintFacts();
  if (argc == 5 && std::strcmp(argv[1], "frame") == 0)
    return DrawFrame(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  std::fprintf(stderr, "usage: web_reference facts | web_reference frame SCENE WIDTH HEIGHT\n");
  return 2;
}
