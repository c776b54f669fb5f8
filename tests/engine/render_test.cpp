// Render drawn into a headless frame and read back: colours, sizes, the camera and the depth range.
#include <cmath>
#include <iterator>
#include <string>

#include "engine/engine.h"
#include "engine_fixture.h"
#include "world/world.h"

namespace {

using RenderTest = EngineFrameTest;

// How many pixels in a row, through (column, row), show the colour without a break.
int RunWidth(const Frame &frame, int column, int row, const Colour &colour) {
  int left = column;
  while (left > 0 && ShowsColour(frame.at(left - 1, row), colour))
    --left;
  int right = column;
  while (right + 1 < frame.width && ShowsColour(frame.at(right + 1, row), colour))
    ++right;
  return right - left + 1;
}

// Pixels per world unit on the view plane at ZOOM 1 of the test frame.
double PixelsPerUnit() { return (EngineFrameTest::HEIGHT / 2.0) / ViewSlope(); }

TEST_F(RenderTest, PlayerIsALightGreySquareHalfACellWideAtTheCentre) {
  const Frame frame = Draw();
  EXPECT_TRUE(ShowsColour(frame.at(WIDTH / 2, HEIGHT / 2), PLAYER_GREY));
  EXPECT_TRUE(ShowsColour(AtView(frame, 0.04, 0.04), PLAYER_GREY));
  EXPECT_TRUE(ShowsColour(AtView(frame, -0.04, -0.04), PLAYER_GREY));
  EXPECT_TRUE(ShowsColour(AtView(frame, 0.06, 0), BLACK));
  EXPECT_TRUE(ShowsColour(AtView(frame, 0, -0.06), BLACK));
  EXPECT_TRUE(ShowsColour(frame.at(0, 0), BLACK));
  EXPECT_TRUE(ShowsColour(frame.at(WIDTH - 1, HEIGHT - 1), BLACK));
  EXPECT_NEAR(RunWidth(frame, WIDTH / 2, HEIGHT / 2, PLAYER_GREY), 0.1 * PixelsPerUnit(), 1.0);
}

TEST_F(RenderTest, FloorIsGreyWhileWallsAndEverythingOutsideTheGridStayBlack) {
  FillFloor(3, 3);
  map[0][0] = CELL_WALL;
  map[2][1] = 2;          // neither floor nor wall: not drawn
  map[3][1] = CELL_FLOOR; // beyond X_SIZE
  map[1][3] = CELL_FLOOR; // beyond Y_SIZE
  PutPlayerOnCell(1, 1);
  const Frame frame = Draw();

  struct Case {
    int x;
    int y;
    Colour colour;
  };
  const Case cases[] = {
      {0, 1, FLOOR_GREY}, {1, 2, FLOOR_GREY}, {2, 2, FLOOR_GREY}, {1, 0, FLOOR_GREY}, {0, 0, BLACK},
      {2, 1, BLACK},      {3, 1, BLACK},      {1, 3, BLACK},      {-1, 1, BLACK},     {1, -1, BLACK},
  };
  for (const Case &c : cases) {
    // The cell's centre, seen from the player in cell (1, 1).
    const double viewX = CELL_SIZE * (c.x - 1);
    const double viewY = CELL_SIZE * (c.y - 1);
    EXPECT_TRUE(ShowsColour(AtView(frame, viewX, viewY), c.colour)) << "cell " << c.x << ", " << c.y;
  }
  // The player covers the floor under it, and the floor around it shows.
  EXPECT_TRUE(ShowsColour(AtView(frame, 0, 0), PLAYER_GREY));
  EXPECT_TRUE(ShowsColour(AtView(frame, 0.07, 0.07), FLOOR_GREY));
  // One cell of floor is a fifth of a world unit wide: cells (0, 2) to (2, 2) make one grey run.
  EXPECT_NEAR(RunWidth(frame, WIDTH / 2, static_cast<int>(HEIGHT / 2 + 0.2 * PixelsPerUnit()), FLOOR_GREY),
              0.6 * PixelsPerUnit(), 1.0);
}

TEST_F(RenderTest, CreaturesAreHalfCellMarkersBrownForFoodAndGreenForEnemies) {
  FillFloor(3, 3);
  PutPlayerOnCell(1, 1);
  PutCreature(0, 0, 1, 2);
  PutCreature(1, 2, 1, 7);
  const Frame frame = Draw();
  const int row = HEIGHT / 2;
  const int foodColumn = static_cast<int>(WIDTH / 2 - 0.2 * PixelsPerUnit());
  const int enemyColumn = static_cast<int>(WIDTH / 2 + 0.2 * PixelsPerUnit());
  EXPECT_TRUE(ShowsColour(frame.at(foodColumn, row), FOOD_BROWN));
  EXPECT_TRUE(ShowsColour(frame.at(enemyColumn, row), ENEMY_GREEN));
  EXPECT_NEAR(RunWidth(frame, foodColumn, row, FOOD_BROWN), 0.1 * PixelsPerUnit(), 1.0);
  EXPECT_NEAR(RunWidth(frame, enemyColumn, row, ENEMY_GREEN), 0.1 * PixelsPerUnit(), 1.0);
  // Floor shows round each marker.
  EXPECT_TRUE(ShowsColour(AtView(frame, -0.2, 0.07), FLOOR_GREY));
  EXPECT_TRUE(ShowsColour(AtView(frame, 0.2, -0.07), FLOOR_GREY));
}

TEST_F(RenderTest, CreatureColourFollowsStrengthAndSpentCreaturesAreNotDrawn) {
  FillFloor(5, 3);
  PutPlayerOnCell(2, 1);
  struct Case {
    int strength;
    Colour colour;
  };
  const Case cases[] = {
      {0, FOOD_BROWN}, {4, FOOD_BROWN}, {5, ENEMY_GREEN}, {9, ENEMY_GREEN}, {SPENT_STRENGTH, FLOOR_GREY}};
  for (const Case &c : cases) {
    PutCreature(0, 1, 2, c.strength);
    const Frame frame = Draw();
    EXPECT_TRUE(ShowsColour(AtView(frame, -0.2, 0.2), c.colour)) << "strength " << c.strength;
  }
  // A slot past NUMBER_ENTITIES is not drawn, whatever it holds.
  PutCreature(0, 1, 2, SPENT_STRENGTH);
  entities[1] = Entity{3, 2, 3};
  NUMBER_ENTITIES = 1;
  EXPECT_TRUE(ShowsColour(AtView(Draw(), 0.2, 0.2), FLOOR_GREY));
}

TEST_F(RenderTest, CreaturesCoverThePlayerOnItsCell) {
  FillFloor(3, 3);
  PutPlayerOnCell(1, 1);
  PutCreature(0, 1, 1, 3);
  EXPECT_TRUE(ShowsColour(AtView(Draw(), 0, 0), FOOD_BROWN));
}

TEST_F(RenderTest, WithNoEnemyLeftTheFloorTurnsLightBlueAndThePlayerRed) {
  FillFloor(3, 3);
  PutPlayerOnCell(1, 1);
  PutCreature(0, 0, 1, 1);
  struct Case {
    int enemies;
    Colour floor;
    Colour player;
  };
  const Case cases[] = {
      {1, FLOOR_GREY, PLAYER_GREY}, {0, FLOOR_LIGHT_BLUE, PLAYER_RED}, {-3, FLOOR_LIGHT_BLUE, PLAYER_RED}};
  for (const Case &c : cases) {
    NUMBER_ENEMIES = c.enemies;
    const Frame frame = Draw();
    EXPECT_TRUE(ShowsColour(AtView(frame, 0.2, 0.2), c.floor)) << "NUMBER_ENEMIES " << c.enemies;
    EXPECT_TRUE(ShowsColour(AtView(frame, 0, 0), c.player)) << "NUMBER_ENEMIES " << c.enemies;
    EXPECT_TRUE(ShowsColour(AtView(frame, -0.2, 0), FOOD_BROWN)) << "NUMBER_ENEMIES " << c.enemies;
  }
}

TEST_F(RenderTest, CameraShiftsFloorAndCreaturesWhileThePlayerStaysCentred) {
  // Two floor cells side by side, food on the right one.
  FillFloor(2, 1);
  PutCreature(0, 1, 0, 1);
  struct Case {
    double camX;
    double camY;
  };
  const Case cases[] = {{0, 0}, {-0.2, 0.1}, {0.15, -0.25}};
  for (const Case &c : cases) {
    cam.position.set(c.camX, c.camY, 0);
    const Frame frame = Draw();
    // Cell (x, 0) is seen at (0.2x + camX, camY); its corners are 0.1 away.
    EXPECT_TRUE(ShowsColour(AtView(frame, 0, 0), PLAYER_GREY)) << "camera " << c.camX << ", " << c.camY;
    EXPECT_TRUE(ShowsColour(AtView(frame, c.camX - 0.07, c.camY + 0.07), FLOOR_GREY))
        << "camera " << c.camX << ", " << c.camY;
    EXPECT_TRUE(ShowsColour(AtView(frame, 0.2 + c.camX, c.camY + 0.03), FOOD_BROWN))
        << "camera " << c.camX << ", " << c.camY;
    EXPECT_TRUE(ShowsColour(AtView(frame, 0.2 + c.camX + 0.07, c.camY - 0.07), FLOOR_GREY))
        << "camera " << c.camX << ", " << c.camY;
    EXPECT_TRUE(ShowsColour(AtView(frame, c.camX - 0.13, c.camY), BLACK))
        << "camera " << c.camX << ", " << c.camY;
    EXPECT_TRUE(ShowsColour(AtView(frame, c.camX + 0.1, c.camY + 0.13), BLACK))
        << "camera " << c.camX << ", " << c.camY;
  }
}

TEST_F(RenderTest, ZoomOutsideTheDepthRangeGivesABlackFrame) {
  FillFloor(40, 40);
  PutPlayerOnCell(20, 20);
  PutCreature(0, 21, 20, 2);
  PutCreature(1, 20, 21, 8);
  for (const float zoom : {0.0f, -1.0f, -250.0f, 0.0005f, 100.5f, 101.0f, 1000.0f}) {
    ZOOM = zoom;
    const Frame frame = Draw();
    int lit = 0;
    for (std::size_t at = 0; at < frame.rgba.size(); at += 4)
      if (frame.rgba[at] != 0 || frame.rgba[at + 1] != 0 || frame.rgba[at + 2] != 0)
        ++lit;
    EXPECT_EQ(lit, 0) << "ZOOM " << zoom;
  }
  // Up to the far plane itself the world still shows (100 is the largest whole ZOOM that does, as the
  // README and HOWTOPLAY.txt tell players): the grid is about 20 pixels across.
  for (const float zoom : {99.0f, 100.0f}) {
    ZOOM = zoom;
    const Frame frame = Draw();
    EXPECT_TRUE(ShowsColour(frame.at(WIDTH / 2 + 4, HEIGHT / 2 + 4), FLOOR_GREY)) << "ZOOM " << zoom;
  }
}

} // namespace

// The colours the README's table promises, as 8-bit channels, under the names the probes and scripts
// use: a changed palette, or a colour missing from the named table, shows here first.
TEST(Palette, BytesAreTheColoursPlayersAreTold) {
  const struct {
    const char *name;
    Colour colour;
    int r, g, b;
  } cases[] = {
      {"BLACK", BLACK, 0, 0, 0},
      {"FLOOR_GREY", FLOOR_GREY, 102, 102, 102},
      {"FLOOR_LIGHT_BLUE", FLOOR_LIGHT_BLUE, 102, 102, 255},
      {"PLAYER_GREY", PLAYER_GREY, 178, 178, 178},
      {"PLAYER_RED", PLAYER_RED, 255, 0, 0},
      {"FOOD_BROWN", FOOD_BROWN, 153, 64, 0},
      {"ENEMY_GREEN", ENEMY_GREEN, 0, 255, 0},
  };
  ASSERT_EQ(std::size(PALETTE), std::size(cases));
  for (const auto &c : cases) {
    EXPECT_EQ(ChannelByte(c.colour.r), c.r) << c.name;
    EXPECT_EQ(ChannelByte(c.colour.g), c.g) << c.name;
    EXPECT_EQ(ChannelByte(c.colour.b), c.b) << c.name;
    int named = 0;
    for (const NamedColour &entry : PALETTE)
      if (std::string(entry.name) == c.name) {
        ++named;
        EXPECT_EQ(ChannelByte(entry.colour.r), c.r) << c.name;
        EXPECT_EQ(ChannelByte(entry.colour.g), c.g) << c.name;
        EXPECT_EQ(ChannelByte(entry.colour.b), c.b) << c.name;
      }
    EXPECT_EQ(named, 1) << c.name << " in the named palette";
  }
}
