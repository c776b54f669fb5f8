// LoadGameModules on the desktop: the bytes of "setup.txt", read as they are on every platform (no
// text mode, so a Ctrl-Z or a CR LF is the same byte to every reader), handed to ReadSettings.
// The browser's shell has a LoadGameModules of its own, so this file is never linked into the page.
#include "world/settings.h"

#include "world/world.h"

#include <filesystem>
#include <fstream>
#include <string>

void LoadSettings(const SettingFacts *rows, int count) {
  // Only a regular file is opened: opening a pipe waits for a writer, and a device may never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file("setup.txt", error))
    return;
  std::ifstream file("setup.txt", std::ios::binary);
  if (!file.is_open())
    return;
  std::string text(SETTINGS_TEXT_CAP, '\0');
  file.read(&text[0], static_cast<std::streamsize>(SETTINGS_TEXT_CAP));
  ReadSettings(text.data(), static_cast<std::size_t>(file.gcount()), rows, count);
}

void LoadGameModules() { LoadSettings(SETTINGS, SETTING_COUNT); }
