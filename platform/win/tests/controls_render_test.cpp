// A framed window with a status bar, a rebar holding a toolbar with
// bitmaps, and a shown tip, rendered through the controls' own painting.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/commctrl_types.h"
#include "platform/win/twwin.h"

namespace twwin {
namespace {

// The pixels of a PNG file as 0xRRGGBB, row by row.
struct Picture {
  // Pixels are stored row by row, so at(x, y) reads index y × width + x.
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

bool read_picture(const std::string& path, Picture& out) {
  // cairo reports a failed load through the surface's status, and the surface is destroyed in both
  // cases.
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    out.width = cairo_image_surface_get_width(s);
    out.height = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < out.height; ++y) {
      // Rows are read through the stride, which can be larger than width × 4, so each row starts
      // at data + y × stride.
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      // The mask drops the top byte, leaving 0xRRGGBB for comparison with the expected colours.
      // Pixels are appended, so out should start empty.
      for (int x = 0; x < out.width; ++x) out.pixels.push_back(row[x] & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(s);
  return ok;
}

LRESULT frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST(ControlsRender, BarsToolbarAndTipShowAtKnownPixels) {
  // The build without cairo answers false here, so this test needs a renderer.
  ASSERT_TRUE(render_available());
  WNDCLASSEXA cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = frame_proc;
  cls.lpszClassName = "ControlsRenderFrame";
  cls.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  ASSERT_NE(RegisterClassExA(&cls), 0);
  // Client area from (44, 52), 392 x 274.
  HWND frame =
      CreateWindowExA(0, "ControlsRenderFrame", "Return 2006", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                      30, 400, 300, 0, 0, 0, nullptr);
  ASSERT_NE(frame, 0u);
  HWND status = CreateStatusWindowA(0x50000103, "Ready", frame, 0);
  HWND rebar = CreateWindowExA(WS_EX_TOOLWINDOW, "ReBarWindow32", nullptr, 0x4680A349, 0, 0, 0, 0,
                               frame, 0, 0, nullptr);
  HWND tips = CreateWindowExA(0, "tooltips_class32", nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, rebar, 0,
                              0, nullptr);
  // The rebar is given a height of 10 and sets its own height from its bands.
  MoveWindow(rebar, 0, 0, 392, 10, 1);
  HWND tb = CreateWindowExA(0x80, "ToolbarWindow32", nullptr, TBSTYLE_FLAT | WS_CHILD, 0, 0, 0, 0,
                            rebar, static_cast<HMENU>(100), 0, nullptr);
  SendMessageA(tb, TB_BUTTONSTRUCTSIZE, 20, 0);

  // Two 16 x 15 images on button-face grey: a red and a blue square of 8 x 7.
  std::vector<std::uint32_t> px(32 * 15, 0xC0C0C0);
  // Rows 4..10 and columns 4..11 make the 8 x 7 square. The blue copy sits 16 columns on, inside
  // the second image.
  for (int y = 4; y < 11; ++y) {
    for (int x = 4; x < 12; ++x) {
      px[static_cast<size_t>(y * 32 + x)] = 0xFF0000;
      px[static_cast<size_t>(y * 32 + 16 + x)] = 0x0000FF;
    }
  }
  HBITMAP bmp = CreateBitmap(32, 15, 1, 32, px.data());
  TBADDBITMAP add{0, bmp};
  ASSERT_EQ(SendMessageA(tb, TB_ADDBITMAP, 2, reinterpret_cast<LPARAM>(&add)), 0);
  TBBUTTON buttons[] = {{0, 11, TBSTATE_ENABLED, 0, {}, 0, 0},
                        {1, 12, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECK, {}, 0, 0}};
  SendMessageA(tb, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(buttons));
  SIZE size{};
  // The toolbar's full size becomes the band's minimum child size and its width.
  SendMessageA(tb, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  REBARBANDINFOA band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
  band.hwndChild = tb;
  band.cxMinChild = static_cast<UINT>(size.cx);
  band.cyMinChild = static_cast<UINT>(size.cy);
  band.cx = static_cast<UINT>(size.cx);
  band.wID = 100;
  SendMessageA(rebar, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
  ShowWindow(rebar, SW_SHOWNORMAL);

  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = tb;
  tool.uId = 11;
  tool.rect = {0, 0, 24, 22};
  char text[] = "New return";
  tool.lpszText = text;
  SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  POINT at{12, 10};
  ClientToScreen(tb, &at);
  ASSERT_TRUE(hover(at));
  ASSERT_TRUE(IsWindowVisible(tips));
  EXPECT_EQ(at.x, 44 + 1 + 4 + 12);  // client, rebar border, band header
  EXPECT_EQ(at.y, 52 + 1 + 10);

  const std::string path = std::string(TW_BIN_DIR) + "/../twwin_controls_screen.png";
  std::string error;
  ASSERT_TRUE(render_png(0, path, &error)) << error;
  Picture pic;
  ASSERT_TRUE(read_picture(path, pic));
  ASSERT_EQ(pic.width, 1024);

  const int rebar_x = 44, rebar_y = 52;  // its 1-pixel border first
  const int tb_x = rebar_x + 1 + 4, tb_y = rebar_y + 1;
  // The client's top of 52, plus its height of 274, minus the 22-pixel status bar gives 304.
  const int status_y = 52 + 274 - 22;
  const struct {
    int x, y;
    std::uint32_t color;
    const char* what;
  } known[] = {
      {rebar_x, rebar_y, 0x000000, "rebar border"},
      {rebar_x + 2, rebar_y + 5, 0xC0C0C0, "rebar face left of the band's child"},
      {tb_x + 4, tb_y + 3, 0xC0C0C0, "image 0's grey shows as the face colour"},
      {tb_x + 8, tb_y + 7, 0xFF0000, "image 0 at button left + 4, top + 3"},
      {tb_x + 24, tb_y, 0x808080, "checked button: sunken edge"},
      {tb_x + 24 + 9, tb_y + 8, 0x0000FF, "checked button's image shifted by one"},
      {tb_x + 24 + 2, tb_y + 2, 0xDFDFDF, "checked button's light fill"},
      {rebar_x + 1 + 200, tb_y + 10, 0xC0C0C0, "toolbar face beyond its buttons"},
      {rebar_x + 1 + 200, rebar_y + 1 + 22 + 1, 0xFFFFFF, "frame's client below the rebar"},
      {44, status_y + 2, 0x808080, "status part's sunken edge"},
      {44 + 300, status_y + 10, 0xC0C0C0, "status bar face"},
      {44 + 391, status_y + 21, 0xC0C0C0, "corner below the grip strokes"},
      {at.x, at.y + 20, 0x000000, "tip frame at the hover point + (0, 20)"},
      {at.x + 2, at.y + 21, 0xFFFFE1, "tip background"},
  };
  for (const auto& k : known) {
    EXPECT_EQ(pic.at(k.x, k.y), k.color)
        << k.what << " at " << k.x << "," << k.y << std::hex << " got " << pic.at(k.x, k.y);
  }
  // The status text and the tip text were drawn (dark, anti-aliased pixels).
  auto dark = [&](int x, int y) { return (pic.at(x, y) & 0x808080) == 0; };
  // A pixel counts as dark when all three channels are below 0x80, that is, when the mask 0x808080
  // leaves nothing. More than 20 such pixels in each box shows that text was drawn.
  int status_ink = 0, tip_ink = 0;
  for (int x = 44 + 3; x < 44 + 40; ++x) {
    for (int y = status_y + 4; y < status_y + 20; ++y) status_ink += dark(x, y);
  }
  for (int x = at.x + 4; x < at.x + 40; ++x) {
    for (int y = at.y + 22; y < at.y + 36; ++y) tip_ink += dark(x, y);
  }
  EXPECT_GT(status_ink, 20);
  EXPECT_GT(tip_ink, 20);
  (void)status;
  DestroyWindow(frame);
  DeleteObject(bmp);
}

}  // namespace
}  // namespace twwin
