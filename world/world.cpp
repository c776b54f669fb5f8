// Definitions of the world variables, their reset, and the two value classes.
#include "world/world.h"

#include "world/settings.h"

#include <cstring>

bool bQuit;
bool keys[256];
int PCStrength;
int PCSpeed;
int map[MAP_DIM][MAP_DIM];
Entity entities[MAX_ENTITIES];
int X_SIZE;
int Y_SIZE;
float ZOOM;
int NUMBER_ENTITIES;
int NUMBER_ENEMIES;
std::uint32_t worldRandState = 1;
Camera cam;
const double PI = 3.141592653589793;

void ResetWorld() {
  bQuit = false;
  std::memset(keys, 0, sizeof keys);
  PCStrength = 0;
  std::memset(map, 0, sizeof map);
  std::memset(entities, 0, sizeof entities);
  // The settings go back to what a game that never read "setup.txt" plays with.
  for (const SettingFacts &setting : SETTINGS) {
    if (setting.whole != nullptr) {
      *setting.whole = 0;
    } else {
      *setting.real = 0;
    }
  }
  NUMBER_ENEMIES = 0;
  worldRandState = 1;
  cam = Camera{};
}

void Vector::set(double first, double second, double third) {
  x = first;
  y = second;
  z = third;
}

double Vector::operator[](int index) const {
  switch (index) {
  case 0:
    return x;
  case 1:
    return y;
  default:
    return z;
  }
}

void Matrix::init() {
  row[0].set(1, 0, 0);
  row[1].set(0, 1, 0);
  row[2].set(0, 0, 1);
}
