// The reader on real PE32 and PE32+ modules made by the cross tools.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/peres/peres.h"
#include "platform/peres/tests/fixture.h"

namespace peres {
namespace {

using testing::kModules;
using testing::ModuleFile;

// Each test gets a freshly loaded module. GTEST_SKIP or a failed assertion in SetUp keeps the test
// body from running, so module_ is always filled when a body reads it.
class ModuleTest : public ::testing::TestWithParam<ModuleFile> {
 protected:
  void SetUp() override {
    PERES_NEED_MODULE(GetParam());
    auto loaded = Module::load(testing::read_file(GetParam().path));
    ASSERT_TRUE(loaded) << error_text(loaded.error());
    module_ = std::move(*loaded);
  }
  // Empty until SetUp loads the module.
  std::optional<Module> module_;
};

TEST_P(ModuleTest, HeadersNameTheFormAndTheResourceSection) {
  const Image& image = module_->image();
  EXPECT_EQ(image.is_pe32_plus(), std::string(GetParam().label) == "PE32plus");
  // The machine value must agree with the form the optional header declares.
  EXPECT_EQ(image.headers().machine, image.is_pe32_plus() ? 0x8664 : 0x14c);
  const auto rsrc =
      std::find_if(image.sections().begin(), image.sections().end(),
                   [](const Section& s) { return std::string(s.name.data(), 5) == ".rsrc"; });
  ASSERT_NE(rsrc, image.sections().end());
  // The resource directory must start exactly at the start of the .rsrc section.
  EXPECT_EQ(image.directory(kResourceDirectoryIndex).rva, rsrc->virtual_address);
}

TEST_P(ModuleTest, ListsEveryEntryWithItsData) {
  const auto& entries = module_->resources().entries();
  // String blocks: 3 neutral, block 1 in US English, blocks 13 and 14 in two languages each.
  std::size_t strings = 0, bitmaps = 0, menus = 0;
  for (const Entry& e : entries) {
    ASSERT_TRUE(e.type.is_number());
    strings += e.type.value() == kTypeString;
    bitmaps += e.type.value() == kTypeBitmap;
    menus += e.type.value() == kTypeMenu;
  }
  // 3 neutral blocks, plus 1, 2 and 2 language entries, give 8 string entries.
  EXPECT_EQ(strings, 8u);
  EXPECT_EQ(bitmaps, 11u);
  EXPECT_EQ(menus, 1u);
  const Entry* raw = module_->find(ResourceId::number(kTypeRcData), ResourceId::number(20));
  ASSERT_NE(raw, nullptr);
  const std::vector<std::uint8_t> expected = {'r', 'a', 'w', 0, 0x34, 0x12};
  EXPECT_EQ(std::vector<std::uint8_t>(raw->data.begin(), raw->data.end()), expected);
  // The language is checked as well as the bytes, so the entry found must be the neutral one.
  EXPECT_EQ(raw->language, kLanguageNeutral);
}

// parse turns these strings into names, which match in any case. "TOOLBA" fails because its length
// differs.
TEST_P(ModuleTest, NamedResourcesMatchInEitherCase) {
  for (const char* name : {"TOOLBAR", "toolbar", "ToolBar"}) {
    const auto id = ResourceId::parse(name);
    EXPECT_NE(module_->find(ResourceId::number(kTypeBitmap), id), nullptr) << name;
  }
  EXPECT_EQ(module_->find(ResourceId::number(kTypeBitmap), ResourceId::parse("TOOLBA")), nullptr);
  // "#4" is the integer 4.
  EXPECT_EQ(module_->find(ResourceId::number(kTypeBitmap), ResourceId::parse("#4")),
            module_->find(ResourceId::number(kTypeBitmap), ResourceId::number(4)));
}

// module_->string uses the fallback of neutral, then US English, then the first in the file. An
// absent block gives nullopt, while an empty slot in a present block gives "".
TEST_P(ModuleTest, StringsById) {
  struct Case {
    std::uint32_t id;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {0, "zero"},                 // block 1 exists in neutral and US English: neutral
      {15, "fifteen"},             // last of block 1
      {16, "sixteen"},             // first of block 2
      {17, ""},                    // block 2 present, string empty
      {100, "hundred"},            // block 7
      {101, "caf\xE9 \x80 ? ?."},  // what the code page lacks becomes '?'
      {200, "two hundred"},        // German and US English: US English
      // German and French: the first in the file, where languages stand in
      // ascending order whatever order the source gave them.
      {210, "zweihundertzehn"},
      {50, std::nullopt},  // block 4 absent
      {0xFFFF, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto text = module_->string(c.id);
    // Presence is asserted first, so *c.text is only read when both sides hold text.
    ASSERT_EQ(text.has_value(), c.text.has_value()) << c.id;
    if (text) {
      EXPECT_EQ(to_windows1252(*text), *c.text) << c.id;
    }
  }
}

// load_string with a language never falls back. Block 13 has German and US English but no neutral
// entry, so asking for neutral gives nothing.
TEST_P(ModuleTest, StringsInAGivenLanguage) {
  const auto& table = module_->resources();
  EXPECT_EQ(to_windows1252(*load_string(table, 0, kLanguageEnglishUs)), "zero (en-US)");
  EXPECT_EQ(to_windows1252(*load_string(table, 200, 0x407)), "zweihundert");
  EXPECT_FALSE(load_string(table, 200, kLanguageNeutral));
}

// Each case gives the resource id, the expected bit count, and how many colours the picture cycles
// through. For example, a 16-bit bitmap cycles 8 colours, so pixel (2, 1) is kColours[(2 + 3) %
// 8], which is kColours[5].
TEST_P(ModuleTest, BitmapsOfEveryDepthAndOrientation) {
  struct Case {
    std::uint16_t id;
    std::uint16_t bits;
    std::uint32_t colours;
  };
  const Case cases[] = {{1, 1, 2},   {4, 4, 16},   {8, 8, 16},   {9, 8, 16},   {16, 16, 8},
                        {17, 16, 8}, {24, 24, 16}, {25, 24, 16}, {32, 32, 16}, {33, 32, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto bitmap = module_->bitmap(ResourceId::number(c.id));
    ASSERT_TRUE(bitmap) << error_text(bitmap.error());
    EXPECT_EQ(bitmap->bit_count, c.bits);
    ASSERT_EQ(bitmap->width, testing::kPictureWidth);
    ASSERT_EQ(bitmap->height, testing::kPictureHeight);
    for (std::uint32_t y = 0; y < bitmap->height; ++y) {
      for (std::uint32_t x = 0; x < bitmap->width; ++x) {
        EXPECT_EQ(bitmap->at(x, y), testing::picture(x, y, c.colours)) << x << "," << y;
      }
    }
  }
  // A resource missing from the module is reported as kNotFound, not as a decoding error.
  EXPECT_EQ(module_->bitmap(ResourceId::number(2)).error(), Error::kNotFound);
}

// Menu 10 has a File pop-up and a Help item. File holds Open, a separator, a two-item pop-up and
// an item with id 102.
TEST_P(ModuleTest, MenuTree) {
  const auto menu = module_->menu(ResourceId::number(10));
  ASSERT_TRUE(menu) << error_text(menu.error());
  ASSERT_EQ(menu->items.size(), 2u);
  const MenuItem& file = menu->items[0];
  EXPECT_TRUE(file.is_popup());
  EXPECT_EQ(to_windows1252(file.text), "&File");
  ASSERT_EQ(file.children.size(), 4u);
  EXPECT_EQ(to_windows1252(file.children[0].text), "&Open\tCtrl+O");
  EXPECT_EQ(file.children[0].id, 101);
  EXPECT_TRUE(file.children[1].is_separator());
  const MenuItem& recent = file.children[2];
  ASSERT_TRUE(recent.is_popup());
  ASSERT_EQ(recent.children.size(), 2u);
  EXPECT_EQ(recent.children[0].id, 111);
  EXPECT_EQ(recent.children[0].flags, kMfChecked);
  EXPECT_EQ(recent.children[1].flags, kMfGrayed);
  EXPECT_EQ(file.children[3].id, 102);
  // kMfEnd only closes a level, so it is stripped from the kept flags.
  EXPECT_EQ(file.children[3].flags, 0);  // the end flag is not kept
  const MenuItem& help = menu->items[1];
  EXPECT_EQ(help.id, 200);
  EXPECT_EQ(help.flags, kMfHelp);
  EXPECT_FALSE(help.is_separator());
}

INSTANTIATE_TEST_SUITE_P(Peres, ModuleTest, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace peres
