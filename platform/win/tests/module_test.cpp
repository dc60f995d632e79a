// Resource modules: the fixture DLLs the PE reader's tests build from
// data/resources.rc, one PE32 and one PE32+.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win/twwin.h"

namespace twwin {
namespace {

// Each instance loads one fixture path as a data file. A path that is empty or cannot be opened
// skips the test instead of failing it.
class ModuleTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const std::string path = GetParam();
    if (path.empty() || !std::ifstream(path).good()) {
      GTEST_SKIP() << "no fixture module (the cross resource compiler is not installed)";
    }
    module_ = LoadLibraryExA(path.c_str(), 0, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, 0u) << path;
  }
  // Tests that free the module themselves set module_ to 0, which skips this check.
  void TearDown() override {
    if (module_ != 0) EXPECT_TRUE(FreeLibrary(module_));
  }
  HMODULE module_ = 0;
};

TEST_P(ModuleTest, StringsComeFromTheirBlocksAsWindows1252) {
  char buf[64];
  const struct {
    UINT id;
    const char* text;
  } cases[] = {
      {0, "zero"},                                       // the neutral language first
      {15, "fifteen"},      {16, "sixteen"},             // the next block: id / 16 + 1
      {100, "hundred"},     {101, "caf\xE9 \x80 ? ?."},  // what Windows-1252 lacks becomes "?"
      {200, "two hundred"}, {1, ""},                     // in a block, but never set
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The return value is the length without the terminator. Id 1 lies in block 1 but has no
    // string, so it gives 0 and an empty buffer.
    EXPECT_EQ(LoadStringA(module_, c.id, buf, sizeof buf), static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(buf, c.text);
  }
  // For an id in no block, the call returns 0 and still writes an empty string into buf.
  EXPECT_EQ(LoadStringA(module_, 9999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  // A buffer of 4 holds 3 characters and the terminator, so the string is cut to "hun" and 3 is
  // returned.
  EXPECT_EQ(LoadStringA(module_, 100, buf, 4), 3);
  EXPECT_STREQ(buf, "hun");
  // With a buffer size of 0, nothing is copied and 0 is returned.
  EXPECT_EQ(LoadStringA(module_, 100, buf, 0), 0);
}

TEST_P(ModuleTest, BitmapsBecomeGdiBitmapsWithTheirPixels) {
  // 5 x 3, pixel (x, y) from a 16-colour list at (x + 3y) mod 16 for the
  // deep formats; either orientation gives the same picture.
  for (int id : {24, 25, 32, 33}) {
    // Each id loads to a 5 x 3 GDI bitmap. The expected values hold for pixels (0,0), (1,0), (2,0)
    // and (4,2), the last being (4 + 6) mod 16 = 10 in the list.
    SCOPED_TRACE(id);
    const HBITMAP bmp = LoadBitmapA(module_, MAKEINTRESOURCEA(static_cast<WORD>(id)));
    ASSERT_NE(bmp, 0u);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bmp, kBitmapHeaderBytes, &info), kBitmapHeaderBytes);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    const auto image = bitmap_image(bmp);
    EXPECT_EQ(image->pixels[0], 0x000000u);
    EXPECT_EQ(image->pixels[1], 0xFFFFFFu);
    EXPECT_EQ(image->pixels[2], 0xFF0000u);
    EXPECT_EQ(image->pixels[2 * 5 + 4], 0xC0C0C0u);
    EXPECT_TRUE(DeleteObject(bmp));
  }
  // A resource can be found by string name as well as by number.
  EXPECT_NE(LoadBitmapA(module_, "Toolbar"), 0u) << "by name";
  EXPECT_EQ(LoadBitmapA(module_, MAKEINTRESOURCEA(99)), 0u);
  // A null module finds no bitmap.
  EXPECT_EQ(LoadBitmapA(0, MAKEINTRESOURCEA(24)), 0u);
}

TEST_P(ModuleTest, RawResourcesAndMenus) {
  const HRSRC res = FindResourceA(module_, MAKEINTRESOURCEA(20), MAKEINTRESOURCEA(RT_RCDATA_ID));
  ASSERT_NE(res, 0u);
  // The RCDATA is 6 bytes: "raw", one byte not checked, then 0x1234 stored low byte first.
  ASSERT_EQ(SizeofResource(module_, res), 6u);
  const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module_, res)));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 3), "raw");
  EXPECT_EQ(bytes[4] | bytes[5] << 8, 0x1234);
  // "#20" is the string form of the number 20 and returns the same resource handle.
  EXPECT_EQ(FindResourceA(module_, "#20", MAKEINTRESOURCEA(RT_RCDATA_ID)), res);
  EXPECT_EQ(FindResourceA(module_, MAKEINTRESOURCEA(21), MAKEINTRESOURCEA(RT_RCDATA_ID)), 0u);

  const HMENU menu = LoadMenuA(module_, MAKEINTRESOURCEA(10));
  ASSERT_NE(menu, 0u);
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  const HMENU file = GetSubMenu(menu, 0);
  ASSERT_NE(file, 0u);
  char text[32];
  // The length of 5 counts the '&', which menu text keeps.
  EXPECT_EQ(GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION), 5);
  EXPECT_STREQ(text, "&File");
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 101u);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  // A lookup by command finds items that sit inside the File submenu even when it is asked of the
  // top menu.
  EXPECT_EQ(GetMenuState(menu, 111, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, 112, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuItemID(menu, 1), 200u);
  // A pop-up item has no command id, so it reports 0xFFFFFFFF.
  EXPECT_EQ(GetMenuItemID(menu, 0), 0xFFFFFFFFu) << "a pop-up has no id";
  EXPECT_EQ(GetSubMenu(menu, 5), 0u);
  // The submenu can be destroyed on its own before its parent. Only the second destroy of the
  // parent fails.
  EXPECT_TRUE(DestroyMenu(file));
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(DestroyMenu(menu));

  ASSERT_TRUE(FreeLibrary(module_));
  // After FreeLibrary, the resource handle taken from the module reports size 0, and a second free
  // fails. module_ is cleared so that TearDown does not free it again.
  EXPECT_EQ(SizeofResource(module_, res), 0u) << "resources go with their module";
  EXPECT_FALSE(FreeLibrary(module_));
  module_ = 0;
}

// Both fixtures run every test, named Pe32 and Pe32Plus by their position in the list.
INSTANTIATE_TEST_SUITE_P(Pe, ModuleTest, ::testing::Values(TWWIN_MODULE_32, TWWIN_MODULE_64),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Pe32" : "Pe32Plus");
                         });

TEST(ModuleFiles, OnlyDataFilesThatAreWellFormedLoad) {
  const std::string bad = std::string(TW_BIN_DIR) + "/../twwin_not_a_module.bin";
  {
    // The file starts with "MZ" but holds no PE structure, so the loader must reject it on
    // content.
    std::ofstream out(bad, std::ios::binary);
    out << "MZ this is no PE file at all";
  }
  EXPECT_EQ(LoadLibraryExA(bad.c_str(), 0, LOAD_LIBRARY_AS_DATAFILE), 0u);
  EXPECT_EQ(LoadLibraryExA("/nonexistent/module.dll", 0, LOAD_LIBRARY_AS_DATAFILE), 0u);
  // Without LOAD_LIBRARY_AS_DATAFILE even a well-formed module is refused.
  EXPECT_EQ(LoadLibraryExA(TWWIN_MODULE_32, 0, 0), 0u) << "code is never loaded";
  EXPECT_EQ(LoadLibraryExA(nullptr, 0, LOAD_LIBRARY_AS_DATAFILE), 0u);
  std::remove(bad.c_str());
  char buf[8] = "x";
  // A module handle not obtained from LoadLibraryExA gives no string and no resource.
  EXPECT_EQ(LoadStringA(0x7FFFFF00, 0, buf, sizeof buf), 0);
  EXPECT_EQ(FindResourceA(0x7FFFFF00, "#1", "#2"), 0u);
}

}  // namespace
}  // namespace twwin
