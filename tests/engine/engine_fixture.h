// Shared pieces of the engine tests: a zeroed world, the engine started in a temporary folder on a
// headless frame, and the frame read back as pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/palette.h"
#include "world/world.h"

// One pixel of the frame, 0..255 per channel.
struct Pixel {
  int r;
  int g;
  int b;
  bool operator==(const Pixel &other) const { return r == other.r && g == other.g && b == other.b; }
};

// Channels that are 0 or 255 in the colour must match exactly, the others within two steps.
::testing::AssertionResult ShowsColour(const Pixel &pixel, const Colour &colour);

// Calls EngineStart(aspect) with the working folder set to a temporary one holding the given
// setup.txt, and restores the working folder afterwards.
void StartEngineWithSetup(float aspect, const std::string &setup);

// The whole colour buffer, read after glFinish; row 0 is the bottom of the picture.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  Pixel at(int x, int y) const;
  bool operator==(const Frame &other) const { return rgba == other.rgba; }
};
Frame ReadFrame(int width, int height);

// The test world drawn on a headless frame: the world is zeroed, the engine started with an empty
// grid and ZOOM 1, NUMBER_ENEMIES is 1, and the tests then set the world variables they need.
class EngineFrameTest : public ::testing::Test {
public:
  static constexpr int WIDTH = 320;
  static constexpr int HEIGHT = 200;

protected:
  void SetUp() override;
  void TearDown() override;

  // Renders one frame and reads it back.
  Frame Draw();
  // The pixel showing a point of the view plane, in world units from the centre of the view.
  Pixel AtView(const Frame &frame, double x, double y) const;

  // A grid of the given size, all floor.
  static void FillFloor(int xSize, int ySize);
  static void PutCreature(int slot, int x, int y, int strength);
  // Puts the player at the centre of cell (x, y) the way the rules move it: through the camera.
  static void PutPlayerOnCell(double x, double y);
};
