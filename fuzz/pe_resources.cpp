// The whole input is a file loaded as a resource module.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/peres/peres.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Module::load keeps an exact-size heap copy, so any overrun is caught.
  const auto module = peres::Module::load(std::vector<std::uint8_t>(data, data + size));
  // Inputs that fail to load end the run quietly.
  if (!module) return 0;
  const auto file = module->image().bytes();
  unsigned sum = 0;
  for (const peres::Entry& e : module->resources().entries()) {
    // Each entry's data must lie wholly within the loaded image's bytes.
    if (!e.data.empty() &&
        (e.data.data() < file.data() || e.data.data() + e.data.size() > file.data() + file.size()))
      std::abort();
    for (const std::uint8_t b : e.data) sum += b;
    // Each listed entry must be found again by its own type and name.
    if (module->resources().find(e.type, e.name) == nullptr) std::abort();
    if (!e.type.is_number()) continue;
    switch (e.type.value()) {
      case peres::kTypeString:
        for (const auto& s : peres::read_string_block(e.data))
          sum += peres::to_windows1252(s).size();
        break;
      case peres::kTypeBitmap:
        sum += peres::decode_dib(e.data).ok();
        break;
      case peres::kTypeMenu:
        sum += peres::read_menu(e.data).ok();
        break;
      default:
        break;
    }
  }
  // Looks up fixed string ids, including 0 and 0xFFFF, whether or not they exist.
  for (const std::uint32_t id : {0u, 1u, 16u, 100u, 0xFFFFu}) sum += module->string(id).has_value();
  // Storing the sum in a volatile keeps the reads above from being dropped.
  volatile unsigned keep = sum;
  (void)keep;
  return 0;
}
