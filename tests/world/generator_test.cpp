// The game's random sequence, and InitMap drawing from it: the invariants of the placed world, strengths and
// enemy counts, and one world for the same settings whatever else has drawn from the C library's rand.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testbed/temp_folder.h"
#include "world/world.h"
#include "world_tool_path.h"

namespace {

int CountEligibleCells() {
  int count = 0;
  for (int x = 0; x < X_SIZE; ++x)
    for (int y = 0; y < Y_SIZE; ++y)
      if (map[x][y] == CELL_FLOOR && !(x == 0 && y == 0))
        ++count;
  return count;
}

// The Windows runtime's rand when never seeded (msvcrt.dll under Wine gives these), which the game's
// sequence is; its state wraps from the second number on, and the thousandth shows that it keeps on.
TEST(WorldRandSequence, IsTheUnseededWindowsRandFromTheStartAndAgainAfterAReset) {
  const std::vector<int> first = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int run = 0; run < 2; ++run) {
    ResetWorld();
    std::vector<int> drawn;
    for (std::size_t i = 0; i < first.size(); ++i)
      drawn.push_back(WorldRand());
    EXPECT_EQ(drawn, first) << "run " << run;
    for (int i = 10; i < 999; ++i)
      WorldRand();
    EXPECT_EQ(WorldRand(), 12249) << "run " << run;
  }
}

struct GeneratorCase {
  int xSize, ySize, requested;
};

class Generator : public testing::TestWithParam<GeneratorCase> {};

TEST_P(Generator, PlacesCreaturesOnDistinctFreeFloorCells) {
  const GeneratorCase &c = GetParam();
  ResetWorld();
  X_SIZE = c.xSize;
  Y_SIZE = c.ySize;
  NUMBER_ENTITIES = c.requested;
  InitMap();

  for (int x = 0; x < X_SIZE; ++x)
    for (int y = 0; y < Y_SIZE; ++y)
      ASSERT_TRUE(map[x][y] == CELL_WALL || map[x][y] == CELL_FLOOR);
  const int expected = std::min(c.requested, CountEligibleCells());
  ASSERT_EQ(NUMBER_ENTITIES, expected);

  std::set<std::pair<int, int>> taken;
  int enemies = 0;
  for (int i = 0; i < NUMBER_ENTITIES; ++i) {
    const Entity &creature = entities[i];
    ASSERT_GE(creature.x, 0);
    ASSERT_LT(creature.x, X_SIZE);
    ASSERT_GE(creature.y, 0);
    ASSERT_LT(creature.y, Y_SIZE);
    EXPECT_FALSE(creature.x == 0 && creature.y == 0) << "slot " << i;
    EXPECT_EQ(map[creature.x][creature.y], CELL_FLOOR) << "slot " << i;
    EXPECT_TRUE(taken.insert({creature.x, creature.y}).second) << "slot " << i << " shares a cell";
    EXPECT_EQ(creature.strength, 10 * i / NUMBER_ENTITIES) << "slot " << i;
    enemies += IsEnemy(creature.strength);
  }
  EXPECT_EQ(enemies, NUMBER_ENTITIES / 2);
  EXPECT_EQ(NUMBER_ENEMIES, enemies);
}

INSTANTIATE_TEST_SUITE_P(Settings, Generator,
                         testing::Values(GeneratorCase{40, 30, 20}, GeneratorCase{250, 250, 50},
                                         GeneratorCase{3, 3, 50}, GeneratorCase{2, 1, 50},
                                         GeneratorCase{1, 1, 5}, GeneratorCase{0, 10, 5},
                                         GeneratorCase{10, 0, 5}, GeneratorCase{7, 5, 0},
                                         GeneratorCase{250, 1, 1}));

TEST(GeneratorStrengths, RiseWithTheSlotFromFoodToEnemies) {
  const std::vector<int> twenty = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9};
  const std::vector<int> five = {0, 2, 4, 6, 8};
  for (const auto &expected : {twenty, five, std::vector<int>{0}}) {
    ResetWorld();
    X_SIZE = 40;
    Y_SIZE = 30;
    NUMBER_ENTITIES = static_cast<int>(expected.size());
    InitMap();
    std::vector<int> strengths;
    for (int i = 0; i < NUMBER_ENTITIES; ++i)
      strengths.push_back(entities[i].strength);
    EXPECT_EQ(strengths, expected);
    EXPECT_EQ(NUMBER_ENEMIES, NUMBER_ENTITIES / 2);
  }
}

TEST(GeneratorEnemies, CountAddsToThePreviousValue) {
  ResetWorld();
  X_SIZE = 40;
  Y_SIZE = 30;
  NUMBER_ENTITIES = 20;
  NUMBER_ENEMIES = 3;
  InitMap();
  EXPECT_EQ(NUMBER_ENEMIES, 13);
}

std::string RunCommand(const std::string &command) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  std::array<char, 4096> buffer;
  std::size_t read;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), read);
  pclose(pipe);
  return output;
}

// A path as one word of the shell command popen runs, whatever folder the build is in (spaces,
// quotes).
std::string ShellQuoted(const std::string &path) {
  std::string quoted = "'";
  for (const char c : path)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TEST(GeneratorProcesses, SameSettingsGiveTheSameWorldInEveryProcess) {
  TempFolder folder;
  folder.Write("setup.txt", "60\n45\n3\n50\n10\n");
  const std::string first = RunCommand(ShellQuoted(QUORVALE_WORLD_TOOL));
  const std::string second = RunCommand(ShellQuoted(QUORVALE_WORLD_TOOL));
  ASSERT_NE(first.find("settings 60 45 3 50 10"), std::string::npos) << first.substr(0, 200);
  EXPECT_NE(first.find("creature 49 "), std::string::npos);
  EXPECT_EQ(first, second);
}

// The world the game makes in-process, as the world tool prints its grid: the top row first.
std::string GridRows() {
  std::string rows;
  for (int y = Y_SIZE - 1; y >= 0; --y) {
    char label[16];
    std::snprintf(label, sizeof label, "row %3d ", y);
    rows += label;
    for (int x = 0; x < X_SIZE; ++x)
      rows += map[x][y] == CELL_FLOOR ? '.' : '#';
    rows += '\n';
  }
  return rows;
}

// An OpenGL driver may draw from the C library's rand while the context is made (Mesa does, 50
// times, when its shader cache is new): the world is still the one a fresh process makes.
TEST(GeneratorProcesses, DrawsFromTheCLibrarysRandLeaveTheWorldAlone) {
  TempFolder folder;
  folder.Write("setup.txt", "30\n20\n3\n10\n10\n");
  const std::string fresh = RunCommand(ShellQuoted(QUORVALE_WORLD_TOOL));
  const std::size_t rows = fresh.find("row ");
  ASSERT_NE(rows, std::string::npos) << fresh.substr(0, 200);
  for (int draw = 0; draw < 50; ++draw)
    std::rand();
  ResetWorld();
  LoadGameModules();
  InitMap();
  EXPECT_EQ(GridRows(), fresh.substr(rows));
}

} // namespace
