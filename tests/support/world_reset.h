// Puts the process-wide world back to its start-up state, for tests and the fuzz target that run many worlds
// in one process.
#pragma once

#include <cstring>

#include "world/world.h"

inline void ResetWorld() {
  bQuit = false;
  std::memset(keys, 0, sizeof keys);
  PCStrength = 0;
  PCSpeed = 0;
  std::memset(map, 0, sizeof map);
  std::memset(entities, 0, sizeof entities);
  X_SIZE = 0;
  Y_SIZE = 0;
  ZOOM = 0;
  NUMBER_ENTITIES = 0;
  NUMBER_ENEMIES = 0;
  cam = Camera{};
}
