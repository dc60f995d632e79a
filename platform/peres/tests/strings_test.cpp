#include <gtest/gtest.h>

#include "platform/peres/peres.h"
#include "platform/peres/tests/fixture.h"

namespace peres {
namespace {

using testing::words;

TEST(PeresStringBlock, IdsMapToBlocksOfSixteen) {
  struct Case {
    std::uint32_t id;
    std::uint16_t block;
    std::size_t index;
  };
  for (const Case c : {Case{0, 1, 0}, Case{15, 1, 15}, Case{16, 2, 0}, Case{100, 7, 4},
                       Case{0xFFFF, 0x1000, 15}}) {
    EXPECT_EQ(string_block_of(c.id), c.block) << c.id;
    EXPECT_EQ(string_index_of(c.id), c.index) << c.id;
  }
}

TEST(PeresStringBlock, CountsRunningPastTheEndAreCutThere) {
  // "ab", "", then a count of 5 with only "xy" left in the block.
  const auto strings = read_string_block(words({2, 'a', 'b', 0, 5, 'x', 'y'}));
  EXPECT_EQ(strings[0], u"ab");
  EXPECT_EQ(strings[1], u"");
  EXPECT_EQ(strings[2], u"xy");
  for (std::size_t i = 3; i < 16; ++i) EXPECT_TRUE(strings[i].empty()) << i;

  // An odd byte at the end, a lone count byte: neither is read as a unit.
  auto odd = words({3, 'a', 'b'});
  odd.push_back('c');
  EXPECT_EQ(read_string_block(odd)[0], u"ab");
  EXPECT_EQ(read_string_block(std::vector<std::uint8_t>{7})[0], u"");
  EXPECT_EQ(read_string_block({})[15], u"");
}

TEST(PeresStringBlock, EncodedBlocksReadBack) {
  std::array<std::u16string, 16> strings;
  strings[0] = u"first";
  strings[3] = u"caf\u00E9 \U0001F600";
  strings[15] = std::u16string(0xFFFF, u'x');  // the longest a count can say
  const auto block = encode_string_block(strings);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->size(), 2 * (16 + 5 + 7 + 0xFFFF));
  EXPECT_EQ(read_string_block(*block), strings);
  // Every count is written, so an all-empty block is 16 zero counts.
  EXPECT_EQ(*encode_string_block({}), std::vector<std::uint8_t>(32, 0));

  strings[15].push_back(u'y');
  EXPECT_EQ(encode_string_block(strings).error(), Error::kTooLong);
}

TEST(PeresResourceId, NamesFromProgramsAndTheirMatching) {
  struct Case {
    const char* text;
    bool is_number;
    std::uint16_t value;
  };
  const Case cases[] = {
      {"#0", true, 0},      {"#65535", true, 65535}, {"#065535", true, 65535},
      {"#65536", false, 0}, {"#", false, 0},         {"#12a", false, 0},
      {"12", false, 0},     {"#-1", false, 0},       {"Toolbar", false, 0},
  };
  for (const Case& c : cases) {
    const auto id = ResourceId::parse(c.text);
    EXPECT_EQ(id.is_number(), c.is_number) << c.text;
    if (c.is_number) {
      EXPECT_EQ(id.value(), c.value) << c.text;
    } else {
      EXPECT_EQ(id.to_string(), c.text);
    }
  }
  // Only ASCII letters match in either case; a number never matches a name.
  EXPECT_TRUE(ResourceId::parse("ab\xE9").matches(ResourceId::parse("AB\xE9")));
  EXPECT_FALSE(ResourceId::parse("ab\xE9").matches(ResourceId::parse("ab\xC9")));
  EXPECT_FALSE(ResourceId::parse("#1").matches(ResourceId::parse("1")));
}

TEST(PeresCodePage, Windows1252BothWays) {
  struct Case {
    std::u16string wide;
    std::string narrow;
  };
  const Case cases[] = {
      {u"plain ASCII", "plain ASCII"},
      {u"\u00E9\u00FF\u00A0", "\xE9\xFF\xA0"},
      {u"\u20AC\u201A\u0178\u2122", "\x80\x82\x9F\x99"},
      {u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},  // the unassigned bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_windows1252(c.wide), c.narrow);
    EXPECT_EQ(from_windows1252(c.narrow), c.wide);
  }
  // What the page lacks: one '?' per character, a surrogate pair included;
  // the C1 controls that bytes 0x80.. stand for otherwise, and lone surrogates.
  EXPECT_EQ(to_windows1252(u"\u2603 \U0001F600 \u0080\u0100"), "? ? ??");
  EXPECT_EQ(to_windows1252(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}), "a?b?");
}

}  // namespace
}  // namespace peres
