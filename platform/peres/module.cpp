/*
 * Loads a module by moving the file's bytes into heap-held shared state, parsing the image over
 * them and reading the resource table, then answers bitmap and menu lookups. Each lookup finds the
 * entry of that type under any language and hands its bytes to the matching decoder.
 */
#include "platform/peres/peres.h"

namespace peres {

Result<Module> Module::load(std::vector<std::uint8_t> file) {
  auto state = std::make_shared<State>();
  // The bytes are moved into the state before parsing because the image and the table's entries
  // keep spans into them. The state sits behind a pointer, so copying or moving the module later
  // never moves the bytes.
  state->file = std::move(file);
  auto image = Image::parse(state->file);
  if (!image) return image.error();
  state->image = std::move(*image);
  // A file without resources loads; it just has nothing to find.
  auto table = ResourceTable::read(state->image);
  // Only kNoResources is let through; the table then stays default-built and empty, so every
  // find() returns null.
  if (!table && table.error() != Error::kNoResources) return table.error();
  if (table) state->table = std::move(*table);
  Module module;
  module.state_ = std::move(state);
  return module;
}

Result<Bitmap> Module::bitmap(const ResourceId& name) const {
  const Entry* entry = find(ResourceId::number(kTypeBitmap), name);
  if (!entry) return Error::kNotFound;
  // Decoder errors such as kBadBitmap or kTruncated reach the caller unchanged; kNotFound means
  // only that no entry matched.
  return decode_dib(entry->data);
}

Result<Menu> Module::menu(const ResourceId& name) const {
  const Entry* entry = find(ResourceId::number(kTypeMenu), name);
  if (!entry) return Error::kNotFound;
  return read_menu(entry->data);
}

}  // namespace peres
