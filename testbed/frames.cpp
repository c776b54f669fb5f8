// The benchmark's worlds, the limit frame and the cell-by-cell reference frame.
#include "frames.h"

#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/palette.h"
#include "world/world.h"

namespace {

void SetColour(const Colour &colour) { glColor3f(colour.r, colour.g, colour.b); }

// Moves the current matrix by the camera's position, so that a cell drawn at its world coordinates
// lands where the camera puts it.
void TranslateByCamera() {
  glTranslatef(static_cast<float>(cam.position.x), static_cast<float>(cam.position.y),
               static_cast<float>(cam.position.z));
}

// One square of side CELL_SIZE centred on the cell's centre: cell 2 spans CELL_SIZE * 2 -
// HALF_CELL to CELL_SIZE * 2 + HALF_CELL on each axis.
void DrawFloorCell(int x, int y, float depth) {
  const auto left = static_cast<float>(CELL_SIZE * x - HALF_CELL);
  const auto right = static_cast<float>(CELL_SIZE * x + HALF_CELL);
  const auto bottom = static_cast<float>(CELL_SIZE * y - HALF_CELL);
  const auto top = static_cast<float>(CELL_SIZE * y + HALF_CELL);
  glBegin(GL_QUADS);
  SetColour(BoardCleared(NUMBER_ENEMIES) ? FLOOR_LIGHT_BLUE : FLOOR_GREY);
  glVertex3f(left, bottom, depth);
  glVertex3f(right, bottom, depth);
  glVertex3f(right, top, depth);
  glVertex3f(left, top, depth);
  glEnd();
}

} // namespace

void SetBenchWorld(int size) {
  ResetWorld();
  X_SIZE = size;
  Y_SIZE = size;
  ZOOM = 3;
  for (int x = 0; x < size; ++x)
    for (int y = 0; y < size; ++y)
      map[x][y] = CELL_FLOOR;
  // Integer halving puts the middle cell at the origin: size 5 gives size / 2 = 2, so cell (2, 2)
  // lies under the player.
  cam.position.set(-CELL_SIZE * (size / 2), -CELL_SIZE * (size / 2), 0);
  cam.orientation.init();
  NUMBER_ENEMIES = 1;
}

void SetGeneratedBenchWorld() {
  SetBenchWorld(MAP_DIM);
  NUMBER_ENTITIES = MAX_ENTITIES;
  // ResetWorld above restarted the game's sequence: this is the world the game itself makes first.
  InitMap();
}

void SetCheckerboardBenchWorld() {
  SetBenchWorld(MAP_DIM);
  // Floor where x + y is even, so (0, 0) is floor and its four neighbours are walls.
  for (int x = 0; x < MAP_DIM; ++x)
    for (int y = 0; y < MAP_DIM; ++y)
      map[x][y] = (x + y) % 2 == 0 ? CELL_FLOOR : CELL_WALL;
}

void DrawLimitFrame(float aspect) {
  const float distance = 3;
  // The view's half-height at that distance, grown by 1% so that the quad's edges fall outside the
  // view; the width follows the aspect ratio.
  const float halfHeight = static_cast<float>(ViewSlope() * distance) * 1.01f;
  const float halfWidth = halfHeight * aspect;
  // The identity matrix leaves the camera out: the quad stays in front of the view wherever the
  // camera is.
  glLoadIdentity();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_QUADS);
  glColor3f(FLOOR_GREY.r, FLOOR_GREY.g, FLOOR_GREY.b);
  glVertex3f(-halfWidth, -halfHeight, -distance);
  glVertex3f(halfWidth, -halfHeight, -distance);
  glVertex3f(halfWidth, halfHeight, -distance);
  glVertex3f(-halfWidth, halfHeight, -distance);
  glEnd();
}

void DrawCellByCellFrame(const CellRange &cells) {
  glLoadIdentity();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const float depth = -ZOOM;
  glPushMatrix();
  TranslateByCamera();
  // Both bounds are inclusive.
  for (int x = cells.firstX; x <= cells.lastX; ++x)
    for (int y = cells.firstY; y <= cells.lastY; ++y)
      if (map[x][y] == CELL_FLOOR)
        DrawFloorCell(x, y, depth);
  glPopMatrix();
  SetColour(BoardCleared(NUMBER_ENEMIES) ? PLAYER_RED : PLAYER_GREY);
  // The player is drawn before the camera's translation, at the origin, so it stays at the centre
  // of the view.
  RenderEntity(0, 0);
  glPushMatrix();
  TranslateByCamera();
  for (int i = 0; i < NUMBER_ENTITIES; ++i) {
    // Spent entities are skipped.
    if (IsSpent(entities[i].strength))
      continue;
    SetColour(IsEnemy(entities[i].strength) ? ENEMY_GREEN : FOOD_BROWN);
    RenderEntity(static_cast<float>(CELL_SIZE * entities[i].x),
                 static_cast<float>(CELL_SIZE * entities[i].y));
  }
  glPopMatrix();
}
