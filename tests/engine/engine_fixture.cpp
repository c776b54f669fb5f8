// The engine tests' shared fixture: temporary folders, the zeroed world, pixels read back.
#include "engine_fixture.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render.h"
#include "platform/headless/headless_context.h"
#include "testbed/temp_folder.h"
#include "world/world.h"

::testing::AssertionResult ShowsColour(const Pixel &pixel, const Colour &colour) {
  const int actual[3] = {pixel.r, pixel.g, pixel.b};
  const float wanted[3] = {colour.r, colour.g, colour.b};
  for (int channel = 0; channel < 3; ++channel) {
    const float expected = wanted[channel] * 255.0f;
    // Wanted channels of exactly 0 or 1 scale to exactly 0 or 255 and must match exactly; any
    // other channel may be off by two steps. For example, 0.5 expects 127.5 and accepts 126 to
    // 129.
    const bool exact = wanted[channel] == 0.0f || wanted[channel] == 1.0f;
    const float allowed = exact ? 0.0f : 2.0f;
    if (std::fabs(static_cast<float>(actual[channel]) - expected) > allowed)
      return ::testing::AssertionFailure()
             << "pixel (" << pixel.r << ", " << pixel.g << ", " << pixel.b << ") is not colour (" << colour.r
             << ", " << colour.g << ", " << colour.b << ")";
  }
  return ::testing::AssertionSuccess();
}

void StartEngineWithSetup(float aspect, const std::string &setup) {
  // The folder must outlive EngineStart, which reads setup.txt by relative name. When the function
  // returns, the folder's destructor restores the working directory and deletes the file.
  TempFolder folder;
  folder.Write("setup.txt", setup);
  EngineStart(aspect);
}

Pixel Frame::at(int x, int y) const {
  // Rows are width * 4 bytes with no padding, as ReadFrame's pack alignment of 1 ensures. For
  // example, pixel (2, 1) of a 320-wide frame starts at byte (320 + 2) * 4 = 1288.
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
  return Pixel{rgba[at], rgba[at + 1], rgba[at + 2]};
}

Frame ReadFrame(int width, int height) {
  glFinish();
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  // An alignment of 1 packs rows tightly for any width, which matches the indexing in Frame::at.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
  return frame;
}

void EngineFrameTest::SetUp() {
  ResetWorld();
  ASSERT_TRUE(HeadlessContextCreate(WIDTH, HEIGHT)) << "no headless OpenGL context";
  // An empty grid, ZOOM 1, no creatures, speed 0.
  StartEngineWithSetup(static_cast<float>(WIDTH) / HEIGHT, "0\n0\n1\n0\n0\n");
  // An enemy left somewhere keeps the normal colours; tests of the cleared world lower it.
  NUMBER_ENEMIES = 1;
}

void EngineFrameTest::TearDown() { HeadlessContextDestroy(); }

Frame EngineFrameTest::Draw() {
  Render();
  return ReadFrame(WIDTH, HEIGHT);
}

Pixel EngineFrameTest::AtView(const Frame &frame, double x, double y) const {
  // The view plane at depth ZOOM shows ViewSlope() * ZOOM world units from centre to top.
  const double pixelsPerUnit = (frame.height / 2.0) / (ViewSlope() * ZOOM);
  // For example, with height 200, ZOOM 1 and a slope of tan(22.5 degrees) ≈ 0.414, there are about
  // 241.4 pixels per unit, so x = 0.12 lands in column floor(160 + 28.97) = 188.
  const int column = static_cast<int>(std::floor(frame.width / 2.0 + x * pixelsPerUnit));
  const int row = static_cast<int>(std::floor(frame.height / 2.0 + y * pixelsPerUnit));
  EXPECT_TRUE(column >= 0 && column < frame.width && row >= 0 && row < frame.height)
      << "view point (" << x << ", " << y << ") is off the frame";
  // A point off the frame has already been reported as a failure. Clamping keeps the read inside
  // the buffer so the test can go on.
  return frame.at(column < 0 ? 0 : (column >= frame.width ? frame.width - 1 : column),
                  row < 0 ? 0 : (row >= frame.height ? frame.height - 1 : row));
}

void EngineFrameTest::FillFloor(int xSize, int ySize) {
  X_SIZE = xSize;
  Y_SIZE = ySize;
  // Only cells inside the new size are written; cells beyond it keep whatever they held before.
  for (int x = 0; x < xSize; ++x)
    for (int y = 0; y < ySize; ++y)
      map[x][y] = CELL_FLOOR;
}

void EngineFrameTest::PutCreature(int slot, int x, int y, int strength) {
  entities[slot] = Entity{x, y, strength};
  // NUMBER_ENTITIES only grows here, so every slot below the highest one placed counts as in use.
  if (NUMBER_ENTITIES <= slot)
    NUMBER_ENTITIES = slot + 1;
}

void EngineFrameTest::PutPlayerOnCell(double x, double y) {
  // The camera holds the negated world position at CELL_SIZE units per cell, so cell (1, 1) gives
  // (-CELL_SIZE, -CELL_SIZE, 0).
  cam.position.set(-CELL_SIZE * x, -CELL_SIZE * y, 0);
}
