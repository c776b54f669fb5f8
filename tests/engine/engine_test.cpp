// EngineStart's GL state, projection and world set-up, and EngineCycle's order of rules and drawing.
#include <cmath>

#include "engine/engine.h"
#include "engine/gl.h"
#include "engine_fixture.h"
#include "platform/headless/headless_context.h"
#include "world/keys.h"
#include "world/world.h"

namespace {

class EngineStartTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetWorld();
    ASSERT_TRUE(HeadlessContextCreate(64, 40)) << "no headless OpenGL context";
  }
  void TearDown() override { HeadlessContextDestroy(); }
};

TEST_F(EngineStartTest, SetsTheProjectionTheDepthTestAndResetsTheCamera) {
  for (const float aspect : {1.6f, 1.0f, 2.4f}) {
    // Leave junk everywhere EngineStart has to replace.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 0, 0, 1);
    glMatrixMode(GL_PROJECTION);
    cam.position.set(1, 2, 3);
    cam.orientation.row[0].set(0, 0, 0);
    cam.orientation.row[2].set(5, 0, 0);

    StartEngineWithSetup(aspect, "40\n30\n3\n20\n10\n");

    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // A symmetric frustum: x scale n/w, y scale n/h, and the 45 degree field of view gives n/h = 1/tan(22.5).
    // The numbers players are told, written out rather than taken from the engine's names, so that a
    // changed name fails here.
    const float yScale = projection[5];
    EXPECT_NEAR(yScale, 1 / std::tan(PI / 8), 1e-5) << "aspect " << aspect;
    EXPECT_NEAR(yScale / projection[0], aspect, 1e-6 * aspect) << "aspect " << aspect;
    const double nearPlane = 0.001, farPlane = 100;
    EXPECT_NEAR(projection[10], -(farPlane + nearPlane) / (farPlane - nearPlane), 1e-6);
    EXPECT_NEAR(projection[14], -2 * farPlane * nearPlane / (farPlane - nearPlane), 1e-8);
    EXPECT_EQ(projection[11], -1.0f);
    for (const int zero : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15})
      EXPECT_EQ(projection[zero], 0.0f) << "projection element " << zero << ", aspect " << aspect;

    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(modelView[i], i % 5 == 0 ? 1.0f : 0.0f) << "model-view element " << i;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depthFunction = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    EXPECT_EQ(depthFunction, GL_LEQUAL);
    GLfloat clearDepth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_EQ(clearDepth, 1.0f);
    GLint hint = 0;
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
    EXPECT_EQ(hint, GL_NICEST);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(cam.position.x, 0);
    EXPECT_EQ(cam.position.y, 0);
    EXPECT_EQ(cam.position.z, 0);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(cam.orientation.row[r][c], r == c ? 1 : 0) << "orientation " << r << ", " << c;
  }
}

TEST_F(EngineStartTest, ReadsSetupFromTheWorkingFolderAndGeneratesTheWorld) {
  StartEngineWithSetup(1.6f, "12\n9\n3\n6\n10\n");
  EXPECT_EQ(X_SIZE, 12);
  EXPECT_EQ(Y_SIZE, 9);
  EXPECT_EQ(ZOOM, 3.0f);
  EXPECT_EQ(NUMBER_ENTITIES, 6);
  EXPECT_EQ(PCSpeed, 10);
  int floor = 0;
  for (int x = 0; x < X_SIZE; ++x)
    for (int y = 0; y < Y_SIZE; ++y)
      floor += map[x][y] == CELL_FLOOR;
  EXPECT_GT(floor, 0);
  for (int i = 0; i < NUMBER_ENTITIES; ++i)
    EXPECT_EQ(map[entities[i].x][entities[i].y], CELL_FLOOR) << "creature " << i;
}

using EngineCycleTest = EngineFrameTest;

TEST_F(EngineCycleTest, AppliesTheRulesBeforeDrawing) {
  // Food on the player's cell: the rules eat it, so the frame shows the player, not the food.
  FillFloor(3, 3);
  PutPlayerOnCell(1, 1);
  PutCreature(0, 1, 1, 2);
  EngineCycle();
  const Frame frame = ReadFrame(WIDTH, HEIGHT);
  EXPECT_EQ(PCStrength, 1);
  EXPECT_EQ(entities[0].strength, SPENT_STRENGTH);
  EXPECT_TRUE(ShowsColour(AtView(frame, 0, 0), PLAYER_GREY));

  // A held key moves the camera in the same frame: one floor cell, seen moved half a cell left.
  ResetWorld();
  cam.orientation.init();
  ZOOM = 1;
  NUMBER_ENEMIES = 1;
  FillFloor(2, 1);
  map[1][0] = CELL_WALL;
  PutPlayerOnCell(0, 0);
  PCSpeed = 50;
  keys[KEY_A] = true; // the view moves right, the player left, up to the cell's edge
  EngineCycle();
  EXPECT_NEAR(cam.position.x, 0.05, 1e-6);
  const Frame moved = ReadFrame(WIDTH, HEIGHT);
  EXPECT_TRUE(ShowsColour(AtView(moved, 0.12, 0), FLOOR_GREY));
  EXPECT_TRUE(ShowsColour(AtView(moved, -0.08, 0), BLACK));
}

TEST_F(EngineCycleTest, WithNothingToDoDrawsAFrameAndChangesNothing) {
  FillFloor(3, 3);
  PutPlayerOnCell(1, 1);
  PutCreature(0, 0, 1, 2);
  PutCreature(1, 2, 1, 7);
  NUMBER_ENEMIES = 1;
  PCSpeed = 10;
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EngineCycle();
  const Frame frame = ReadFrame(WIDTH, HEIGHT);
  EXPECT_TRUE(ShowsColour(AtView(frame, 0, 0), PLAYER_GREY));
  EXPECT_TRUE(ShowsColour(AtView(frame, -0.2, 0), FOOD_BROWN));
  EXPECT_TRUE(ShowsColour(frame.at(0, 0), BLACK));
  EXPECT_EQ(cam.position.x, -0.2);
  EXPECT_EQ(cam.position.y, -0.2);
  EXPECT_EQ(PCStrength, 0);
  EXPECT_EQ(NUMBER_ENEMIES, 1);
  EXPECT_EQ(entities[0].strength, 2);
  EXPECT_EQ(entities[1].strength, 7);
  EXPECT_FALSE(bQuit);
}

} // namespace
