// Rendering: windows paint through their procedures, the display list is
// played with cairo, and the picture is checked at known pixels and against
// a golden image.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win/tests/test_support.h"
#include "platform/win/twwin.h"

namespace twwin {
namespace {

using wintest::test_instance;

// Made once in the fixture's registration lambda. canvas_proc selects it into a memory DC for each
// paint.
HBITMAP g_checker = 0;

// Draws a bit of everything: text in two faces, a rectangle, a line and a
// 4 x 4 bitmap stretched to 16 x 16.
LRESULT canvas_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Every other message goes to DefWindowProcA.
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wp, lp);
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  // 12 bytes: "Ready " is 6, then one high byte, " caf" is 4, and one more high byte.
  TextOutA(dc, 8, 6, "Ready \x80 caf\xE9", 12);
  const HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  const HGDIOBJ old_brush = SelectObject(dc, green);
  Rectangle(dc, 8, 30, 58, 60);
  // The old brush is selected back before the green one is deleted, so the DC never holds a
  // deleted brush.
  SelectObject(dc, old_brush);
  DeleteObject(green);
  MoveToEx(dc, 70, 30, nullptr);
  // The line runs along y = 30 from x = 70 to 120. The test expects its end pixel to stay undrawn.
  LineTo(dc, 120, 30);
  const HDC mem = CreateCompatibleDC(dc);
  const HGDIOBJ old_bmp = SelectObject(mem, g_checker);
  // Each 2 × 2 check becomes 8 × 8, so x = 130 is black and x = 138 is white.
  StretchBlt(dc, 130, 30, 16, 16, mem, 0, 0, 4, 4, SRCCOPY);
  SelectObject(mem, old_bmp);
  DeleteDC(mem);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT tip_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wp, lp);
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  r.left += 2;
  // Draws one line, vertically centred, 2 pixels in from the client's left edge.
  DrawTextA(dc, "Save the form", -1, &r, DT_SINGLELINE | DT_VCENTER);
  EndPaint(hwnd, &ps);
  return 0;
}

// Owns one cairo surface, destroyed with the Image. at masks the 32-bit pixel down to its red,
// green and blue bytes.
struct Image {
  cairo_surface_t* surface = nullptr;
  ~Image() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
  bool load(const std::string& path) {
    // cairo returns a surface even on failure, so the status is checked and the destructor still
    // frees it.
    surface = cairo_image_surface_create_from_png(path.c_str());
    return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  std::uint32_t at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(data + stride * y)[x] & 0xFFFFFF;
  }
};

// Packs colours in the same layout that Image::at returns.
std::uint32_t rgb(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Classes have to exist before any window of them; register once.
    static const bool registered = [] {
      WNDCLASSEXA cls{};
      cls.cbSize = sizeof cls;
      cls.hInstance = test_instance();
      cls.hbrBackground = COLOR_WINDOW + 1;
      cls.lpfnWndProc = canvas_proc;
      cls.lpszClassName = "Canvas";
      RegisterClassExA(&cls);
      cls.lpfnWndProc = tip_proc;
      cls.hbrBackground = COLOR_INFOBK + 1;
      cls.lpszClassName = "Tip";
      RegisterClassExA(&cls);
      // Black and white 4 x 4 checks of 2 x 2, as 32-bit pixels.
      std::uint32_t px[16];
      // Column i % 4 and row i / 4, each halved, are summed and taken mod 2. For example, pixel 0
      // gives 0 (black) and pixel 2 gives 1 (white).
      for (int i = 0; i < 16; ++i) px[i] = ((i % 4) / 2 + (i / 4) / 2) % 2 != 0 ? 0xFFFFFF : 0;
      g_checker = CreateBitmap(4, 4, 1, 32, px);
      return true;
    }();
    (void)registered;
    frame_ = CreateWindowExA(0, "Canvas", "Tarn test window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                             30, 320, 200, 0, 0, test_instance(), nullptr);
    pane_ = CreateWindowExA(WS_EX_CLIENTEDGE, "Canvas", "", WS_CHILD | WS_VISIBLE, 10, 90, 200, 80,
                            frame_, static_cast<HMENU>(1), test_instance(), nullptr);
    // A popup owned by the frame. At y 190 to 210 it crosses the frame's lower part, so it is
    // painted above the frame.
    tip_ = CreateWindowExA(WS_EX_TOOLWINDOW, "Tip", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 200, 190,
                           90, 20, frame_, 0, test_instance(), nullptr);
  }
  // Destroying the frame also destroys its child pane and its owned tip.
  void TearDown() override { DestroyWindow(frame_); }
  HWND frame_ = 0, pane_ = 0, tip_ = 0;
};

TEST_F(RenderTest, ScreenPictureHasKnownPixelsAndMatchesTheGoldenImage) {
  ASSERT_TRUE(render_available());
  const std::string path = std::string(TW_BIN_DIR) + "/../twwin_render_screen.png";
  std::string error;
  // Handle 0 renders the whole 1024 × 768 screen.
  ASSERT_TRUE(render_png(0, path, &error)) << error;
  Image img;
  ASSERT_TRUE(img.load(path));
  ASSERT_EQ(img.width(), 1024);
  ASSERT_EQ(img.height(), 768);
  // Frame at (40, 30): sizing frame 4, caption 18, client from (44, 52).
  const struct {
    int x, y;
    std::uint32_t color;
    const char* what;
  } known[] = {
      {5, 5, rgb(0, 128, 128), "desktop"},
      {40, 30, rgb(0, 0, 0), "dark outer frame line"},
      {42, 32, rgb(192, 192, 192), "frame"},
      {300, 40, rgb(0, 0, 128), "active caption"},
      {342, 38, rgb(192, 192, 192), "close box face"},
      {346, 42, rgb(0, 0, 0), "close box cross"},
      {300, 150, rgb(255, 255, 255), "client background"},
      {44 + 8, 52 + 30, rgb(0, 0, 0), "rectangle outline"},
      {44 + 30, 52 + 45, rgb(0, 160, 0), "rectangle inside"},
      {44 + 70, 52 + 30, rgb(0, 0, 0), "line start"},
      {44 + 120, 52 + 30, rgb(255, 255, 255), "line end is not drawn"},
      {44 + 130, 52 + 30, rgb(0, 0, 0), "checks: black top-left"},
      {44 + 138, 52 + 30, rgb(255, 255, 255), "checks: white next"},
      {44 + 10, 52 + 90, rgb(128, 128, 128), "client edge shadow"},
      {44 + 11, 52 + 91, rgb(0, 0, 0), "client edge dark line"},
      {44 + 10 + 2 + 30, 52 + 90 + 2 + 45, rgb(0, 160, 0), "child's rectangle"},
      {200, 190, rgb(0, 0, 0), "tip border"},
      {285, 205, rgb(255, 255, 225), "tip background, above the frame"},
  };
  for (const auto& k : known) {
    EXPECT_EQ(img.at(k.x, k.y), k.color) << k.what << " at " << k.x << "," << k.y;
  }
  // Some text was drawn in the caption and in the client area.
  int caption_text = 0, client_text = 0;
  // Counts white pixels on the navy caption and non-white pixels on the white client, in a strip
  // where the text is drawn.
  for (int x = 50; x < 200; ++x) {
    for (int y = 34; y < 50; ++y) caption_text += img.at(x, y) == rgb(255, 255, 255);
    for (int y = 58; y < 70; ++y) client_text += img.at(x, y) != rgb(255, 255, 255);
  }
  EXPECT_GT(caption_text, 50);
  EXPECT_GT(client_text, 50);

  // The golden image, with a small tolerance for font rasterisers.
  const std::string golden = std::string(TW_SOURCE_DIR) + "/platform/win/tests/data/screen.png";
  // With TWWIN_UPDATE_GOLDEN set, the golden image is rewritten from this screen before the
  // comparison.
  if (std::getenv("TWWIN_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(render_png(0, golden, &error)) << error;
  }
  Image want;
  ASSERT_TRUE(want.load(golden)) << golden;
  ASSERT_EQ(want.width(), img.width());
  ASSERT_EQ(want.height(), img.height());
  cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
  auto* diff_data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(diff));
  const int diff_stride = cairo_image_surface_get_stride(diff) / 4;
  int off = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      const std::uint32_t a = img.at(x, y), b = want.at(x, y);
      int worst = 0;
      // A pixel counts as bad when any one channel differs by more than 64.
      for (int shift : {0, 8, 16}) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) -
                                         static_cast<int>((b >> shift) & 255)));
      }
      const bool bad = worst > 64;
      off += bad;
      // Bad pixels turn red and the others are copied at half brightness. Masking with 0xFEFEFE
      // first keeps each channel's low bit from shifting into the channel below.
      diff_data[y * diff_stride + x] = bad ? 0xFF0000 : (a & 0xFEFEFE) >> 1;
    }
  }
  cairo_surface_mark_dirty(diff);
  // 786432 / 2000 = 393 pixels.
  const int allowed = 1024 * 768 / 2000;  // 0.05 %
  if (off > allowed) {
    const std::string diff_path = std::string(TW_BIN_DIR) + "/../twwin_render_diff.png";
    // Written only when the comparison fails.
    cairo_surface_write_to_png(diff, diff_path.c_str());
    ADD_FAILURE() << off << " pixels differ from " << golden
                  << "; differences in red: " << diff_path;
  }
  cairo_surface_destroy(diff);
}

TEST_F(RenderTest, OneWindowRendersAtItsOwnSize) {
  const std::string path = std::string(TW_BIN_DIR) + "/../twwin_render_pane.png";
  std::string error;
  ASSERT_TRUE(render_png(pane_, path, &error)) << error;
  Image img;
  ASSERT_TRUE(img.load(path));
  EXPECT_EQ(img.width(), 200);
  EXPECT_EQ(img.height(), 80);
  // In the pane's own picture, (0, 0) is the client-edge shadow. The child's rectangle sits 2
  // pixels further in, past that edge.
  EXPECT_EQ(img.at(0, 0), rgb(128, 128, 128));
  EXPECT_EQ(img.at(2 + 30, 2 + 45), rgb(0, 160, 0));
  // A handle that names no window fails. An unwritable path fails with a "cannot write" message.
  EXPECT_FALSE(render_png(0x7FFFFF00, path, &error));
  EXPECT_FALSE(render_png(pane_, "/nonexistent-dir/x.png", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace twwin
