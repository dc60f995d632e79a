// Display lists: what each GDI call records, in device pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/tests/test_support.h"
#include "platform/win/twwin.h"

namespace twwin {
namespace {

// Turns each recorded DrawItem into its to_string form, in recording order, so that a whole
// display list can be compared with one vector of expected lines.
std::vector<std::string> lines(HDC dc) {
  std::vector<std::string> out;
  for (const DrawItem& item : dc_display_list(dc)) out.push_back(to_string(item));
  return out;
}

// Every test gets its own memory DC, created in SetUp and deleted in TearDown, so no display list
// or selected object carries over from one test to the next.
class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override { dc_ = CreateCompatibleDC(0); }
  void TearDown() override { DeleteDC(dc_); }
  HDC dc_ = 0;
};

TEST_F(GdiTest, AnisotropicMappingAndWorldTransformReachTheDeviceCoordinates) {
  const HBITMAP bmp = CreateCompatibleBitmap(dc_, 500, 400);
  const HGDIOBJ old_bmp = SelectObject(dc_, bmp);
  // A fresh memory DC already holds a bitmap, so the first SelectObject returns that bitmap rather
  // than 0; it is put back before the new one is deleted.
  ASSERT_NE(old_bmp, 0u);
  // A page of 85 x 66 logical units on 850 x 330 pixels: x times 10, y times 5.
  ASSERT_EQ(SetGraphicsMode(dc_, GM_ADVANCED), GM_COMPATIBLE);
  // SetMapMode returns the previous mode, MM_TEXT on a new DC. SetWorldTransform and
  // ModifyWorldTransform below work only because GM_ADVANCED was set first.
  ASSERT_EQ(SetMapMode(dc_, MM_ANISOTROPIC), MM_TEXT);
  ASSERT_TRUE(SetViewportExtEx(dc_, 850, 330, nullptr));
  ASSERT_TRUE(SetWindowExtEx(dc_, 85, 66, nullptr));
  const XFORM shift{1, 0, 0, 1, 2, 3};
  ASSERT_TRUE(SetWorldTransform(dc_, &shift));
  const XFORM twice{2, 0, 0, 2, 0, 0};
  // The product is {2, 0, 0, 2, 2, 3}: the point is doubled first, so the (2, 3) shift itself is
  // not doubled. Logical (1, 1), for example, becomes (4, 5) in page space and (40, 25) in device
  // pixels.
  ASSERT_TRUE(ModifyWorldTransform(dc_, &twice, MWT_LEFTMULTIPLY));  // scale, then shift

  LOGFONTA lf{};
  lf.lfHeight = -4;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Serif");
  const HFONT font = CreateFontIndirectA(&lf);
  const HGDIOBJ old_font = SelectObject(dc_, font);
  SetTextColor(dc_, RGB(255, 0, 0));
  SetBkMode(dc_, TRANSPARENT);
  SetTextAlign(dc_, TA_CENTER);
  // The clip is given in logical units and recorded in device units: (0, 0) maps to (20, 15), and
  // (20, 30) maps to (42 * 10, 63 * 5) = (420, 315).
  IntersectClipRect(dc_, 0, 0, 20, 30);
  // With TA_CENTER, (10, 5) is the middle of the string. It maps to (220, 65), and the recorded
  // left edge is 220 - (35 + 13) / 2 = 196.
  TextOutA(dc_, 10, 5, "Hi", 2);
  const HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  SelectObject(dc_, pen);
  // With the null brush the rectangle is still recorded, because its pen outline draws; the record
  // shows brush=null.
  SelectObject(dc_, GetStockObject(NULL_BRUSH));
  Rectangle(dc_, 1, 1, 4, 2);
  MoveToEx(dc_, 0, 0, nullptr);
  LineTo(dc_, 3, 1);
  SetBkColor(dc_, RGB(1, 2, 3));
  const RECT box{0, 0, 1, 1};
  // An empty string with ETO_OPAQUE records only the fill of box, in the background colour 010203,
  // even though the background mode is TRANSPARENT.
  ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);

  // Logical (x, y) lands at ((2x + 2) * 10, (2y + 3) * 5). "Hi" in Serif at
  // em 4 * 2 * 5 = 40 device pixels is 35 + 13 wide, centred on x = 220.
  const std::vector<std::string> want{
      "text (196,65) \"Hi\" face=Serif h=40 w=400 fg=ff0000 bk=transparent align=6 "
      "clip=(20,15,420,315)",
      "rectangle (40,25,100,35) pen=0000ff/1 brush=null clip=(20,15,420,315)",
      "line (20,15)-(80,25) pen=0000ff/1 clip=(20,15,420,315)",
      "fill 010203 (20,15,40,25) clip=(20,15,420,315)",
  };
  EXPECT_EQ(lines(dc_), want);
  const std::vector<DrawItem> items = dc_display_list(dc_);
  // The advances are per-character widths in device pixels, and their sum of 48 is the width that
  // the centring above splits in half.
  EXPECT_EQ(items[0].advances, (std::vector<int>{35, 13}));
  // origin keeps the requested reference point, while the rendered line shows the computed left
  // edge of 196.
  EXPECT_EQ(items[0].origin.x, 220);

  RECT clip{};
  // GetClipBox reports in logical units, undoing both transforms, so it gives back the (0, 0, 20,
  // 30) passed to IntersectClipRect.
  EXPECT_EQ(GetClipBox(dc_, &clip), SIMPLEREGION);
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.right, 20);
  EXPECT_EQ(clip.bottom, 30);

  // A rotation records the four corners of a rectangle.
  const XFORM quarter{0, 1, -1, 0, 0, 0};
  // The window and viewport scale (x times 10, y times 5) stays in force. Only the world transform
  // becomes the rotation x' = -y, y' = x, with no offset.
  ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
  SetWorldTransform(dc_, &quarter);
  // Removing the clip region is why the next recorded line has no clip= part.
  SelectClipRgn(dc_, 0);
  FillRect(dc_, &box, GetSysColorBrush(COLOR_BTNFACE));
  // The corners of box, (0,0), (1,0), (1,1) and (0,1), rotate to (0,0), (0,1), (-1,1) and (-1,0).
  // Scaled to device pixels they become the quad shown, and their bounds are (-10, 0, 0, 5).
  EXPECT_EQ(lines(dc_).back(), "fill c0c0c0 (-10,0,0,5) quad (0,0) (0,5) (-10,5) (-10,0)");

  // The font, pen and bitmap are each deselected before DeleteObject, because a selected object is
  // not deleted (see the next test).
  SelectObject(dc_, old_font);
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  SelectObject(dc_, old_bmp);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(bmp));
}

TEST_F(GdiTest, BadArgumentsFailWithoutEffect) {
  // A null transform is refused with no change to the DC.
  EXPECT_FALSE(SetWorldTransform(dc_, nullptr));
  const XFORM id{1, 0, 0, 1, 0, 0};
  EXPECT_FALSE(SetWorldTransform(dc_, &id)) << "only in the advanced graphics mode";
  SetGraphicsMode(dc_, GM_ADVANCED);
  const XFORM singular{0, 0, 0, 0, 0, 0};
  // An all-zero matrix has no inverse, so it is refused.
  EXPECT_FALSE(SetWorldTransform(dc_, &singular));
  SetMapMode(dc_, MM_ANISOTROPIC);
  // The window extent is set in anisotropic mode and is a divisor when mapping, so a zero extent
  // returns FALSE.
  EXPECT_FALSE(SetWindowExtEx(dc_, 0, 10, nullptr)) << "a zero extent would divide by zero";
  // A map mode number this layer does not support returns 0, not a previous mode.
  EXPECT_EQ(SetMapMode(dc_, 3), 0);
  // An unsupported raster operation fails, while WHITENESS with the same rectangle succeeds and is
  // recorded.
  EXPECT_FALSE(PatBlt(dc_, 0, 0, 5, 5, 0x00550009)) << "raster operations we do not draw";
  EXPECT_TRUE(PatBlt(dc_, 0, 0, 5, 5, WHITENESS));
  // The null brush paints nothing, whichever call uses it.
  const std::size_t drawn = dc_display_list(dc_).size();
  // The three calls below each report success, yet the list length taken just before stays the
  // same, because the null brush records nothing.
  SelectObject(dc_, GetStockObject(NULL_BRUSH));
  const RECT five{0, 0, 5, 5};
  EXPECT_TRUE(PatBlt(dc_, 0, 0, 5, 5, PATCOPY));
  EXPECT_TRUE(FillRect(dc_, &five, GetStockObject(NULL_BRUSH)));
  EXPECT_TRUE(FrameRect(dc_, &five, GetStockObject(NULL_BRUSH)));
  EXPECT_EQ(dc_display_list(dc_).size(), drawn);
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  // The source handle is not one any call here created, so the blit fails.
  EXPECT_FALSE(BitBlt(dc_, 0, 0, 1, 1, 0x7FFFFF00, 0, 0, SRCCOPY));
  // MulDiv rounds to the nearest integer: 960 / 72 = 13.33 gives 13. Halves round away from zero:
  // -15 / 2 = -7.5 gives -8. A zero divisor gives -1.
  EXPECT_EQ(MulDiv(10, 96, 72), 13);
  EXPECT_EQ(MulDiv(-5, 3, 2), -8);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);

  // The handle is deleted at once, so each call on it below fails or returns 0, a second DeleteDC
  // returns FALSE, and nothing is ever recorded for it.
  const HDC stale = CreateCompatibleDC(0);
  DeleteDC(stale);
  SIZE size{};
  TEXTMETRICA tm{};
  RECT r{0, 0, 5, 5};
  EXPECT_EQ(SelectObject(stale, GetStockObject(BLACK_PEN)), 0u);
  EXPECT_FALSE(TextOutA(stale, 0, 0, "x", 1));
  EXPECT_FALSE(GetTextExtentPointA(stale, "x", 1, &size));
  EXPECT_FALSE(GetTextMetricsA(stale, &tm));
  EXPECT_EQ(FillRect(stale, &r, GetSysColorBrush(COLOR_WINDOW)), 0);
  EXPECT_FALSE(DeleteDC(stale));
  EXPECT_TRUE(dc_display_list(stale).empty());

  // Objects: stock ones survive DeleteObject, selected ones are kept.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  // DeleteObject on a stock object returns TRUE, yet the object stays valid.
  EXPECT_NE(GetObjectType(GetStockObject(WHITE_BRUSH)), 0u);
  const HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  const HGDIOBJ old = SelectObject(dc_, brush);
  // A brush selected into a DC cannot be deleted. After it is deselected, deletion succeeds once,
  // and a second delete fails because the handle is gone.
  EXPECT_FALSE(DeleteObject(brush));
  SelectObject(dc_, old);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(brush));
  // Zero width, more than one plane, a depth of 7 bits, and 2^32 pixels are each refused with a
  // null handle.
  EXPECT_EQ(CreateBitmap(0, 5, 1, 32, nullptr), 0u);
  EXPECT_EQ(CreateBitmap(5, 5, 2, 32, nullptr), 0u);
  EXPECT_EQ(CreateBitmap(5, 5, 1, 7, nullptr), 0u);
  EXPECT_EQ(CreateBitmap(1 << 16, 1 << 16, 1, 32, nullptr), 0u);
}

TEST_F(GdiTest, BitmapsKeepTheirPixelsAndWhatWasDrawnIntoThem) {
  // 3 x 2 at 24 bits, rows padded to 16 bits: blue, green, black / red,
  // white, grey; each pixel blue first.
  const unsigned char bits[] = {255, 0, 0,   0,   255, 0,   0,  0,  0,  0xEE,
                                0,   0, 255, 255, 255, 255, 80, 80, 80, 0xEE};
  // Each row holds 3 pixels * 3 bytes = 9 bytes, padded to 10. The 0xEE padding bytes never reach
  // the pixels.
  const HBITMAP bmp = CreateBitmap(3, 2, 1, 24, bits);
  ASSERT_NE(bmp, 0u);
  BITMAP info{};
  EXPECT_EQ(GetObjectA(bmp, kBitmapHeaderBytes, &info), kBitmapHeaderBytes);
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmBitsPixel, 24);
  EXPECT_EQ(info.bmWidthBytes, 10);
  // The buffer size must be at least the header size. One byte short gives 0, and nothing is
  // reported as written.
  EXPECT_EQ(GetObjectA(bmp, kBitmapHeaderBytes - 1, &info), 0);
  auto image = bitmap_image(bmp);
  // Pixels come back as 0xRRGGBB, so the first stored triple 255, 0, 0, which is blue first, reads
  // as 0x0000FF.
  EXPECT_EQ(image->pixels,
            (std::vector<std::uint32_t>{0x0000FF, 0x00FF00, 0, 0xFF0000, 0xFFFFFF, 0x505050}));

  const HGDIOBJ old = SelectObject(dc_, bmp);
  const HDC other = CreateCompatibleDC(dc_);
  // bmp is still selected into dc_, so the second DC is refused.
  EXPECT_EQ(SelectObject(other, bmp), 0u) << "a bitmap sits in one DC at a time";
  const HDC screen = GetDC(0);
  // Drawing from the memory DC to the screen DC records one blit that holds the source picture at
  // this moment.
  EXPECT_TRUE(BitBlt(screen, 10, 10, 2, 2, dc_, 0, 0, SRCCOPY));
  // This fill is recorded on bmp itself, after the blit. It shows that the blit's snapshot and the
  // live bitmap are separate.
  PatBlt(dc_, 0, 0, 1, 1, BLACKNESS);
  // The blit keeps the picture as it was when copied.
  const std::vector<DrawItem> items = dc_display_list(screen);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(to_string(items[0]), "blit (10,10,12,12) from (0,0,2,2) of 3x2");
  // The snapshot was taken before the PatBlt, so it lists no drawing, while bmp now holds exactly
  // that one item.
  EXPECT_TRUE(items[0].source->drawn.empty());
  EXPECT_EQ(bitmap_image(bmp)->drawn.size(), 1u);
  ReleaseDC(0, screen);
  DeleteDC(other);
  SelectObject(dc_, old);
  DeleteObject(bmp);
}

TEST_F(GdiTest, DrawTextPlacesSingleLinesAndRemovesPrefixes) {
  // DEFAULT_GUI_FONT is the Sans face at em 11 with a cell height of 13, which all the positions
  // below depend on.
  SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
  RECT r{10, 0, 110, 30};
  // Sans at em 11: cell height 13, so a 30-pixel box centres it at 8.
  EXPECT_EQ(DrawTextA(dc_, "&Save", -1, &r, DT_SINGLELINE | DT_VCENTER), 13);
  // "A&&B" collapses to "A&B". Right and bottom alignment put it at left = 110 minus its width,
  // and top = 30 - 13 = 17.
  EXPECT_EQ(DrawTextA(dc_, "A&&B", 4, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM), 13);
  RECT calc{0, 0, 0, 0};
  // DT_CALCRECT only measures: the list stays at two items, and calc grows to two lines of 13, so
  // its bottom is 26.
  DrawTextA(dc_, "two\nlines", -1, &calc, DT_CALCRECT);
  const std::vector<DrawItem> items = dc_display_list(dc_);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "Save");
  EXPECT_EQ(items[0].text_left, 10);
  // (30 - 13) / 2 = 8.5, and the text top is 8.
  EXPECT_EQ(items[0].text_top, 8);
  // DrawText clips its output to the rectangle it was given.
  EXPECT_EQ(to_string(items[0]).substr(to_string(items[0]).find("clip")), "clip=(10,0,110,30)");
  SIZE ab{};
  // GetTextExtentPointA treats '&' as an ordinary character, so this is the width of the three
  // characters DrawText drew.
  GetTextExtentPointA(dc_, "A&B", 3, &ab);
  EXPECT_EQ(items[1].text, "A&B");
  EXPECT_EQ(items[1].text_left, 110 - ab.cx);
  EXPECT_EQ(items[1].text_top, 17);
  EXPECT_EQ(calc.bottom, 26);
}

}  // namespace
}  // namespace twwin
