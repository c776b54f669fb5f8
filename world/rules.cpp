// Input: one frame of movement from the key table, then the player's meetings with creatures.
#include "world/keys.h"
#include "world/world.h"

namespace {

// Anything outside the grid in use is solid, whatever the table holds there.
bool IsWalkable(int cx, int cy) {
  return cx >= 0 && cx < X_SIZE && cy >= 0 && cy < Y_SIZE && map[cx][cy] != CELL_WALL;
}

// The edges' test of a move to the camera position (nx, ny).
bool WithinEdges(double nx, double ny) {
  return nx < HALF_CELL && ny < HALF_CELL && nx > -X_SIZE * CELL_SIZE + HALF_CELL &&
         ny > -Y_SIZE * CELL_SIZE + HALF_CELL;
}

// One frame's step along an axis, as a held key makes it.
float Step(int sign) { return static_cast<float>(PCSpeed * (sign * SPEED_SCALE)); }

void Move() {
  float dx = 0;
  float dy = 0;
  if (keys[KEY_NUMPAD6] || keys[KEY_D])
    dx = Step(-1);
  if (keys[KEY_NUMPAD4] || keys[KEY_A])
    dx = Step(1);
  if (keys[KEY_NUMPAD8] || keys[KEY_W])
    dy = Step(-1);
  if (keys[KEY_NUMPAD2] || keys[KEY_S])
    dy = Step(1);

  double nx = cam.position.x + dx;
  double ny = cam.position.y + dy;
  if (!WithinEdges(nx, ny))
    return;
  // The edge tests above bound these products, so the conversions cannot overflow.
  int cx = PlayerCell(cam.position.x, dx);
  int cy = PlayerCell(cam.position.y, dy);
  if (!IsWalkable(cx, cy))
    return;
  cam.position.x = nx;
  cam.position.y = ny;
}

void Encounter() {
  for (int i = 0; i < NUMBER_ENTITIES; ++i) {
    Entity &creature = entities[i];
    if (IsSpent(creature.strength))
      continue;
    // The distance along each axis in cells: the player stands at the negated camera position.
    double ex = creature.x + CELLS_PER_UNIT * cam.position.x;
    double ey = creature.y + CELLS_PER_UNIT * cam.position.y;
    if (!(ex < MEETING_DISTANCE && ex > -MEETING_DISTANCE && ey < MEETING_DISTANCE && ey > -MEETING_DISTANCE))
      continue;
    if (IsEnemy(creature.strength)) {
      --NUMBER_ENEMIES;
      if (creature.strength > PCStrength)
        bQuit = true;
    } else {
      ++PCStrength;
    }
    creature.strength = SPENT_STRENGTH;
  }
}

} // namespace

int PlayerCell(double cameraCoordinate, double step) {
  return static_cast<int>(-((cameraCoordinate - HALF_CELL) + step) * CELLS_PER_UNIT);
}

bool SomeStepStaysOnGrid() {
  const double x = cam.position.x;
  const double y = cam.position.y;
  return WithinEdges(x + Step(-1), y) || WithinEdges(x + Step(1), y) || WithinEdges(x, y + Step(-1)) ||
         WithinEdges(x, y + Step(1));
}

void Input() {
  Move();
  Encounter();
}
