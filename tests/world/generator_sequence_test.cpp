// InitMap under a scripted sequence: which numbers it draws, in which order, and that no sequence can
// keep it from finishing. This binary replaces the game's WorldRand with the script below.
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "world/world.h"

namespace {

std::vector<int> script;
std::size_t draws = 0;
int afterScript = 0;

void Script(std::vector<int> values, int then) {
  script = std::move(values);
  draws = 0;
  afterScript = then;
}

} // namespace

int WorldRand() {
  const int value = draws < script.size() ? script[draws] : afterScript;
  ++draws;
  return value;
}

namespace {

TEST(GeneratorDraws, OneNumberPerCellColumnByColumnAndTwoPerAttempt) {
  ResetWorld();
  map[2][0] = 7; // outside the grid in use: left alone
  map[0][3] = 7;
  X_SIZE = 2;
  Y_SIZE = 3;
  NUMBER_ENTITIES = 2;
  // Grid, x outer and y inner: (0,0) 30 wall, (0,1) 31 floor, (0,2) 0 wall, (1,0) 99 floor,
  // (1,1) 131 floor, (1,2) 230 wall. Then attempts: (0,0) refused, (0,2) wall, (1,1) slot 0,
  // (1,1) again taken, (0,1) slot 1.
  Script({30, 31, 0, 99, 131, 230, 0, 0, 2, 5, 3, 1, 1, 4, 4, 7}, 0);
  InitMap();

  EXPECT_EQ(map[0][0], CELL_WALL);
  EXPECT_EQ(map[0][1], CELL_FLOOR);
  EXPECT_EQ(map[0][2], CELL_WALL);
  EXPECT_EQ(map[1][0], CELL_FLOOR);
  EXPECT_EQ(map[1][1], CELL_FLOOR);
  EXPECT_EQ(map[1][2], CELL_WALL);
  EXPECT_EQ(map[2][0], 7);
  EXPECT_EQ(map[0][3], 7);

  EXPECT_EQ(draws, 16u);
  ASSERT_EQ(NUMBER_ENTITIES, 2);
  EXPECT_EQ(entities[0].x, 1);
  EXPECT_EQ(entities[0].y, 1);
  EXPECT_EQ(entities[0].strength, 0);
  EXPECT_EQ(entities[1].x, 0);
  EXPECT_EQ(entities[1].y, 1);
  EXPECT_EQ(entities[1].strength, 5);
  EXPECT_EQ(NUMBER_ENEMIES, 1);
}

TEST(GeneratorDraws, NoCreaturesOrNoCellsDrawNothingMore) {
  ResetWorld();
  X_SIZE = 4;
  Y_SIZE = 4;
  Script({}, 99);
  InitMap();
  EXPECT_EQ(draws, 16u);
  EXPECT_EQ(NUMBER_ENEMIES, 0);

  for (int axis = 0; axis < 2; ++axis) {
    ResetWorld();
    X_SIZE = axis == 0 ? 0 : 5;
    Y_SIZE = axis == 0 ? 5 : 0;
    NUMBER_ENTITIES = 10;
    Script({}, 99);
    InitMap();
    EXPECT_EQ(draws, 0u);
    EXPECT_EQ(NUMBER_ENTITIES, 0);
    EXPECT_EQ(NUMBER_ENEMIES, 0);
  }
}

TEST(GeneratorLimits, FewerFreeCellsThanCreaturesPlacesWhatFits) {
  ResetWorld();
  X_SIZE = 2;
  Y_SIZE = 2;
  NUMBER_ENTITIES = 5;
  // Floor everywhere but (1,1): two eligible cells, since (0,0) never is.
  Script({99, 99, 99, 0, 1, 0, 0, 1}, 0);
  InitMap();
  ASSERT_EQ(NUMBER_ENTITIES, 2);
  EXPECT_EQ(entities[0].x, 1);
  EXPECT_EQ(entities[0].y, 0);
  EXPECT_EQ(entities[0].strength, 0);
  EXPECT_EQ(entities[1].x, 0);
  EXPECT_EQ(entities[1].y, 1);
  EXPECT_EQ(entities[1].strength, 5);
  EXPECT_EQ(NUMBER_ENEMIES, 1);
}

TEST(GeneratorLimits, SequenceThatOnlyHitsTheStartCellStillFinishes) {
  ResetWorld();
  X_SIZE = 3;
  Y_SIZE = 3;
  NUMBER_ENTITIES = 4;
  // All floor, then every attempt lands on (0,0) and is refused.
  Script(std::vector<int>(9, 99), 0);
  InitMap();
  ASSERT_EQ(NUMBER_ENTITIES, 4);
  const int expected[4][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(entities[i].x, expected[i][0]) << "slot " << i;
    EXPECT_EQ(entities[i].y, expected[i][1]) << "slot " << i;
  }
  EXPECT_EQ(NUMBER_ENEMIES, 2);
  // Nine for the grid, then two a draw: each slot gives up after 100000 refused attempts and takes the
  // first free cell on the next one, and counts its attempts afresh.
  EXPECT_EQ(draws, 9u + 4u * 2u * 100001u);
}

} // namespace
