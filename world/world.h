// The game's process-wide state: math types, records, capacities and the world variables, plus the world's
// entry points.
#pragma once

#include <cstdint>

// ---- Constants ----

constexpr int CELL_WALL = 0;
constexpr int CELL_FLOOR = 1;
// Capacities of the grid and creature tables; the loader clamps the settings to them.
constexpr int MAP_DIM = 250;
constexpr int MAX_ENTITIES = 50;

// World units: cell (x, y) is centred on (CELL_SIZE * x, CELL_SIZE * y). The derived sizes are exact
// (0.1, 5, 0.05 and 0.5 to the last bit), so the rules and the renderer compute exactly what the plain
// numbers would give.
constexpr double CELL_SIZE = 0.2;
constexpr double HALF_CELL = CELL_SIZE / 2;
constexpr double CELLS_PER_UNIT = 1 / CELL_SIZE;
// Half the side of the player's and the creatures' markers.
constexpr double MARKER_HALF_SIZE = CELL_SIZE / 4;
// The player meets a creature when both axes are closer than this, in cells.
constexpr double MEETING_DISTANCE = HALF_CELL / CELL_SIZE;
static_assert(HALF_CELL == 0.1 && CELLS_PER_UNIT == 5 && MARKER_HALF_SIZE == 0.05 && MEETING_DISTANCE == 0.5,
              "the named sizes must keep the rules' arithmetic exactly as it was");

// Creatures of strength 0 to FOOD_MAX_STRENGTH are food; a stronger one is an enemy.
constexpr int FOOD_MAX_STRENGTH = 4;
// What a met creature's strength becomes: out of play, never met or drawn again. Any negative
// strength reads as out of play.
constexpr int SPENT_STRENGTH = -1;
// One frame of a held key moves the player PCSpeed * SPEED_SCALE world units.
constexpr double SPEED_SCALE = 0.001;

constexpr bool IsEnemy(int strength) { return strength > FOOD_MAX_STRENGTH; }
constexpr bool IsSpent(int strength) { return strength < 0; }
// With no enemy left the board is cleared: the floor and the player change colour, play goes on.
constexpr bool BoardCleared(int enemiesLeft) { return enemiesLeft <= 0; }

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

// ---- Process-wide variables ----
// One set for the whole process, read and written by the loader, the generator, the rules, the
// renderer and the shells alike. Anything added here must also be added to ResetWorld (world.cpp),
// which puts the settings back through their rows of SETTINGS.

// Settings, read from "setup.txt" by LoadGameModules.
extern int X_SIZE;
extern int Y_SIZE;
extern float ZOOM;
extern int NUMBER_ENTITIES;
extern int PCSpeed;

// The state of one game.
// Set to end the game: by Escape or closing the window, and also when the player meets a stronger
// enemy (a lost game ends like a quit).
extern bool bQuit;
// Held keys by Windows virtual-key code (world/keys.h), filled by the shell.
extern bool keys[256];
extern int PCStrength;
extern int map[MAP_DIM][MAP_DIM];
extern Entity entities[MAX_ENTITIES];
// Enemies still on the board. InitMap adds the enemies it places to this rather than resetting it.
extern int NUMBER_ENEMIES;
// Where the game's random sequence stands (WorldRand); 1 at the start, as the sequence begins there.
extern std::uint32_t worldRandState;
// The camera looks at the player, who stays at the centre of the screen: the player's position in
// world units is the negated camera position, -cam.position.
extern Camera cam;

extern const double PI;

// Puts every variable above back to its start-up state, for tests and the fuzz target that run many
// worlds in one process. Who holds which key is the shells' and has its own reset (ShellResetKeys).
void ResetWorld();
// Reads "setup.txt" from the working directory into the five settings.
void LoadGameModules();
// The next number of the game's own random sequence, 0 to 32767: the sequence the Windows runtime's
// rand gives when never seeded, so that the same settings give the same world on every platform,
// whatever the C library or a driver does with its own rand. The generator's only source of numbers.
int WorldRand();
// Fills the grid with floor and wall and places the creatures.
void InitMap();
// The cell index along one axis of the player after a step of `step` (0 for where the player stands),
// from the camera coordinate of that axis. Callers check the grid's bounds.
int PlayerCell(double cameraCoordinate, double step = 0);
// Whether a step of the speed in use, from where the player stands, stays within the grid's edges in
// at least one of the four directions (walls aside); 0 is a step that stays.
bool SomeStepStaysOnGrid();
// Applies one frame of the rules: movement from the held keys, then encounters.
void Input();
