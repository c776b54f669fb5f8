// Render and RenderEntity: the top-down picture of the grid, the player and the creatures.
#include "engine/render.h"

#include <cmath>

#include "engine/gl.h"
#include "engine/palette.h"
#include "world/world.h"

namespace {

void SetColour(const Colour &colour) { glColor3f(colour.r, colour.g, colour.b); }

// The view's half extents at unit distance, from the projection of EngineStart; 0 until then.
double viewHalfWidth = 0;
double viewHalfHeight = 0;

void LoadOrientation() {
  GLfloat matrix[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      matrix[c * 4 + r] = static_cast<GLfloat>(cam.orientation.row[r][c]);
  glLoadMatrixf(matrix);
}

bool OrientationIsIdentity() {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (cam.orientation.row[r][c] != (r == c ? 1.0 : 0.0))
        return false;
  return true;
}

void TranslateBy(const Vector &eye) {
  glTranslatef(static_cast<float>(eye.x), static_cast<float>(eye.y), static_cast<float>(eye.z));
}

int CellsInUse(int size) { return size < 0 ? 0 : (size > MAP_DIM ? MAP_DIM : size); }

// The cells of one axis whose squares come within halfExtent of the view's centre, widened by one
// cell each way so that rounding in the transform can never drop a cell that shows.
void ReachableCells(double centre, double halfExtent, int count, int *first, int *last) {
  const double low = std::floor((centre - halfExtent - CELL_SIZE / 2) / CELL_SIZE) - 1;
  const double high = std::ceil((centre + halfExtent + CELL_SIZE / 2) / CELL_SIZE) + 1;
  if (!(low <= high)) { // not a number: keep every cell
    *first = 0;
    *last = count - 1;
    return;
  }
  *first = low < 0 ? 0 : (low > count ? count : static_cast<int>(low));
  *last = high < -1 ? -1 : (high > count - 1 ? count - 1 : static_cast<int>(high));
}

// One floor quad from the outer edges of cell (firstX, firstY) to those of cell (lastX, lastY). The
// shared edge of two neighbouring cells rounds to the same single-precision value from either side,
// so a quad covers exactly the pixels its cells would cover one by one.
void RenderFloorQuad(int firstX, int lastX, int firstY, int lastY) {
  const float depth = -ZOOM;
  glBegin(GL_QUADS);
  SetColour(FLOOR_GREY);
  if (BoardCleared(NUMBER_ENEMIES))
    SetColour(FLOOR_LIGHT_BLUE);
  const auto left = static_cast<float>(CELL_SIZE * firstX - HALF_CELL);
  const auto right = static_cast<float>(CELL_SIZE * lastX + HALF_CELL);
  const auto bottom = static_cast<float>(CELL_SIZE * firstY - HALF_CELL);
  const auto top = static_cast<float>(CELL_SIZE * lastY + HALF_CELL);
  glVertex3f(left, bottom, depth);
  glVertex3f(right, bottom, depth);
  glVertex3f(right, top, depth);
  glVertex3f(left, top, depth);
  glEnd();
}

// Whether cells first to last of row y are floor and no floor cell of the range adjoins them in the row.
bool IsRun(const CellRange &cells, int first, int last, int y) {
  if ((first > cells.firstX && map[first - 1][y] == CELL_FLOOR) ||
      (last < cells.lastX && map[last + 1][y] == CELL_FLOOR))
    return false;
  for (int x = first; x <= last; ++x)
    if (map[x][y] != CELL_FLOOR)
      return false;
  return true;
}

// Each row's floor as one quad per unbroken run, with the same run in the rows above joined to it in
// one rectangle. On a slow OpenGL a frame costs per primitive as much as per pixel, and llvmpipe fills
// the tiles that one primitive covers whole fastest of all.
void RenderFloorBlocks(const CellRange &cells) {
  for (int y = cells.firstY; y <= cells.lastY; ++y) {
    int x = cells.firstX;
    while (x <= cells.lastX) {
      if (map[x][y] != CELL_FLOOR) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < cells.lastX && map[x + 1][y] == CELL_FLOOR)
        ++x;
      if (!(y > cells.firstY && IsRun(cells, first, x, y - 1))) { // else drawn with the row below
        int top = y;
        while (top < cells.lastY && IsRun(cells, first, x, top + 1))
          ++top;
        RenderFloorQuad(first, x, y, top);
      }
      ++x;
    }
  }
}

void RenderCreatures() {
  for (int i = 0; i < NUMBER_ENTITIES; ++i) {
    const Entity &creature = entities[i];
    if (IsSpent(creature.strength))
      continue;
    SetColour(FOOD_BROWN);
    if (IsEnemy(creature.strength))
      SetColour(ENEMY_GREEN);
    RenderEntity(static_cast<float>(CELL_SIZE * creature.x), static_cast<float>(CELL_SIZE * creature.y));
  }
}

} // namespace

void SetViewExtent(double halfWidthPerDistance, double halfHeightPerDistance) {
  viewHalfWidth = std::fabs(halfWidthPerDistance);
  viewHalfHeight = std::fabs(halfHeightPerDistance);
}

CellRange GridCells() { return CellRange{0, CellsInUse(X_SIZE) - 1, 0, CellsInUse(Y_SIZE) - 1}; }

CellRange VisibleCells() { return VisibleCells(cam.position); }

CellRange VisibleCells(const Vector &eye) {
  // Unknown projection, or a turned view: nothing is known to be off screen.
  if (!(viewHalfWidth > 0 && viewHalfHeight > 0) || !OrientationIsIdentity())
    return GridCells();
  // The floor lies at this distance in front of the eye, as the translation sends it.
  const double distance = static_cast<double>(ZOOM) - static_cast<float>(eye.z);
  if (!(distance > 0)) // level with or behind the eye: all of it is clipped
    return CellRange{0, -1, 0, -1};
  // In the floor's own coordinates the view is centred on the negated camera position.
  CellRange cells;
  ReachableCells(-static_cast<float>(eye.x), viewHalfWidth * distance, CellsInUse(X_SIZE), &cells.firstX,
                 &cells.lastX);
  ReachableCells(-static_cast<float>(eye.y), viewHalfHeight * distance, CellsInUse(Y_SIZE), &cells.firstY,
                 &cells.lastY);
  return cells;
}

void RenderEntity(float px, float py) {
  const float depth = -ZOOM;
  glPushMatrix();
  glBegin(GL_QUADS);
  glVertex3f(static_cast<float>(px - MARKER_HALF_SIZE), static_cast<float>(py - MARKER_HALF_SIZE), depth);
  glVertex3f(static_cast<float>(px + MARKER_HALF_SIZE), static_cast<float>(py - MARKER_HALF_SIZE), depth);
  glVertex3f(static_cast<float>(px + MARKER_HALF_SIZE), static_cast<float>(py + MARKER_HALF_SIZE), depth);
  glVertex3f(static_cast<float>(px - MARKER_HALF_SIZE), static_cast<float>(py + MARKER_HALF_SIZE), depth);
  glEnd();
  glPopMatrix();
}

void Render() { RenderFrom(cam.position); }

void RenderFrom(const Vector &eye) { RenderFrame(VisibleCells(eye), eye); }

void RenderFrame(const CellRange &floor) { RenderFrame(floor, cam.position); }

void RenderFrame(const CellRange &floor, const Vector &eye) {
  LoadOrientation();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glPushMatrix();
  TranslateBy(eye);
  RenderFloorBlocks(floor);
  glPopMatrix();

  SetColour(PLAYER_GREY);
  if (BoardCleared(NUMBER_ENEMIES))
    SetColour(PLAYER_RED);
  RenderEntity(0, 0);

  glPushMatrix();
  TranslateBy(eye);
  RenderCreatures();
  glPopMatrix();
}
