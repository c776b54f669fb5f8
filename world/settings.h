// The five settings of "setup.txt" in the file's order: each row names the world variable its line sets,
// its default and limits. The loader, the browser shell and the web page's form (written from these rows
// at build time) go over the rows; tests/world/settings_facts_test.cpp holds the README, the man page,
// the how-to-play files and the repository's setup.txt, written by hand, to them.
#pragma once

#include "world/world.h"

// What a setting's low..high means.
enum SettingRange {
  // The loader clamps the value into low..high.
  RANGE_CLAMPED,
  // The loader keeps any value; the picture shows only from low to high.
  RANGE_VISIBLE,
  // The loader keeps any value, and every value means something; the default is the usual one.
  RANGE_NONE,
};

struct SettingFacts {
  const char *name;  // the variable's name, as the documents and the page's field call it
  const char *label; // the page's field
  int defaultValue;  // its line in the repository's setup.txt
  SettingRange range;
  int low;
  int high;
  // The world variable the line sets: an int, or else a float, which takes the loader's int as it is.
  int *whole;
  float *real = nullptr;
};

// Indices into SETTINGS, one per line of the file.
enum SettingLine {
  SETTING_X_SIZE,
  SETTING_Y_SIZE,
  SETTING_ZOOM,
  SETTING_NUMBER_ENTITIES,
  SETTING_PCSPEED,
  SETTING_COUNT
};

// The ZOOM range follows the projection's clipping planes, which engine/engine.h holds to it.
// platform/web/web.cmake reads the rows: one a line, the name, label, default and limits as literals
// or as constants of world/world.h.
// inline: one table for the program, emitted only where it is used, so that a file that includes this
// header for the limits alone needs no world variables to link.
inline constexpr SettingFacts SETTINGS[SETTING_COUNT] = {
    // in cells
    {"X_SIZE", "Grid width", 50, RANGE_CLAMPED, 0, MAP_DIM, &X_SIZE},
    {"Y_SIZE", "Grid height", 28, RANGE_CLAMPED, 0, MAP_DIM, &Y_SIZE},
    // in world units
    {"ZOOM", "Viewing distance", 3, RANGE_VISIBLE, 1, 100, nullptr, &ZOOM},
    // also never more than the free cells, which the generator sees to
    {"NUMBER_ENTITIES", "Creatures", 20, RANGE_CLAMPED, 0, MAX_ENTITIES, &NUMBER_ENTITIES},
    // SPEED_SCALE world units a frame
    {"PCSpeed", "Speed", 10, RANGE_NONE, 0, 0, &PCSpeed},
};

// The value the setting's variable holds now.
inline double SettingValue(const SettingFacts &setting) {
  return setting.whole != nullptr ? *setting.whole : static_cast<double>(*setting.real);
}

// LoadGameModules with the rows given in place of SETTINGS: a line for each row, in their order.
void LoadSettings(const SettingFacts *rows, int count);

// The grid and the creature table are indexed by what the loader lets through.
constexpr bool FitsCapacity(const SettingFacts &setting, int capacity) {
  return setting.range == RANGE_CLAMPED && setting.low >= 0 && setting.high <= capacity;
}
static_assert(FitsCapacity(SETTINGS[SETTING_X_SIZE], MAP_DIM) &&
                  FitsCapacity(SETTINGS[SETTING_Y_SIZE], MAP_DIM) &&
                  FitsCapacity(SETTINGS[SETTING_NUMBER_ENTITIES], MAX_ENTITIES),
              "the loader must keep the sizes and the creature count within the tables");
