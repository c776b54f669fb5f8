// LoadGameModules: the five settings of "setup.txt", one per line, parsed the way atoi does.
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

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

} // namespace

void LoadGameModules() {
  std::ifstream file("setup.txt");
  if (!file.is_open())
    return;
  // The reads are unconditional: on a short file the line reader decides what the buffer holds.
  std::string line;
  std::getline(file, line);
  X_SIZE = Clamp(ParseSetting(line), 0, MAP_DIM);
  std::getline(file, line);
  Y_SIZE = Clamp(ParseSetting(line), 0, MAP_DIM);
  std::getline(file, line);
  ZOOM = static_cast<float>(ParseSetting(line));
  std::getline(file, line);
  NUMBER_ENTITIES = Clamp(ParseSetting(line), 0, MAX_ENTITIES);
  std::getline(file, line);
  PCSpeed = ParseSetting(line);
}
