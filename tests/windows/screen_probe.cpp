// Reads the X screen for the Wine tests: `grab OUT.ppm` saves the root window, and `frame SHOT.ppm
// WORLD.txt CAMX CAMY` checks a screenshot against the world that quorvale-world printed, cell by cell,
// for the camera at (CAMX, CAMY). Exits non-zero when the picture is not the expected one.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/x11_screen.h"

namespace {

const double PI = 3.141592653589793;

struct Colour {
  const char *name;
  int r, g, b;
};

// The renderer's colours as 8-bit values.
const Colour FLOOR = {"floor grey", 102, 102, 102};
const Colour WALL = {"black", 0, 0, 0};
const Colour PLAYER = {"player light grey", 179, 179, 179};
const Colour FOOD = {"food brown", 153, 64, 0};
const Colour ENEMY = {"enemy green", 0, 255, 0};

bool Matches(const unsigned char *pixel, const Colour &colour) {
  const int tolerance = 4;
  return std::abs(pixel[0] - colour.r) <= tolerance && std::abs(pixel[1] - colour.g) <= tolerance &&
         std::abs(pixel[2] - colour.b) <= tolerance;
}

struct Creature {
  int x, y, strength;
};

struct World {
  int xSize = 0, ySize = 0, entities = 0, speed = 0;
  double zoom = 0;
  std::vector<std::string> rows; // indexed by y
  std::vector<Creature> creatures;
};

bool ReadWorld(const char *path, World *world) {
  std::ifstream in(path);
  std::string line;
  bool haveSettings = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "settings") {
      fields >> world->xSize >> world->ySize >> world->zoom >> world->entities >> world->speed;
      haveSettings = static_cast<bool>(fields) && world->xSize >= 0 && world->ySize >= 0 &&
                     world->xSize <= 250 && world->ySize <= 250;
      world->rows.assign(haveSettings ? world->ySize : 0, std::string());
    } else if (kind == "creature") {
      int slot = 0;
      Creature creature{};
      fields >> slot >> creature.x >> creature.y >> creature.strength;
      if (fields)
        world->creatures.push_back(creature);
    } else if (kind == "row" && haveSettings) {
      int y = -1;
      std::string cells;
      fields >> y >> cells;
      if (y >= 0 && y < world->ySize)
        world->rows[y] = cells;
    }
  }
  if (!haveSettings)
    return false;
  for (const std::string &row : world->rows)
    if (static_cast<int>(row.size()) != world->xSize)
      return false;
  return true;
}

// Checks every cell and creature whose probe point is on screen, and the player at the centre.
int Frame(const char *shotPath, const char *worldPath, double camX, double camY) {
  ScreenImage image;
  World world;
  if (!LoadScreenPpm(shotPath, &image)) {
    std::fprintf(stderr, "cannot read %s\n", shotPath);
    return 2;
  }
  if (!ReadWorld(worldPath, &world)) {
    std::fprintf(stderr, "cannot read the world in %s\n", worldPath);
    return 2;
  }
  // The 45 degree vertical field of view at distance ZOOM spans the screen height; the horizontal
  // scale is the same because the projection uses the screen's aspect.
  const double pixelsPerUnit = image.height / 2.0 / (std::tan(22.5 / 180.0 * PI) * world.zoom);
  const double centreX = image.width / 2.0;
  const double centreY = image.height / 2.0;
  const double markerHalf = 0.05 * pixelsPerUnit + 2;
  int checked = 0;
  int wrong = 0;

  auto probe = [&](double worldX, double worldY, const Colour &expected, const char *what, int cx, int cy) {
    const double sx = centreX + worldX * pixelsPerUnit;
    const double sy = centreY - worldY * pixelsPerUnit;
    if (sx < 2 || sy < 2 || sx > image.width - 3 || sy > image.height - 3)
      return;
    const int px = static_cast<int>(std::floor(sx));
    const int py = static_cast<int>(std::floor(sy));
    ++checked;
    const unsigned char *pixel = image.At(px, py);
    if (!Matches(pixel, expected)) {
      if (++wrong <= 10)
        std::printf("  %s of cell (%d, %d) at pixel (%d, %d): %d %d %d, expected %s\n", what, cx, cy, px, py,
                    pixel[0], pixel[1], pixel[2], expected.name);
    }
  };
  auto onPlayer = [&](double worldX, double worldY) {
    return std::fabs(worldX * pixelsPerUnit) < markerHalf && std::fabs(worldY * pixelsPerUnit) < markerHalf;
  };

  // Floor and wall: a point inside each cell but outside where a marker could be.
  for (int x = 0; x < world.xSize; ++x)
    for (int y = 0; y < world.ySize; ++y) {
      const double wx = 0.2 * x + camX + 0.075;
      const double wy = 0.2 * y + camY + 0.075;
      if (onPlayer(wx, wy))
        continue;
      probe(wx, wy, world.rows[y][x] == '.' ? FLOOR : WALL, "ground", x, y);
    }
  int creaturesSeen = 0;
  for (const Creature &creature : world.creatures) {
    const double wx = 0.2 * creature.x + camX;
    const double wy = 0.2 * creature.y + camY;
    if (creature.strength < 0 || onPlayer(wx, wy))
      continue;
    const int before = checked;
    probe(wx, wy, creature.strength > 4 ? ENEMY : FOOD, "creature", creature.x, creature.y);
    creaturesSeen += checked - before;
  }
  // Nothing lies outside the grid: the screen beyond its edges is black.
  const double gridLeft = camX - 0.1, gridRight = camX + 0.2 * world.xSize - 0.1;
  const double gridBottom = camY - 0.1, gridTop = camY + 0.2 * world.ySize - 0.1;
  const double beyond = 0.05;
  probe(gridLeft - beyond, camY, WALL, "left of the grid, row", -1, 0);
  probe(gridRight + beyond, camY, WALL, "right of the grid, row", world.xSize, 0);
  probe(camX, gridBottom - beyond, WALL, "below the grid, column", 0, -1);
  probe(camX, gridTop + beyond, WALL, "above the grid, column", 0, world.ySize);

  const unsigned char *centre = image.At(static_cast<int>(centreX), static_cast<int>(centreY));
  const bool playerShown = Matches(centre, PLAYER);
  if (!playerShown)
    std::printf("  centre pixel: %d %d %d, expected %s\n", centre[0], centre[1], centre[2], PLAYER.name);
  std::printf("frame %dx%d, %.1f pixels per cell, camera (%g, %g): %d of %d probes wrong (%d creatures), "
              "player %s\n",
              image.width, image.height, 0.2 * pixelsPerUnit, camX, camY, wrong, checked, creaturesSeen,
              playerShown ? "at the centre" : "missing");
  return wrong == 0 && playerShown && checked > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "grab") == 0)
    return SaveScreenPpm(argv[2]) ? 0 : 2;
  if (argc == 6 && std::strcmp(argv[1], "frame") == 0)
    return Frame(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]));
  std::fprintf(stderr, "usage: screen_probe grab OUT.ppm | frame SHOT.ppm WORLD.txt CAMX CAMY\n");
  return 2;
}
