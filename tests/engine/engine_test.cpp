// EngineStart's GL state, projection and world set-up, and EngineCycle's and EngineRunFrames' order of
// rules and drawing.
#include <EGL/egl.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render.h"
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

// The fragments a call draws, counted by an occlusion query (core since OpenGL 1.5, which llvmpipe
// offers), so that a second picture drawn over the first is seen although it looks the same.
GLuint SamplesDrawn(int (*draw)(int), int argument, int *result) {
  using GenQueries = void (*)(GLsizei, GLuint *);
  using BeginQuery = void (*)(GLenum, GLuint);
  using EndQuery = void (*)(GLenum);
  using GetQueryObject = void (*)(GLuint, GLenum, GLuint *);
  const auto genQueries = reinterpret_cast<GenQueries>(eglGetProcAddress("glGenQueries"));
  const auto beginQuery = reinterpret_cast<BeginQuery>(eglGetProcAddress("glBeginQuery"));
  const auto endQuery = reinterpret_cast<EndQuery>(eglGetProcAddress("glEndQuery"));
  const auto getQueryObject = reinterpret_cast<GetQueryObject>(eglGetProcAddress("glGetQueryObjectuiv"));
  if (!genQueries || !beginQuery || !endQuery || !getQueryObject) {
    ADD_FAILURE() << "no occlusion queries";
    return 0;
  }
  constexpr GLenum SAMPLES_PASSED = 0x8914, QUERY_RESULT = 0x8866;
  GLuint query = 0;
  genQueries(1, &query);
  beginQuery(SAMPLES_PASSED, query);
  *result = draw(argument);
  endQuery(SAMPLES_PASSED);
  GLuint samples = 0;
  getQueryObject(query, QUERY_RESULT, &samples);
  return samples;
}

int RenderOnce(int) {
  Render();
  return 1;
}

using EngineRunFramesTest = EngineFrameTest;

// The rules run for every frame due, in order, up to the frame that loses; the last is drawn once.
TEST_F(EngineRunFramesTest, RunsTheRulesOfEachFrameDueAndDrawsOnlyTheLast) {
  // The player walks right along a row towards an enemy on cell 1 that it cannot beat; the speed sets
  // the frame that meets it: a step of 0.75, 0.35 or 0.15 cells meets it on frame 1, 2 or 4.
  const struct {
    int due, speed, ran;
    bool lost;
  } cases[] = {{4, 30, 4, true},  {4, 70, 2, true},  {3, 30, 3, false},
               {2, 150, 1, true}, {1, 30, 1, false}, {0, 30, 0, false}};
  for (const auto &c : cases) {
    const auto setUp = [&c] {
      ResetWorld();
      cam.orientation.init();
      ZOOM = 1;
      FillFloor(4, 1);
      PutPlayerOnCell(0, 0);
      PutCreature(0, 1, 0, 9);
      NUMBER_ENTITIES = 1;
      NUMBER_ENEMIES = 1;
      PCSpeed = c.speed;
      keys[KEY_D] = true;
    };
    setUp();
    int ran = -1;
    const GLuint samples = SamplesDrawn(EngineRunFrames, c.due, &ran);
    const Frame batch = ReadFrame(WIDTH, HEIGHT);
    EXPECT_EQ(ran, c.ran) << c.due << " due at speed " << c.speed;
    EXPECT_EQ(bQuit, c.lost) << c.due << " due at speed " << c.speed;
    EXPECT_NEAR(cam.position.x, -0.001 * c.speed * c.ran, 1e-6) << c.due << " due at speed " << c.speed;
    if (c.ran == 0) {
      EXPECT_EQ(samples, 0u) << "nothing ran, yet something was drawn";
      continue;
    }
    // One picture of the state the batch left, no more.
    int drawn = 0;
    const GLuint once = SamplesDrawn(RenderOnce, 0, &drawn);
    EXPECT_GT(once, 0u);
    EXPECT_EQ(samples, once) << c.due << " due at speed " << c.speed << ": drawn more than once";
    EXPECT_EQ(batch, ReadFrame(WIDTH, HEIGHT)) << c.due << " due at speed " << c.speed;
  }

  // A game already ended runs no frame and draws nothing.
  bQuit = true;
  int ran = -1;
  EXPECT_EQ(SamplesDrawn(EngineRunFrames, 4, &ran), 0u);
  EXPECT_EQ(ran, 0);
  bQuit = false;
}

// Pictures between two game frames: the player walks right by half a cell a frame along a row whose
// floor ends 1.5 cells to the right of the start.
class EngineDrawAtTest : public EngineFrameTest {
protected:
  void SetUpWalk() {
    ResetWorld();
    cam.orientation.init();
    ZOOM = 1;
    FillFloor(4, 1);
    map[2][0] = CELL_WALL;
    PutPlayerOnCell(0, 0);
    NUMBER_ENEMIES = 1;
    PCSpeed = 100;
    keys[KEY_D] = true;
  }
  static constexpr double STEP = 0.1;
  static constexpr double FLOOR_EDGE = 1.5 * CELL_SIZE;
};

int StepAndDrawAt(int shareTimesFour) {
  const int ran = EngineStepFrames(1);
  EngineDrawAt(shareTimesFour == 99 ? std::nan("") : shareTimesFour / 4.0);
  return ran;
}

// At a whole frame, the picture is EngineCycle's, pixel for pixel; so it is for a lost game at any share.
TEST_F(EngineDrawAtTest, AWholeFrameIsEngineCyclesPicture) {
  SetUpWalk();
  EngineCycle();
  const Frame cycled = ReadFrame(WIDTH, HEIGHT);
  const double cycledX = cam.position.x;
  for (int shareTimesFour : {4, 8, 99}) {
    SetUpWalk();
    EXPECT_EQ(StepAndDrawAt(shareTimesFour), 1);
    EXPECT_EQ(cam.position.x, cycledX);
    EXPECT_TRUE(ReadFrame(WIDTH, HEIGHT) == cycled) << "at a share of " << shareTimesFour / 4.0;
  }
  SetUpWalk();
  StepAndDrawAt(2);
  EXPECT_FALSE(ReadFrame(WIDTH, HEIGHT) == cycled) << "a positive control: half a frame differs";
  SetUpWalk();
  EngineStepFrames(1);
  bQuit = true;
  EngineDrawAt(0.5);
  EXPECT_TRUE(ReadFrame(WIDTH, HEIGHT) == cycled) << "the frame that lost is drawn whole";
  bQuit = false;
}

// Half of a step to the right: the floor's edge half a step to the left of where it was, and the
// camera the rules keep where the frame put it.
TEST_F(EngineDrawAtTest, HalfAFrameShowsTheFloorHalfAStepOn) {
  const struct {
    int shareTimesFour;
    double edge;
  } cases[] = {
      {0, FLOOR_EDGE}, {2, FLOOR_EDGE - STEP / 2}, {3, FLOOR_EDGE - 0.75 * STEP}, {4, FLOOR_EDGE - STEP}};
  for (const auto &c : cases) {
    SetUpWalk();
    StepAndDrawAt(c.shareTimesFour);
    const Frame frame = ReadFrame(WIDTH, HEIGHT);
    const double margin = STEP / 10;
    EXPECT_TRUE(ShowsColour(AtView(frame, c.edge - margin, 0), FLOOR_GREY))
        << "share " << c.shareTimesFour / 4.0;
    EXPECT_TRUE(ShowsColour(AtView(frame, c.edge + margin, 0), Colour{0, 0, 0}))
        << "share " << c.shareTimesFour / 4.0;
    EXPECT_NEAR(cam.position.x, -STEP, 1e-6) << "the drawn eye was written into the camera";
    EXPECT_TRUE(ShowsColour(AtView(frame, 0, 0), PLAYER_GREY)) << "the player stays at the centre";
  }
}

} // namespace
