// The replay tool's key script and option parsing, as tables of good and bad inputs.
#include "tools/replay_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ScriptCase {
  const char *script;
  std::vector<ReplayStep> steps;
};

// Steps match only when keys and frames agree in the same order; the length check comes first, so
// the loop never indexes past the end of b.
bool SameSteps(const std::vector<ReplayStep> &a, const std::vector<ReplayStep> &b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].keys != b[i].keys || a[i].frames != b[i].frames)
      return false;
  return true;
}

// Each case gives the steps its script must become. Tokens split on any whitespace, tabs and
// newlines included; a token is key names joined by '+' and an optional "*N" frame count, which
// defaults to 1. Key names ignore case ("d" and "D" give the same code), several spellings can
// share one code (Escape and esc), "none" holds no key, and an empty script parses to no steps. A
// count of 1000000 is accepted; the bad table shows 1000001 is refused.
TEST(ReplayScript, ReadsTokensIntoKeysAndFrameCounts) {
  const ScriptCase cases[] = {
      {"D*40 W*10 D+W*5", {{{0x44}, 40}, {{0x57}, 10}, {{0x44, 0x57}, 5}}},
      {"d", {{{0x44}, 1}}},
      {"KP8*3 kp2 KP0 KP9", {{{0x68}, 3}, {{0x62}, 1}, {{0x60}, 1}, {{0x69}, 1}}},
      {"  none*2\tSpace \n", {{{}, 2}, {{0x20}, 1}}},
      {"Left+Up+Right+Down*7", {{{0x25, 0x26, 0x27, 0x28}, 7}}},
      {"Escape esc Enter Return", {{{0x1B}, 1}, {{0x1B}, 1}, {{0x0D}, 1}, {{0x0D}, 1}}},
      {"0 7 F1 f12 a z", {{{0x30}, 1}, {{0x37}, 1}, {{0x70}, 1}, {{0x7B}, 1}, {{0x41}, 1}, {{0x5A}, 1}}},
      {"S*1000000", {{{0x53}, 1000000}}},
      {"", {}},
  };
  for (const ScriptCase &c : cases) {
    // Starts empty for each case, so a parse that appended instead of replacing would fail the
    // comparison.
    std::vector<ReplayStep> steps;
    std::string error;
    EXPECT_TRUE(ParseReplayScript(c.script, &steps, &error)) << c.script << ": " << error;
    EXPECT_TRUE(SameSteps(steps, c.steps)) << c.script;
  }
}

// reason need only appear somewhere in the error, so a case can pin the whole message or just the
// part that matters.
struct BadScriptCase {
  const char *script;
  const char *reason;
};

// An error quotes the whole token first and then the part at fault, as "\"D*\": missing frame
// count".
TEST(ReplayScript, RejectsBadTokensNamingThemAndKeepsTheSteps) {
  const BadScriptCase cases[] = {
      {"D*", "\"D*\": missing frame count"},
      {"D*0", "\"D*0\": frame count \"0\""},
      {"D*-3", "frame count \"-3\""},
      {"D*+3", "frame count \"+3\""},
      {"D*3x", "frame count \"3x\""},
      {"D**3", "frame count \"*3\""},
      {"D*1000001", "frame count \"1000001\""},
      {"D*99999999999999999999", "frame count"},
      {"*5", "\"*5\": missing key name"},
      {"D+", "missing key name"},
      {"+D", "missing key name"},
      {"D++W", "missing key name"},
      {"Q1", "unknown key \"Q1\""},
      {"KP10", "unknown key \"KP10\""},
      {"KP", "unknown key"},
      {"F0", "unknown key \"F0\""},
      {"F13", "unknown key \"F13\""},
      {"F01", "unknown key"},
      {"--size", "unknown key"},
      {"none+D", "\"none\" cannot be held"},
      {"D*3 W*2 Bogus*4", "\"Bogus*4\": unknown key \"Bogus\""},
  };
  for (const BadScriptCase &c : cases) {
    // A step is put in beforehand to show that a failed parse leaves the caller's steps as they
    // were, even when earlier tokens were good, as in the last case.
    std::vector<ReplayStep> steps = {{{0x41}, 9}};
    std::string error;
    EXPECT_FALSE(ParseReplayScript(c.script, &steps, &error)) << c.script;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.script << " gave: " << error;
    // The error must fit one line, since the binary prints it as a single line on stderr.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.script;
    EXPECT_TRUE(SameSteps(steps, {{{0x41}, 9}})) << c.script;
  }
}

// With only a script the defaults are 1280x800, no PNG and every 0; script tokens may be spread
// over several arguments between options, and an option's value may follow it or come after '='.
TEST(ReplayArguments, ReadsOptionsAndJoinsTheScriptAcrossArguments) {
  ReplayOptions options;
  std::string error;
  ASSERT_TRUE(ParseReplayArguments({"D*2"}, &options, &error)) << error;
  EXPECT_EQ(options.width, 1280);
  EXPECT_EQ(options.height, 800);
  EXPECT_TRUE(options.pngPath.empty());
  EXPECT_EQ(options.every, 0);
  EXPECT_FALSE(options.help);
  EXPECT_TRUE(SameSteps(options.script, {{{0x44}, 2}}));

  // The same options are reused from the call above; every field set here is expected to be
  // replaced.
  ASSERT_TRUE(ParseReplayArguments(
      {"--size", "333x201", "D", "--png", "out.png", "W*2 A", "--every=5", "--png-prefix=shots/f-"}, &options,
      &error))
      << error;
  EXPECT_EQ(options.width, 333);
  EXPECT_EQ(options.height, 201);
  EXPECT_EQ(options.pngPath, "out.png");
  EXPECT_EQ(options.every, 5);
  EXPECT_EQ(options.pngPrefix, "shots/f-");
  EXPECT_TRUE(SameSteps(options.script, {{{0x44}, 1}, {{0x57}, 2}, {{0x41}, 1}}));

  // The separator may be an upper-case 'X', 8192 is the largest side accepted (8193 is refused
  // below), and "--" ends the options.
  ASSERT_TRUE(ParseReplayArguments({"--size=8192X1", "--", "D"}, &options, &error)) << error;
  EXPECT_EQ(options.width, 8192);
  EXPECT_EQ(options.height, 1);

  // The frame limit counts the whole script across arguments: 600000 + 400000 = 1000000 passes,
  // while 600000 + 400001 is refused below.
  ASSERT_TRUE(ParseReplayArguments({"W*600000", "D*400000"}, &options, &error)) << error;
  EXPECT_EQ(ReplayScriptFrames(options.script), 1000000);
}

// Help wins even over arguments that would fail on their own, before or after it.
TEST(ReplayArguments, HelpAnywhereBeforeDoubleDashWinsOverEverythingElse) {
  const std::vector<std::string> cases[] = {
      {"--help"}, {"-h"}, {"--bogus", "--help"}, {"W*x", "-h"}, {"--size", "1x1", "--help", "W"}};
  for (const std::vector<std::string> &arguments : cases) {
    ReplayOptions options;
    std::string error;
    EXPECT_TRUE(ParseReplayArguments(arguments, &options, &error)) << error;
    EXPECT_TRUE(options.help) << arguments[0];
  }
  ReplayOptions options;
  std::string error;
  // After "--", "-h" is a script token, an unknown key, so the parse fails and help stays unset.
  EXPECT_FALSE(ParseReplayArguments({"W", "--", "-h"}, &options, &error));
  EXPECT_FALSE(options.help);
}

struct BadArgumentsCase {
  std::vector<std::string> arguments;
  const char *reason;
};

TEST(ReplayArguments, RejectsWhatItCannotUseWithOneLine) {
  // Empty and whitespace-only arguments count as no script at all.
  const BadArgumentsCase cases[] = {
      {{}, "no key script"},
      {{"--png", "out.png"}, "no key script"},
      {{"", "  "}, "no key script"},
      {{"--size", "1280", "W"}, "--size \"1280\""},
      {{"--size", "0x800", "W"}, "--size \"0x800\""},
      {{"--size", "8193x800", "W"}, "--size \"8193x800\""},
      {{"--size", "-5x5", "W"}, "--size"},
      {{"--size", "12x", "W"}, "--size"},
      {{"--size", "x12", "W"}, "--size"},
      {{"--size", "12x12x2", "W"}, "--size"},
      {{"--size", " 12x12", "W"}, "--size"},
      {{"W", "--size"}, "--size needs a value"},
      {{"W", "--png"}, "--png needs a value"},
      {{"--png", "", "W"}, "--png needs a non-empty file name"},
      {{"--png=", "W"}, "--png needs a non-empty file name"},
      {{"--every", "5", "W"}, "--every and --png-prefix go together"},
      {{"--png-prefix", "f", "W"}, "--every and --png-prefix go together"},
      {{"--every", "0", "--png-prefix", "f", "W"}, "--every \"0\""},
      {{"--every", "ten", "--png-prefix", "f", "W"}, "--every \"ten\""},
      {{"--verbose", "W"}, "unknown option \"--verbose\""},
      {{"-x", "W"}, "unknown option \"-x\""},
      {{"--size=", "W"}, "--size \"\""},
      {{"W*600000", "D*400001"}, "more than 1000000 frames"},
      {{"W", "D*x"}, "script token \"D*x\""},
      {{"--", "--size"}, "script token \"--size\""},
  };
  for (const BadArgumentsCase &c : cases) {
    ReplayOptions options;
    // An odd width is set first so that each failing case can show the options were left
    // untouched.
    options.width = 77;
    std::string error;
    EXPECT_FALSE(ParseReplayArguments(c.arguments, &options, &error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << "wanted " << c.reason << ", got: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(options.width, 77) << c.reason;
  }
}

// Frame numbers are padded with zeros to six digits and grow beyond that; an empty prefix is
// allowed.
TEST(ReplayArguments, NumbersFramesInFileNamesWithSixDigitsOrMore) {
  EXPECT_EQ(ReplayFramePath("shots/f-", 10), "shots/f-000010.png");
  EXPECT_EQ(ReplayFramePath("", 1000000), "1000000.png");
}

} // namespace
