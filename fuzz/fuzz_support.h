// What the calendar's fuzz targets share: a hard check, and a product
// directory for the whole run on a memory file system when there is one
// (every store change is flushed to disk).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzsupport {

inline void require(bool holds) {
  if (!holds) std::abort();
}

// A fresh directory named after `name`, removed when the process ends.
inline const std::filesystem::path& product_dir(const char* name) {
  namespace fs = std::filesystem;
  static const fs::path dir = [name] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / (std::string(name) + "-XXXXXX")).string();
    require(mkdtemp(pattern.data()) != nullptr);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    });
    return fs::path(pattern);
  }();
  return dir;
}

}  // namespace fuzzsupport
