// Render sends the floor as runs of cells and only where it can show: its frames must equal, pixel for
// pixel, the reference frame with every floor cell of the grid as its own quad (testbed/frames.h), over
// seeded random worlds, views and frame shapes. QUORVALE_FLOOR_SECONDS=N keeps drawing new cases for N
// seconds (the long mode); QUORVALE_FLOOR_SEED=S starts from case S, and with QUORVALE_FLOOR_CASES=1
// replays just that case.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "engine/gl.h"
#include "engine/render.h"
#include "engine_fixture.h"
#include "platform/headless/headless_context.h"
#include "testbed/frames.h"
#include "world/world.h"

namespace {

// Everything one case varies; the rest of the world follows from the seed.
struct Case {
  std::uint32_t seed = 0;
  int xSize = 0;
  int ySize = 0;
  int walls = 0; // 0 all floor, 1 random share, 2 checkerboard, 3 rows, 4 columns, 5 all wall
  double wallShare = 0;
  float zoom = 1;
  double playerX = 0; // in cells
  double playerY = 0;
  int width = 0;
  int height = 0;
  int enemies = 1;
  int creatures = 0;
};

std::string Describe(const Case &c) {
  std::ostringstream text;
  text << "case " << c.seed << ": grid " << c.xSize << "x" << c.ySize << ", walls " << c.walls << " (share "
       << c.wallShare << "), ZOOM " << c.zoom << ", player on cell " << c.playerX << ", " << c.playerY
       << ", frame " << c.width << "x" << c.height << ", NUMBER_ENEMIES " << c.enemies << ", " << c.creatures
       << " creatures; replay with QUORVALE_FLOOR_SEED=" << c.seed << " QUORVALE_FLOOR_CASES=1";
  return text.str();
}

// Uniform in [low, high), from the generator's raw output so that a seed means the same case everywhere.
double Uniform(std::mt19937 &random, double low, double high) {
  return low + (high - low) * (static_cast<double>(random()) / 4294967296.0);
}
int Whole(std::mt19937 &random, int low, int high) { // low..high, both included
  return low + static_cast<int>(random() % static_cast<std::uint32_t>(high - low + 1));
}

int GridSize(std::mt19937 &random) {
  const int kinds[] = {0, 1, 2, MAP_DIM - 1, MAP_DIM};
  return Whole(random, 0, 3) == 0 ? kinds[Whole(random, 0, 4)] : Whole(random, 0, MAP_DIM);
}

// A player coordinate along an axis of `size` cells, whose view reaches `reach` cells from the player:
// inside the grid, on its first or last cell or the edge half a cell beyond, or past either edge by up
// to one and a half views (so that sometimes no floor shows).
double PlayerCell(std::mt19937 &random, int size, double reach) {
  const double last = size - 1;
  switch (Whole(random, 0, 5)) {
  case 0:
    return Whole(random, 0, 1) == 0 ? 0 : last;
  case 1:
    return Whole(random, 0, 1) == 0 ? -0.5 : last + 0.5;
  case 2:
    return -Uniform(random, 0, 1.5 * reach);
  case 3:
    return last + Uniform(random, 0, 1.5 * reach);
  default:
    return Uniform(random, -0.5, last + 0.5);
  }
}

Case MakeCase(std::uint32_t seed) {
  std::mt19937 random(seed);
  Case c;
  c.seed = seed;
  c.xSize = GridSize(random);
  c.ySize = GridSize(random);
  c.walls = Whole(random, 0, 5);
  c.wallShare = Uniform(random, 0, 1);
  // ZOOM spread evenly on a log scale, with the range's own ends among the cases.
  const int zoomKind = Whole(random, 0, 9);
  c.zoom = zoomKind == 0
               ? 1.0f
               : (zoomKind == 1 ? 100.0f : static_cast<float>(std::exp(Uniform(random, 0, std::log(100.0)))));
  // From a tall portrait (1:3) to beyond ultra-wide (4:1). The frame is just tall enough for a cell to
  // be 2 pixels wide, or up to half as tall again: the view spans 2 tan(22.5 degrees) ZOOM world units
  // from bottom to top.
  const double aspect = std::exp(Uniform(random, std::log(1.0 / 3), std::log(4.0)));
  const double viewHeight = 2 * std::tan(PI / 8) * c.zoom;
  const double minimumHeight = 2.0 * viewHeight / CELL_SIZE;
  c.height = static_cast<int>(std::ceil(minimumHeight * Uniform(random, 1, 1.5)));
  c.width = static_cast<int>(std::ceil(c.height * aspect));
  if (c.height < 8)
    c.height = 8;
  if (c.width < 8)
    c.width = 8;
  const double reachX = viewHeight / 2 * c.width / c.height / CELL_SIZE;
  const double reachY = viewHeight / 2 / CELL_SIZE;
  c.playerX = PlayerCell(random, c.xSize, reachX);
  c.playerY = PlayerCell(random, c.ySize, reachY);
  const int enemies[] = {1, 3, 0, -2};
  c.enemies = enemies[Whole(random, 0, 3)];
  c.creatures = Whole(random, 0, MAX_ENTITIES);
  return c;
}

// The world of a case: the whole map is filled, also beyond the grid in use, where nothing may show;
// a few cells hold values that are neither floor nor wall.
void LayOut(const Case &c, std::mt19937 &random) {
  ResetWorld();
  for (int x = 0; x < MAP_DIM; ++x)
    for (int y = 0; y < MAP_DIM; ++y) {
      bool wall = false;
      switch (c.walls) {
      case 1:
        wall = Uniform(random, 0, 1) < c.wallShare;
        break;
      case 2:
        wall = (x + y) % 2 == 1;
        break;
      case 3:
        wall = y % 2 == 1;
        break;
      case 4:
        wall = x % 2 == 1;
        break;
      case 5:
        wall = true;
        break;
      default:
        break;
      }
      map[x][y] = wall ? CELL_WALL : CELL_FLOOR;
      if (Whole(random, 0, 199) == 0)
        map[x][y] = Whole(random, 0, 1) == 0 ? 2 : -1;
    }
  X_SIZE = c.xSize;
  Y_SIZE = c.ySize;
  ZOOM = c.zoom;
  NUMBER_ENEMIES = c.enemies;
  NUMBER_ENTITIES = c.creatures;
  for (int i = 0; i < c.creatures; ++i)
    entities[i] =
        Entity{Whole(random, -3, c.xSize + 2), Whole(random, -3, c.ySize + 2), Whole(random, -1, 9)};
  cam.position.set(-CELL_SIZE * c.playerX, -CELL_SIZE * c.playerY, 0);
  cam.orientation.init();
}

// One frame buffer for every case, large enough for the largest: making a context costs more than
// drawing a case. Each case draws into the bottom-left corner, its viewport, and clears only that.
constexpr int BUFFER_WIDTH = 5000;
constexpr int BUFFER_HEIGHT = 1250;

// Draws the case both ways; on a difference, the first pixel that differs and how many do.
::testing::AssertionResult SamePicture(const Case &c) {
  if (c.width > BUFFER_WIDTH || c.height > BUFFER_HEIGHT)
    return ::testing::AssertionFailure() << "the frame is larger than the buffer";
  glViewport(0, 0, c.width, c.height);
  glScissor(0, 0, c.width, c.height);
  glEnable(GL_SCISSOR_TEST);
  StartEngineWithSetup(static_cast<float>(c.width) / static_cast<float>(c.height), "0\n0\n1\n0\n0\n");
  std::mt19937 random(c.seed ^ 0x9e3779b9u);
  LayOut(c, random);
  Render();
  const Frame runs = ReadFrame(c.width, c.height);
  // Every cell of the grid in use, named here rather than taken from the renderer's own ranges.
  DrawCellByCellFrame(CellRange{0, X_SIZE - 1, 0, Y_SIZE - 1});
  const Frame plain = ReadFrame(c.width, c.height);
  if (runs == plain)
    return ::testing::AssertionSuccess();
  int differing = 0;
  int left = c.width, right = -1, bottom = c.height, top = -1;
  std::ostringstream first;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const Pixel a = runs.at(x, y);
      const Pixel b = plain.at(x, y);
      if (a == b)
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
      bottom = std::min(bottom, y);
      top = std::max(top, y);
      if (differing++ == 0)
        first << "pixel " << x << ", " << y << " is (" << a.r << ", " << a.g << ", " << a.b
              << ") instead of (" << b.r << ", " << b.g << ", " << b.b << ")";
    }
  return ::testing::AssertionFailure()
         << differing << " pixels differ, in columns " << left << " to " << right << " and rows " << bottom
         << " to " << top << "; the first " << first.str();
}

long EnvironmentNumber(const char *name, long fallback) {
  const char *text = std::getenv(name);
  return text == nullptr || *text == '\0' ? fallback : std::strtol(text, nullptr, 10);
}

TEST(FloorRunsTest, FramesEqualEveryFloorCellDrawnAsItsOwnQuad) {
  ASSERT_TRUE(HeadlessContextCreate(BUFFER_WIDTH, BUFFER_HEIGHT)) << "no headless OpenGL context";
  const long seconds = EnvironmentNumber("QUORVALE_FLOOR_SECONDS", 0);
  const auto clockSeed =
      static_cast<long>(std::chrono::system_clock::now().time_since_epoch().count() % 1000000000);
  const auto first =
      static_cast<std::uint32_t>(EnvironmentNumber("QUORVALE_FLOOR_SEED", seconds > 0 ? clockSeed : 1));
  const long count = EnvironmentNumber("QUORVALE_FLOOR_CASES", seconds > 0 ? 0 : 300);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long done = 0;
  int failures = 0;
  for (std::uint32_t seed = first;; ++seed) {
    if (count > 0 ? done >= count : std::chrono::steady_clock::now() >= deadline)
      break;
    const Case c = MakeCase(seed);
    const ::testing::AssertionResult same = SamePicture(c);
    EXPECT_TRUE(same) << Describe(c);
    ++done;
    if (!same && ++failures >= 5)
      break;
  }
  HeadlessContextDestroy();
  std::printf("%ld cases from seed %u\n", done, first);
}

// The cases reach what they are meant to: both colour states, all-floor and checkerboard rows, the
// largest ZOOM, grids off screen and grids wider than the view.
TEST(FloorRunsTest, TheCasesCoverTheRangesTheyAreMeantTo) {
  int cleared = 0, checkerboards = 0, farZoom = 0, empty = 0, tall = 0, wide = 0, past = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    const Case c = MakeCase(seed);
    cleared += c.enemies <= 0;
    checkerboards += c.walls == 2;
    farZoom += c.zoom == 100.0f;
    empty += c.xSize == 0 || c.ySize == 0;
    tall += c.width * 2 < c.height;
    wide += c.width > 3 * c.height;
    past += c.playerX < -0.5 || c.playerX > c.xSize - 0.5;
    const double cellPixels = CELL_SIZE * (c.height / 2.0) / (std::tan(PI / 8) * c.zoom);
    EXPECT_GE(cellPixels, 2.0) << Describe(c);
    EXPECT_TRUE(c.width <= BUFFER_WIDTH && c.height <= BUFFER_HEIGHT) << Describe(c);
  }
  for (const int seen : {cleared, checkerboards, farZoom, empty, tall, wide, past})
    EXPECT_GE(seen, 5);
}

} // namespace
