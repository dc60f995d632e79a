/*
 * Turns stored bytes into the characters shown for editing and back, so bytes the charset can't
 * read survive a round trip. decode_units splits bytes into units, each a byte offset and a shown
 * character. UTF-8 is parsed by hand and other charsets go through iconv one character at a time;
 * a byte that starts no valid character becomes one unit with its Windows-1252 character.
 * encode_edited_text decodes the old bytes again, matches the unchanged start and end, copies
 * those byte ranges and encodes only the middle, with encode falling back to a Windows-1252 byte
 * and then '?'.
 */
#include "dialogs/text_bytes.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

namespace dialogs {
namespace {

// Windows-1252 at 0x80-0x9F; the five bytes it leaves unassigned stand for
// the control characters of the same number, as the system's own conversion
// has them. 0xA0-0xFF are the Latin-1 characters of the same number.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80-0x9F go through the table; every other byte shows as the code point of the same
// number.
char32_t windows_1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char32_t{byte};
}

// The inverse of windows_1252: code points 0x80-0x9F and above 0xFF are found only where the table
// lists them, else there is no byte.
std::optional<unsigned char> windows_1252_byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  const auto* found = std::find(kWindows1252High.begin(), kWindows1252High.end(), c);
  if (found == kWindows1252High.end()) return std::nullopt;
  return static_cast<unsigned char>(0x80 + (found - kWindows1252High.begin()));
}

// Both spellings match case-insensitively, so "utf-8" and "UTF8" also take the hand-written path.
bool is_utf8(std::string_view charset) {
  return ::strcasecmp(std::string(charset).c_str(), "UTF-8") == 0 ||
         ::strcasecmp(std::string(charset).c_str(), "UTF8") == 0;
}

// One character of a text: where its bytes begin and what it shows.
struct Unit {
  std::size_t begin;
  char32_t shown;
};

// The length of the well-formed UTF-8 sequence at the start of `bytes` and
// its character, or 0 when the first byte begins none.
std::size_t utf8_sequence(std::string_view bytes, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t min = 0;
  // Leads 0xC0, 0xC1 and above 0xF4 fall to the else and fail, since they could only begin
  // overlong or out-of-range sequences.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short at the end fails, so its lead byte becomes a unit of its own.
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  // Rejects overlong forms, values above U+10FFFF and surrogates; for example E0 80 AF gives 0x2F,
  // below min 0x800.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

// A conversion of the C library's, closed when it goes.
class Converter {
 public:
  Converter(std::string_view to, std::string_view from)
      : cd_(::iconv_open(std::string(to).c_str(), std::string(from).c_str())) {}
  ~Converter() {
    if (valid()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open signals failure with (iconv_t)-1; an invalid converter converts nothing.
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts from `in` as much as fits into `out`; the bytes taken.
  std::size_t convert(std::string_view in, char* out, std::size_t& out_size, bool& failed) {
    char* in_at = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    // E2BIG only means the output was full, which is how one character at a time is taken, so it
    // doesn't count as failure.
    failed = ::iconv(cd_, &in_at, &in_left, &out, &out_size) == static_cast<std::size_t>(-1) &&
             errno != E2BIG;
    if (failed) ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return in.size() - in_left;
  }

 private:
  iconv_t cd_;
};

// iconv's name for the little-endian UTF-32 that from_utf32le reads back.
constexpr char kUtf32[] = "UTF-32LE";

char32_t from_utf32le(const unsigned char* bytes) {
  return char32_t{bytes[0]} | char32_t{bytes[1]} << 8 | char32_t{bytes[2]} << 16 |
         char32_t{bytes[3]} << 24;
}

std::vector<Unit> decode_units(std::string_view bytes, std::string_view charset) {
  std::vector<Unit> units;
  units.reserve(bytes.size());
  std::optional<Converter> converter;
  // Any other name gets a converter to UTF-32LE; if it fails to open, each byte falls back to
  // Windows-1252.
  if (!is_utf8(charset)) converter.emplace(kUtf32, charset);
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t c = 0;
    std::size_t length = 0;
    if (!converter) {
      length = utf8_sequence(bytes.substr(at), c);
    } else if (converter->valid()) {
      // One character at a time: the output has room for exactly one.
      unsigned char out[4];
      std::size_t room = sizeof out;
      bool failed = false;
      length = converter->convert(bytes.substr(at), reinterpret_cast<char*>(out), room, failed);
      // Room left means less than a whole four-byte character came out, so this byte starts
      // nothing valid here; in ASCII, 0xE9 fails this way and shows as U+00E9.
      if (room != 0) length = 0;  // nothing came out: not valid here
      c = from_utf32le(out);
    }
    if (length == 0) {
      c = windows_1252(static_cast<unsigned char>(bytes[at]));
      length = 1;
    }
    // begin lets encode_edited_text copy unchanged bytes by unit index.
    units.push_back({at, c});
    at += length;
  }
  return units;
}

std::string encode(std::u32string_view text, std::string_view charset) {
  std::string out;
  if (is_utf8(charset)) {
    for (char32_t c : text) append_utf8(out, c);
    return out;
  }
  // One character per call, so a character the charset lacks falls back alone without stopping the
  // rest.
  Converter converter(charset, kUtf32);
  for (char32_t c : text) {
    const unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                                 static_cast<unsigned char>(c >> 16),
                                 static_cast<unsigned char>(c >> 24)};
    char bytes[16];
    std::size_t room = sizeof bytes;
    // Starts true so that an invalid converter takes the fallback.
    bool failed = true;
    if (converter.valid())
      converter.convert(std::string_view(reinterpret_cast<const char*>(in), sizeof in), bytes, room,
                        failed);
    if (!failed) {
      // sizeof bytes minus room is the count iconv wrote.
      out.append(bytes, sizeof bytes - room);
    } else {
      const auto byte = windows_1252_byte(c);
      out += byte ? static_cast<char>(*byte) : '?';
    }
  }
  return out;
}

}  // namespace

// Length by code point: below 0x80 one byte, below 0x800 two, below 0x10000 three, else four; for
// example U+00E9 gives C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string locale_charset() { return ::nl_langinfo(CODESET); }

std::u32string decode_text(std::string_view bytes, std::string_view charset) {
  std::u32string text;
  for (const Unit& unit : decode_units(bytes, charset)) text += unit.shown;
  return text;
}

std::string encode_edited_text(std::u32string_view text, std::string_view before,
                               std::string_view charset) {
  const std::vector<Unit> units = decode_units(before, charset);
  // Maps a unit index to its byte offset, one past the last unit meaning the end of before.
  const auto byte_at = [&](std::size_t unit) {
    return unit < units.size() ? units[unit].begin : before.size();
  };
  // Example: before "Caf\xe9 M\xfcller" is 11 units, typed "Café Mller" 10; the prefix stops at 6
  // where ü meets l, the suffix "ller" is 4, the middle is empty, and the output is bytes 0-5 plus
  // bytes from 7, dropping only the ü byte.
  std::size_t prefix = 0;
  while (prefix < units.size() && prefix < text.size() && units[prefix].shown == text[prefix])
    ++prefix;
  std::size_t suffix = 0;
  // The suffix is limited to what the prefix left on both sides, so the two ranges never overlap.
  while (suffix < units.size() - prefix && suffix < text.size() - prefix &&
         units[units.size() - 1 - suffix].shown == text[text.size() - 1 - suffix])
    ++suffix;
  std::string out(before.substr(0, byte_at(prefix)));
  out += encode(text.substr(prefix, text.size() - prefix - suffix), charset);
  out += before.substr(byte_at(units.size() - suffix));
  return out;
}

}  // namespace dialogs
