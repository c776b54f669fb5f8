// quorvale-world: loads "setup.txt" from the working folder, generates the world and prints it.
// Used to find worlds with a given layout on a runtime, and to compare worlds across processes.
#include <cstdio>

#include "world/settings.h"
#include "world/world.h"

int main() {
  LoadGameModules();
  InitMap();
  std::printf("settings");
  for (const SettingFacts &setting : SETTINGS) {
    if (setting.whole != nullptr)
      std::printf(" %d", *setting.whole);
    else
      std::printf(" %g", static_cast<double>(*setting.real));
  }
  std::printf("\n");
  std::printf("enemies %d\n", NUMBER_ENEMIES);
  for (int i = 0; i < NUMBER_ENTITIES; ++i)
    std::printf("creature %d %d %d %d\n", i, entities[i].x, entities[i].y, entities[i].strength);
  // One line per row, top row first; '.' is floor, '#' is wall.
  for (int y = Y_SIZE - 1; y >= 0; --y) {
    std::printf("row %3d ", y);
    for (int x = 0; x < X_SIZE; ++x)
      std::putchar(map[x][y] == CELL_FLOOR ? '.' : '#');
    std::putchar('\n');
  }
  return 0;
}
