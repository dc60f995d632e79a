// String-table blocks and the single-byte code page the window layer's
// texts use.
#include <algorithm>

#include "platform/peres/bytes.h"
#include "platform/peres/peres.h"

namespace peres {

namespace {

// What bytes 0x80..0x9F stand for; 0 marks the five the code page leaves
// unassigned, which stand for the control character of the same number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up keep their value as the code point. 0x80..0x9F go through the
// table, and a zero slot yields the byte's own value. For example, 0x41 gives U+0041.
char16_t decode_byte(std::uint8_t b) {
  if (b < 0x80 || b >= 0xA0) return b;
  const char16_t mapped = kHighControls[b - 0x80];
  return mapped != 0 ? mapped : b;
}

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The inverse of decode_byte, searching all 32 slots. A zero slot matches the control character of
// the same number, so those five bytes survive a round trip. Any character no byte stands for
// becomes '?'.
char encode_char(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < 32; ++i) {
    const char16_t mapped = kHighControls[i];
    if (mapped == c || (mapped == 0 && c == 0x80 + i)) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string to_windows1252(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A valid surrogate pair is one character, so it yields one '?'. A lone surrogate reaches
    // encode_char and also becomes '?'. The output therefore never has more bytes than the input
    // has units.
    if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      out += '?';
      ++i;
    } else {
      out += encode_char(c);
    }
  }
  return out;
}

std::u16string from_windows1252(std::string_view text) {
  // One unit per byte, so the result has the same length as the input.
  std::u16string out(text.size(), u'\0');
  std::transform(text.begin(), text.end(), out.begin(),
                 [](char c) { return decode_byte(static_cast<std::uint8_t>(c)); });
  return out;
}

// A block holds 16 strings, each a 16-bit unit count followed by that many UTF-16 units, with no
// terminators. Slots beyond the data stay empty.
std::array<std::u16string, 16> read_string_block(std::span<const std::uint8_t> block) {
  std::array<std::u16string, 16> strings;
  std::size_t at = 0;
  for (std::u16string& s : strings) {
    // With fewer than two bytes left, this and every later slot stay empty. at never passes
    // block.size(), because it only advances by whole strings that fitted.
    if (block.size() - at < 2) break;
    const std::size_t length = detail::u16_at(block, at);
    at += 2;
    // For example, in a 10-byte block whose first length is 5, at becomes 2 and available is
    // min(5, 8 / 2) = 4. The string is cut to 4 units and the loop stops below.
    const std::size_t available = std::min(length, (block.size() - at) / 2);
    s.resize(available);
    for (std::size_t i = 0; i < available; ++i) s[i] = detail::u16_at(block, at + 2 * i);
    if (available < length) break;  // cut at the block's end: nothing follows
    at += 2 * length;
  }
  return strings;
}

// The inverse of read_string_block. Each empty string is a single zero word, so 16 empty strings
// give 32 bytes. One string longer than 0xFFFF units refuses the whole block.
Result<std::vector<std::uint8_t>> encode_string_block(
    const std::array<std::u16string, 16>& strings) {
  std::vector<std::uint8_t> block;
  auto put = [&block](std::uint16_t unit) {
    block.push_back(unit & 0xFF);
    block.push_back(unit >> 8);
  };
  for (const std::u16string& s : strings) {
    if (s.size() > 0xFFFF) return Error::kTooLong;
    put(static_cast<std::uint16_t>(s.size()));
    for (const char16_t c : s) put(c);
  }
  return block;
}

namespace {

// A missing block gives nullopt. A present block whose slot is empty gives an empty string, not
// nullopt.
std::optional<std::u16string> string_from(const Entry* block, std::uint32_t id) {
  if (!block) return std::nullopt;
  return std::move(read_string_block(block->data)[string_index_of(id)]);
}

}  // namespace

std::optional<std::u16string> load_string(const ResourceTable& table, std::uint32_t id) {
  // The block is found with ResourceTable::find's language fallback: neutral, then US English,
  // then the first in table order.
  return string_from(
      table.find(ResourceId::number(kTypeString), ResourceId::number(string_block_of(id))), id);
}

std::optional<std::u16string> load_string(const ResourceTable& table, std::uint32_t id,
                                          std::uint16_t language) {
  // The exact language only. If that language lacks the block, the result is nullopt even when
  // another language has it.
  return string_from(table.find(ResourceId::number(kTypeString),
                                ResourceId::number(string_block_of(id)), language),
                     id);
}

}  // namespace peres
