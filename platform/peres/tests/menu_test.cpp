/*
 * These tests check read_menu against templates written as 16-bit words. A template is a version,
 * then a byte offset to the first item. An ordinary item is flags, an id and NUL-terminated text.
 * A pop-up is flags and text with no id, followed by its children up to the item marked kMfEnd.
 * The tests cover the offset skip, refusal of malformed or extended templates, and refusal once
 * nesting reaches kMaxMenuDepth.
 */
#include <gtest/gtest.h>

#include "platform/peres/peres.h"
#include "platform/peres/tests/fixture.h"

namespace peres {
namespace {

// Templates are written as 16-bit words: the header (version, offset) first.
using testing::words;

// The offset counts bytes, so 2 skips the single 0xFFFF word. The flags come back without kMfEnd.
TEST(PeresReadMenu, HeaderOffsetIsSkipped) {
  // Two padding bytes between the header and the only item.
  const auto menu = read_menu(words({0, 2, 0xFFFF, kMfEnd | kMfChecked, 7, 'A', 0}));
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 1u);
  EXPECT_EQ(menu->items[0].id, 7);
  EXPECT_EQ(menu->items[0].flags, kMfChecked);
  EXPECT_EQ(menu->items[0].text, u"A");
}

TEST(PeresReadMenu, MalformedTemplatesAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    Error expected;
  };
  // Version 1 marks the extended form. Offset 0 with nothing after it has no item. Items lacking
  // kMfEnd leave their level open until the data runs out.
  const Case cases[] = {
      {"empty", {}, Error::kTruncated},
      {"extended form", words({1, 4, 0, 0}), Error::kUnsupported},
      {"offset past the end", words({0, 100}), Error::kTruncated},
      {"no item at all", words({0, 0}), Error::kTruncated},
      {"text without its NUL", words({0, 0, kMfEnd, 1, 'a', 'b'}), Error::kTruncated},
      {"level without an end", words({0, 0, 0, 1, 'a', 0, 0, 2, 'b', 0}), Error::kTruncated},
      {"pop-up without items", words({0, 0, kMfPopup | kMfEnd, 'P', 0}), Error::kTruncated},
      {"pop-up whose level never ends", words({0, 0, kMfPopup | kMfEnd, 'P', 0, 0, 1, 'a', 0}),
       Error::kTruncated},
  };
  for (const Case& c : cases) {
    const auto menu = read_menu(c.bytes);
    EXPECT_EQ(menu.error(), c.expected) << c.what;
  }
}

TEST(PeresReadMenu, NestingIsBounded) {
  // `depth` pop-ups inside each other, the innermost holding one item.
  auto nested = [](int depth) {
    std::vector<std::uint16_t> w = {0, 0};
    // Each pop-up is the last item of its level, so the one kMfEnd item at the bottom closes the
    // innermost level and, with it, every enclosing one.
    for (int i = 0; i < depth; ++i) w.insert(w.end(), {kMfPopup | kMfEnd, 'P', 0});
    w.insert(w.end(), {kMfEnd, 9, 'x', 0});
    std::vector<std::uint8_t> out;
    for (const std::uint16_t v : w)
      out.insert(out.end(), {std::uint8_t(v & 0xFF), std::uint8_t(v >> 8)});
    return out;
  };
  // kMaxMenuDepth - 1 pop-ups are accepted. One more is refused with kBadMenu, not with
  // kTruncated.
  const auto deepest = read_menu(nested(kMaxMenuDepth - 1));
  ASSERT_TRUE(deepest);
  const MenuItem* item = &deepest->items[0];
  while (item->is_popup()) item = &item->children[0];
  EXPECT_EQ(item->id, 9);
  EXPECT_EQ(read_menu(nested(kMaxMenuDepth)).error(), Error::kBadMenu);
  EXPECT_EQ(read_menu(nested(100000)).error(), Error::kBadMenu);  // no stack runs out
}

}  // namespace
}  // namespace peres
