// quorvale-replay: plays a key script through the real engine in a headless OpenGL context, prints
// the final state and writes frames as PNG files; reads "setup.txt" from the working folder.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/gl.h"
#include "platform/headless/headless_context.h"
#include "tools/replay_script.h"
#include "world/world.h"

namespace {

const char *const PROGRAM = "quorvale-replay";

const char *const HELP =
    "Usage: quorvale-replay [options] SCRIPT...\n"
    "Runs the game engine without a window on the world of ./setup.txt, holding the keys of SCRIPT\n"
    "frame by frame, and prints the final state. Stops early when the game is lost.\n"
    "\n"
    "SCRIPT is a list of tokens separated by blanks (one argument or several; quote it so the\n"
    "shell leaves '*' alone). A token is KEY[+KEY...][*N]: the keys held together for N frames\n"
    "(1 when \"*N\" is left out). Keys: letters A-Z, digits 0-9, KP0-KP9 (numeric keypad),\n"
    "Left Up Right Down, Escape, Space, Enter, Tab, Backspace, Shift, Ctrl, Alt, Insert, Delete,\n"
    "Home, End, PageUp, PageDown, F1-F12, any letter case; \"none\" holds no key. Keys only reach the\n"
    "game's rules (W A S D, KP8 KP4 KP6 KP2 move); Escape does not end a replay. At most 1000000\n"
    "frames in all.\n"
    "Example: quorvale-replay 'D*40 W*10 D+W*5'\n"
    "\n"
    "Options:\n"
    "  --size WxH           frame size in pixels, 1 to 8192 each (default 1280x800)\n"
    "  --png FILE           write the last frame to FILE\n"
    "  --every N            with --png-prefix: write frames N, 2N, 3N, ...\n"
    "  --png-prefix PREFIX  ... to PREFIX000010.png (six-digit frame number), e.g. out/frame-\n"
    "  --help               show this text\n"
    "\n"
    "Output, one line each: frames RUN; position X Y (player, world units); cell CX CY;\n"
    "strength PCSTRENGTH; enemies NUMBER_ENEMIES; lost yes|no.\n"
    "Exit status: 0 done (lost or not); 2 bad argument or script (nothing run or written);\n"
    "1 no OpenGL context or a file could not be written.\n";

// The folder a file named by path would be created in.
std::string ParentFolder(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

bool IsFolder(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Checks up front that files can be created at these names, so that a bad name stops the
// replay before anything runs.
bool CheckWritable(const std::string &path, const std::string &what, const std::string &given,
                   std::string *error) {
  const std::string folder = ParentFolder(path);
  if (!IsFolder(folder) || access(folder.c_str(), W_OK | X_OK) != 0) {
    *error = what + " \"" + given + "\": folder \"" + folder + "\" does not exist or is not writable";
    return false;
  }
  if (IsFolder(path)) {
    *error = what + " \"" + given + "\" names a folder";
    return false;
  }
  return true;
}

// Reads the finished frame and writes it as an upright 8-bit RGB PNG.
bool WriteFrame(const std::string &path, int width, int height, std::string *error) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // GL's first row is the bottom one; a negative stride makes libpng write it last.
  const png_int_32 stride = -static_cast<png_int_32>(width * 3);
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), stride, nullptr)) {
    *error = "cannot write \"" + path + "\": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

// Six decimals, without a "-0.000000" for a coordinate that is zero to that precision.
void PrintCoordinate(double value) {
  if (std::fabs(value) < 5e-7)
    value = 0;
  std::printf(" %.6f", value);
}

void PrintState(int frames) {
  // The player is the negated camera; its cell is the one the rules test for a move of zero.
  const double playerX = -cam.position.x;
  const double playerY = -cam.position.y;
  const int cellX = PlayerCell(cam.position.x);
  const int cellY = PlayerCell(cam.position.y);
  std::printf("frames %d\n", frames);
  std::printf("position");
  PrintCoordinate(playerX);
  PrintCoordinate(playerY);
  std::printf("\ncell %d %d\n", cellX, cellY);
  std::printf("strength %d\n", PCStrength);
  std::printf("enemies %d\n", NUMBER_ENEMIES);
  std::printf("lost %s\n", bQuit ? "yes" : "no");
}

int Fail(int status, const std::string &message) {
  std::fprintf(stderr, "%s: %s\n", PROGRAM, message.c_str());
  return status;
}

// Runs the script; returns the frames run, or -1 after a failed write.
int Play(const ReplayOptions &options, std::string *error) {
  int frame = 0;
  for (const ReplayStep &step : options.script) {
    for (int n = 0; n < step.frames; ++n) {
      std::memset(keys, 0, sizeof keys);
      for (int code : step.keys)
        keys[code] = true;
      EngineCycle();
      ++frame;
      if (options.every > 0 && frame % options.every == 0 &&
          !WriteFrame(ReplayFramePath(options.pngPrefix, frame), options.width, options.height, error))
        return -1;
      if (bQuit)
        return frame;
    }
  }
  return frame;
}

} // namespace

int main(int argc, char **argv) {
  ReplayOptions options;
  std::string error;
  if (!ParseReplayArguments(std::vector<std::string>(argv + 1, argv + argc), &options, &error))
    return Fail(2, error);
  if (options.help) {
    std::fputs(HELP, stdout);
    return 0;
  }
  if ((!options.pngPath.empty() && !CheckWritable(options.pngPath, "--png", options.pngPath, &error)) ||
      (options.every > 0 &&
       !CheckWritable(ReplayFramePath(options.pngPrefix, 1), "--png-prefix", options.pngPrefix, &error)))
    return Fail(2, error);

  // The game runs on an empty world without the file; say so, then do the same.
  if (access("setup.txt", R_OK) != 0)
    std::fprintf(stderr, "%s: warning: no readable setup.txt in the working folder, the world is empty\n",
                 PROGRAM);
  if (!HeadlessContextCreate(options.width, options.height))
    return Fail(1, "cannot create a headless OpenGL context of " + std::to_string(options.width) + "x" +
                       std::to_string(options.height));
  EngineStart(static_cast<float>(options.width) / static_cast<float>(options.height));
  const int frames = Play(options, &error);
  int status = 0;
  if (frames < 0) {
    status = Fail(1, error);
  } else {
    PrintState(frames);
    if (!options.pngPath.empty() && !WriteFrame(options.pngPath, options.width, options.height, &error))
      status = Fail(1, error);
  }
  EngineStop();
  // The context is left to the process exit, which releases it anyway. Tearing it down here would
  // unload Mesa's driver with two small blocks it never frees, and LeakSanitizer can neither name
  // nor suppress allocations of a library that is gone.
  return status;
}
