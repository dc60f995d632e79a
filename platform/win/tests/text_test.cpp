// Text metrics: fixed widths that a test or a user can count on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win/twwin.h"

namespace twwin {
namespace {

// Each test draws on one memory DC; fonts made through use() stay in fonts_ until TearDown.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { dc_ = CreateCompatibleDC(0); }
  void TearDown() override {
    // The stock font is selected back first so that none of the fonts about to be deleted is still
    // in the DC.
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    for (HFONT f : fonts_) DeleteObject(f);
    DeleteDC(dc_);
  }
  // Returns only the advance width cx of the text in the currently selected font, and checks that
  // the call succeeds.
  int width(const std::string& text) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPointA(dc_, text.data(), static_cast<int>(text.size()), &size));
    return size.cx;
  }
  // A negative height asks for that em size, a positive one for a cell height, and zero for the
  // default; each call selects the new font over the previous one.
  void use(const char* face, LONG height, BYTE pitch_family = 0, LONG weight = FW_NORMAL) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitch_family;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    fonts_.push_back(CreateFontIndirectA(&lf));
    SelectObject(dc_, fonts_.back());
  }
  HDC dc_ = 0;
  std::vector<HFONT> fonts_;
};

TEST_F(TextTest, FixedStringsInTheGuiFont) {
  SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
  const struct {
    const char* text;
    int width;
  } cases[] = {
      {"Ready", 36},
      {"Not an official document", 135},
      {"For preparer use only", 121},
      {"W", 11},
      {"i", 3},
      {"\xE9t\xE9 \x80", 28},  // Windows-1252: e acute, euro sign
      {"", 0},
  };
  // SCOPED_TRACE names the failing string, including the empty one, whose width must be 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(width(c.text), c.width);
  }
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPointA(dc_, "Ready", 5, &size));
  EXPECT_EQ(size.cy, 13);
  // A null text or a negative count makes the call fail rather than measure anything.
  EXPECT_FALSE(GetTextExtentPointA(dc_, nullptr, 3, &size));
  EXPECT_FALSE(GetTextExtentPointA(dc_, "x", -1, &size));

  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(dc_, &tm));
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_EQ(tm.tmAscent, 10);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmInternalLeading, 2);
  EXPECT_EQ(tm.tmAveCharWidth, 7);
  EXPECT_EQ(tm.tmMaxCharWidth, 15);
}

TEST_F(TextTest, EveryByteHasItsWidthAndWidthsAdd) {
  SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
  const int sans11[256] = {
      7,  7, 7, 7,  7, 7,  7,  7,  7,  7,  7,  7,  7,  7,  7, 7, 7,  7, 7,  7, 7, 7,  7,  7,  7, 7,
      7,  7, 7, 7,  7, 7,  3,  4,  5,  9,  7,  10, 9,  3,  4, 4, 6,  9, 3,  4, 3, 4,  7,  7,  7, 7,
      7,  7, 7, 7,  7, 7,  4,  4,  9,  9,  9,  6,  11, 8,  8, 8, 8,  7, 6,  9, 8, 3,  3,  7,  6, 9,
      8,  9, 7, 9,  8, 7,  7,  8,  8,  11, 8,  7,  8,  4,  4, 4, 9,  6, 6,  7, 7, 6,  7,  7,  4, 7,
      7,  3, 3, 6,  3, 11, 7,  7,  7,  7,  5,  6,  4,  7,  7, 9, 7,  7, 6,  7, 4, 7,  9,  7,  7, 7,
      3,  4, 6, 11, 6, 6,  6,  15, 7,  4,  12, 7,  8,  7,  7, 3, 3,  6, 6,  6, 6, 11, 6,  11, 6, 4,
      11, 7, 6, 7,  3, 4,  7,  7,  7,  7,  4,  6,  6,  11, 5, 7, 9,  4, 11, 6, 6, 9,  4,  4,  6, 7,
      7,  3, 6, 4,  5, 7,  11, 11, 11, 6,  8,  8,  8,  8,  8, 8, 11, 8, 7,  7, 7, 7,  3,  3,  3, 3,
      9,  8, 9, 9,  9, 9,  9,  9,  9,  8,  8,  8,  8,  7,  7, 7, 7,  7, 7,  7, 7, 7,  11, 6,  7, 7,
      7,  7, 3, 3,  3, 3,  7,  7,  7,  7,  7,  7,  7,  9,  7, 7, 7,  7, 7,  7, 7, 7};
  std::string all;
  int sum = 0;
  // Each byte is measured alone against its table entry and also collected into all, whose width
  // is checked against the running sum below.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(width(one), sans11[b]) << "byte " << b;
    all += one;
    sum += sans11[b];
  }
  // Each byte is rounded on its own, so a text is the sum of its bytes.
  EXPECT_EQ(width(all), sum);

  SelectObject(dc_, GetStockObject(ANSI_FIXED_FONT));
  // In the fixed font every byte, control characters included, has the same advance of 7.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(width(std::string(1, static_cast<char>(b))), 7) << b;
}

TEST_F(TextTest, FacesAreChosenByNameThenByPitchAndFamily) {
  const struct {
    const char* face;
    BYTE pitch_family;
    int wide;  // width of "Wi" at em 20
  } cases[] = {
      {"Sans", 0, 26},
      {"sans", FIXED_PITCH, 26},  // the name wins
      {"Serif", 0, 27},
      {"MONOSPACE", 0, 24},
      {"Unknown Face", FIXED_PITCH, 24},
      {"Unknown Face", FF_MODERN | VARIABLE_PITCH, 24},
      {"Unknown Face", FF_ROMAN | VARIABLE_PITCH, 27},
      {"Unknown Face", FF_SWISS, 26},
      {"", 0, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.face) + "/" + std::to_string(c.pitch_family));
    // Height -20 selects em 20, the size the widths in the table assume.
    use(c.face, -20, c.pitch_family);
    EXPECT_EQ(width("Wi"), c.wide);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc_, &tm);
    // As in GDI, a clear low bit of tmPitchAndFamily marks a fixed-pitch font, so mono faces must
    // give W and i the same width.
    const bool mono = (tm.tmPitchAndFamily & 1) == 0;
    EXPECT_EQ(mono, width("W") == width("i"));
  }
}

TEST_F(TextTest, HeightsScaleAndRoundPerCharacter) {
  // A positive height is the cell: 2048 * 26 / 2384 gives em 22.
  use("Sans", 26);
  // The width at cell height 26 is kept to compare with an explicit em of 22 and with bold.
  const int cell = width("Ready");
  use("Sans", -22);
  EXPECT_EQ(width("Ready"), cell);
  use("Sans", -22, 0, FW_BOLD);
  EXPECT_EQ(width("Ready"), cell) << "weight does not change the advances";
  // An em of a billion is capped, so the width stays positive.
  use("Sans", -1000000000);
  EXPECT_GT(width("Ready"), 0) << "huge heights are capped, not overflowed";
  // Height 0 is measured first so that -13 can be compared with it.
  use("Sans", 0);
  const int default_em = width("Ready");
  use("Sans", -13);
  EXPECT_EQ(width("Ready"), default_em) << "height 0 is the default em of 13";
}

}  // namespace
}  // namespace twwin
