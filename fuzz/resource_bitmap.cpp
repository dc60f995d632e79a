// The whole input is a bitmap resource (info header, masks, palette, pixels).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/peres/peres.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A heap copy of exactly the input's size, so that any overrun is caught.
  const std::vector<std::uint8_t> dib(data, data + size);
  const auto bitmap = peres::decode_dib(dib);
  if (!bitmap) return 0;
  if (bitmap->width == 0 || bitmap->height == 0 ||
      bitmap->pixels.size() != std::size_t{bitmap->width} * bitmap->height)
    std::abort();
  for (const std::uint32_t p : bitmap->pixels) {
    if (p > 0xFFFFFF) std::abort();
  }
  return 0;
}
