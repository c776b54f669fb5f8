// The X11 helper of the desktop and Wine tests: window geometry, the pointer's cursor, the window
// manager's close request, screenshots of the root window, and the checks run on them: a pixel
// against a colour of the game's palette, a whole frame against the world a world printer gave, the
// size of a patch and the sideways shift between two frames; and a part of a screenshot cut out (a
// window smaller than the screen) to be judged as a frame of its own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/palette.h"
#include "tests/support/x11_screen.h"
#include "world/world.h"

namespace {

Display *OpenDisplay() {
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_probe: cannot open display\n");
    std::exit(2);
  }
  return display;
}

Window ParseWindow(const char *text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

// Prints the window's position on the root window, its size, and the screen's size.
int Geometry(const char *windowText) {
  Display *display = OpenDisplay();
  Window window = ParseWindow(windowText);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes))
    return 1;
  int x = 0;
  int y = 0;
  Window child;
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
  std::printf("%d %d %d %d %d %d\n", x, y, attributes.width, attributes.height,
              DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
  XCloseDisplay(display);
  return 0;
}

// Prints "hidden" when the cursor shown at the pointer has no visible pixel, else "visible".
int CursorState() {
  Display *display = OpenDisplay();
  XFixesCursorImage *cursor = XFixesGetCursorImage(display);
  if (!cursor)
    return 1;
  bool visible = false;
  for (int i = 0; i < cursor->width * cursor->height; ++i)
    if ((cursor->pixels[i] >> 24) & 0xff)
      visible = true;
  std::printf("%s\n", visible ? "visible" : "hidden");
  XFree(cursor);
  XCloseDisplay(display);
  return 0;
}

// What a window manager sends when the user closes a window.
int Close(const char *windowText) {
  Display *display = OpenDisplay();
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = ParseWindow(windowText);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

const NamedColour *FindColour(const std::string &name) {
  for (const NamedColour &entry : PALETTE)
    if (name == entry.name)
      return &entry;
  return nullptr;
}

// The palette's entry of a colour, for the name a report gives it.
const NamedColour &Named(const Colour &colour) {
  for (const NamedColour &entry : PALETTE)
    if (entry.colour.r == colour.r && entry.colour.g == colour.g && entry.colour.b == colour.b)
      return entry;
  std::abort(); // every colour the game draws is in the palette
}

// A screen pixel shows a palette colour give or take the rounding of the X server's visual.
bool Matches(const unsigned char *pixel, const Colour &colour) {
  const int tolerance = 4;
  return std::abs(pixel[0] - ChannelByte(colour.r)) <= tolerance &&
         std::abs(pixel[1] - ChannelByte(colour.g)) <= tolerance &&
         std::abs(pixel[2] - ChannelByte(colour.b)) <= tolerance;
}

// Prints the palette as the frame buffer holds it, one "NAME R G B" line per colour.
int PrintPalette() {
  for (const NamedColour &entry : PALETTE)
    std::printf("%s %d %d %d\n", entry.name, ChannelByte(entry.colour.r), ChannelByte(entry.colour.g),
                ChannelByte(entry.colour.b));
  return 0;
}

// Exit 0 when the pixel at (x, y) shows the named palette colour; 1, with the pixel's colour on
// stdout, when it shows another; 2, with the reason on stderr, when there is no such pixel to read.
int CheckColour(const char *path, int x, int y, const char *name) {
  const NamedColour *expected = FindColour(name);
  if (expected == nullptr) {
    std::fprintf(stderr, "x11_probe: no colour named %s in the palette\n", name);
    return 2;
  }
  ScreenImage image;
  if (!LoadScreenPpm(path, &image)) {
    std::fprintf(stderr, "x11_probe: cannot read the screenshot %s\n", path);
    return 2;
  }
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
    std::fprintf(stderr, "x11_probe: pixel (%d, %d) is outside the %dx%d screenshot %s\n", x, y, image.width,
                 image.height, path);
    return 2;
  }
  const unsigned char *p = image.At(x, y);
  if (Matches(p, expected->colour))
    return 0;
  std::printf("%d %d %d, not %s (%d %d %d)\n", p[0], p[1], p[2], name, ChannelByte(expected->colour.r),
              ChannelByte(expected->colour.g), ChannelByte(expected->colour.b));
  return 1;
}

bool SameColour(const unsigned char *a, const unsigned char *b) { return std::memcmp(a, b, 3) == 0; }

// Prints how many pixels wide and high the patch of (x, y)'s colour is along the row and the
// column through (x, y).
int Run(const char *path, int x, int y) {
  ScreenImage image;
  if (!LoadScreenPpm(path, &image) || x < 0 || y < 0 || x >= image.width || y >= image.height)
    return 1;
  const unsigned char *colour = image.At(x, y);
  int left = x;
  while (left > 0 && SameColour(image.At(left - 1, y), colour))
    --left;
  int right = x;
  while (right + 1 < image.width && SameColour(image.At(right + 1, y), colour))
    ++right;
  int top = y;
  while (top > 0 && SameColour(image.At(x, top - 1), colour))
    --top;
  int bottom = y;
  while (bottom + 1 < image.height && SameColour(image.At(x, bottom + 1), colour))
    ++bottom;
  std::printf("%d %d\n", right - left + 1, bottom - top + 1);
  return 0;
}

bool Same(const unsigned char *a, const unsigned char *b) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[c] - b[c]) > 8)
      return false;
  return true;
}

// Prints the share of pixels, outside a square of the given half size at the centre, that differ
// between two screenshots of the same size.
int Differ(const char *firstPath, const char *secondPath, int keepOut) {
  ScreenImage first;
  ScreenImage second;
  if (!LoadScreenPpm(firstPath, &first) || !LoadScreenPpm(secondPath, &second) ||
      first.width != second.width || first.height != second.height) {
    std::fprintf(stderr, "x11_probe: cannot read %s and %s as screenshots of one size\n", firstPath,
                 secondPath);
    return 2;
  }
  long compared = 0;
  long differ = 0;
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x) {
      if (std::abs(x - first.width / 2) <= keepOut && std::abs(y - first.height / 2) <= keepOut)
        continue;
      ++compared;
      if (!Same(first.At(x, y), second.At(x, y)))
        ++differ;
    }
  std::printf("%.4f\n", compared > 0 ? static_cast<double>(differ) / compared : 0.0);
  return 0;
}

// Finds the horizontal shift k for which after(x, y) best matches before(x + k, y), leaving out a
// square of the given half size at the centre, where the player marker stays. Prints k and the
// share of compared pixels that differ at that shift.
int Shift(const char *beforePath, const char *afterPath, int keepOut) {
  ScreenImage before;
  ScreenImage after;
  if (!LoadScreenPpm(beforePath, &before) || !LoadScreenPpm(afterPath, &after) ||
      before.width != after.width || before.height != after.height)
    return 1;
  const int cx = before.width / 2;
  const int cy = before.height / 2;
  auto nearCentre = [&](int x, int y) { return std::abs(x - cx) <= keepOut && std::abs(y - cy) <= keepOut; };
  int bestShift = 0;
  double bestMismatch = 2.0;
  const int reach = before.width - before.width / 8;
  for (int k = -reach; k <= reach; ++k) {
    long compared = 0;
    long differ = 0;
    for (int y = 0; y < before.height; y += 2)
      for (int x = 0; x < before.width; x += 2) {
        int source = x + k;
        if (source < 0 || source >= before.width || nearCentre(x, y) || nearCentre(source, y))
          continue;
        ++compared;
        if (!Same(after.At(x, y), before.At(source, y)))
          ++differ;
      }
    if (compared > 0 && static_cast<double>(differ) / compared < bestMismatch) {
      bestMismatch = static_cast<double>(differ) / compared;
      bestShift = k;
    }
  }
  std::printf("%d %.4f\n", bestShift, bestMismatch);
  return 0;
}

// Half the engine's vertical field of view, in radians.
const double HALF_VIEW_ANGLE = FIELD_OF_VIEW / 360.0 * M_PI;

struct Creature {
  int x, y, strength;
};

struct World {
  int xSize = 0, ySize = 0, entities = 0, speed = 0, enemies = -1;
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
                     world->xSize <= MAP_DIM && world->ySize <= MAP_DIM;
      world->rows.assign(haveSettings ? world->ySize : 0, std::string());
    } else if (kind == "enemies") {
      fields >> world->enemies;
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
  if (!haveSettings || world->enemies < 0)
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
  // The vertical field of view at distance ZOOM spans the screen height; the horizontal
  // scale is the same because the projection uses the screen's aspect.
  const double pixelsPerUnit = image.height / 2.0 / (std::tan(HALF_VIEW_ANGLE) * world.zoom);
  const double centreX = image.width / 2.0;
  const double centreY = image.height / 2.0;
  const double markerHalf = CELL_SIZE / 4 * pixelsPerUnit + 2;
  // A board with no enemy left is drawn in the other floor and player colours.
  const bool cleared = BoardCleared(world.enemies);
  const NamedColour &floor = Named(cleared ? FLOOR_LIGHT_BLUE : FLOOR_GREY);
  const NamedColour &player = Named(cleared ? PLAYER_RED : PLAYER_GREY);
  const NamedColour &wall = Named(BLACK);
  const NamedColour &food = Named(FOOD_BROWN);
  const NamedColour &enemy = Named(ENEMY_GREEN);
  int checked = 0;
  int wrong = 0;

  auto probe = [&](double worldX, double worldY, const NamedColour &expected, const char *what, int cx,
                   int cy) {
    const double sx = centreX + worldX * pixelsPerUnit;
    const double sy = centreY - worldY * pixelsPerUnit;
    if (sx < 2 || sy < 2 || sx > image.width - 3 || sy > image.height - 3)
      return;
    const int px = static_cast<int>(std::floor(sx));
    const int py = static_cast<int>(std::floor(sy));
    ++checked;
    const unsigned char *pixel = image.At(px, py);
    if (!Matches(pixel, expected.colour)) {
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
      // Three eighths of a cell from the centre: inside the cell, outside any marker on it.
      const double wx = CELL_SIZE * x + camX + CELL_SIZE * 3 / 8;
      const double wy = CELL_SIZE * y + camY + CELL_SIZE * 3 / 8;
      if (onPlayer(wx, wy))
        continue;
      probe(wx, wy, world.rows[y][x] == '.' ? floor : wall, "ground", x, y);
    }
  int creaturesSeen = 0;
  for (const Creature &creature : world.creatures) {
    const double wx = CELL_SIZE * creature.x + camX;
    const double wy = CELL_SIZE * creature.y + camY;
    if (IsSpent(creature.strength) || onPlayer(wx, wy))
      continue;
    const int before = checked;
    probe(wx, wy, IsEnemy(creature.strength) ? enemy : food, "creature", creature.x, creature.y);
    creaturesSeen += checked - before;
  }
  // Nothing lies outside the grid: the screen beyond its edges is black.
  const double gridLeft = camX - CELL_SIZE / 2, gridRight = camX + CELL_SIZE * (world.xSize - 0.5);
  const double gridBottom = camY - CELL_SIZE / 2, gridTop = camY + CELL_SIZE * (world.ySize - 0.5);
  const double beyond = CELL_SIZE / 4;
  probe(gridLeft - beyond, camY, wall, "left of the grid, row", -1, 0);
  probe(gridRight + beyond, camY, wall, "right of the grid, row", world.xSize, 0);
  probe(camX, gridBottom - beyond, wall, "below the grid, column", 0, -1);
  probe(camX, gridTop + beyond, wall, "above the grid, column", 0, world.ySize);

  const unsigned char *centre = image.At(static_cast<int>(centreX), static_cast<int>(centreY));
  const bool playerShown = Matches(centre, player.colour);
  if (!playerShown)
    std::printf("  centre pixel: %d %d %d, expected %s\n", centre[0], centre[1], centre[2], player.name);
  std::printf("frame %dx%d, %.1f pixels per cell, camera (%g, %g): %d of %d probes wrong (%d creatures), "
              "player %s\n",
              image.width, image.height, CELL_SIZE * pixelsPerUnit, camX, camY, wrong, checked, creaturesSeen,
              playerShown ? "at the centre" : "missing");
  return wrong == 0 && playerShown && checked > 0 ? 0 : 1;
}

// Writes the part of screenshot SHOT at (X, Y), W by H pixels, as OUT: a window smaller than the screen
// is then judged as a screen of its own (frame). Fails on a part that is not all inside the shot.
int Crop(const char *shotPath, int x, int y, int width, int height, const char *outPath) {
  ScreenImage image;
  if (!LoadScreenPpm(shotPath, &image)) {
    std::fprintf(stderr, "cannot read %s\n", shotPath);
    return 2;
  }
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > image.width || y + height > image.height) {
    std::fprintf(stderr, "%dx%d at (%d, %d) is not inside the %dx%d shot\n", width, height, x, y, image.width,
                 image.height);
    return 2;
  }
  std::FILE *out = std::fopen(outPath, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", outPath);
    return 2;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", width, height);
  for (int row = y; row < y + height; ++row)
    std::fwrite(image.At(x, row), 3, static_cast<std::size_t>(width), out);
  return std::fclose(out) == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char **argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "geometry" && argc == 3)
    return Geometry(argv[2]);
  if (command == "cursor" && argc == 2)
    return CursorState();
  if (command == "close" && argc == 3)
    return Close(argv[2]);
  if (command == "shot" && argc == 3)
    return SaveScreenPpm(argv[2]) ? 0 : 1;
  if (command == "palette" && argc == 2)
    return PrintPalette();
  if (command == "colour" && argc == 6)
    return CheckColour(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
  if (command == "frame" && argc == 6)
    return Frame(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]));
  if (command == "crop" && argc == 8)
    return Crop(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                argv[7]);
  if (command == "run" && argc == 5)
    return Run(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (command == "differ" && argc == 5)
    return Differ(argv[2], argv[3], std::atoi(argv[4]));
  if (command == "shift" && argc == 5)
    return Shift(argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(
      stderr,
      "usage: x11_probe geometry WINDOW | cursor | close WINDOW | shot FILE.ppm | palette |"
      " colour FILE.ppm X Y NAME | frame FILE.ppm WORLD.txt CAMX CAMY | crop FILE.ppm X Y W H OUT.ppm |"
      " run FILE.ppm X Y |"
      " differ FIRST.ppm SECOND.ppm KEEP_OUT | shift BEFORE.ppm AFTER.ppm KEEP_OUT\n");
  return 2;
}
