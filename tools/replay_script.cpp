// Parsing of the replay tool's key script and options: pure functions, tested by a table.
#include "tools/replay_script.h"

#include <cstdio>

#include "world/keys.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(const std::string &text) {
  std::string result = text;
  for (char &c : result)
    c = Upper(c);
  return result;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A decimal number of digits only, within low..high; no sign, no blanks, no overflow.
bool ParseNumber(const std::string &text, int low, int high, int *value) {
  // The nine-digit cap keeps the accumulation below from overflowing an int, since 999999999 is
  // the largest value it can reach; a tenth digit is refused even when it is a leading zero.
  if (text.empty() || text.size() > 9)
    return false;
  int result = 0;
  for (char c : text) {
    if (!IsDigit(c))
      return false;
    result = result * 10 + (c - '0');
  }
  if (result < low || result > high)
    return false;
  *value = result;
  return true;
}

struct NamedKey {
  const char *name;
  int code;
};

// Names beyond the single letters, digits, KP0..KP9 and F1..F12; upper case.
const NamedKey NAMED_KEYS[] = {
    {"BACKSPACE", KEY_BACK}, {"TAB", KEY_TAB},      {"ENTER", KEY_RETURN},    {"RETURN", KEY_RETURN},
    {"SHIFT", KEY_SHIFT},    {"CTRL", KEY_CONTROL}, {"CONTROL", KEY_CONTROL}, {"ALT", KEY_MENU},
    {"ESCAPE", KEY_ESCAPE},  {"ESC", KEY_ESCAPE},   {"SPACE", KEY_SPACE},     {"PAGEUP", KEY_PRIOR},
    {"PAGEDOWN", KEY_NEXT},  {"END", KEY_END},      {"HOME", KEY_HOME},       {"LEFT", KEY_LEFT},
    {"UP", KEY_UP},          {"RIGHT", KEY_RIGHT},  {"DOWN", KEY_DOWN},       {"INSERT", KEY_INSERT},
    {"DELETE", KEY_DELETE},  {"NONE", 0},
};

// Splits the token at its first '*' into key names and a frame count, then splits the names at
// each '+'. For example, "D+W*5" gives keys {0x44, 0x57} held for 5 frames.
bool ParseToken(const std::string &token, ReplayStep *step, std::string *error) {
  const std::string quoted = "script token \"" + token + "\": ";
  std::string keyPart = token;
  // Set before parsing, so a token without '*' lasts one frame.
  step->frames = 1;
  const std::size_t star = token.find('*');
  if (star != std::string::npos) {
    keyPart = token.substr(0, star);
    const std::string count = token.substr(star + 1);
    if (count.empty()) {
      *error = quoted + "missing frame count after '*'";
      return false;
    }
    // A second '*' lands in the count and fails here as a non-digit.
    if (!ParseNumber(count, 1, REPLAY_MAX_FRAMES, &step->frames)) {
      *error = quoted + "frame count \"" + count + "\" is not a whole number from 1 to " +
               std::to_string(REPLAY_MAX_FRAMES);
      return false;
    }
  }
  step->keys.clear();
  bool none = false;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = keyPart.find('+', start);
    const std::string name =
        keyPart.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    // Catches "+D", "D+", "D++W" and a token that starts with '*'.
    if (name.empty()) {
      *error = quoted + "missing key name";
      return false;
    }
    const int code = ReplayKeyCode(name);
    if (code < 0) {
      *error = quoted + "unknown key \"" + name + "\"";
      return false;
    }
    // Code 0 ("none") is only flagged and never stored, so "none*30" is a step with no keys held
    // for 30 frames.
    if (code == 0)
      none = true;
    else
      step->keys.push_back(code);
    if (plus == std::string::npos)
      break;
    start = plus + 1;
  }
  // Checked after the whole loop, so "none+D" and "D+none" are both refused; "none+none" still
  // passes with no keys.
  if (none && !step->keys.empty()) {
    *error = quoted + "\"none\" cannot be held with other keys";
    return false;
  }
  return true;
}

bool ParseSize(const std::string &text, int *width, int *height) {
  // Splits at the first 'x' or 'X'. "1280x800" gives 1280 by 800, while "12x34x5" fails because
  // "34x5" is not all digits.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos)
    return false;
  return ParseNumber(text.substr(0, x), 1, REPLAY_MAX_SIDE, width) &&
         ParseNumber(text.substr(x + 1), 1, REPLAY_MAX_SIDE, height);
}

} // namespace

int ReplayKeyCode(const std::string &name) {
  const std::string key = UpperCase(name);
  // A single letter or digit is its own upper-case ASCII code, the convention world/keys.h uses
  // for letters and digits.
  if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || IsDigit(key[0])))
    return key[0];
  int number = 0;
  // "kp8" gives KEY_NUMPAD0 + 8.
  if (key.size() == 3 && key.compare(0, 2, "KP") == 0 && IsDigit(key[2]))
    return KEY_NUMPAD0 + (key[2] - '0');
  // The key[1] != '0' test refuses "F01", which ParseNumber alone would accept. "F13" fails the
  // range and falls through to the table, which returns -1.
  if (key.size() >= 2 && key[0] == 'F' && ParseNumber(key.substr(1), 1, 12, &number) && key[1] != '0')
    return KEY_F1 + number - 1;
  for (const NamedKey &named : NAMED_KEYS)
    if (key == named.name)
      return named.code;
  return -1;
}

bool ParseReplayScript(const std::string &script, std::vector<ReplayStep> *steps, std::string *error) {
  // Steps are gathered locally and appended only once every token has parsed, so a failure leaves
  // *steps as it was.
  std::vector<ReplayStep> parsed;
  std::size_t at = 0;
  // An empty or all-blank script appends nothing and still succeeds.
  while (at < script.size()) {
    if (IsBlank(script[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < script.size() && !IsBlank(script[end]))
      ++end;
    ReplayStep step;
    if (!ParseToken(script.substr(at, end - at), &step, error))
      return false;
    parsed.push_back(step);
    at = end;
  }
  steps->insert(steps->end(), parsed.begin(), parsed.end());
  return true;
}

// A long long holds the sum of many steps even though each step can reach REPLAY_MAX_FRAMES.
long long ReplayScriptFrames(const std::vector<ReplayStep> &steps) {
  long long total = 0;
  for (const ReplayStep &step : steps)
    total += step.frames;
  return total;
}

bool ParseReplayArguments(const std::vector<std::string> &arguments, ReplayOptions *options,
                          std::string *error) {
  // Asking for help needs nothing else to be right.
  for (const std::string &argument : arguments) {
    // A "-h" after "--" is not taken as help; it is parsed as a script token and refused as an
    // unknown key.
    if (argument == "--")
      break;
    if (argument == "--help" || argument == "-h") {
      *options = ReplayOptions();
      options->help = true;
      return true;
    }
  }
  ReplayOptions parsed;
  bool scriptOnly = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    // Every script argument appends to the same list, so "D*5" "W" runs as one script. An empty
    // argument adds nothing.
    if (scriptOnly || argument.empty() || argument[0] != '-') {
      if (!ParseReplayScript(argument, &parsed.script, error))
        return false;
      continue;
    }
    if (argument == "--") {
      scriptOnly = true;
      continue;
    }
    // "--name value" or "--name=value".
    std::string name = argument;
    std::string value;
    // Splits at the first '=', so "--png-prefix=a=b" gives the value "a=b".
    const std::size_t equals = argument.find('=');
    if (equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    // The name is checked before a separate value is taken, so an unknown option does not consume
    // the next argument.
    if (name != "--size" && name != "--png" && name != "--every" && name != "--png-prefix") {
      *error = "unknown option \"" + name + "\" (see --help)";
      return false;
    }
    if (equals == std::string::npos) {
      if (i + 1 >= arguments.size()) {
        *error = name + " needs a value";
        return false;
      }
      // The next argument is taken as the value even if it starts with '-'.
      value = arguments[++i];
    }
    if (name == "--size") {
      if (!ParseSize(value, &parsed.width, &parsed.height)) {
        *error = "--size \"" + value + "\" is not WIDTHxHEIGHT with each side from 1 to " +
                 std::to_string(REPLAY_MAX_SIDE);
        return false;
      }
    } else if (name == "--every") {
      if (!ParseNumber(value, 1, REPLAY_MAX_FRAMES, &parsed.every)) {
        *error =
            "--every \"" + value + "\" is not a whole number from 1 to " + std::to_string(REPLAY_MAX_FRAMES);
        return false;
      }
    } else if (value.empty()) {
      *error = name + " needs a non-empty file name";
      return false;
    } else if (name == "--png") {
      parsed.pngPath = value;
    } else {
      parsed.pngPrefix = value;
    }
  }
  // Both or neither: "--every 10" without a prefix fails, and so does a prefix without --every.
  if ((parsed.every > 0) != !parsed.pngPrefix.empty()) {
    *error = "--every and --png-prefix go together";
    return false;
  }
  if (parsed.script.empty()) {
    *error = "no key script given (see --help)";
    return false;
  }
  // For example, "D*1000000 W" totals 1000001 frames and is refused.
  if (ReplayScriptFrames(parsed.script) > REPLAY_MAX_FRAMES) {
    *error = "the script runs more than " + std::to_string(REPLAY_MAX_FRAMES) + " frames";
    return false;
  }
  *options = parsed;
  return true;
}

std::string ReplayFramePath(const std::string &prefix, int frame) {
  char number[16];
  // Zero-pads to six digits, so prefix "shots/f" with frame 42 gives "shots/f000042.png". Frame
  // 1000000 gets seven digits. Sixteen bytes hold any int.
  std::snprintf(number, sizeof number, "%06d", frame);
  return prefix + number + ".png";
}
