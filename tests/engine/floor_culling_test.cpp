// Render sends only the floor cells that can reach the screen: its frames must equal, pixel for
// pixel, the frames drawn with the whole grid, wherever the camera stands and whatever the view.
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/render.h"
#include "engine_fixture.h"
#include "platform/headless/headless_context.h"
#include "world/world.h"

namespace {

// Where two frames first differ, or success.
::testing::AssertionResult SameFrames(const Frame &skipped, const Frame &whole) {
  if (skipped == whole)
    return ::testing::AssertionSuccess();
  for (int y = 0; y < whole.height; ++y)
    for (int x = 0; x < whole.width; ++x)
      if (!(skipped.at(x, y) == whole.at(x, y))) {
        const Pixel a = skipped.at(x, y);
        const Pixel b = whole.at(x, y);
        return ::testing::AssertionFailure()
               << "pixel " << x << ", " << y << " is (" << a.r << ", " << a.g << ", " << a.b
               << ") instead of (" << b.r << ", " << b.g << ", " << b.b << ")";
      }
  return ::testing::AssertionFailure() << "frames differ";
}

class FloorCullingTest : public ::testing::TestWithParam<float> {
protected:
  static constexpr int HEIGHT = 240;
  int width = 0;

  void SetUp() override {
    ResetWorld();
    width = static_cast<int>(std::lround(HEIGHT * GetParam()));
    ASSERT_TRUE(HeadlessContextCreate(width, HEIGHT)) << "no headless OpenGL context";
    // The largest generated world: walls among the floor, fifty creatures.
    StartEngineWithSetup(static_cast<float>(width) / HEIGHT, "250\n250\n3\n50\n10\n");
  }
  void TearDown() override { HeadlessContextDestroy(); }

  ::testing::AssertionResult SkippingChangesNothing() {
    Render();
    const Frame skipped = ReadFrame(width, HEIGHT);
    RenderFrame(GridCells());
    return SameFrames(skipped, ReadFrame(width, HEIGHT));
  }
};

TEST_P(FloorCullingTest, FramesEqualTheWholeGridDrawnAtEveryCameraPositionAndZoom) {
  ASSERT_EQ(X_SIZE, 250);
  struct Cell {
    double x;
    double y;
  };
  // Corners, edges and the middle of the grid, on cell centres and between them; the player can
  // stand up to half a cell beyond the outer centres.
  const Cell positions[] = {{0, 0},       {249, 0},       {0, 249},    {249, 249},      {125, 0},
                            {0, 125},     {249, 125},     {125, 249},  {125, 125},      {-0.49, -0.49},
                            {249.49, 63}, {187.5, 249.4}, {0.3, 12.7}, {124.51, 125.49}};
  for (const float zoom : {1.0f, 3.0f, 50.0f, 99.0f}) {
    ZOOM = zoom;
    for (const Cell &cell : positions) {
      cam.position.set(-CELL_SIZE * cell.x, -CELL_SIZE * cell.y, 0);
      EXPECT_TRUE(SkippingChangesNothing())
          << "ZOOM " << zoom << ", player on cell " << cell.x << ", " << cell.y;
    }
  }
  // The skipping is real: close up, a few columns and rows of the grid are sent.
  ZOOM = 1;
  cam.position.set(-CELL_SIZE * 125, -CELL_SIZE * 125, 0);
  const CellRange cells = VisibleCells();
  EXPECT_LT(cells.lastX - cells.firstX, 16);
  EXPECT_LT(cells.lastY - cells.firstY, 10);
}

TEST_P(FloorCullingTest, OddCameraValuesAndGridSizesNeitherCrashNorChangeTheFrame) {
  const double huge = 1e30;
  const double infinity = std::numeric_limits<double>::infinity();
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {huge, -huge, infinity, -infinity, notANumber};
  for (const double value : values) {
    cam.position.set(value, -25, 0);
    EXPECT_TRUE(SkippingChangesNothing()) << "camera x " << value;
    cam.position.set(-25, value, 0);
    EXPECT_TRUE(SkippingChangesNothing()) << "camera y " << value;
    cam.position.set(-25, -25, value);
    EXPECT_TRUE(SkippingChangesNothing()) << "camera z " << value;
  }
  // Sizes set past the grid's capacity draw no more than the capacity.
  cam.position.set(-CELL_SIZE * 248, -CELL_SIZE * 248, 0);
  for (const int size : {-5, 1000}) {
    X_SIZE = size;
    Y_SIZE = size;
    EXPECT_TRUE(SkippingChangesNothing()) << "grid size " << size;
  }
}

INSTANTIATE_TEST_SUITE_P(Aspects, FloorCullingTest, ::testing::Values(1.0f, 1.6f, 2.4f),
                         [](const ::testing::TestParamInfo<float> &info) {
                           std::ostringstream name;
                           name << "aspect" << std::lround(info.param * 10);
                           return name.str();
                         });

} // namespace

namespace {

// With an aspect that gives no frustum the projection is not known, so nothing may be skipped.
TEST(FloorCullingWithoutFrustumTest, AnAspectGivingNoFrustumKeepsTheWholeGrid) {
  ResetWorld();
  ASSERT_TRUE(HeadlessContextCreate(64, 40)) << "no headless OpenGL context";
  for (const float aspect : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    StartEngineWithSetup(aspect, "250\n250\n1\n0\n10\n");
    cam.position.set(-CELL_SIZE * 125, -CELL_SIZE * 125, 0);
    const CellRange cells = VisibleCells();
    EXPECT_EQ(cells.firstX, 0) << "aspect " << aspect;
    EXPECT_EQ(cells.lastX, 249) << "aspect " << aspect;
    EXPECT_EQ(cells.firstY, 0) << "aspect " << aspect;
    EXPECT_EQ(cells.lastY, 249) << "aspect " << aspect;
  }
  HeadlessContextDestroy();
}

} // namespace
