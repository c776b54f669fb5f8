// The settings' table (world/settings.h) against every hand-written copy of its facts that a player
// reads: the README, the man page, the how-to-play files and setup.txt itself. (The web page's form and
// script are written from the table at build time.)
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "source_dir_path.h"
#include "world/settings.h"

namespace {

std::string ReadSource(const std::string &path) {
  std::ifstream file(std::string(QUORVALE_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Number(int value) { return std::to_string(value); }
std::string Range(const SettingFacts &setting) { return Number(setting.low) + " to " + Number(setting.high); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text holds phrase with no digit glued to either end, so that "0 to 25" is not found in
// "0 to 250", nor "default 5" in "default 50".
bool HoldsPhrase(const std::string &text, const std::string &phrase) {
  for (std::size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + 1)) {
    const std::size_t after = at + phrase.size();
    const bool gluedBefore = at > 0 && IsDigit(text[at - 1]) && IsDigit(phrase.front());
    const bool gluedAfter = after < text.size() && IsDigit(text[after]) && IsDigit(phrase.back());
    if (!gluedBefore && !gluedAfter)
      return true;
  }
  return false;
}

// A document that describes each setting in a row of its own, the rows in the file's order: a row runs
// from its start marker to the first end marker after it, both included, its line breaks read as spaces.
struct Rows {
  const char *path;
  std::function<std::string(int line, const SettingFacts &)> start;
  const char *end;
  std::function<std::vector<std::string>(const SettingFacts &)> phrases;
};

// What the table says, as each document puts it.
std::vector<std::string> ReadmePhrases(const SettingFacts &s) {
  if (s.range == RANGE_CLAMPED)
    return {Range(s)};
  if (s.range == RANGE_VISIBLE)
    return {"visible only from " + Range(s)};
  return {"(" + Number(s.defaultValue) + " moves"};
}

std::vector<std::string> ManPagePhrases(const SettingFacts &s) {
  std::vector<std::string> phrases = {"(default " + Number(s.defaultValue) + ")"};
  if (s.range == RANGE_CLAMPED)
    phrases.push_back(", " + Range(s));
  if (s.range == RANGE_VISIBLE)
    phrases.push_back("from " + Range(s));
  return phrases;
}

std::vector<std::string> HowToPlayPhrases(const SettingFacts &s) {
  std::vector<std::string> phrases = {" default " + Number(s.defaultValue) + " "};
  if (s.range == RANGE_CLAMPED)
    phrases.push_back("(" + Range(s) + ")");
  if (s.range == RANGE_VISIBLE)
    phrases.push_back("(" + Range(s) + ";");
  return phrases;
}

const Rows DOCUMENTS[] = {
    {"README.md",
     [](int line, const SettingFacts &s) { return "\n| " + Number(line) + " | `" + s.name + "` |"; }, "\n",
     ReadmePhrases},
    {"packaging/linux/quorvale.6.in",
     [](int, const SettingFacts &s) { return std::string("\n.B ") + s.name + "\n"; }, "\n.", ManPagePhrases},
    {"packaging/linux/HOWTOPLAY.txt",
     [](int line, const SettingFacts &) { return "\n  " + Number(line) + "  "; }, "\n", HowToPlayPhrases},
    {"packaging/windows/HOWTOPLAY.txt",
     [](int line, const SettingFacts &) { return "\n  " + Number(line) + "  "; }, "\n", HowToPlayPhrases},
};

TEST(SettingsFacts, EachDocumentsRowsSayWhatTheTableSays) {
  for (const Rows &document : DOCUMENTS) {
    const std::string text = ReadSource(document.path);
    ASSERT_FALSE(text.empty()) << document.path << " is missing or empty";
    std::size_t from = 0;
    for (int i = 0; i < SETTING_COUNT; ++i) {
      const SettingFacts &setting = SETTINGS[i];
      const std::string start = document.start(i + 1, setting);
      const std::size_t at = text.find(start, from);
      if (at == std::string::npos) {
        ADD_FAILURE() << document.path << ": no row of " << setting.name << " (\"" << start
                      << "\") after the row before it";
        continue;
      }
      const std::size_t end = text.find(document.end, at + start.size());
      from = end == std::string::npos ? text.size() : end; // the next row's start may share the end marker
      std::string row = text.substr(at, from - at) + (end == std::string::npos ? "" : document.end);
      for (char &c : row)
        if (c == '\n')
          c = ' ';
      for (const std::string &phrase : document.phrases(setting))
        EXPECT_TRUE(HoldsPhrase(row, phrase)) << document.path << ": the row of " << setting.name
                                              << " lacks \"" << phrase << "\": \"" << row << "\"";
    }
  }
}

std::string DefaultLines() {
  std::string lines;
  for (const SettingFacts &setting : SETTINGS)
    lines += Number(setting.defaultValue) + "\n";
  return lines;
}

// The defaults are the repository's setup.txt, which the README shows whole.
TEST(SettingsFacts, TheDefaultFileFollowsTheTable) {
  EXPECT_EQ(ReadSource("setup.txt"), DefaultLines());
  EXPECT_TRUE(HoldsPhrase(ReadSource("README.md"), "\n```\n" + DefaultLines() + "```\n"))
      << "README.md does not show the default setup.txt:\n"
      << DefaultLines();
}

} // namespace
