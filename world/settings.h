// The five settings of "setup.txt" in the file's order, with their defaults and limits: written here
// once for the loader, and held against the README, the man page, the how-to-play files, the web form
// and the repository's setup.txt by tests/world/settings_facts_test.cpp.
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
  const char *name; // the world variable it sets
  int defaultValue; // its line in the repository's setup.txt
  SettingRange range;
  int low;
  int high;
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
constexpr SettingFacts SETTINGS[SETTING_COUNT] = {
    {"X_SIZE", 50, RANGE_CLAMPED, 0, MAP_DIM},               // grid width in cells
    {"Y_SIZE", 28, RANGE_CLAMPED, 0, MAP_DIM},               // grid height in cells
    {"ZOOM", 3, RANGE_VISIBLE, 1, 100},                      // viewing distance, in world units
    {"NUMBER_ENTITIES", 20, RANGE_CLAMPED, 0, MAX_ENTITIES}, // creatures, also never more than free cells
    {"PCSpeed", 10, RANGE_NONE, 0, 0},                       // SPEED_SCALE world units a frame
};

// The grid and the creature table are indexed by what the loader lets through.
constexpr bool FitsCapacity(const SettingFacts &setting, int capacity) {
  return setting.range == RANGE_CLAMPED && setting.low >= 0 && setting.high <= capacity;
}
static_assert(FitsCapacity(SETTINGS[SETTING_X_SIZE], MAP_DIM) &&
                  FitsCapacity(SETTINGS[SETTING_Y_SIZE], MAP_DIM) &&
                  FitsCapacity(SETTINGS[SETTING_NUMBER_ENTITIES], MAX_ENTITIES),
              "the loader must keep the sizes and the creature count within the tables");
