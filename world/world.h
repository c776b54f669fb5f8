// The game's process-wide state: math types, records, capacities and the world variables, plus the world's
// entry points.
#pragma once

#include <cstdint>

constexpr int CELL_WALL = 0;
constexpr int CELL_FLOOR = 1;
constexpr int MAP_DIM = 250;
constexpr int MAX_ENTITIES = 50;
constexpr double CELL_SIZE = 0.2;

class Vector {
public:
  double x;
  double y;
  double z;

  void set(double first, double second, double third);
  // Components by index: 0 is x, 1 is y, 2 is z.
  double operator[](int index) const;
};

class Matrix {
public:
  Vector row[3];

  void init();
};

struct Camera {
  Vector position;
  Matrix orientation;
};

struct Entity {
  std::int32_t x;
  std::int32_t y;
  std::int32_t strength;
};

extern bool bQuit;
extern bool keys[256];
extern int PCStrength;
extern int PCSpeed;
extern int map[MAP_DIM][MAP_DIM];
extern Entity entities[MAX_ENTITIES];
extern int X_SIZE;
extern int Y_SIZE;
extern float ZOOM;
extern int NUMBER_ENTITIES;
extern int NUMBER_ENEMIES;
extern Camera cam;
extern const double PI;

// Reads "setup.txt" from the working directory into the five settings.
void LoadGameModules();
// Fills the grid with floor and wall and places the creatures.
void InitMap();
// Applies one frame of the rules: movement from the held keys, then encounters.
void Input();
