// Input: one frame of movement from the key table, then the player's meetings with creatures.
#include "world/world.h"

namespace {

// Virtual-key codes of the movement keys.
constexpr int KEY_D = 0x44;
constexpr int KEY_A = 0x41;
constexpr int KEY_W = 0x57;
constexpr int KEY_S = 0x53;
constexpr int KEY_NUMPAD2 = 0x62;
constexpr int KEY_NUMPAD4 = 0x64;
constexpr int KEY_NUMPAD6 = 0x66;
constexpr int KEY_NUMPAD8 = 0x68;

// Anything outside the grid in use is solid, whatever the table holds there.
bool IsWalkable(int cx, int cy) {
  return cx >= 0 && cx < X_SIZE && cy >= 0 && cy < Y_SIZE && map[cx][cy] != CELL_WALL;
}

void Move() {
  float dx = 0;
  float dy = 0;
  if (keys[KEY_NUMPAD6] || keys[KEY_D])
    dx = static_cast<float>(PCSpeed * -0.001);
  if (keys[KEY_NUMPAD4] || keys[KEY_A])
    dx = static_cast<float>(PCSpeed * 0.001);
  if (keys[KEY_NUMPAD8] || keys[KEY_W])
    dy = static_cast<float>(PCSpeed * -0.001);
  if (keys[KEY_NUMPAD2] || keys[KEY_S])
    dy = static_cast<float>(PCSpeed * 0.001);

  double nx = cam.position.x + dx;
  double ny = cam.position.y + dy;
  if (!(nx < 0.1) || !(ny < 0.1) || !(nx > -X_SIZE * 0.2 + 0.1) || !(ny > -Y_SIZE * 0.2 + 0.1))
    return;
  // The edge tests above bound these products, so the conversions cannot overflow.
  int cx = static_cast<int>(-((cam.position.x - 0.1) + dx) * 5);
  int cy = static_cast<int>(-((cam.position.y - 0.1) + dy) * 5);
  if (!IsWalkable(cx, cy))
    return;
  cam.position.x = nx;
  cam.position.y = ny;
}

void Encounter() {
  for (int i = 0; i < NUMBER_ENTITIES; ++i) {
    Entity &creature = entities[i];
    if (creature.strength < 0)
      continue;
    double ex = creature.x + 5 * cam.position.x;
    double ey = creature.y + 5 * cam.position.y;
    if (!(ex < 0.5 && ex > -0.5 && ey < 0.5 && ey > -0.5))
      continue;
    if (creature.strength > 4) {
      --NUMBER_ENEMIES;
      if (creature.strength > PCStrength)
        bQuit = true;
    } else {
      ++PCStrength;
    }
    creature.strength = -1;
  }
}

} // namespace

void Input() {
  Move();
  Encounter();
}
