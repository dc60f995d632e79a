/*
 * Answers reads from an in-memory map of names to integers or strings, and refuses every write
 * while writable is false.
 */
#include "twcalendar/model/settings_store.h"

namespace twcal {

std::optional<std::uint32_t> MemorySettingsStore::read_u32(std::string_view name) {
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  // get_if yields null when the stored value is a string, so a value of the wrong type reads as
  // absent.
  if (const auto* v = std::get_if<std::uint32_t>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<std::string> MemorySettingsStore::read_string(std::string_view name) {
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::nullopt;
}

bool MemorySettingsStore::write_u32(std::string_view name, std::uint32_t value) {
  if (!writable) return false;
  // insert_or_assign replaces an existing value, whatever its type.
  values.insert_or_assign(std::string(name), value);
  return true;
}

bool MemorySettingsStore::write_string(std::string_view name, std::string_view value) {
  if (!writable) return false;
  values.insert_or_assign(std::string(name), std::string(value));
  return true;
}

}  // namespace twcal
