// The real quorvale-replay binary run in temporary folders on a real setup.txt: its printed state,
// the PNG files it writes, and what it refuses.
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "replay_binary_path.h"

namespace fs = std::filesystem;

namespace {

// A 24x23 world, ZOOM 3, 20 creatures, PCSpeed 10 (0.05 cells a frame). Its bottom left corner, the
// top row first:
//   ##......
//   ...#....
//   ..#.#..#
//   ....###.
// Cell (0,1) holds food of strength 4, cell (3,0) an enemy of strength 8; the cells between them and
// (0,0) are free floor. 10 enemies in all.
const char *const SMALL_WORLD = "24\n23\n3\n20\n10\n";

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadWhole(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// "name rest of line" pairs of the printed state.
std::map<std::string, std::string> ParseState(const std::string &out) {
  std::map<std::string, std::string> state;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t space = line.find(' ');
    if (space != std::string::npos)
      state[line.substr(0, space)] = line.substr(space + 1);
  }
  return state;
}

std::vector<std::string> FolderEntries(const fs::path &folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

// Decodes a PNG into 8-bit RGB rows, top row first; false when it is not a readable PNG.
bool ReadPng(const fs::path &path, Image *result) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return false;
  image.format = PNG_FORMAT_RGB;
  result->width = static_cast<int>(image.width);
  result->height = static_cast<int>(image.height);
  result->rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, result->rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

// 0 and 255 exactly, other channel values within two steps.
void ExpectPixel(const Image &image, int x, int y, int r, int g, int b, const char *what) {
  ASSERT_TRUE(x >= 0 && x < image.width && y >= 0 && y < image.height) << what;
  const unsigned char *pixel = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
  const int wanted[3] = {r, g, b};
  for (int c = 0; c < 3; ++c) {
    const int tolerance = (wanted[c] == 0 || wanted[c] == 255) ? 0 : 2;
    EXPECT_LE(std::abs(pixel[c] - wanted[c]), tolerance)
        << what << " at (" << x << ", " << y << ") channel " << c << ": " << int(pixel[c]);
  }
}

class ReplayRun : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorvale-replay-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    work_ = root_ / "work";
    fs::create_directory(work_);
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void WriteSetup(const char *text) { std::ofstream(work_ / "setup.txt") << text; }

  // Runs the binary in the work folder; its output goes to files beside that folder, so that the
  // folder holds only what the replay itself wrote. brokenVendor points EGL at no driver.
  RunResult Replay(const std::vector<std::string> &arguments, bool brokenVendor = false) {
    const fs::path outPath = root_ / "stdout";
    const fs::path errPath = root_ / "stderr";
    std::vector<char *> argv;
    std::string program = QUORVALE_REPLAY_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string &argument : copies)
      argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
      const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(work_.c_str()) != 0)
        _exit(126);
      if (brokenVendor)
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/quorvale-no-vendor.json", 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    RunResult result;
    if (child < 0) {
      ADD_FAILURE() << "fork failed";
      return result;
    }
    // A replay that hangs is killed, so that no process outlives the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "quorvale-replay did not finish within 60 s";
        return result;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadWhole(outPath);
    result.err = ReadWhole(errPath);
    return result;
  }

  fs::path root_;
  fs::path work_;
};

TEST_F(ReplayRun, WalkingIntoFoodRaisesStrengthAndReleasesKeysBetweenTokens) {
  WriteSetup(SMALL_WORLD);
  // Half a step right, then up through the food's cell: D must be released while W is held.
  const RunResult run = Replay({"D*5 W*25"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "frames 30\n"
                     "position 0.050000 0.250000\n"
                     "cell 0 1\n"
                     "strength 1\n"
                     "enemies 10\n"
                     "lost no\n");
}

TEST_F(ReplayRun, WalkingIntoAStrongerEnemyLosesAndStopsEarly) {
  WriteSetup(SMALL_WORLD);
  fs::create_directory(work_ / "shots");
  // A diagonal step and back down, then right into the enemy two and a half cells further on:
  // met on the 49th D frame, so 53 of the 84 frames run, and no frame after that is written.
  const RunResult run = Replay({"--every", "20", "--png-prefix", "shots/f-", "--png", "last.png", "--size",
                                "320x200", "D+W*2", "S*2", "D*80"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::map<std::string, std::string> state = ParseState(run.out);
  EXPECT_EQ(state.at("frames"), "53");
  EXPECT_EQ(state.at("position"), "0.510000 0.000000");
  EXPECT_EQ(state.at("cell"), "3 0");
  EXPECT_EQ(state.at("strength"), "0");
  EXPECT_EQ(state.at("enemies"), "9");
  EXPECT_EQ(state.at("lost"), "yes");
  EXPECT_EQ(FolderEntries(work_), (std::vector<std::string>{"last.png", "setup.txt", "shots",
                                                            "shots/f-000020.png", "shots/f-000040.png"}));
  Image image;
  ASSERT_TRUE(ReadPng(work_ / "shots" / "f-000040.png", &image));
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
}

struct PngCase {
  std::vector<std::string> arguments;
  int width;
  int height;
};

TEST_F(ReplayRun, WritesAnUprightPngOfTheFrameSizeWithThePlayerAtTheCentre) {
  WriteSetup(SMALL_WORLD);
  // 333 pixels of RGB are 999 bytes a row, which no 4-byte row alignment would leave alone.
  const PngCase cases[] = {{{"--png", "frame.png", "none"}, 1280, 800},
                           {{"--size", "333x201", "--png", "frame.png", "none"}, 333, 201}};
  for (const PngCase &c : cases) {
    const RunResult run = Replay(c.arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ParseState(run.out).at("frames"), "1");
    Image image;
    ASSERT_TRUE(ReadPng(work_ / "frame.png", &image)) << c.width;
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    // Pixels per cell at ZOOM 3 with the engine's vertical field of view.
    const double cell = CELL_SIZE * (c.height / 2.0) / (3.0 * std::tan(FIELD_OF_VIEW / 360.0 * M_PI));
    const int x = c.width / 2;
    const int y = c.height / 2;
    const int step = static_cast<int>(std::lround(cell));
    ExpectPixel(image, x, y, 178, 178, 178, "player");
    ExpectPixel(image, x, y - step, 153, 64, 0, "food in the cell above");
    ExpectPixel(image, x + step, y, 102, 102, 102, "floor to the right");
    ExpectPixel(image, x, y + step, 0, 0, 0, "outside the grid below");
    ExpectPixel(image, x - step, y, 0, 0, 0, "outside the grid to the left");
    fs::remove(work_ / "frame.png");
  }
}

TEST_F(ReplayRun, BadArgumentsExitWithStatusTwoAndOneLineAndWriteNothing) {
  WriteSetup(SMALL_WORLD);
  const std::vector<std::string> cases[] = {
      {"--size", "12", "--png", "out.png", "W"},
      {"W*x", "--png", "out.png"},
      {"--png", "out.png"},
      {"--every", "3", "--png-prefix", "f", "D*5", "Q1"},
      {"--png", "missing/out.png", "W"},
      {"--every", "1", "--png-prefix", "missing/f", "W"},
      {"--png", ".", "W"},
  };
  for (const std::vector<std::string> &arguments : cases) {
    const RunResult run = Replay(arguments);
    EXPECT_EQ(run.status, 2) << arguments[0] << " " << arguments[1];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("quorvale-replay: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(FolderEntries(work_), std::vector<std::string>{"setup.txt"});
  }
}

TEST_F(ReplayRun, NoOpenGLContextGivesOneLineAndWritesNothing) {
  WriteSetup(SMALL_WORLD);
  const RunResult run = Replay({"--png", "out.png", "W"}, true);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quorvale-replay: cannot create a headless OpenGL context of 1280x800\n");
  EXPECT_EQ(FolderEntries(work_), std::vector<std::string>{"setup.txt"});
}

} // namespace
