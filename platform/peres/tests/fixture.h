// The test modules built from platform/win/tests/data, and the picture every
// test bitmap there shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace peres::testing {

struct ModuleFile {
  const char* label;
  const char* path;  // empty when the cross tools were missing at configure time
};

// Test names and messages show the label.
inline void PrintTo(const ModuleFile& file, std::ostream* out) { *out << file.label; }

inline const ModuleFile kModules[] = {{"PE32", PERES_MODULE_32}, {"PE32plus", PERES_MODULE_64}};

// Little-endian 16-bit words as bytes.
inline std::vector<std::uint8_t> words(std::initializer_list<std::uint16_t> list) {
  std::vector<std::uint8_t> out;
  for (const std::uint16_t w : list) {
    out.push_back(w & 0xFF);
    out.push_back(w >> 8);
  }
  return out;
}

inline std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Skips the calling test when the module could not be built.
#define PERES_NEED_MODULE(file)                                                          \
  if (std::string((file).path).empty())                                                  \
  GTEST_SKIP() << "no " << (file).label                                                  \
               << " test module: the mingw-w64 binutils were missing at configure time " \
                  "(scripts/setup test installs them)"

// Pixel (x, y) of a 5 x 3 test bitmap is kColours[(x + 3 * y) % n].
inline constexpr std::uint32_t kColours[] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF,
    0x123456, 0x80FF40, 0xC0C0C0, 0x808080, 0x7F0011, 0x01FE02, 0xABCDEF, 0x102030};
inline constexpr std::uint32_t kPictureWidth = 5;
inline constexpr std::uint32_t kPictureHeight = 3;

inline std::uint32_t picture(std::uint32_t x, std::uint32_t y, std::uint32_t colours) {
  return kColours[(x + 3 * y) % colours];
}

}  // namespace peres::testing
