// ReadSettings: a settings text, a line for each row of the table, parsed the way atoi does.
#include "world/settings.h"

#include <climits>
#include <cstring>

namespace {

// Only the first LINE_CAP bytes of a line are read: its number is at its start.
constexpr std::size_t LINE_CAP = 4 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// atoi's reading of a line, except that a number beyond the int range saturates.
int ParseSetting(const char *line, std::size_t length) {
  std::size_t at = 0;
  while (at < length && IsBlank(line[at]))
    ++at;
  bool negative = false;
  if (at < length && (line[at] == '+' || line[at] == '-')) {
    negative = line[at] == '-';
    ++at;
  }
  long long magnitude = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; at < length && line[at] >= '0' && line[at] <= '9'; ++at) {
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

} // namespace

void ReadSettings(const char *text, std::size_t length, const SettingFacts *rows, int count) {
  if (text == nullptr || length > SETTINGS_TEXT_CAP)
    length = text == nullptr ? 0 : SETTINGS_TEXT_CAP;
  std::size_t at = 0;
  // A UTF-8 byte-order mark, which some editors put before the first line.
  if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    at = 3;
  // The line reader's steps, unconditional as a stream's would be: a read that starts at the end of the
  // text empties the line, and once a read has met the end the later ones leave the line as it was, so
  // that a short file's last line read stands for the lines it lacks.
  const char *line = text;
  std::size_t lineLength = 0;
  bool atEnd = false;
  for (int i = 0; i < count; ++i) {
    if (!atEnd) {
      const std::size_t start = at;
      while (at < length && text[at] != '\n')
        ++at;
      line = text + start;
      lineLength = at - start < LINE_CAP ? at - start : LINE_CAP;
      if (at < length)
        ++at;
      else
        atEnd = true;
    }
    Store(rows[i], Limit(ParseSetting(line, lineLength), rows[i]));
  }
}

int EmptyingSetting() {
  for (int i = 0; i < SETTING_COUNT; ++i) {
    const SettingFacts &setting = SETTINGS[i];
    const double value = SettingValue(setting);
    if ((setting.range == RANGE_VISIBLE && !(value >= setting.low && value <= setting.high)) ||
        (setting.empties != nullptr && setting.empties()))
      return i;
  }
  return -1;
}
