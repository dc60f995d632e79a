// The printer table: one printer a line, fields separated by '|'.
#include <charconv>

#include "platform/win/print/printers.h"

namespace twwin::print {
namespace {

// Carriage return is counted as a blank so files with CRLF line endings parse like LF files.
constexpr std::string_view kBlanks = " \t\r";

// A string made only of blanks trims to an empty view.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Always returns at least one field and keeps empty ones: "a||b" gives "a", "", "b", and "a|b|"
// gives three fields, the last one empty.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto bar = line.find('|');
    fields.push_back(trim(line.substr(0, bar)));
    if (bar == std::string_view::npos) return fields;
    line.remove_prefix(bar + 1);
  }
}

// Accepts decimal or 0x/0X hex, so "0x10" is 16. A bare "0x" is parsed as decimal and fails at the
// 'x'. A sign, trailing text or a value too large for a DWORD also fails.
bool parse_status(std::string_view s, DWORD* out) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out, base);
  return ec == std::errc() && end == s.data() + s.size();
}

// ipp://HOST[:PORT]/PATH with a host and a path.
bool valid_ipp_uri(std::string_view uri) {
  constexpr std::string_view kScheme = "ipp://";
  if (uri.substr(0, kScheme.size()) != kScheme) return false;
  const std::string_view rest = uri.substr(kScheme.size());
  const auto slash = rest.find('/');
  // A slash must follow the host, and the host may not be empty.
  if (slash == std::string_view::npos || slash == 0) return false;
  const std::string_view host_port = rest.substr(0, slash);
  // The port follows the last colon, unless that colon is inside an IPv6
  // literal ("[::1]").
  const auto colon = host_port.rfind(':');
  const auto bracket = host_port.rfind(']');
  // For example, "[::1]:631" has its last colon after the bracket, so 631 is checked as the port.
  // "[::1]" alone has its last colon inside the brackets, so no port is checked.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    unsigned port = 0;
    const std::string_view digits = host_port.substr(colon + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Rejects a port with no host before it (":631"), empty or non-digit port text, and ports
    // outside 1..65535.
    if (colon == 0 || ec != std::errc() || end != digits.data() + digits.size() || port == 0 ||
        port > 65535)
      return false;
  }
  // The line was already trimmed, so this rejects blanks inside the address.
  return uri.find_first_of(kBlanks) == std::string_view::npos;
}

// The prefix picks the device kind, and the text after it becomes the target.
bool parse_device(std::string_view device, const std::string& base_dir, Printer* p,
                  std::string* why) {
  if (device.substr(0, 4) == "dir:") {
    const std::string_view path = device.substr(4);
    if (path.empty()) {
      *why = "the file printer's folder is empty";
      return false;
    }
    p->kind = DeviceKind::kFolder;
    // Absolute folders, or any folder when there is no base, are kept as written. Otherwise the
    // folder is joined to the base: with base "/etc/tw", "dir:out" becomes "/etc/tw/out".
    p->target = path.front() == '/' || base_dir.empty() ? std::string(path)
                                                        : base_dir + "/" + std::string(path);
    return true;
  }
  if (device.substr(0, 5) == "cups:") {
    if (device.size() == 5) {
      *why = "the CUPS queue is empty";
      return false;
    }
    p->kind = DeviceKind::kCups;
    // The queue name is taken as written, with no further checks.
    p->target = device.substr(5);
    return true;
  }
  if (device.substr(0, 6) == "ipp://") {
    if (!valid_ipp_uri(device)) {
      *why = "the printer's address is not ipp://HOST:PORT/PATH";
      return false;
    }
    p->kind = DeviceKind::kIpp;
    p->target = device;
    return true;
  }
  *why = "the device is not dir:PATH, ipp://HOST:PORT/PATH or cups:QUEUE";
  return false;
}

}  // namespace

// Printers are collected in a local list and stored only after every line passes, so a failed
// parse leaves `*printers` untouched. line_no also counts blank and '#' lines, so messages point
// at real file lines.
bool parse_printer_table(std::string_view text, const std::string& base_dir,
                         std::vector<Printer>* printers, std::string* error) {
  std::vector<Printer> out;
  int line_no = 0;
  bool have_default = false;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    // The last line needs no trailing newline; without one, the rest of the text is consumed.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_no;
    const std::string_view content = trim(line);
    if (content.empty() || content.front() == '#') continue;

    std::string why;
    const std::vector<std::string_view> f = split_fields(content);
    Printer p;
    // The sixth field, the default marker, is optional.
    if (f.size() != 5 && f.size() != 6) {
      why = "expected name | status | comment | location | device | default, found " +
            std::to_string(f.size()) + " fields";
    } else if (f[0].empty()) {
      why = "the printer has no name";
    } else if (!parse_status(f[1], &p.status)) {
      why = "the status is not a number: \"" + std::string(f[1]) + "\"";
    } else if (parse_device(f[4], base_dir, &p, &why)) {
      const std::string_view mark = f.size() == 6 ? f[5] : std::string_view();
      if (mark == "default") {
        // Only one line may carry "default".
        if (have_default) why = "a second default printer";
        p.is_default = have_default = true;
      } else if (!mark.empty()) {
        why = "the last field is \"default\" or empty, not \"" + std::string(mark) + "\"";
      }
      // Names are compared exactly, including case.
      for (const Printer& other : out) {
        if (other.name == f[0]) why = "a second printer named \"" + std::string(f[0]) + "\"";
      }
    }
    if (!why.empty()) {
      if (error != nullptr) *error = "line " + std::to_string(line_no) + ": " + why;
      return false;
    }
    // The name and text fields are copied only after the line has passed every check.
    p.name = f[0];
    p.comment = f[2];
    p.location = f[3];
    out.push_back(std::move(p));
  }
  *printers = std::move(out);
  return true;
}

}  // namespace twwin::print
