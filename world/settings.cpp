// LoadGameModules: the settings of "setup.txt", a line for each row of SETTINGS, parsed the way atoi does.
#include "world/settings.h"

#include "world/world.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Bounds on what is read, so that a file of one endless line or of gigabytes costs neither time nor
// memory: a setting's number is at the start of its line, and the settings' lines fit well within the
// file's.
constexpr std::size_t LINE_CAP = 4 * 1024;
constexpr std::size_t FILE_CAP = 64 * 1024;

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

void Store(const SettingFacts &setting, int value) {
  if (setting.whole != nullptr)
    *setting.whole = value;
  else
    *setting.real = static_cast<float>(value);
}

// The line reader's step, keeping the first LINE_CAP characters of the line.
void ReadLine(std::istream &in, std::string &line) {
  std::getline(in, line);
  line.resize(std::min(line.size(), LINE_CAP));
}

} // namespace

void LoadSettings(const SettingFacts *rows, int count) {
  // Only a regular file is opened: opening a pipe waits for a writer, and a device may never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file("setup.txt", error))
    return;
  std::ifstream file("setup.txt");
  if (!file.is_open())
    return;
  std::string text(FILE_CAP, '\0');
  file.read(&text[0], static_cast<std::streamsize>(FILE_CAP));
  text.resize(static_cast<std::size_t>(file.gcount()));
  // A UTF-8 byte-order mark, which some editors put before the first line.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    text.erase(0, 3);
  // Past FILE_CAP the lines read as at the end of the file.
  std::istringstream lines(text);
  // The reads are unconditional: on a short file the line reader decides what the buffer holds.
  std::string line;
  for (int i = 0; i < count; ++i) {
    ReadLine(lines, line);
    Store(rows[i], Limit(ParseSetting(line), rows[i]));
  }
}

void LoadGameModules() { LoadSettings(SETTINGS, SETTING_COUNT); }
