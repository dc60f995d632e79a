#include "tarntooutlook/core/request.h"

#include <climits>

#include "dialogs/file_text.h"

namespace t2o {
namespace {

// White space as the C locale has it, whatever locale the program runs in.
bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string trim_trailing_space(std::string_view text) {
  while (!text.empty() && is_c_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

Request split_request(std::string_view bytes) {
  Request request;
  ClientContact& c = request.client;
  std::string* const fields[kRequestFieldCount] = {
      &request.selector, &c.name,       &c.street,        &c.city, &c.state, &c.zip,
      &c.email,          &c.home_phone, &c.business_phone};
  std::size_t at = 0;
  for (std::string* field : fields) {
    const std::size_t lf = bytes.find('\n', at);
    // Without its LF the line is incomplete: it and the rest stay empty
    // rather than being filled again from the top of the file.
    if (lf == std::string_view::npos) break;
    *field = trim_trailing_space(bytes.substr(at, lf - at));
    at = lf + 1;
  }
  return request;
}

std::optional<Request> read_request(const std::filesystem::path& path) {
  std::string bytes;
  if (dialogs::read_file_text(path, bytes) < 0) return std::nullopt;
  return split_request(bytes);
}

int selector_value(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && is_c_space(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) break;  // saturated either way
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace t2o
