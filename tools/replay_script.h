// The replay tool's command line: the key script and the options, parsed without side effects.
#pragma once

#include <string>
#include <vector>

// Limits that keep a replay finite and its frames allocatable.
constexpr int REPLAY_MAX_FRAMES = 1000000;
constexpr int REPLAY_MAX_SIDE = 8192;

// One script token: these virtual-key codes held together for this many frames.
struct ReplayStep {
  std::vector<int> keys;
  int frames;
};

struct ReplayOptions {
  int width = 1280;
  int height = 800;
  // The last frame's PNG; empty for none.
  std::string pngPath;
  // Every Nth frame (1-based frame numbers N, 2N, ...) goes to pngPrefix + six-digit number + ".png".
  int every = 0;
  std::string pngPrefix;
  std::vector<ReplayStep> script;
  bool help = false;
};

// The Windows virtual-key code of a key name such as "D", "7", "KP8", "Left" or "Escape" (any
// letter case); 0 for "none" (no key held); -1 for an unknown name.
int ReplayKeyCode(const std::string &name);

// Appends the steps of a script such as "D*40 W*10 D+W*5"; a token without "*N" lasts one frame.
// On a bad token returns false with a one-line reason in *error and leaves *steps unchanged.
bool ParseReplayScript(const std::string &script, std::vector<ReplayStep> *steps, std::string *error);

// The frames the script asks for in all.
long long ReplayScriptFrames(const std::vector<ReplayStep> &steps);

// Reads the arguments after the program name. Options: --size WxH, --png FILE, --every N,
// --png-prefix PREFIX, --help (or -h; anywhere before "--", it ignores everything else); any other
// argument is part of the key script, and everything after "--" is. False with a one-line reason in
// *error on anything it cannot use.
bool ParseReplayArguments(const std::vector<std::string> &arguments, ReplayOptions *options,
                          std::string *error);

// The file name the frame with this 1-based number is written to under --every.
std::string ReplayFramePath(const std::string &prefix, int frame);
