#include "dialogs/text_bytes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using dialogs::decode_text;
using dialogs::encode_edited_text;

constexpr std::string_view kUtf8 = "UTF-8";

TEST(TextBytes, BytesTheCharsetRefusesShowAsWindows1252) {
  const std::pair<std::string_view, std::u32string> cases[] = {
      {"Caf\xc3\xa9", U"Caf\u00e9"},                    // valid UTF-8
      {"Caf\xe9 M\xfcller", U"Caf\u00e9 M\u00fcller"},  // single-byte text
      {"\x80\x81\x8d\x9f\xa0\xff", U"\u20ac\u0081\u008d\u0178\u00a0\u00ff"},
      {"\xc0\xaf", U"\u00c0\u00af"},                      // overlong
      {"\xed\xa0\x80", U"\u00ed\u00a0\u20ac"},            // a surrogate
      {"\xf4\x90\x80\x80", U"\u00f4\u0090\u20ac\u20ac"},  // above U+10FFFF
      {"ab\xe2\x82", U"ab\u00e2\u201a"},                  // cut short at the end
      {"\xe2\x82\xac\xe2\x82", U"\u20ac\u00e2\u201a"},
      {"\xf0\x9f\x98\x80", U"\U0001F600"},
  };
  for (const auto& [bytes, shown] : cases) {
    EXPECT_EQ(decode_text(bytes, kUtf8), shown) << bytes;
    EXPECT_EQ(encode_edited_text(shown, bytes, kUtf8), bytes) << "unchanged: the same bytes";
  }
}

// Any bytes at all: shown without a replacement character, and written back
// as they were when left alone.
TEST(TextBytes, EveryByteStringComesBackUnchanged) {
  std::mt19937 random(25);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 24, '\0');
    for (char& b : bytes)
      b = static_cast<char>(random() % 4 == 0 ? 0x80 + random() % 0x80 : random());
    for (std::string_view charset : {"UTF-8", "ISO-8859-15", "ANSI_X3.4-1968"}) {
      const std::u32string shown = decode_text(bytes, charset);
      EXPECT_EQ(shown.find(U'\ufffd'), std::u32string::npos);
      ASSERT_EQ(encode_edited_text(shown, bytes, charset), bytes) << charset;
    }
  }
}

TEST(TextBytes, AnEditKeepsTheBytesAroundIt) {
  const std::string_view before = "Caf\xe9 M\xfcller";
  struct Case {
    std::u32string typed;
    std::string_view bytes;
  };
  const Case cases[] = {
      {U"Caf\u00e9 M\u00fcller Jr", "Caf\xe9 M\xfcller Jr"},
      {U"Dr Caf\u00e9 M\u00fcller", "Dr Caf\xe9 M\xfcller"},
      {U"Caf\u00e9 Mller", "Caf\xe9 Mller"},
      {U"Caf\u00e9 J\u00f6 M\u00fcller",
       "Caf\xe9 J\xc3\xb6 M\xfcller"},  // new text in the locale's set
      {U"", ""},
      {U"Neu", "Neu"},
  };
  for (const Case& c : cases) EXPECT_EQ(encode_edited_text(c.typed, before, kUtf8), c.bytes);
  EXPECT_EQ(encode_edited_text(U"Jos\u00e9", "", kUtf8), "Jos\xc3\xa9");  // a new field
}

TEST(TextBytes, OtherCharsetsOfTheLocale) {
  // ISO-8859-15 holds every byte: 0xA4 is the euro sign there.
  EXPECT_EQ(decode_text("\xa4\xe9", "ISO-8859-15"), U"\u20ac\u00e9");
  EXPECT_EQ(encode_edited_text(U"\u20ac", "", "ISO-8859-15"), "\xa4");
  // The C locale's ASCII: everything above 0x7F is single-byte text, and new
  // characters ASCII lacks are written as their Windows-1252 bytes, else '?'.
  EXPECT_EQ(decode_text("Jos\xe9", "ANSI_X3.4-1968"), U"Jos\u00e9");
  EXPECT_EQ(encode_edited_text(U"J\u00fc \u03a9", "", "ANSI_X3.4-1968"), "J\xfc ?");
}

}  // namespace
