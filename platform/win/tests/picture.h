// Rendered pictures in the window layer's tests: a PNG read back as
// 0xRRGGBB pixels, and the comparison with a golden image.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace twwin::wintest {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // row by row
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

bool read_picture(const std::string& path, Picture& out);

// The picture at `rendered` against the golden image `golden` (a file under
// the source tree): a pixel differs when a channel is off by more than 64,
// which font rasterisers never are, and a few such pixels are allowed. On
// failure the differences are written in red over a dimmed copy to `diff`.
// TWWIN_UPDATE_GOLDEN=1 in the environment writes the golden image anew.
::testing::AssertionResult matches_golden(const std::string& rendered, const std::string& golden,
                                          const std::string& diff);

}  // namespace twwin::wintest
