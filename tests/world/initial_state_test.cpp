// The world at process start, before anything has run, the same world after ResetWorld, and the two
// value classes.
#include <gtest/gtest.h>

#include "world/settings.h"
#include "world/world.h"

namespace {

// Both cases below use this one list, so the state at start-up and the state ResetWorld leaves are
// held to the same values; the map check asserts, so the first nonzero cell ends the case.
void ExpectTheStartUpState() {
  EXPECT_FALSE(bQuit);
  for (bool key : keys)
    EXPECT_FALSE(key);
  EXPECT_EQ(PCStrength, 0);
  EXPECT_EQ(PCSpeed, 0);
  for (const auto &column : map)
    for (int cell : column)
      ASSERT_EQ(cell, 0);
  for (const Entity &creature : entities) {
    EXPECT_EQ(creature.x, 0);
    EXPECT_EQ(creature.y, 0);
    EXPECT_EQ(creature.strength, 0);
  }
  EXPECT_EQ(X_SIZE, 0);
  EXPECT_EQ(Y_SIZE, 0);
  EXPECT_EQ(ZOOM, 0.0f);
  EXPECT_EQ(NUMBER_ENTITIES, 0);
  EXPECT_EQ(NUMBER_ENEMIES, 0);
  EXPECT_EQ(worldRandState, 1u) << "the random sequence starts where ResetWorld puts it";
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(cam.position[c], 0.0);
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(cam.orientation.row[r][c], 0.0);
  }
  EXPECT_EQ(PI, 3.141592653589793);
}

} // namespace

TEST(InitialState, EveryWorldVariableStartsAtZeroAndTheSequenceAtOne) { ExpectTheStartUpState(); }

// Each case runs in a process of its own, so this world is dirtied from the start-up state.
TEST(InitialState, ResetWorldPutsEveryVariableBack) {
  bQuit = true;
  keys['W'] = true;
  PCStrength = 7;
  // Each setting is written through whichever pointer it has, whole or real, so a setting that
  // ResetWorld leaves alone fails the check.
  for (const SettingFacts &setting : SETTINGS) {
    if (setting.whole != nullptr) {
      *setting.whole = 5;
    } else {
      *setting.real = 5;
    }
  }
  // The last cell and last slot lie beyond any grid or count in use, so a reset of only the part
  // in use would be caught.
  map[MAP_DIM - 1][MAP_DIM - 1] = 1;
  entities[MAX_ENTITIES - 1] = Entity{3, 4, 5};
  NUMBER_ENEMIES = 9;
  (void)WorldRand();
  cam.position.set(1, 2, 3);
  cam.orientation.init();

  ResetWorld();
  ExpectTheStartUpState();
}

TEST(ValueClasses, SetAndInit) {
  Vector vector{};
  vector.set(1, 2, 3);
  EXPECT_EQ(vector.x, 1.0);
  EXPECT_EQ(vector.y, 2.0);
  EXPECT_EQ(vector.z, 3.0);
  EXPECT_EQ(vector[0], 1.0);
  EXPECT_EQ(vector[1], 2.0);
  EXPECT_EQ(vector[2], 3.0);

  Matrix matrix{};
  // A row dirtied first shows that init writes every element, not only the diagonal.
  matrix.row[1].set(7, 7, 7);
  matrix.init();
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(matrix.row[i / 3][i % 3], identity[i]) << "element " << i;
}
