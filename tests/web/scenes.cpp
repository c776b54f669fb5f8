// The compared world states: walls, food, enemies, a creature over the player, the grid's edge, and the
// cleared board's colours.
#include "scenes.h"

#include "world/world.h"

namespace {

void PutCreature(int x, int y, int strength) { entities[NUMBER_ENTITIES++] = Entity{x, y, strength}; }

} // namespace

void SetScene(int scene) {
  ResetWorld();
  if (scene == 0) {
    // A 12 by 8 grid with scattered walls, the player a quarter cell right of cell (4, 3) and off
    // the vertical centre, so that cell edges fall mid-frame.
    X_SIZE = 12;
    Y_SIZE = 8;
    ZOOM = 3;
    for (int x = 0; x < X_SIZE; ++x)
      for (int y = 0; y < Y_SIZE; ++y)
        map[x][y] = (x * 3 + y * 5) % 7 == 0 ? CELL_WALL : CELL_FLOOR;
    cam.position.set(-CELL_SIZE * 4.25, -CELL_SIZE * 2.6, 0);
    cam.orientation.init();
    // Food on the player's own cell: drawn after the player at the same depth, it covers the
    // half of the marker they share.
    PutCreature(4, 3, 2);
    PutCreature(6, 3, 1);
    PutCreature(2, 5, 7);
    PutCreature(7, 1, 9);
    // Out of play: not drawn.
    PutCreature(5, 2, SPENT_STRENGTH);
    NUMBER_ENEMIES = 2;
  } else {
    // No enemy left: light blue floor, red player, at the grid's corner with black beyond.
    X_SIZE = 6;
    Y_SIZE = 5;
    ZOOM = 2;
    for (int x = 0; x < X_SIZE; ++x)
      for (int y = 0; y < Y_SIZE; ++y)
        map[x][y] = (x == 2 && y == 1) || (x == 1 && y == 3) ? CELL_WALL : CELL_FLOOR;
    cam.position.set(-CELL_SIZE * 0.3, -CELL_SIZE * 0.2, 0);
    cam.orientation.init();
    PutCreature(1, 1, 3);
    PutCreature(3, 2, 0);
    NUMBER_ENEMIES = 0;
  }
}
