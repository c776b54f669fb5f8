// Input: movement from the key table with the edge and wall tests, and meetings with creatures.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/keys.h"
#include "world/world.h"

namespace {

// Short names for the case tables.
constexpr int D = KEY_D, A = KEY_A, W = KEY_W, S = KEY_S;
constexpr int KP2 = KEY_NUMPAD2, KP4 = KEY_NUMPAD4, KP6 = KEY_NUMPAD6, KP8 = KEY_NUMPAD8;
constexpr int UP = KEY_UP, RIGHT = KEY_RIGHT;

// The single-precision step of PCSpeed 10, widened as the rules widen it.
const double STEP = static_cast<double>(static_cast<float>(10 * SPEED_SCALE));

class Rules : public testing::Test {
protected:
  void SetUp() override {
    ResetWorld();
    X_SIZE = 10;
    Y_SIZE = 10;
    for (int x = 0; x < X_SIZE; ++x)
      for (int y = 0; y < Y_SIZE; ++y)
        map[x][y] = CELL_FLOOR;
    PCSpeed = 10;
  }

  static void Hold(std::initializer_list<int> held, int frames) {
    for (int key : held)
      keys[key] = true;
    for (int i = 0; i < frames; ++i)
      Input();
    for (int key : held)
      keys[key] = false;
  }

  static void PlacePlayer(double x, double y) { cam.position.set(-x, -y, 0); }
  static double PlayerX() { return -cam.position.x; }
  static double PlayerY() { return -cam.position.y; }
};

// The page's "you cannot move" for a step longer than the grid: true exactly where one of the four
// keys moves the player one frame on a grid of floor (0, a step that stays, moves nobody).
TEST_F(Rules, SomeStepStaysOnGridWhereAKeyMoves) {
  // Each of the four directions alone stays on a grid one cell wide or high, with the player at one end.
  const struct {
    int xSize, ySize;
    double x, y;
    int speed;
  } cases[] = {{10, 10, 0, 0, 10},      {10, 10, 0, 0, 1899},     {10, 10, 0, 0, 1900},
               {10, 10, 0, 0, 1901},    {10, 10, 0, 0, 100000},   {10, 10, 0, 0, -1901},
               {1, 1, 0, 0, 99},        {1, 1, 0, 0, 100},        {1, 1, 0, 0, -100},
               {10, 10, 0.9, 0.9, 999}, {10, 10, 0.9, 0.9, 1000}, {10, 1, 0, 0, 100},
               {10, 1, 1.8, 0, 100},    {1, 10, 0, 0, 100},       {1, 10, 0, 1.8, 100},
               {10, 10, 0, 0, INT_MAX}, {10, 10, 0, 0, INT_MIN}};
  for (const auto &c : cases) {
    SetUp();
    X_SIZE = c.xSize;
    Y_SIZE = c.ySize;
    PCSpeed = c.speed;
    bool moved = false;
    for (int key : {D, A, W, S}) {
      PlacePlayer(c.x, c.y);
      Hold({key}, 1);
      moved = moved || PlayerX() != c.x || PlayerY() != c.y;
    }
    PlacePlayer(c.x, c.y);
    EXPECT_EQ(SomeStepStaysOnGrid(), moved) << "speed " << c.speed << " on " << c.xSize << " x " << c.ySize
                                            << " cells from " << c.x << ", " << c.y;
  }
  PCSpeed = 0;
  EXPECT_TRUE(SomeStepStaysOnGrid());
  X_SIZE = 0;
  EXPECT_FALSE(SomeStepStaysOnGrid());
}

TEST_F(Rules, NoKeyHeldLeavesTheCameraWhereItIs) {
  PlacePlayer(0.5, 0.5);
  Hold({}, 3);
  EXPECT_EQ(PlayerX(), 0.5);
  EXPECT_EQ(PlayerY(), 0.5);
}

TEST_F(Rules, DMovesBySingleStepPerFrame) {
  Hold({D}, 1);
  EXPECT_EQ(cam.position.x, -STEP);
  EXPECT_EQ(cam.position.x, -0.0099999997764825821);
  Hold({D}, 1);
  EXPECT_EQ(cam.position.x, -STEP - STEP);
  EXPECT_EQ(cam.position.y, 0.0);
}

struct KeyCase {
  std::vector<int> held;
  int speed;
  int xDirection, yDirection; // the player's direction of travel
};

TEST_F(Rules, KeysAndTheirPrecedence) {
  const KeyCase cases[] = {
      {{D}, 10, +1, 0},        {{KP6}, 10, +1, 0},    {{A}, 10, -1, 0},    {{KP4}, 10, -1, 0},
      {{W}, 10, 0, +1},        {{KP8}, 10, 0, +1},    {{S}, 10, 0, -1},    {{KP2}, 10, 0, -1},
      {{D, A}, 10, -1, 0},     {{KP6, A}, 10, -1, 0}, {{W, S}, 10, 0, -1}, {{D, W}, 10, +1, +1},
      {{A, S}, 10, -1, -1},    {{D}, -10, -1, 0},     {{W}, -10, 0, -1},   {{D, W}, 0, 0, 0},
      {{UP, RIGHT}, 10, 0, 0}, // arrow keys do nothing
  };
  for (const KeyCase &c : cases) {
    SetUp();
    PCSpeed = c.speed;
    PlacePlayer(1.0, 1.0);
    for (int key : c.held)
      keys[key] = true;
    Input();
    const std::string label = "keys " + testing::PrintToString(c.held) + " speed " + std::to_string(c.speed);
    EXPECT_NEAR(PlayerX(), 1.0 + c.xDirection * 0.01, 1e-7) << label;
    EXPECT_NEAR(PlayerY(), 1.0 + c.yDirection * 0.01, 1e-7) << label;
  }
}

TEST_F(Rules, OuterEdgesStopThePlayerStrictlyInside) {
  Hold({A}, 50);
  EXPECT_LT(PlayerX(), 0.0);
  EXPECT_GT(PlayerX(), -0.1);
  EXPECT_LT(PlayerX(), -0.1 + STEP);
  Hold({S}, 50);
  EXPECT_GT(PlayerY(), -0.1);
  EXPECT_LT(PlayerY(), -0.1 + STEP);

  X_SIZE = 2;
  Y_SIZE = 2;
  Hold({D, W}, 100);
  EXPECT_LT(PlayerX(), 0.3);
  EXPECT_GT(PlayerX(), 0.3 - STEP);
  EXPECT_LT(PlayerY(), 0.3);
  EXPECT_GT(PlayerY(), 0.3 - STEP);
}

// Steps that end exactly on an outer edge, and one that ends a rounding error inside the far edge while
// its end cell rounds to the first cell beyond the grid (both found by a search over sizes and speeds):
// each is refused, by the edge test or by the grid's bounds, though the table holds floor beyond.
TEST_F(Rules, StepsOntoTheGridsEdgesAreRefused) {
  // The camera's step of PCSpeed 1 and 200 (the camera moves against the player).
  const double step1 = static_cast<float>(1 * SPEED_SCALE);
  const double step200 = static_cast<float>(200 * SPEED_SCALE);
  const double farEdge1 = -1 * CELL_SIZE + HALF_CELL;
  const double farEdge81 = -81 * CELL_SIZE + HALF_CELL;
  const double pastByRounding = std::nextafter(farEdge1 + step1, 1.0);
  const struct {
    const char *what;
    int key;
    bool alongX;
    int size, speed;
    double step, camera;
    int endCell;
  } cases[] = {
      {"on the near edge, x", A, true, 10, 1, step1, HALF_CELL - step1, 0},
      {"on the near edge, y", S, false, 10, 1, step1, HALF_CELL - step1, 0},
      {"on the far edge, x", D, true, 81, 200, -step200, farEdge81 + step200, 80},
      {"on the far edge, y", W, false, 81, 200, -step200, farEdge81 + step200, 80},
      {"inside the far edge, cell beyond, x", D, true, 1, 1, -step1, pastByRounding, 1},
      {"inside the far edge, cell beyond, y", W, false, 1, 1, -step1, pastByRounding, 1},
  };
  for (const auto &c : cases) {
    SetUp();
    X_SIZE = Y_SIZE = c.size;
    for (int x = 0; x <= c.size; ++x)
      for (int y = 0; y <= c.size; ++y)
        map[x][y] = CELL_FLOOR;
    PCSpeed = c.speed;
    const double end = c.camera + c.step;
    const double edge = c.step > 0 ? HALF_CELL : -c.size * CELL_SIZE + HALF_CELL;
    ASSERT_TRUE(c.endCell == c.size ? end > edge : end == edge) << c.what;
    ASSERT_EQ(PlayerCell(c.camera, c.step), c.endCell) << c.what;
    cam.position.set(c.alongX ? c.camera : 0, c.alongX ? 0 : c.camera, 0);
    Hold({c.key}, 1);
    EXPECT_EQ(cam.position.x, c.alongX ? c.camera : 0) << c.what;
    EXPECT_EQ(cam.position.y, c.alongX ? 0 : c.camera) << c.what;
  }
}

TEST_F(Rules, WallAheadStopsThePlayerInTheLastFreeCell) {
  map[1][0] = CELL_WALL;
  Hold({D}, 50);
  EXPECT_LT(PlayerX(), 0.1);
  EXPECT_GT(PlayerX(), 0.1 - STEP);
}

TEST_F(Rules, DiagonalMoveIntoAWallIsRefusedWhole) {
  map[1][1] = CELL_WALL;
  PlacePlayer(0.095, 0.095);
  Hold({D, W}, 1);
  EXPECT_EQ(PlayerX(), 0.095);
  EXPECT_EQ(PlayerY(), 0.095);
  Hold({D}, 1);
  EXPECT_NEAR(PlayerX(), 0.105, 1e-7);
  EXPECT_EQ(PlayerY(), 0.095);
}

TEST_F(Rules, WallStartCellHoldsSlowPlayersOnly) {
  map[0][0] = CELL_WALL;
  Hold({D}, 5);
  Hold({W}, 5);
  Hold({A}, 5);
  Hold({S}, 5);
  EXPECT_EQ(PlayerX(), 0.0);
  EXPECT_EQ(PlayerY(), 0.0);

  PCSpeed = 100; // the single-precision 0.1 is just above 0.1: the step ends in cell 1
  Hold({D}, 1);
  EXPECT_GT(PlayerX(), 0.1);
}

TEST_F(Rules, CellsBeyondTheGridInUseAreSolidWhateverTheTableHolds) {
  // With steps of 0.125 a 3 cell grid is left exactly on its outer edge, where the cell index
  // rounds to 3; stale floor values there must not let the player through.
  X_SIZE = 3;
  Y_SIZE = 3;
  map[3][0] = CELL_FLOOR;
  map[0][3] = CELL_FLOOR;
  PCSpeed = 125;
  Hold({D}, 10);
  EXPECT_EQ(PlayerX(), 0.375);
  PlacePlayer(0, 0);
  Hold({W}, 10);
  EXPECT_EQ(PlayerY(), 0.375);
}

class Encounters : public Rules {
protected:
  void SetUp() override {
    Rules::SetUp();
    NUMBER_ENTITIES = 2;
    entities[0] = {1, 0, 3};
    entities[1] = {2, 0, 5};
    NUMBER_ENEMIES = 1;
  }
};

TEST_F(Encounters, FoodMakesThePlayerStrongerAndDisappears) {
  PlacePlayer(0.2, 0.0);
  Input();
  EXPECT_EQ(PCStrength, 1);
  EXPECT_EQ(SPENT_STRENGTH, -1) << "the mark the world printer and the tests' worlds show";
  EXPECT_EQ(entities[0].strength, SPENT_STRENGTH);
  Input();
  EXPECT_EQ(PCStrength, 1) << "a creature is met once";
}

TEST_F(Encounters, EnemyOfEqualStrengthIsDefeatedAStrongerOneEndsTheGame) {
  PCStrength = 5;
  PlacePlayer(0.4, 0.0);
  Input();
  EXPECT_EQ(NUMBER_ENEMIES, 0);
  EXPECT_FALSE(bQuit);
  EXPECT_EQ(PCStrength, 5);
  EXPECT_EQ(entities[1].strength, SPENT_STRENGTH);

  SetUp();
  PCStrength = 4;
  PlacePlayer(0.4, 0.0);
  Input();
  EXPECT_EQ(NUMBER_ENEMIES, 0);
  EXPECT_TRUE(bQuit);
}

TEST_F(Encounters, LosingFrameStillSettlesTheRemainingSlots) {
  entities[0] = {2, 0, 9};
  entities[1] = {2, 0, 0};
  NUMBER_ENEMIES = 1;
  PlacePlayer(0.4, 0.0);
  Input();
  EXPECT_TRUE(bQuit);
  EXPECT_EQ(PCStrength, 1);
  EXPECT_EQ(entities[1].strength, SPENT_STRENGTH);
}

TEST_F(Encounters, MeetingNeedsThePlayerStrictlyInsideTheCreaturesCell) {
  const struct {
    double x, y;
    bool met;
  } cases[] = {
      {0.2, 0.0, true},   {0.1, 0.0, false},    {0.3, 0.0, false},        {0.2, 0.1, false},
      {0.2, -0.1, false}, {0.10001, 0.0, true}, {0.29999, 0.09999, true},
  };
  for (const auto &c : cases) {
    SetUp();
    PlacePlayer(c.x, c.y);
    Input();
    EXPECT_EQ(PCStrength == 1, c.met) << "player at " << c.x << ", " << c.y;
  }
}

TEST_F(Encounters, MetCreaturesAndMovesAreIndependent) {
  // The encounter pass runs whether or not the move was refused.
  map[2][0] = CELL_WALL;
  PlacePlayer(0.2, 0.0);
  Hold({D}, 30);
  EXPECT_EQ(PCStrength, 1);
  EXPECT_LT(PlayerX(), 0.3);
}

} // namespace
