// The whole input is a menu template.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/peres/peres.h"

namespace {

void check(const std::vector<peres::MenuItem>& items, int depth) {
  if (items.empty() || depth > peres::kMaxMenuDepth) std::abort();
  for (const peres::MenuItem& item : items) {
    if ((item.flags & peres::kMfEnd) != 0) std::abort();
    if (item.is_popup()) {
      if (item.id != 0) std::abort();
      check(item.children, depth + 1);
    } else if (!item.children.empty()) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A heap copy of exactly the input's size, so that any overrun is caught.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const auto menu = peres::read_menu(bytes);
  if (menu) check(menu->items, 1);
  return 0;
}
