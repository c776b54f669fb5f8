// libFuzzer target: arbitrary bytes as "setup.txt" and as held keys, checking the world's invariants after
// every frame.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "world/keys.h"
#include "world/world.h"

namespace {

constexpr int MAX_FRAMES = 400;
// Key bits of one input byte, in order: D, A, W, S, keypad 6, 4, 8, 2.
constexpr int KEY_BITS[8] = {KEY_D, KEY_A, KEY_W, KEY_S, KEY_NUMPAD6, KEY_NUMPAD4, KEY_NUMPAD8, KEY_NUMPAD2};

std::filesystem::path folder;
int placedStrength[MAX_ENTITIES];

void Fail(const char *what, int frame) {
  std::fprintf(stderr, "invariant broken after frame %d: %s\n", frame, what);
  std::abort();
}

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Far above the rounding of positions (a few 1e-15 units) and far below any step (at least SPEED_SCALE).
constexpr double EDGE_SLACK = 1e-9;

bool IsFreeCell(int cx, int cy) {
  return cx >= 0 && cx < X_SIZE && cy >= 0 && cy < Y_SIZE && map[cx][cy] != CELL_WALL;
}

void CheckWorld(int frame, int placedEnemies) {
  if (cam.position.x != 0 || cam.position.y != 0) {
    const double px = -cam.position.x;
    const double py = -cam.position.y;
    if (!(px > -HALF_CELL && px < X_SIZE * CELL_SIZE - HALF_CELL && py > -HALF_CELL &&
          py < Y_SIZE * CELL_SIZE - HALF_CELL))
      Fail("player outside the grid's outer edges", frame);
    // The move test finds the end cell from the old position plus the step, so where a step ends
    // exactly on the edge of a cell its rounding can pick the cell below the edge (from 5.1 - 2.5,
    // say, 12.999... instead of 13). The player may thus stand on the edge of a wall cell, never
    // inside one: the cell on one side of the point, a nanometre either way, is free.
    bool onFreeCell = false;
    for (const double nudgeX : {-EDGE_SLACK, 0.0, EDGE_SLACK})
      for (const double nudgeY : {-EDGE_SLACK, 0.0, EDGE_SLACK})
        onFreeCell = onFreeCell ||
                     IsFreeCell(PlayerCell(cam.position.x + nudgeX), PlayerCell(cam.position.y + nudgeY));
    if (!onFreeCell)
      Fail("player on a wall or outside the grid", frame);
  }
  int foodMet = 0;
  int enemiesMet = 0;
  for (int i = 0; i < NUMBER_ENTITIES; ++i) {
    const Entity &creature = entities[i];
    if (IsSpent(creature.strength)) {
      (IsEnemy(placedStrength[i]) ? enemiesMet : foodMet) += 1;
      continue;
    }
    if (creature.x < 0 || creature.x >= X_SIZE || creature.y < 0 || creature.y >= Y_SIZE)
      Fail("creature outside the grid", frame);
    if (map[creature.x][creature.y] != CELL_FLOOR || (creature.x == 0 && creature.y == 0))
      Fail("creature on a wall or on the start cell", frame);
    if (creature.strength != placedStrength[i])
      Fail("creature strength changed", frame);
    for (int j = 0; j < i; ++j)
      if (!IsSpent(entities[j].strength) && entities[j].x == creature.x && entities[j].y == creature.y)
        Fail("two creatures share a cell", frame);
  }
  if (PCStrength != foodMet)
    Fail("PCStrength differs from the food met", frame);
  if (NUMBER_ENEMIES != placedEnemies - enemiesMet)
    Fail("NUMBER_ENEMIES differs from enemies placed minus enemies met", frame);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvale-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    std::abort();
  folder = pattern;
  std::filesystem::current_path(folder);
  std::atexit(RemoveFolder);
  return 0;
}

// The input is the settings file up to the first zero byte, then one byte of held keys per frame.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::size_t split = 0;
  while (split < size && data[split] != 0)
    ++split;
  if (FILE *file = std::fopen("setup.txt", "wb")) {
    std::fwrite(data, 1, split, file);
    std::fclose(file);
  }
  const std::uint8_t *keyBytes = data + (split < size ? split + 1 : size);
  const std::size_t keyCount = split < size ? size - split - 1 : 0;

  ResetWorld();
  LoadGameModules();
  InitMap();
  cam.position.set(0, 0, 0);
  cam.orientation.init();

  int placedEnemies = 0;
  for (int i = 0; i < NUMBER_ENTITIES; ++i) {
    placedStrength[i] = entities[i].strength;
    placedEnemies += IsEnemy(entities[i].strength);
  }
  if (NUMBER_ENEMIES != placedEnemies)
    Fail("NUMBER_ENEMIES differs from the enemies placed", 0);
  CheckWorld(0, placedEnemies);

  for (int frame = 1; frame <= MAX_FRAMES && !bQuit; ++frame) {
    const std::uint8_t held = keyCount == 0 ? 0 : keyBytes[(frame - 1) % keyCount];
    for (int bit = 0; bit < 8; ++bit)
      keys[KEY_BITS[bit]] = (held >> bit) & 1;
    Input();
    CheckWorld(frame, placedEnemies);
  }
  return 0;
}
