// LoadGameModules: the five settings of "setup.txt", one per line, parsed the way atoi does.
#include "world/settings.h"

#include "world/world.h"

#include <climits>
#include <fstream>
#include <string>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// atoi's reading of a line, except that a number beyond the int range saturates.
int ParseSetting(const std::string &line) {
  std::size_t at = 0;
  while (at < line.size() && IsBlank(line[at]))
    ++at;
  bool negative = false;
  if (at < line.size() && (line[at] == '+' || line[at] == '-')) {
    negative = line[at] == '-';
    ++at;
  }
  long long magnitude = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
    magnitude = magnitude * 10 + (line[at] - '0');
    if (magnitude > limit)
      magnitude = limit;
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

// The setting's range from the table, applied where the table says the loader clamps.
int Limit(int value, const SettingFacts &setting) {
  if (setting.range != RANGE_CLAMPED)
    return value;
  return value < setting.low ? setting.low : (value > setting.high ? setting.high : value);
}

} // namespace

void LoadGameModules() {
  std::ifstream file("setup.txt");
  if (!file.is_open())
    return;
  // The reads are unconditional: on a short file the line reader decides what the buffer holds.
  std::string line;
  std::getline(file, line);
  X_SIZE = Limit(ParseSetting(line), SETTINGS[SETTING_X_SIZE]);
  std::getline(file, line);
  Y_SIZE = Limit(ParseSetting(line), SETTINGS[SETTING_Y_SIZE]);
  std::getline(file, line);
  ZOOM = static_cast<float>(Limit(ParseSetting(line), SETTINGS[SETTING_ZOOM]));
  std::getline(file, line);
  NUMBER_ENTITIES = Limit(ParseSetting(line), SETTINGS[SETTING_NUMBER_ENTITIES]);
  std::getline(file, line);
  PCSpeed = Limit(ParseSetting(line), SETTINGS[SETTING_PCSPEED]);
}
