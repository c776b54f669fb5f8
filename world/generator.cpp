// InitMap: a random grid of floor and wall, then the creatures on distinct floor cells.
#include "world/world.h"

namespace {

// Random attempts per slot before the slot takes the first free cell in grid order.
constexpr int MAX_ATTEMPTS_PER_SLOT = 100000;

bool IsEligible(int x, int y) { return !(x <= 0 && y <= 0) && map[x][y] == CELL_FLOOR; }

bool IsTaken(int filled, int x, int y) {
  for (int j = 0; j < filled; ++j)
    if (entities[j].x == x && entities[j].y == y)
      return true;
  return false;
}

int CountEligibleCells() {
  int count = 0;
  for (int x = 0; x < X_SIZE; ++x)
    for (int y = 0; y < Y_SIZE; ++y)
      if (IsEligible(x, y))
        ++count;
  return count;
}

// Only reached after many refused draws; there is always a free cell because the slots were
// limited to the eligible cells.
void FirstFreeCell(int filled, int *px, int *py) {
  for (int x = 0; x < X_SIZE; ++x)
    for (int y = 0; y < Y_SIZE; ++y)
      if (IsEligible(x, y) && !IsTaken(filled, x, y)) {
        *px = x;
        *py = y;
        return;
      }
}

} // namespace

void InitMap() {
  for (int x = 0; x < X_SIZE; ++x) {
    for (int y = 0; y < Y_SIZE; ++y) {
      map[x][y] = CELL_WALL;
      int r = WorldRand() % 100;
      if (r > 30)
        map[x][y] = CELL_FLOOR;
    }
  }

  // Place no more creatures than there are cells for them, so that the loop below always ends.
  int eligible = CountEligibleCells();
  if (NUMBER_ENTITIES > eligible)
    NUMBER_ENTITIES = eligible;

  int i = 0;
  int attempts = 0;
  while (i < NUMBER_ENTITIES) {
    int px = WorldRand() % X_SIZE;
    int py = WorldRand() % Y_SIZE;
    if (++attempts > MAX_ATTEMPTS_PER_SLOT) {
      FirstFreeCell(i, &px, &py);
    } else if ((px <= 0 && py <= 0) || map[px][py] != CELL_FLOOR || IsTaken(i, px, py)) {
      continue;
    }
    entities[i].x = px;
    entities[i].y = py;
    entities[i].strength = (10 * i) / NUMBER_ENTITIES;
    if (IsEnemy(entities[i].strength))
      ++NUMBER_ENEMIES;
    ++i;
    attempts = 0;
  }
}
