// The controls through their window messages, as the add-ons and scripts
// drive them: arguments, answers and the state that follows.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/commctrl_types.h"
#include "platform/win/modules.h"
#include "platform/win/twwin.h"

namespace twwin {

// Lets EXPECT_EQ compare RECTs field by field. PrintTo below prints them on failure.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static void PrintTo(const RECT& r, std::ostream* os) {
  *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

struct Heard {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
// A function-local static, so one list lives across all tests. Each test clears it before it
// records anything it checks.
std::vector<Heard>& heard() {
  static std::vector<Heard> list;
  return list;
}

// A top-level window that writes down the commands and notifications it gets.
LRESULT recording_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Only commands and notifications are recorded, and they are answered with 0. Every other
  // message gets the default handling.
  if (msg == WM_COMMAND || msg == WM_NOTIFY) {
    heard().push_back({msg, wp, lp});
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda runs once per process, so the class is registered only once. Every later SetUp
    // reuses the result and still fails its test if registration failed.
    static bool registered = [] {
      WNDCLASSEXA cls{};
      cls.cbSize = sizeof cls;
      cls.lpfnWndProc = recording_proc;
      cls.lpszClassName = "ControlsTestParent";
      cls.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
      return RegisterClassExA(&cls) != 0;
    }();
    ASSERT_TRUE(registered);
    // Cleared before the parent exists, so creation messages from an earlier test cannot leak into
    // this one.
    heard().clear();
    parent_ = CreateWindowExA(0, "ControlsTestParent", "Parent", WS_POPUP | WS_VISIBLE, 100, 50,
                              600, 400, 0, 0, 0, nullptr);
    ASSERT_NE(parent_, 0u);
  }
  void TearDown() override { DestroyWindow(parent_); }

  HWND child(const char* cls, DWORD style, int x, int y, int w, int h, int id,
             const char* text = nullptr, HWND parent = 0) {
    // Children go to parent_ unless another parent is given. The id travels in the menu argument,
    // as child windows take it.
    HWND hwnd = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                parent != 0 ? parent : parent_, static_cast<HMENU>(id), 0, nullptr);
    EXPECT_NE(hwnd, 0u) << cls;
    return hwnd;
  }
  static RECT window_rect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
  }
  static RECT client(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
  }
  static LPARAM ptr(const void* p) { return reinterpret_cast<LPARAM>(p); }

  HWND parent_ = 0;
};

// One message to a control and the answer it must give.
struct Step {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  LRESULT result;
};
void send_steps(HWND hwnd, std::initializer_list<Step> steps) {
  for (const Step& s : steps) {
    // Steps run in order on one control, so each answer depends on the state left by the steps
    // before it. The message and wParam are printed to show which step failed.
    EXPECT_EQ(SendMessageA(hwnd, s.msg, s.wp, s.lp), s.result)
        << "message 0x" << std::hex << s.msg << " wParam 0x" << s.wp;
  }
}

// The mouse comes to rest at a client point of the window.
bool hover_at(HWND hwnd, int x, int y) {
  POINT p{x, y};
  // hover takes a screen point, so the client point is converted first.
  ClientToScreen(hwnd, &p);
  return hover(p);
}

// A bitmap of `images` 16 × 15 images: each image's left column in its own
// colour, everything else the button-face grey.
HBITMAP strip(int images) {
  // Bytes run blue, green, red, then a fourth byte, all 192 by default, which makes the grey
  // 0xC0C0C0. Image i's left column is 0xFF, 40 × i, 0x00 in red-green-blue, so image 1's column
  // is 0xFF2800.
  int width = 16 * images;
  std::vector<BYTE> bits(static_cast<size_t>(width) * 15 * 4, 192);
  for (int y = 0; y < 15; ++y) {
    for (int i = 0; i < images; ++i) {
      BYTE* px = &bits[(static_cast<size_t>(y) * width + 16 * i) * 4];
      px[0] = 0;                          // blue
      px[1] = static_cast<BYTE>(40 * i);  // green
      px[2] = 255;                        // red
    }
  }
  return CreateBitmap(width, 15, 1, 32, bits.data());
}

// --- status bar -------------------------------------------------------------

TEST_F(Controls, StatusBarMessages) {
  HWND sb = CreateStatusWindowA(0x50000103, "Ready", parent_, 0);
  ASSERT_NE(sb, 0u);
  RECT pc = client(parent_);
  RECT wr = window_rect(sb);
  // The bar is 22 high, as wide as the parent's client, and sits at its bottom.
  EXPECT_EQ(wr.bottom - wr.top, 22);
  EXPECT_EQ(wr.right - wr.left, pc.right);
  POINT at{wr.left, wr.top};
  ScreenToClient(parent_, &at);
  EXPECT_EQ(at.y, pc.bottom - 22);

  int edges[] = {100, 250, -1};
  char text[64] = {};
  const std::initializer_list<Step> steps = {
      {SB_GETTEXTLENGTHA, 0, 0, 5},  // the creation text is part 0's
      {SB_GETPARTS, 0, 0, 1},
      {SB_SETPARTS, 3, ptr(edges), 1},
      {SB_SETPARTS, 0, ptr(edges), 0},
      {SB_SETPARTS, 257, ptr(edges), 0},
      {SB_GETPARTS, 0, 0, 3},
      {SB_SETTEXTA, 1 | SBT_NOBORDERS, ptr("Line 4"), 1},
      {SB_SETTEXTA, 3, ptr("no such part"), 0},
      {SB_SETTEXTA, 255, ptr("simple"), 1},
      {SB_GETTEXTLENGTHA, 1, 0, MAKELONG(6, 0x100)},
      {SB_GETTEXTA, 1, ptr(text), MAKELONG(6, 0x100)},
      {SB_GETTEXTLENGTHA, 255, 0, 6},
      {SB_GETTEXTLENGTHA, 7, 0, 0},
      {SB_ISSIMPLE, 0, 0, 0},
  };
  send_steps(sb, steps);
  EXPECT_STREQ(text, "Line 4");
  int got[3] = {};
  // Only two edges are asked for and copied, yet the answer is still the full count, 3.
  EXPECT_EQ(SendMessageA(sb, SB_GETPARTS, 2, ptr(got)), 3);
  EXPECT_EQ(got[0], 100);
  EXPECT_EQ(got[1], 250);
  EXPECT_EQ(got[2], 0);  // only two asked for

  RECT r{};
  ASSERT_TRUE(SendMessageA(sb, SB_GETRECT, 2, ptr(&r)));
  // Part 2 starts 2 past the edge 250 and runs to the bar's client right.
  EXPECT_EQ(r, (RECT{252, 2, client(sb).right, 22}));
  EXPECT_FALSE(SendMessageA(sb, SB_GETRECT, 3, ptr(&r)));
  SendMessageA(sb, SB_SIMPLE, 1, 0);
  EXPECT_EQ(SendMessageA(sb, SB_ISSIMPLE, 0, 0), 1);
  ASSERT_TRUE(SendMessageA(sb, SB_GETRECT, 0, ptr(&r)));
  // In simple mode part 0's rectangle spans the whole width.
  EXPECT_EQ(r, (RECT{0, 2, client(sb).right, 22}));

  // Without alignment bits (as a framework's status bar has) it goes to the bottom too;
  // CCS_TOP keeps it at the top.
  for (DWORD align : {0u, CCS_TOP}) {
    HWND other =
        CreateStatusWindowA(static_cast<LONG>(WS_CHILD | WS_VISIBLE | align), "", parent_, 1);
    RECT orr = window_rect(other);
    POINT o{orr.left, orr.top};
    ScreenToClient(parent_, &o);
    EXPECT_EQ(o.y, align == CCS_TOP ? 0 : pc.bottom - 22) << align;
    DestroyWindow(other);
  }

  // The parent grows; its WM_SIZE, passed on, puts the bar at the new bottom.
  MoveWindow(parent_, 100, 50, 700, 500, 1);
  SendMessageA(sb, WM_SIZE, 0, 0);
  wr = window_rect(sb);
  at = {wr.left, wr.top};
  ScreenToClient(parent_, &at);
  EXPECT_EQ(at.y, client(parent_).bottom - 22);
  EXPECT_EQ(wr.right - wr.left, client(parent_).right);
}

TEST_F(Controls, StatusBarPaintsPartTexts) {
  HWND sb = CreateStatusWindowA(0x50000103, "Ready", parent_, 0);
  int edges[] = {120, -1};
  SendMessageA(sb, SB_SETPARTS, 2, ptr(edges));
  SendMessageA(sb, SB_SETTEXTA, 1, ptr("Page 2"));
  // UpdateWindow makes the bar paint, and last_paint returns that paint's display list.
  UpdateWindow(sb);
  std::vector<std::string> texts;
  std::vector<int> xs;
  for (const DrawItem& item : last_paint(sb)) {
    if (item.kind == DrawKind::kText) {
      texts.push_back(item.text);
      xs.push_back(item.text_left);
    }
  }
  ASSERT_EQ(texts, (std::vector<std::string>{"Ready", "Page 2"}));
  // Each text starts 3 pixels into its part: part 0 at 0 + 3, and part 1 at 120 + 2 + 3 = 125.
  EXPECT_EQ(xs, (std::vector<int>{3, 125}));
}

// --- rebar and toolbar, built the way the bar subroutines build them ----------

class Bars : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    rebar_ = CreateWindowExA(WS_EX_TOOLWINDOW, "ReBarWindow32", nullptr, 0x4680A349, 0, 0, 0, 0,
                             parent_, 0, 0, nullptr);
    ASSERT_NE(rebar_, 0u);
    MoveWindow(rebar_, 0, 0, 502, 10, 1);  // the owner lays it out; the rebar takes its height
    tips_ = CreateWindowExA(0, "tooltips_class32", nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, rebar_, 0, 0,
                            nullptr);
    ASSERT_NE(tips_, 0u);
    // The rebar is handed the tooltip window made here, and RB_GETTOOLTIPS later gives it back.
    SendMessageA(rebar_, RB_SETTOOLTIPS, tips_, 0);
  }

  HWND add_toolbar(int id, DWORD style = TBSTYLE_FLAT) {
    HWND tb = CreateWindowExA(0x80, "ToolbarWindow32", nullptr, style | WS_CHILD, 0, 0, 0, 0,
                              rebar_, static_cast<HMENU>(id), 0, nullptr);
    EXPECT_NE(tb, 0u);
    // 20 is the button structure size these tests use. Another size makes the toolbar refuse
    // buttons, as ToolbarMessages shows with 24.
    SendMessageA(tb, TB_BUTTONSTRUCTSIZE, 20, 0);
    SendMessageA(tb, TB_AUTOSIZE, 0, 0);
    return tb;
  }

  // Each band's minimum child is the toolbar's size plus 4 both ways: 24 x 22 gives 28 x 26. Its
  // id is the child's control id. The band is inserted at the end, shown, and maximized with the
  // toolbar's width.
  int add_band(HWND child, UINT style, SIZE size) {
    REBARBANDINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = 0x371;
    info.fStyle = style;
    info.hwndChild = child;
    info.cxMinChild = static_cast<UINT>(size.cx + 4);
    info.cyMinChild = static_cast<UINT>(size.cy + 4);
    info.cx = static_cast<UINT>(size.cx);
    info.wID = static_cast<UINT>(GetWindowLongA(child, GWL_ID));
    info.cxIdeal = static_cast<UINT>(size.cx);
    int index = static_cast<int>(SendMessageA(rebar_, RB_GETBANDCOUNT, 0, 0));
    EXPECT_EQ(SendMessageA(rebar_, RB_INSERTBANDA, static_cast<WPARAM>(index), ptr(&info)), 1);
    ShowWindow(rebar_, SW_SHOWNORMAL);
    SendMessageA(rebar_, RB_SHOWBAND, static_cast<WPARAM>(index), 1);
    SendMessageA(rebar_, RB_MAXIMIZEBAND, static_cast<WPARAM>(index), size.cx);
    return index;
  }

  HWND rebar_ = 0;
  HWND tips_ = 0;
};

TEST_F(Bars, ToolbarMessages) {
  HWND tb = add_toolbar(200);
  HBITMAP bmp = strip(3);
  TBADDBITMAP add{0, bmp};
  TBADDBITMAP not_a_bitmap{0, tb};
  TBADDBITMAP no_module_images{HINST_COMMCTRL, 1};
  TBBUTTON buttons[] = {
      {0, 11, TBSTATE_ENABLED, BTNS_AUTOSIZE, {}, 0, ptr("")},
      {0, 0, 0, BTNS_SEP, {}, 0, 0},
      {1, 12, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, 0},
      {-1, 13, TBSTATE_ENABLED, 0, {}, 0, 0},
  };
  TBBUTTON got{};
  RECT r{};
  SIZE max{};
  // A window handle in place of a bitmap, and built-in images from HINST_COMMCTRL, both give -1.
  // The first two images start at 0 and the next one at 2. After that the bitmap size is fixed.
  // Adding zero buttons answers 0, unknown commands give -1 or 0, and a zero height in
  // TB_SETBUTTONSIZE keeps 22.
  const std::initializer_list<Step> steps = {
      {TB_GETBUTTONSIZE, 0, 0, MAKELONG(24, 22)},
      {TB_SETBITMAPSIZE, 0, MAKELONG(16, 15), 1},
      {TB_ADDBITMAP, 1, ptr(&not_a_bitmap), -1},
      {TB_ADDBITMAP, 1, ptr(&no_module_images), -1},
      {TB_ADDBITMAP, 2, ptr(&add), 0},
      {TB_ADDBITMAP, 1, ptr(&add), 2},
      {TB_SETBITMAPSIZE, 0, MAKELONG(32, 32), 0},  // too late: the first size stays
      {TB_GETBUTTONSIZE, 0, 0, MAKELONG(24, 22)},
      {TB_ADDBUTTONSA, 4, ptr(buttons), 1},
      {TB_ADDBUTTONSA, 0, ptr(buttons), 0},
      {TB_BUTTONCOUNT, 0, 0, 4},
      {TB_COMMANDTOINDEX, 12, 0, 2},
      {TB_COMMANDTOINDEX, 99, 0, -1},
      {TB_GETITEMRECT, 2, ptr(&r), 1},
      {TB_GETITEMRECT, 4, ptr(&r), 0},
      {TB_GETMAXSIZE, 0, ptr(&max), 1},
      {TB_CHECKBUTTON, 12, 1, 1},
      {TB_ISBUTTONCHECKED, 12, 0, 1},
      {TB_GETSTATE, 12, 0, TBSTATE_ENABLED | TBSTATE_CHECKED},
      {TB_CHECKBUTTON, 99, 1, 0},
      {TB_ENABLEBUTTON, 13, 0, 1},
      {TB_GETSTATE, 13, 0, 0},
      {TB_SETSTATE, 13, TBSTATE_ENABLED, 1},
      {TB_GETSTATE, 99, 0, -1},
      {TB_GETBUTTON, 2, ptr(&got), 1},
      {TB_GETBUTTON, 4, ptr(&got), 0},
      {TB_SETBUTTONSIZE, 0, MAKELONG(30, 0), 1},
      {TB_GETBUTTONSIZE, 0, 0, MAKELONG(30, 22)},
      {TB_HIDEBUTTON, 11, 1, 1},
      {TB_GETITEMRECT, 0, ptr(&r), 0},  // hidden: no rectangle
  };
  send_steps(tb, steps);
  EXPECT_EQ(r, (RECT{32, 0, 56, 22}));  // of button 2: the failed asks leave it alone
  // Three 24-pixel buttons and one 8-pixel separator: 72 + 8 = 80.
  EXPECT_EQ(max.cx, 80);
  EXPECT_EQ(got.idCommand, 12);
  EXPECT_EQ(got.iBitmap, 1);
  EXPECT_EQ(got.fsStyle, BTNS_CHECK);

  // Another structure size refuses buttons.
  SendMessageA(tb, TB_BUTTONSTRUCTSIZE, 24, 0);
  // With a structure size of 24 set, the same buttons are refused.
  EXPECT_EQ(SendMessageA(tb, TB_ADDBUTTONSA, 1, ptr(buttons)), 0);
  DeleteObject(bmp);
}

// Bitmaps and tip texts from a resource module, as the bar subroutines take
// them from the module the script names.
TEST_F(Bars, BitmapsAndTipTextsFromAResourceModule) {
  // The fixture module has to exist on disk; without it the test is skipped instead of failing.
  if (!std::ifstream(TWWIN_MODULE).good()) {
    GTEST_SKIP() << "no fixture module (the cross resource compiler is not installed)";
  }
  HMODULE module = LoadLibraryExA(TWWIN_MODULE, 0, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, 0u);
  HWND tb = add_toolbar(210);
  HBITMAP probe = LoadBitmapA(module, MAKEINTRESOURCEA(24));
  BITMAP info{};
  // The probe gives resource 24's size, which is set as the bitmap size before any image is added.
  ASSERT_GE(GetObjectA(probe, sizeof info, &info), kBitmapHeaderBytes);
  DeleteObject(probe);
  TBADDBITMAP from24{module, 24};
  TBADDBITMAP from32{module, 32};
  TBADDBITMAP missing{module, 99};
  // Resource 24 fills image 0, so the later 16 x 15 size is refused. Resource 32 adds image 1, and
  // the missing resource 99 gives -1.
  send_steps(tb,
             {
                 {TB_SETBITMAPSIZE, 0,
                  MAKELONG(static_cast<WORD>(info.bmWidth), static_cast<WORD>(info.bmHeight)), 1},
                 {TB_ADDBITMAP, 1, ptr(&from24), 0},
                 {TB_SETBITMAPSIZE, 0, MAKELONG(16, 15), 0},
                 {TB_ADDBITMAP, 1, ptr(&from32), 1},
                 {TB_ADDBITMAP, 1, ptr(&missing), -1},
             });

  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = tb;
  ti.uId = 1;
  ti.hinst = module;
  // A resource number in place of text, with hinst set, makes the tip take string 15 from the
  // module.
  ti.lpszText = const_cast<LPSTR>(MAKEINTRESOURCEA(15));
  ASSERT_EQ(SendMessageA(tips_, TTM_ADDTOOLA, 0, ptr(&ti)), 1);
  char buf[32] = {};
  ti.lpszText = buf;
  SendMessageA(tips_, TTM_GETTEXTA, sizeof buf, ptr(&ti));
  EXPECT_STREQ(buf, "fifteen");
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(Bars, ToolbarTextIsCopied) {
  HWND tb = add_toolbar(201, TBSTYLE_FLAT | TBSTYLE_LIST);
  char text[] = "Print";
  TBBUTTON b{-1, 31, TBSTATE_ENABLED, BTNS_AUTOSIZE, {}, 0, ptr(text)};
  ASSERT_EQ(SendMessageA(tb, TB_ADDBUTTONSA, 1, ptr(&b)), 1);
  // The toolbar copied the text when the button was added, so changing the caller's buffer
  // afterwards does not show.
  text[0] = 'X';
  TBBUTTON got{};
  ASSERT_EQ(SendMessageA(tb, TB_GETBUTTON, 0, ptr(&got)), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(got.iString), "Print");
}

TEST_F(Bars, BandsFromToolbars) {
  HWND tb1 = add_toolbar(301);
  HWND tb2 = add_toolbar(302);
  TBBUTTON b[] = {{-1, 1, TBSTATE_ENABLED, 0, {}, 0, 0}, {-1, 2, TBSTATE_ENABLED, 0, {}, 0, 0}};
  SendMessageA(tb1, TB_ADDBUTTONSA, 2, ptr(b));
  SendMessageA(tb2, TB_ADDBUTTONSA, 1, ptr(b));
  SIZE s1{}, s2{};
  SendMessageA(tb1, TB_GETMAXSIZE, 0, ptr(&s1));
  SendMessageA(tb2, TB_GETMAXSIZE, 0, ptr(&s2));
  // 48 is two 24-pixel buttons and 24 is one.
  EXPECT_EQ(s1.cx, 48);
  EXPECT_EQ(s2.cx, 24);

  EXPECT_EQ(add_band(tb1, 0, s1), 0);
  EXPECT_EQ(add_band(tb2, RBBS_BREAK, s2), 1);
  int width = client(rebar_).right;

  // Each row is as high as its band's minimum child, 26, with 2 pixels between the rows.
  const std::initializer_list<Step> steps = {
      {RB_GETBANDCOUNT, 0, 0, 2},           {RB_GETROWCOUNT, 0, 0, 2},
      {RB_GETBARHEIGHT, 0, 0, 26 + 2 + 26}, {RB_IDTOINDEX, 302, 0, 1},
      {RB_IDTOINDEX, 303, 0, -1},           {RB_GETTOOLTIPS, 0, 0, static_cast<LRESULT>(tips_)},
      {RB_GETROWHEIGHT, 1, 0, 26},
  };
  send_steps(rebar_, steps);
  // The rebar's window is as high as its rows plus its border.
  EXPECT_EQ(client(rebar_).bottom, 54);

  REBARBANDINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = RBBIM_CHILD | RBBIM_STYLE | RBBIM_SIZE | RBBIM_ID | RBBIM_CHILDSIZE;
  ASSERT_EQ(SendMessageA(rebar_, RB_GETBANDINFOA, 1, ptr(&info)), 1);
  EXPECT_EQ(info.hwndChild, tb2);
  EXPECT_EQ(info.fStyle, RBBS_BREAK);
  EXPECT_EQ(info.wID, 302u);
  EXPECT_EQ(info.cxMinChild, 28u);
  EXPECT_EQ(info.cyMinChild, 26u);
  // Without its break the second band joins the first row.
  REBARBANDINFOA style{};
  style.cbSize = sizeof style;
  style.fMask = RBBIM_STYLE;
  // fStyle is zero here, so the break is cleared and both bands share a row. Index 2 does not
  // exist, so setting it answers 0.
  ASSERT_EQ(SendMessageA(rebar_, RB_SETBANDINFOA, 1, ptr(&style)), 1);
  EXPECT_EQ(SendMessageA(rebar_, RB_GETROWCOUNT, 0, 0), 1);
  style.fStyle = RBBS_BREAK;
  ASSERT_EQ(SendMessageA(rebar_, RB_SETBANDINFOA, 1, ptr(&style)), 1);
  EXPECT_EQ(SendMessageA(rebar_, RB_SETBANDINFOA, 2, ptr(&style)), 0);
  EXPECT_EQ(SendMessageA(rebar_, RB_GETROWCOUNT, 0, 0), 2);

  info.cbSize = 79;
  // A structure size of 79 is refused both for reading a band and for inserting one.
  EXPECT_EQ(SendMessageA(rebar_, RB_GETBANDINFOA, 1, ptr(&info)), 0);
  EXPECT_EQ(SendMessageA(rebar_, RB_INSERTBANDA, -1, ptr(&info)), 0);

  // Children sit behind their band headers (grippers: two bands show).
  RECT c1 = window_rect(tb1);
  RECT c2 = window_rect(tb2);
  POINT p1{c1.left, c1.top}, p2{c2.left, c2.top};
  ScreenToClient(rebar_, &p1);
  ScreenToClient(rebar_, &p2);
  // With two bands showing, each child sits behind a 12-pixel gripper header. The second row
  // starts at 26 + 2 = 28.
  EXPECT_EQ(p1.x, 12);
  EXPECT_EQ(p1.y, 0);
  EXPECT_EQ(c1.right - c1.left, width - 12);
  EXPECT_EQ(c1.bottom - c1.top, 26);
  EXPECT_EQ(p2.x, 12);
  EXPECT_EQ(p2.y, 28);

  RECT band{};
  ASSERT_EQ(SendMessageA(rebar_, RB_GETRECT, 1, ptr(&band)), 1);
  // The second band spans the full width, from 28 down to 54.
  EXPECT_EQ(band, (RECT{0, 28, width, 54}));

  // Hiding the second band leaves one row, without grippers.
  EXPECT_EQ(SendMessageA(rebar_, RB_SHOWBAND, 1, 0), 1);
  EXPECT_FALSE(IsWindowVisible(tb2));
  EXPECT_EQ(SendMessageA(rebar_, RB_GETROWCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(rebar_, RB_GETBARHEIGHT, 0, 0), 26);
  c1 = window_rect(tb1);
  p1 = {c1.left, c1.top};
  ScreenToClient(rebar_, &p1);
  // A lone band has no gripper, so its child starts at the 4-pixel header.
  EXPECT_EQ(p1.x, 4);
  EXPECT_EQ(SendMessageA(rebar_, RB_SHOWBAND, 5, 0), 0);

  EXPECT_EQ(SendMessageA(rebar_, RB_DELETEBAND, 0, 0), 1);
  EXPECT_EQ(SendMessageA(rebar_, RB_DELETEBAND, 3, 0), 0);
  EXPECT_EQ(SendMessageA(rebar_, RB_GETBANDCOUNT, 0, 0), 1);
  // After band 0 is deleted, id 302 is the only band left, at index 0.
  EXPECT_EQ(SendMessageA(rebar_, RB_IDTOINDEX, 302, 0), 0);
}

TEST_F(Bars, ClicksReachTheOwnerThroughTheRebar) {
  HWND tb = add_toolbar(400);
  TBBUTTON b[] = {{-1, 41, TBSTATE_ENABLED, 0, {}, 0, 0},
                  {-1, 42, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, 0},
                  {-1, 43, 0, 0, {}, 0, 0}};
  SendMessageA(tb, TB_ADDBUTTONSA, 3, ptr(b));
  SIZE s{};
  SendMessageA(tb, TB_GETMAXSIZE, 0, ptr(&s));
  add_band(tb, 0, s);

  struct Case {
    int x;
    std::vector<WPARAM> commands;
    LRESULT checked_42;
  };
  // With 24-pixel buttons, x 5 hits command 41, x 30 hits command 42, and x 55 hits the disabled
  // command 43.
  const Case clicks[] = {
      {5, {41}, 0},
      {30, {42}, 1},  // a check button toggles
      {30, {42}, 0},
      {55, {}, 0},  // disabled
  };
  for (const Case& c : clicks) {
    heard().clear();
    ASSERT_TRUE(click_window(tb, POINT{c.x, 5}));
    std::vector<WPARAM> got;
    for (const Heard& h : heard()) {
      if (h.msg == WM_COMMAND) {
        // The toolbar's WM_COMMAND arrives at the owner with the command in wParam and 0 in
        // lParam.
        got.push_back(h.wp);
        EXPECT_EQ(h.lp, 0);
      }
    }
    EXPECT_EQ(got, c.commands) << c.x;
    EXPECT_EQ(SendMessageA(tb, TB_ISBUTTONCHECKED, 42, 0), c.checked_42) << c.x;
  }

  // A notification of any band child goes the same way.
  heard().clear();
  NMHDR nm{tb, 400, 5};
  SendMessageA(rebar_, WM_NOTIFY, 400, ptr(&nm));
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0].msg, WM_NOTIFY);
  // The same NMHDR pointer reaches the owner unchanged.
  EXPECT_EQ(heard()[0].lp, ptr(&nm));
}

TEST_F(Bars, ToolbarImagesShowInTheFaceColour) {
  HWND tb = add_toolbar(500);
  HBITMAP bmp = strip(2);
  TBADDBITMAP add{0, bmp};
  ASSERT_EQ(SendMessageA(tb, TB_ADDBITMAP, 2, ptr(&add)), 0);
  // There are two images in the list, so only index 1 is drawn; -2 and 7 fall outside it.
  TBBUTTON b[] = {{1, 51, TBSTATE_ENABLED, 0, {}, 0, 0},
                  {-2, 52, TBSTATE_ENABLED, 0, {}, 0, 0},
                  {7, 53, TBSTATE_ENABLED, 0, {}, 0, 0}};
  SendMessageA(tb, TB_ADDBUTTONSA, 3, ptr(b));
  SIZE s{};
  SendMessageA(tb, TB_GETMAXSIZE, 0, ptr(&s));
  add_band(tb, 0, s);
  DeleteObject(bmp);  // the toolbar keeps its own copy
  UpdateWindow(tb);

  std::vector<DrawItem> blits;
  for (const DrawItem& item : last_paint(tb)) {
    if (item.kind == DrawKind::kBlit) blits.push_back(item);
  }
  ASSERT_EQ(blits.size(), 1u);  // images -2 and 7 are outside the list
  const DrawItem& img = blits[0];
  // The image goes 4 right and 3 down inside its button, at its 16 x 15 size. Its source is
  // columns 16..32 of the strip, which is image 1.
  EXPECT_EQ(img.rect, (RECT{4, 3, 20, 18}));
  EXPECT_EQ(img.src, (RECT{16, 0, 32, 15}));
  ASSERT_TRUE(img.source);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Packs the COLORREF into 0xRRGGBB, the same layout as the blit's pixels.
  std::uint32_t face_px = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  const auto& px = img.source->pixels;
  // Source pixels run row by row across the 32-wide strip. Index 16 is image 1's red column in row
  // 0, and index 17 is the grey next to it.
  EXPECT_EQ(px[16] & 0xFFFFFF, 0xFF2800u);  // image 1's own colour stays
  EXPECT_EQ(px[17] & 0xFFFFFF, face_px);    // the grey shows as the face colour
}

TEST_F(Bars, ToolbarWithTooltipsStyleMakesItsOwnTooltip) {
  HWND tb = add_toolbar(600, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS);
  auto tip = static_cast<HWND>(SendMessageA(tb, TB_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, 0u);
  char cls[32] = {};
  GetClassNameA(tip, cls, sizeof cls);
  EXPECT_STREQ(cls, "tooltips_class32");
  DestroyWindow(tb);
  // The tooltip made for TBSTYLE_TOOLTIPS is destroyed together with its toolbar.
  EXPECT_FALSE(IsWindow(tip));
  HWND plain = add_toolbar(601);
  EXPECT_EQ(SendMessageA(plain, TB_GETTOOLTIPS, 0, 0), 0);
}

// --- tooltips -----------------------------------------------------------------

TEST_F(Bars, TipShowsOnHoverAndGoesOnLeaving) {
  HWND tb = add_toolbar(700);
  TBBUTTON b[] = {{-1, 71, TBSTATE_ENABLED, 0, {}, 0, 0}, {-1, 72, TBSTATE_ENABLED, 0, {}, 0, 0}};
  SendMessageA(tb, TB_ADDBUTTONSA, 2, ptr(b));
  SIZE s{};
  SendMessageA(tb, TB_GETMAXSIZE, 0, ptr(&s));
  add_band(tb, 0, s);

  TOOLINFOA ti{};
  // A structure size of 44 is accepted. The copy made below with size 12 is refused, and the count
  // stays 1.
  ti.cbSize = 44;
  ti.uFlags = TTF_SUBCLASS;
  ti.hwnd = tb;
  ti.uId = 71;
  // The tool's rectangle is button 0's item rectangle, 0..24 by 0..22.
  SendMessageA(tb, TB_GETITEMRECT, 0, ptr(&ti.rect));
  char text[] = "Open a return";
  ti.lpszText = text;
  ASSERT_EQ(SendMessageA(tips_, TTM_ADDTOOLA, 0, ptr(&ti)), 1);
  text[0] = 'X';  // the tool keeps its own copy
  TOOLINFOA bad = ti;
  bad.cbSize = 12;
  EXPECT_EQ(SendMessageA(tips_, TTM_ADDTOOLA, 0, ptr(&bad)), 0);
  EXPECT_EQ(SendMessageA(tips_, TTM_GETTOOLCOUNT, 0, 0), 1);

  char buf[80] = {};
  TOOLINFOA q{};
  q.cbSize = 44;
  q.hwnd = tb;
  q.uId = 71;
  q.lpszText = buf;
  SendMessageA(tips_, TTM_GETTEXTA, sizeof buf, ptr(&q));
  EXPECT_STREQ(buf, "Open a return");
  // Without a size the copy stops at 80 bytes, NUL included.
  std::string long_text(100, 'x');
  TOOLINFOA wide = ti;
  wide.uId = 79;
  wide.lpszText = long_text.data();
  SendMessageA(tips_, TTM_ADDTOOLA, 0, ptr(&wide));
  char big[128];
  // The dashes leave no zero byte, so strlen finds only the NUL the copy wrote.
  std::memset(big, '-', sizeof big);
  wide.lpszText = big;
  SendMessageA(tips_, TTM_GETTEXTA, 0, ptr(&wide));
  EXPECT_EQ(std::strlen(big), 79u);
  SendMessageA(tips_, TTM_DELTOOLA, 0, ptr(&wide));
  TOOLINFOA e{};
  e.cbSize = 44;
  e.lpszText = buf;
  // After tool 79 is deleted, only tool 71 is left at index 0, with its flags and rectangle. Index
  // 1 gives 0.
  ASSERT_EQ(SendMessageA(tips_, TTM_ENUMTOOLSA, 0, ptr(&e)), 1);
  EXPECT_EQ(e.hwnd, tb);
  EXPECT_EQ(e.uId, 71u);
  EXPECT_EQ(e.uFlags, TTF_SUBCLASS);
  EXPECT_EQ(e.rect, (RECT{0, 0, 24, 22}));
  EXPECT_EQ(SendMessageA(tips_, TTM_ENUMTOOLSA, 1, ptr(&e)), 0);

  EXPECT_FALSE(IsWindowVisible(tips_));
  ASSERT_TRUE(hover_at(tb, 10, 10));
  ASSERT_TRUE(IsWindowVisible(tips_));
  char shown[80] = {};
  GetWindowTextA(tips_, shown, sizeof shown);
  EXPECT_STREQ(shown, "Open a return");
  POINT at{10, 10};
  ClientToScreen(tb, &at);
  RECT tr = window_rect(tips_);
  EXPECT_EQ(tr.left, at.x);
  // The tip's window is placed at the hover point plus 20 pixels down.
  EXPECT_EQ(tr.top, at.y + 20);

  // As large as the text and its padding.
  HDC hdc = GetDC(tips_);
  SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE ts{};
  GetTextExtentPointA(hdc, "Open a return", 13, &ts);
  ReleaseDC(tips_, hdc);
  // The client is the text's extent plus 8 across and 4 down.
  EXPECT_EQ(client(tips_).right, ts.cx + 8);
  EXPECT_EQ(client(tips_).bottom, ts.cy + 4);

  ASSERT_TRUE(hover_at(tb, 30, 10));  // the next button has no tool
  EXPECT_FALSE(IsWindowVisible(tips_));
  hover_at(tb, 10, 10);
  ASSERT_TRUE(IsWindowVisible(tips_));
  hover_at(parent_, 300, 300);  // off the toolbar altogether
  EXPECT_FALSE(IsWindowVisible(tips_));
  hover_at(tb, 10, 10);
  EXPECT_TRUE(IsWindowVisible(tips_));
  click_window(tb, POINT{10, 10});
  // A click on the tool hides its tip.
  EXPECT_FALSE(IsWindowVisible(tips_));

  // While the tips are deactivated, hovering shows nothing.
  SendMessageA(tips_, TTM_ACTIVATE, 0, 0);
  hover_at(tb, 10, 10);
  EXPECT_FALSE(IsWindowVisible(tips_));
  SendMessageA(tips_, TTM_ACTIVATE, 1, 0);

  // Deleting the last tool gives the toolbar its own procedure back.
  LONG_PTR watched_proc = GetWindowLongPtrA(tb, GWLP_WNDPROC);
  SendMessageA(tips_, TTM_DELTOOLA, 0, ptr(&q));
  EXPECT_EQ(SendMessageA(tips_, TTM_GETTOOLCOUNT, 0, 0), 0);
  EXPECT_NE(GetWindowLongPtrA(tb, GWLP_WNDPROC), watched_proc);
  hover_at(tb, 10, 10);
  EXPECT_FALSE(IsWindowVisible(tips_));
}

// --- simple controls -----------------------------------------------------------

TEST_F(Controls, ButtonsNotifyAndCheck) {
  HWND push = child("Button", BS_PUSHBUTTON, 10, 10, 80, 24, 101, "OK");
  HWND check = child("Button", BS_AUTOCHECKBOX, 10, 40, 80, 20, 102, "Keep");
  HWND r1 = child("Button", BS_AUTORADIOBUTTON, 10, 70, 80, 20, 103, "One");
  HWND r2 = child("Button", BS_AUTORADIOBUTTON, 10, 90, 80, 20, 104, "Two");

  struct Case {
    HWND button;
    WPARAM command;
    LRESULT check, r1_check, r2_check;
  };
  // The auto check box toggles on each click. Checking one auto radio button clears the other.
  // lParam carries the clicked button's handle.
  const Case clicks[] = {
      {push, MAKEWPARAM(101, BN_CLICKED), 0, 0, 0},  {check, MAKEWPARAM(102, BN_CLICKED), 1, 0, 0},
      {r1, MAKEWPARAM(103, BN_CLICKED), 1, 1, 0},    {r2, MAKEWPARAM(104, BN_CLICKED), 1, 0, 1},
      {check, MAKEWPARAM(102, BN_CLICKED), 0, 0, 1},
  };
  for (const Case& c : clicks) {
    heard().clear();
    ASSERT_TRUE(click_window(c.button));
    ASSERT_EQ(heard().size(), 1u);
    EXPECT_EQ(heard()[0].wp, c.command);
    EXPECT_EQ(heard()[0].lp, static_cast<LPARAM>(c.button));
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), c.check);
    EXPECT_EQ(SendMessageA(r1, BM_GETCHECK, 0, 0), c.r1_check);
    EXPECT_EQ(SendMessageA(r2, BM_GETCHECK, 0, 0), c.r2_check);
  }
  // A disabled push button sends no command.
  EnableWindow(push, 0);
  heard().clear();
  click_window(push);
  EXPECT_TRUE(heard().empty());
}

TEST_F(Controls, StaticNotifiesOnlyWithSsNotify) {
  HWND quiet = child("Static", SS_LEFT, 10, 10, 80, 20, 401, "Name:");
  HWND loud = child("Static", SS_NOTIFY, 10, 40, 80, 20, 402, "Help");
  heard().clear();
  click_window(quiet);
  EXPECT_TRUE(heard().empty());
  click_window(loud);
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0].wp, MAKEWPARAM(402, STN_CLICKED));
}

TEST_F(Controls, EditTakesFocusAndTyping) {
  HWND edit = child("Edit", 0, 10, 10, 120, 22, 201);
  HWND other = child("Edit", ES_READONLY, 10, 40, 120, 22, 202, "fixed");
  ASSERT_TRUE(click_window(edit));
  EXPECT_EQ(GetFocus(), edit);
  heard().clear();
  // Typing "ab\bc" leaves "ac" and sends one EN_CHANGE for each of the four keys.
  ASSERT_TRUE(type_text("ab\bc"));
  char text[16] = {};
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "ac");
  ASSERT_EQ(heard().size(), 4u);
  for (const Heard& h : heard()) EXPECT_EQ(h.wp, MAKEWPARAM(201, EN_CHANGE));

  heard().clear();
  // The read-only edit keeps "fixed" and sends nothing.
  type_text(other, "zz");
  GetWindowTextA(other, text, sizeof text);
  EXPECT_STREQ(text, "fixed");
  EXPECT_TRUE(heard().empty());
}

TEST_F(Controls, ComboBoxMessagesAndSelection) {
  HWND combo = child("ComboBox", CBS_DROPDOWNLIST, 10, 10, 120, 22, 301);
  char text[16] = {};
  // Without CBS_SORT, items are appended in order. CB_GETLBTEXT answers the length, 5. An
  // out-of-range CB_SETCURSEL answers CB_ERR and leaves no selection. CB_DELETESTRING answers the
  // number of items left.
  const std::initializer_list<Step> steps = {
      {CB_ADDSTRING, 0, ptr("Monthly"), 0},
      {CB_ADDSTRING, 0, ptr("Weekly"), 1},
      {CB_ADDSTRING, 0, ptr("Daily"), 2},
      {CB_GETCOUNT, 0, 0, 3},
      {CB_GETCURSEL, 0, 0, -1},
      {CB_SETCURSEL, 1, 0, 1},
      {CB_GETCURSEL, 0, 0, 1},
      {CB_GETLBTEXTLEN, 2, 0, 5},
      {CB_GETLBTEXT, 2, ptr(text), 5},
      {CB_GETLBTEXTLEN, 3, 0, CB_ERR},
      {CB_SETCURSEL, 5, 0, CB_ERR},
      {CB_GETCURSEL, 0, 0, -1},
      {CB_DELETESTRING, 0, 0, 2},
      {CB_DELETESTRING, 4, 0, CB_ERR},
  };
  send_steps(combo, steps);
  EXPECT_STREQ(text, "Daily");

  heard().clear();
  // With "Monthly" deleted, 'd' selects "Daily" at index 1, sets the window text, and sends one
  // CBN_SELCHANGE.
  ASSERT_TRUE(type_text(combo, "d"));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  char shown[16] = {};
  GetWindowTextA(combo, shown, sizeof shown);
  EXPECT_STREQ(shown, "Daily");
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0].wp, MAKEWPARAM(301, CBN_SELCHANGE));
  // Setting the selection from the program sends nothing.
  heard().clear();
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  EXPECT_TRUE(heard().empty());
}

// --- describe -------------------------------------------------------------------

TEST_F(Bars, DescribeGivesEachControlsModel) {
  HWND sb = CreateStatusWindowA(0x50000103, "Ready", parent_, 0);
  int edges[] = {100, -1};
  SendMessageA(sb, SB_SETPARTS, 2, ptr(edges));
  HWND tb = add_toolbar(800);
  char label[] = "Go";
  TBBUTTON b{-1, 81, TBSTATE_ENABLED, BTNS_AUTOSIZE, {}, 0, ptr(label)};
  SendMessageA(tb, TB_ADDBUTTONSA, 1, ptr(&b));
  SIZE s{};
  SendMessageA(tb, TB_GETMAXSIZE, 0, ptr(&s));
  add_band(tb, RBBS_CHILDEDGE, s);
  // cbSize 44, TTF_SUBCLASS, the toolbar, id 81 and button 0's rectangle, with "Go" as the text.
  TOOLINFOA ti{44, TTF_SUBCLASS, tb, 81, {0, 0, 24, 22}, 0, label, 0};
  SendMessageA(tips_, TTM_ADDTOOLA, 0, ptr(&ti));
  HWND combo = child("ComboBox", CBS_DROPDOWNLIST, 10, 100, 120, 22, 301);
  SendMessageA(combo, CB_ADDSTRING, 0, ptr("One"));

  // The JSON of both trees is joined into one string, and each fragment only has to appear
  // somewhere in it. The numbers are the usual flag values: band style 4 is RBBS_CHILDEDGE, button
  // state 4 is TBSTATE_ENABLED, style 16 is BTNS_AUTOSIZE, and tool flags 16 is TTF_SUBCLASS.
  std::string json = describe(parent_) + describe(tips_);
  for (const std::string& piece : {
           std::string("\"parts\":[{\"right\":100,\"text\":\"Ready\",\"type\":0"),
           std::string("\"bands\":[{\"style\":4,\"id\":800,\"child\":") + std::to_string(tb),
           std::string("\"buttons\":[{\"command\":81,\"image\":-1,\"state\":4,\"style\":16,"
                       "\"text\":\"Go\",\"rect\":[0,0,"),
           std::string("\"tools\":[{\"window\":") + std::to_string(tb) +
               ",\"id\":81,\"flags\":16,\"rect\":[0,0,24,22],\"text\":\"Go\"}]",
           std::string("\"selection\":-1,\"items\":[\"One\"]"),
       }) {
    EXPECT_NE(json.find(piece), std::string::npos) << piece << "\n" << json;
  }
}

}  // namespace
}  // namespace twwin
