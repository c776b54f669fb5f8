// LoadGameModules against real "setup.txt" files in a temporary folder.
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testbed/temp_folder.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

// A line of `length` bytes, its end included, that starts with `number`.
std::string Padded(const std::string &number, std::size_t length, const std::string &end = "\n") {
  return number + std::string(length - number.size() - end.size(), ' ') + end;
}

struct SettingsCase {
  const char *name;
  std::string file;
  int xSize, ySize;
  float zoom;
  int entities, speed;
};

// Gives the five settings 11 to 15, in the file's order, as an earlier read would have left them.
void SetEarlierValues() {
  ResetWorld();
  X_SIZE = 11;
  Y_SIZE = 12;
  ZOOM = 13;
  NUMBER_ENTITIES = 14;
  PCSpeed = 15;
}

void ExpectEarlierValues(const char *what) {
  EXPECT_EQ(X_SIZE, 11) << what;
  EXPECT_EQ(Y_SIZE, 12) << what;
  EXPECT_EQ(ZOOM, 13.0f) << what;
  EXPECT_EQ(NUMBER_ENTITIES, 14) << what;
  EXPECT_EQ(PCSpeed, 15) << what;
}

class Settings : public testing::TestWithParam<SettingsCase> {
protected:
  void SetUp() override { ResetWorld(); }
  TempFolder folder;
};

TEST_P(Settings, ParsesFileIntoTheFiveSettings) {
  const SettingsCase &c = GetParam();
  folder.Write("setup.txt", c.file);
  LoadGameModules();
  EXPECT_EQ(X_SIZE, c.xSize);
  EXPECT_EQ(Y_SIZE, c.ySize);
  EXPECT_EQ(ZOOM, c.zoom);
  EXPECT_EQ(NUMBER_ENTITIES, c.entities);
  EXPECT_EQ(PCSpeed, c.speed);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Settings,
    testing::Values(
        SettingsCase{"Plain", "40\n30\n3\n20\n10\n", 40, 30, 3.0f, 20, 10},
        SettingsCase{"CrLf", "40\r\n30\r\n3\r\n20\r\n10\r\n", 40, 30, 3.0f, 20, 10},
        SettingsCase{"AtoiReading", " 12abc\n\n2.7\n+7\n-4x\n", 12, 0, 2.0f, 7, -4},
        SettingsCase{"LinesAfterTheFifthIgnored", "1\n2\n3\n4\n5\n6\n7\n", 1, 2, 3.0f, 4, 5},
        // No newline after the last line: the reads past the end keep the buffer.
        SettingsCase{"ThreeLinesNoFinalNewline", "5\n6\n7", 5, 6, 7.0f, 7, 7},
        // A final newline: the next read starts at the end in a good state and empties the buffer.
        SettingsCase{"ThreeLinesFinalNewline", "5\n6\n7\n", 5, 6, 7.0f, 0, 0},
        SettingsCase{"EmptyFile", "", 0, 0, 0.0f, 0, 0},
        SettingsCase{"BeyondCapacitiesClamped", "300\n-5\n1000\n60\n-20\n", 250, 0, 1000.0f, 50, -20},
        SettingsCase{"BeyondIntRangeSaturates",
                     "99999999999999999999\n7\n-99999999999999999999\n-1\n-2147483649\n", 250, 7,
                     static_cast<float>(INT_MIN), 0, INT_MIN},
        SettingsCase{"Junk", "abc\n\t\v 9\n-\n0x10\n\xff\xfe\n", 0, 9, 0.0f, 0, 0},
        // A UTF-8 byte-order mark is skipped at the very start only.
        SettingsCase{"ByteOrderMark",
                     "\xEF\xBB\xBF"
                     "50\n28\n3\n20\n10\n",
                     50, 28, 3.0f, 20, 10},
        SettingsCase{"ByteOrderMarkLater",
                     "50\n\xEF\xBB\xBF"
                     "28\n3\n20\n10\n",
                     50, 0, 3.0f, 20, 10},
        SettingsCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", 0, 0, 0.0f, 0, 0},
        // The rest of a long line is skipped, not read as the next one.
        SettingsCase{"LongFirstLine", "40" + std::string(10 * 1024, 'x') + "\n30\n3\n20\n10\n", 40, 30, 3.0f,
                     20, 10},
        // Only the first 4 KiB of a line are read: a number just inside them counts, one just past them not.
        SettingsCase{"LineCap", std::string(4095, ' ') + "7\n" + std::string(4096, ' ') + "7\n3\n20\n10\n", 7,
                     0, 3.0f, 20, 10},
        // Only the first 64 KiB of the file are read; past them the lines read as at the end of the file:
        // after a line end at the cap the next read empties the buffer, and a line cut by the cap is kept.
        SettingsCase{"FileCapAtALineEnd",
                     Padded("1", 16384) + Padded("2", 16384) + Padded("3", 16384) + Padded("4", 16384) +
                         "5\n",
                     1, 2, 3.0f, 4, 0},
        SettingsCase{"LineAcrossTheFileCap",
                     Padded("1", 16384) + Padded("2", 16384) + Padded("3", 16384) + Padded("4", 20000) +
                         "5\n",
                     1, 2, 3.0f, 4, 4},
        // The file's bytes as they are, on every platform: the cap counts a CR LF as two bytes, so the
        // fifth line, at byte 65,536, is past it; a Ctrl-Z is a byte like another, which ends a number.
        SettingsCase{"CrLfFifthLineAtTheFileCap",
                     Padded("1", 16384, "\r\n") + Padded("2", 16384, "\r\n") + Padded("3", 16384, "\r\n") +
                         Padded("4", 16384, "\r\n") + "10\r\n",
                     1, 2, 3.0f, 4, 0},
        SettingsCase{"CtrlZ", "50\n28\n3\x1a\n20\n10\n", 50, 28, 3.0f, 20, 10},
        SettingsCase{"CtrlZAlone",
                     "\x1a\n28\n\x1a"
                     "7\n20\n10\n",
                     0, 28, 0.0f, 20, 10}),
    [](const testing::TestParamInfo<SettingsCase> &info) { return std::string(info.param.name); });

// The browser's road: the same bytes handed over as a text give what the file gives.
TEST_P(Settings, ReadsTheTextAsTheFile) {
  const SettingsCase &c = GetParam();
  ReadSettings(c.file.data(), c.file.size(), SETTINGS, SETTING_COUNT);
  EXPECT_EQ(X_SIZE, c.xSize);
  EXPECT_EQ(Y_SIZE, c.ySize);
  EXPECT_EQ(ZOOM, c.zoom);
  EXPECT_EQ(NUMBER_ENTITIES, c.entities);
  EXPECT_EQ(PCSpeed, c.speed);
}

TEST(SettingsText, NoTextIsAnEmptyOne) {
  SetEarlierValues();
  ReadSettings(nullptr, 100, SETTINGS, SETTING_COUNT);
  EXPECT_EQ(X_SIZE, 0);
  EXPECT_EQ(ZOOM, 0.0f);
  EXPECT_EQ(PCSpeed, 0);
}

TEST(SettingsFile, SpeedLineReadsExactlyAsAtoiWithinRange) {
  const char *lines[] = {"0",          "-0",          "+15",   "  -300 ", "\t42",
                         "7e3",        "3.99",        "--1",   "+-2",     "- 5",
                         "2147483647", "-2147483648", "12 34", "\r9",     "000000000000000123"};
  TempFolder folder;
  for (const char *line : lines) {
    ResetWorld();
    folder.Write("setup.txt", std::string("1\n1\n1\n1\n") + line + "\n");
    LoadGameModules();
    EXPECT_EQ(PCSpeed, std::atoi(line)) << "line \"" << line << "\"";
  }
}

// Each clamped line at its limits and one past them (the README's ranges: sizes 0 to 250, creatures 0
// to 50), the other lines in range; ZOOM and PCSpeed have no limits.
TEST(SettingsFile, EachClampHoldsExactlyAtItsLimits) {
  const struct {
    const char *name;
    int line;
    int *setting;
    int low, high;
  } clamps[] = {{"X_SIZE", 0, &X_SIZE, 0, 250},
                {"Y_SIZE", 1, &Y_SIZE, 0, 250},
                {"NUMBER_ENTITIES", 3, &NUMBER_ENTITIES, 0, 50}};
  TempFolder folder;
  for (const auto &clamp : clamps) {
    const int l = clamp.low, h = clamp.high;
    const int cases[][2] = {{l - 1, l}, {l, l},     {l + 1, l + 1}, {h - 1, h - 1},
                            {h, h},     {h + 1, h}, {INT_MIN, l},   {INT_MAX, h}};
    for (const auto &c : cases) {
      ResetWorld();
      std::string lines[5] = {"7", "7", "7", "7", "7"};
      lines[clamp.line] = std::to_string(c[0]);
      folder.Write("setup.txt",
                   lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n" + lines[4] + "\n");
      LoadGameModules();
      EXPECT_EQ(*clamp.setting, c[1]) << clamp.name << " read from " << c[0];
    }
  }
}

TEST(SettingsFile, MissingFileKeepsPreviousValuesAndRereadReplacesThem) {
  TempFolder folder;
  SetEarlierValues();
  LoadGameModules();
  ExpectEarlierValues("no file");

  folder.Write("setup.txt", "1\n2\n3\n4\n5\n");
  LoadGameModules();
  folder.Write("setup.txt", "6\n7\n8\n9\n10\n");
  LoadGameModules();
  EXPECT_EQ(X_SIZE, 6);
  EXPECT_EQ(PCSpeed, 10);
}

// What is not a regular file is not opened and counts as no file; a link to a regular file is read.
TEST(SettingsFile, OnlyARegularFileIsRead) {
  TempFolder folder;
  // A loader that opened the pipe would wait there for a writer: this one writes other settings.
  std::atomic<bool> done{false};
  std::thread writer([&] {
    while (!done) {
      const int fd = open((folder.path() / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        (void)!write(fd, "9\n9\n9\n9\n9\n", 10);
        close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  folder.Write("plain", "1\n2\n3\n4\n5\n");
  std::filesystem::create_directory("folder");
  const struct {
    const char *name;
    const char *target;
  } cases[] = {{"a pipe", "fifo"}, {"a folder", "folder"}, {"a link to /dev/zero", "/dev/zero"}};
  for (const auto &c : cases) {
    SetEarlierValues();
    std::filesystem::remove("setup.txt");
    std::filesystem::create_symlink(c.target, "setup.txt");
    LoadGameModules();
    ExpectEarlierValues(c.name);
  }
  std::filesystem::remove("setup.txt");
  std::filesystem::create_symlink("plain", "setup.txt");
  LoadGameModules();
  EXPECT_EQ(X_SIZE, 1);
  EXPECT_EQ(PCSpeed, 5);
  done = true;
  writer.join();
}

// The loader reads what the rows say: a limit moved in a row moves its clamp, a row that clamps or
// keeps decides it, and each line goes to the variable of its row, one line for each row.
TEST(SettingsTable, TheRowsDriveTheLoader) {
  TempFolder folder;
  folder.Write("setup.txt", "300\n-5\n1000\n60\n-20\n");
  std::vector<SettingFacts> rows(std::begin(SETTINGS), std::end(SETTINGS));
  rows[SETTING_X_SIZE].high = 100;
  rows[SETTING_Y_SIZE].low = 3;
  rows[SETTING_ZOOM].range = RANGE_CLAMPED;
  rows[SETTING_ZOOM].high = 5;
  rows[SETTING_NUMBER_ENTITIES].range = RANGE_NONE;
  rows[SETTING_PCSPEED] = {"PCSpeed", "Speed", 10, RANGE_CLAMPED, -7, 9, &PCSpeed};
  ResetWorld();
  LoadSettings(rows.data(), static_cast<int>(rows.size()));
  EXPECT_EQ(X_SIZE, 100);
  EXPECT_EQ(Y_SIZE, 3);
  EXPECT_EQ(ZOOM, 5.0f);
  EXPECT_EQ(NUMBER_ENTITIES, 60);
  EXPECT_EQ(PCSpeed, -7);

  // Two rows, the second first: the first line is the grid's height, the second its width, and the
  // variables of no row keep their values.
  ResetWorld();
  ZOOM = 13;
  NUMBER_ENTITIES = 14;
  PCSpeed = 15;
  folder.Write("setup.txt", "40\n30\n3\n20\n10\n");
  const SettingFacts swapped[] = {SETTINGS[SETTING_Y_SIZE], SETTINGS[SETTING_X_SIZE]};
  LoadSettings(swapped, 2);
  EXPECT_EQ(Y_SIZE, 40);
  EXPECT_EQ(X_SIZE, 30);
  EXPECT_EQ(ZOOM, 13.0f);
  EXPECT_EQ(NUMBER_ENTITIES, 14);
  EXPECT_EQ(PCSpeed, 15);
  ResetWorld();
}

} // namespace
