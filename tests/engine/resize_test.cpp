// EngineResize on a headless frame: the picture of a drawable that changed shape, read back, and the
// floor's culling under its new extent.
#include <string>

#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render.h"
#include "engine_fixture.h"
#include "world/world.h"

namespace {

class EngineResizeTest : public EngineFrameTest {
protected:
  // A floor far wider than any view, the player in its middle.
  static void FloorAllRound() {
    FillFloor(MAP_DIM, MAP_DIM);
    PutPlayerOnCell(MAP_DIM / 2, MAP_DIM / 2);
  }
};

// The pbuffer stays at the fixture's size; a smaller drawable is its lower left corner, which is where
// the viewport of the new shape starts, so that corner is read back as the whole picture.
struct Shape {
  int width;
  int height;
};

// How many pixels through (column, row) show the colour without a break, along a row or a column.
int ColourRun(const Frame &frame, int column, int row, int stepX, int stepY, const Colour &colour) {
  int count = 1;
  for (const int sign : {-1, 1}) {
    int x = column + sign * stepX;
    int y = row + sign * stepY;
    while (x >= 0 && x < frame.width && y >= 0 && y < frame.height && ShowsColour(frame.at(x, y), colour)) {
      ++count;
      x += sign * stepX;
      y += sign * stepY;
    }
  }
  return count;
}

::testing::AssertionResult SameFrames(const Frame &a, const Frame &b) {
  if (a == b)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the frames differ";
}

TEST_F(EngineResizeTest, ThePictureFillsTheNewShapeWithTheSquarePlayerAtItsCentre) {
  FloorAllRound();
  // Narrower, wider, taller than the start's 320 by 200, an odd size, and back to the start's.
  const Shape shapes[] = {{200, 200}, {320, 80}, {100, 200}, {317, 151}, {WIDTH, HEIGHT}};
  for (const Shape &shape : shapes) {
    const std::string name = std::to_string(shape.width) + " by " + std::to_string(shape.height);
    EngineResize(shape.width, shape.height);
    Render();
    const Frame frame = ReadFrame(shape.width, shape.height);
    const int cx = shape.width / 2;
    const int cy = shape.height / 2;
    EXPECT_TRUE(ShowsColour(frame.at(cx, cy), PLAYER_GREY)) << name;
    // Half a cell wide and high, in pixels of the new height: a projection left at the start's
    // aspect stretches it sideways.
    const double marker = 0.1 * (shape.height / 2.0) / ViewSlope();
    EXPECT_NEAR(ColourRun(frame, cx, cy, 1, 0, PLAYER_GREY), marker, 1.5) << name << ", marker's width";
    EXPECT_NEAR(ColourRun(frame, cx, cy, 0, 1, PLAYER_GREY), marker, 1.5) << name << ", marker's height";
    // Floor to every edge and corner.
    const int right = shape.width - 1;
    const int top = shape.height - 1;
    const Shape edges[] = {{0, cy}, {right, cy}, {cx, 0},  {cx, top},
                           {0, 0},  {right, 0},  {0, top}, {right, top}};
    for (const Shape &at : edges)
      EXPECT_TRUE(ShowsColour(frame.at(at.width, at.height), FLOOR_GREY))
          << name << ", pixel " << at.width << ", " << at.height;
    // Culling under the new extent leaves out nothing that shows.
    RenderFrame(GridCells());
    EXPECT_TRUE(SameFrames(frame, ReadFrame(shape.width, shape.height))) << name << ", the whole grid drawn";
  }
}

TEST_F(EngineResizeTest, AWiderShapeShowsMoreColumnsAndTheSameRows) {
  FloorAllRound();
  EngineResize(200, 200);
  const CellRange square = VisibleCells();
  EngineResize(320, 80);
  const CellRange wide = VisibleCells();
  // Four times as wide for its height: the columns seen, a cell of margin each side included, more
  // than double; the rows stay.
  EXPECT_GT(wide.lastX - wide.firstX, 2 * (square.lastX - square.firstX))
      << "square " << square.firstX << " to " << square.lastX << ", wide " << wide.firstX << " to "
      << wide.lastX;
  EXPECT_EQ(wide.lastY - wide.firstY, square.lastY - square.firstY);
}

TEST_F(EngineResizeTest, ASizeWithoutWidthOrHeightChangesNothing) {
  FloorAllRound();
  EngineResize(200, 200);
  Render();
  const Frame square = ReadFrame(WIDTH, HEIGHT);
  const CellRange cells = VisibleCells();
  for (const Shape &none : {Shape{0, 200}, Shape{200, 0}, Shape{0, 0}, Shape{-320, 200}, Shape{320, -1}}) {
    EngineResize(none.width, none.height);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 200) << none.width << " by " << none.height;
    EXPECT_EQ(viewport[3], 200) << none.width << " by " << none.height;
    EXPECT_EQ(VisibleCells().lastX, cells.lastX) << none.width << " by " << none.height;
    Render();
    EXPECT_TRUE(SameFrames(ReadFrame(WIDTH, HEIGHT), square)) << none.width << " by " << none.height;
  }
  // A real size still changes the picture.
  EngineResize(WIDTH, HEIGHT);
  Render();
  EXPECT_FALSE(ReadFrame(WIDTH, HEIGHT) == square);
}

} // namespace
