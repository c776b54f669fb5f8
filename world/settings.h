// The five settings of "setup.txt" in the file's order: each row names the world variable its line sets,
// its default and limits, and what the page says of its values. The loader, the browser shell and the
// web page's form (written at build time from these rows as the world tool prints them) go over the
// rows; tests/world/settings_facts_test.cpp holds the README, the man page, the how-to-play files and
// the repository's setup.txt, written by hand, to them.
#pragma once

#include <cstddef>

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
  // What the page says of the setting, {value}, {low} and {high} standing for those numbers. Beside the
  // field of a row that keeps every value: the words for a negative value and for 0 (a clamped or a
  // visible row's words follow from its range).
  const char *negativeWords = nullptr;
  const char *zeroWords = nullptr;
  // On the status line, when the settings in use leave the game empty through this one: a visible
  // row's value outside its range, or empties saying so.
  const char *emptyWords = nullptr;
  bool (*empties)() = nullptr;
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
// inline: one table for the program, emitted only where it is used, so that a file that includes this
// header for the limits alone needs no world variables to link.
inline constexpr SettingFacts SETTINGS[SETTING_COUNT] = {
    // in cells
    {"X_SIZE", "Grid width", 50, RANGE_CLAMPED, 0, MAP_DIM, &X_SIZE, nullptr, nullptr, nullptr,
     "The grid width is 0, so there is no world around you.", [] { return X_SIZE == 0; }},
    {"Y_SIZE", "Grid height", 28, RANGE_CLAMPED, 0, MAP_DIM, &Y_SIZE, nullptr, nullptr, nullptr,
     "The grid height is 0, so there is no world around you.", [] { return Y_SIZE == 0; }},
    // in world units
    {"ZOOM", "Viewing distance", 3, RANGE_VISIBLE, 1, 100, nullptr, &ZOOM, nullptr, nullptr,
     "The viewing distance {value} is outside {low} to {high}, so the picture is black."},
    // also never more than the free cells, which the generator sees to
    {"NUMBER_ENTITIES", "Creatures", 20, RANGE_CLAMPED, 0, MAX_ENTITIES, &NUMBER_ENTITIES},
    // SPEED_SCALE world units a frame; a step longer than the grid in every direction leaves the player
    // where it starts, as 0 does
    {"PCSpeed", "Speed", 10, RANGE_NONE, 0, 0, &PCSpeed, nullptr, "negative values reverse the movement keys",
     "0 leaves you unable to move", "The speed is {value}, so you cannot move.",
     [] { return PCSpeed == 0 || !SomeStepStaysOnGrid(); }},
};

// The value the setting's variable holds now.
inline double SettingValue(const SettingFacts &setting) {
  return setting.whole != nullptr ? *setting.whole : static_cast<double>(*setting.real);
}

// The first row whose setting leaves the game in play empty (no world, a black picture, a player who
// cannot move), or -1.
int EmptyingSetting();

// The most of a settings text that is read: a setting's number is at the start of its line, and the
// settings' lines fit well within it, so that a file of gigabytes costs neither time nor memory.
constexpr std::size_t SETTINGS_TEXT_CAP = 64 * 1024;

// The settings text's reading, the same bytes the same way everywhere: a line for each row, in their
// order, into the rows' variables, clamped where the rows say. The desktop's LoadGameModules hands it
// the bytes of "setup.txt", the browser's the text the page gives. Past SETTINGS_TEXT_CAP bytes the
// lines read as at the end of the text.
void ReadSettings(const char *text, std::size_t length, const SettingFacts *rows, int count);

// LoadGameModules with the rows given in place of SETTINGS: "setup.txt" read by ReadSettings.
void LoadSettings(const SettingFacts *rows, int count);

// The grid and the creature table are indexed by what the loader lets through.
constexpr bool FitsCapacity(const SettingFacts &setting, int capacity) {
  return setting.range == RANGE_CLAMPED && setting.low >= 0 && setting.high <= capacity;
}
static_assert(FitsCapacity(SETTINGS[SETTING_X_SIZE], MAP_DIM) &&
                  FitsCapacity(SETTINGS[SETTING_Y_SIZE], MAP_DIM) &&
                  FitsCapacity(SETTINGS[SETTING_NUMBER_ENTITIES], MAX_ENTITIES),
              "the loader must keep the sizes and the creature count within the tables");
