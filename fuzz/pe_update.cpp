// The whole input is a module; one string block is written into it and the
// result must load, with the block and every kept resource as they were.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/peres/peres.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  auto updater = peres::ResourceUpdater::begin(file, true);
  if (!updater) return 0;
  std::array<std::u16string, 16> strings;
  strings[peres::string_index_of(100)] = u"Hello";
  const auto block = peres::encode_string_block(strings);
  const auto type = peres::ResourceId::number(peres::kTypeString);
  const auto name = peres::ResourceId::number(peres::string_block_of(100));
  updater->update(type, name, peres::kLanguageNeutral, *block);

  const auto out = updater->commit();
  if (!out) return 0;  // no room for a section header, or too large
  // An exact-size heap copy, so that any overrun is caught.
  const auto module = peres::Module::load(std::vector<std::uint8_t>(out->begin(), out->end()));
  if (!module) std::abort();
  if (module->string(100) != u"Hello") std::abort();
  const auto& kept = updater->resources();
  if (module->resources().entries().size() != kept.size()) std::abort();
  for (const auto& r : kept) {
    const peres::Entry* e = module->resources().find(r.type, r.name, r.language);
    if (!e || e->code_page != r.code_page ||
        !std::equal(e->data.begin(), e->data.end(), r.data.begin(), r.data.end()))
      std::abort();
  }
  // The new file is one the updater takes again.
  if (!peres::ResourceUpdater::begin(std::vector<std::uint8_t>(out->begin(), out->end()), true))
    std::abort();
  return 0;
}
