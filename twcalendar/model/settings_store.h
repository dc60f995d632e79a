// Where the calendar keeps its colours: named values under one key, as 32-bit
// integers and strings. Reads give nothing for a value that is absent or
// cannot be read; writes say whether they took.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace twcal {

// The key every value lives under. Stores that are not a registry map it onto
// their own layout.
inline constexpr std::string_view kColorsKey =
    "SOFTWARE\\Vindrel Enterprises, Inc.\\Calendar\\Colors";

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::optional<std::uint32_t> read_u32(std::string_view name) = 0;
  virtual std::optional<std::string> read_string(std::string_view name) = 0;
  virtual bool write_u32(std::string_view name, std::uint32_t value) = 0;
  virtual bool write_string(std::string_view name, std::string_view value) = 0;
};

// Values kept in memory. A value of the other type reads as missing, as a
// registry value of the wrong type would; `writable` false makes every write
// fail.
class MemorySettingsStore : public SettingsStore {
 public:
  using Value = std::variant<std::uint32_t, std::string>;

  std::optional<std::uint32_t> read_u32(std::string_view name) override;
  std::optional<std::string> read_string(std::string_view name) override;
  bool write_u32(std::string_view name, std::uint32_t value) override;
  bool write_string(std::string_view name, std::string_view value) override;

  std::map<std::string, Value, std::less<>> values;
  bool writable = true;
};

}  // namespace twcal
