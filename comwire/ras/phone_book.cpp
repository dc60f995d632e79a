/*
 * Turns the phone book text and the device list text into records, and the phone book back into
 * text. Each reader refuses the whole file at the first line it cannot account for. Both readers
 * split their input with lines_of, and every text value must pass storable, so no value can hold a
 * line break or NUL that would break the line format. write_phone_book emits every field of every
 * entry in the form read_phone_book accepts, so a book that read_phone_book produced reads back
 * equal.
 */
#include "comwire/ras/phone_book.h"

#include <cstdlib>

#include "comwire/ras/records.h"

namespace comwire::ras {
namespace {

// Splits at '\n' and drops one trailing '\r', so CRLF files read like LF ones. Blank lines are
// kept, but a final '\n' adds no empty last line: "a\r\n\nb\n" gives "a", "", "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::uint32_t> number(std::string_view s) {
  // Ten characters is the longest form accepted, as in "4294967295" or "0xFFFFFFFF". A sign, a
  // space or an empty value makes the number bad.
  if (s.empty() || s.size() > 10) return std::nullopt;
  std::uint64_t n = 0;
  std::size_t i = 0;
  int base = 10;
  // A "0x" prefix switches to hexadecimal only when digits follow it; "0x" alone stays decimal and
  // fails on the 'x'. For example, "0x1F" gives 1*16+15 = 31.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) base = 16, i = 2;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    n = n * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    // The total is checked after every digit in 64 bits, so "4294967296" is refused instead of
    // wrapping.
    if (n > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

}  // namespace

bool storable(std::string_view text, std::size_t max) {
  if (text.size() > max) return false;
  for (const char c : text)
    if (c == '\n' || c == '\r' || c == '\0') return false;
  return true;
}

std::optional<PhoneBook> read_phone_book(std::string_view text) {
  PhoneBook book;
  StoredEntry* entry = nullptr;
  for (const std::string_view line : lines_of(text)) {
    // Blank lines and '#' lines are skipped anywhere, even between the keys of one entry.
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[') {
      // A header needs at least one character between the brackets, so "[]" is damage rather than
      // an empty name.
      if (line.size() < 3 || line.back() != ']') return std::nullopt;
      const std::string name(line.substr(1, line.size() - 2));
      // A repeated header is damage rather than a merge, so one name never has two sets of fields.
      if (!storable(name, kMaxEntryName) || book.count(name) != 0) return std::nullopt;
      entry = &book[name];
      continue;
    }
    const std::size_t eq = line.find('=');
    // A key line before the first header has no entry to go into.
    if (entry == nullptr || eq == std::string_view::npos) return std::nullopt;
    // Only the first '=' splits the line, so a value may itself contain '='.
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    struct Text {
      std::string_view key;
      std::string StoredEntry::*field;
      std::size_t max;
    };
    static constexpr Text kTexts[] = {
        {"area_code", &StoredEntry::area_code, kMaxAreaCode},
        {"local_number", &StoredEntry::local_number, kMaxPhoneNumber},
        {"device_type", &StoredEntry::device_type, kMaxDeviceType},
        {"device_name", &StoredEntry::device_name, kMaxDeviceName},
        {"user", &StoredEntry::user, kMaxUserName},
        {"password", &StoredEntry::password, kMaxPassword},
        {"domain", &StoredEntry::domain, kMaxDomain},
    };
    struct Number {
      std::string_view key;
      std::uint32_t StoredEntry::*field;
    };
    static constexpr Number kNumbers[] = {
        {"options", &StoredEntry::options},
        {"country_id", &StoredEntry::country_id},
        {"country_code", &StoredEntry::country_code},
        {"net_protocols", &StoredEntry::net_protocols},
    };
    bool known = false;
    for (const auto& t : kTexts)
      if (t.key == key) {
        if (!storable(value, t.max)) return std::nullopt;
        // A key repeated inside one entry overwrites the earlier value.
        entry->*t.field = std::string(value);
        known = true;
      }
    for (const auto& n : kNumbers)
      if (n.key == key) {
        const auto v = number(value);
        if (!v) return std::nullopt;
        entry->*n.field = *v;
        known = true;
      }
    // An unknown key fails the whole book rather than being ignored.
    if (!known) return std::nullopt;
  }
  return book;
}

std::string write_phone_book(const PhoneBook& book) {
  std::string out = "# The dial-up stand-in's phone book.\n";
  char hex[16];
  for (const auto& [name, e] : book) {
    // options is written as eight hex digits, for example 0x00000010, which number() accepts; the
    // other numbers are written in decimal.
    std::snprintf(hex, sizeof hex, "0x%08X", e.options);
    out += "[" + name + "]\n";
    out += std::string("options=") + hex + "\n";
    out += "country_id=" + std::to_string(e.country_id) + "\n";
    out += "country_code=" + std::to_string(e.country_code) + "\n";
    out += "area_code=" + e.area_code + "\n";
    out += "local_number=" + e.local_number + "\n";
    out += "net_protocols=" + std::to_string(e.net_protocols) + "\n";
    out += "device_type=" + e.device_type + "\n";
    out += "device_name=" + e.device_name + "\n";
    out += "user=" + e.user + "\n";
    out += "password=" + e.password + "\n";
    out += "domain=" + e.domain + "\n";
  }
  return out;
}

std::optional<std::vector<Device>> read_devices(std::string_view text) {
  std::vector<Device> devices;
  for (std::string_view line : lines_of(text)) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t gap = line.find_first_of(" \t");
    Device d;
    d.type = std::string(line.substr(0, gap));
    if (gap != std::string_view::npos) {
      std::string_view name = line.substr(gap);
      while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
      d.name = std::string(name);
    }
    // One type or name over its limit of 16 or 128 characters fails the whole list.
    if (!storable(d.type, kMaxDeviceType) || !storable(d.name, kMaxDeviceName)) return std::nullopt;
    devices.push_back(std::move(d));
  }
  return devices;
}

}  // namespace comwire::ras
