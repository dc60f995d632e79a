// Points the settings store's environment at scratch directories for the
// life of a test, so that the developer's own settings neither leak in nor get
// overwritten.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

namespace settingstest {

// Saves XDG_CONFIG_HOME, XDG_CONFIG_DIRS and HOME on construction, points them into its scratch
// directory, and puts each back on destruction, so a test may also set or unset them freely.
class ScratchConfig {
 public:
  ScratchConfig() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "HOME"}) save(name);
    std::filesystem::create_directories(user_dir());
    std::filesystem::create_directories(system_dir());
    setenv("XDG_CONFIG_HOME", user_dir().c_str(), 1);
    setenv("XDG_CONFIG_DIRS", system_dir().c_str(), 1);
    // HOME is redirected too, so the ~/.config fallback for a missing or relative XDG_CONFIG_HOME
    // stays in the scratch directory.
    setenv("HOME", (dir_ / "home").c_str(), 1);
  }
  ~ScratchConfig() {
    for (const auto& [name, value] : saved_) {
      // A variable that was unset before is unset again, not left empty.
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

  std::filesystem::path user_dir() const { return dir_ / "config"; }
  std::filesystem::path system_dir() const { return dir_ / "xdg"; }
  // Builds the same path as IniSettingsStore::file_in, so tests can compare the store's files with
  // these.
  static std::filesystem::path file_in(const std::filesystem::path& config_dir) {
    return config_dir / "Vindrel Enterprises, Inc." / "Calendar.ini";
  }
  std::filesystem::path user_file() const { return file_in(user_dir()); }
  std::filesystem::path system_file() const { return file_in(system_dir()); }

  void write_user(std::string_view text) { write(user_file(), text); }
  void write_system(std::string_view text) { write(system_file(), text); }
  const testsupport::ScratchDir& dir() const { return dir_; }

 private:
  void save(const char* name) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  static void write(const std::filesystem::path& file, std::string_view text) {
    // The folders are created on each write, since a test may have removed them.
    std::filesystem::create_directories(file.parent_path());
    testsupport::write_file(file, text);
  }

  testsupport::ScratchDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace settingstest
