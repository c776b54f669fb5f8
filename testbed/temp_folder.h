// A temporary working folder for tests that read or write files by relative name.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// Creates a new uniquely named folder under the system's temporary directory and makes it the
// working directory for the object's lifetime. The destructor returns to the directory that was
// current at construction, then deletes the folder and everything in it, ignoring any error. Write
// and Read build their paths from the folder's own path, so they still reach it if the working
// directory changes. Copying is deleted so that the folder is removed only once.
class TempFolder {
public:
  TempFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvale-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~TempFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  const std::filesystem::path &path() const { return path_; }

  void Write(const std::string &name, const std::string &content) const {
    std::ofstream file(path_ / name, std::ios::binary);
    file << content;
  }

  std::string Read(const std::string &name) const {
    std::ifstream file(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};
