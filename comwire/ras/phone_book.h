// The stand-in's phone book: a text file of entries, each a [name] line and
// key=value lines, and its device list, one "TYPE NAME" a line. Readers
// take any bytes and either understand all of them or call the file damaged.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comwire::ras {

struct StoredEntry {
  std::uint32_t options = 0;
  std::uint32_t country_id = 0;
  std::uint32_t country_code = 0;
  std::string area_code;
  std::string local_number;
  std::uint32_t net_protocols = 0;
  std::string device_type;
  std::string device_name;
  // Dial parameters.
  std::string user;
  std::string password;
  std::string domain;
  friend bool operator==(const StoredEntry&, const StoredEntry&) = default;
};

using PhoneBook = std::map<std::string, StoredEntry>;

// Nothing when the text is damaged (an unknown line or key, a value too
// long for its field, a bad number, a name twice).
std::optional<PhoneBook> read_phone_book(std::string_view text);
std::string write_phone_book(const PhoneBook& book);

struct Device {
  std::string type;
  std::string name;
};
std::optional<std::vector<Device>> read_devices(std::string_view text);

// Whether a text fits a field of `max` characters and the file's lines.
bool storable(std::string_view text, std::size_t max);

}  // namespace comwire::ras
