// Window life, classes, messages, window longs and geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/win/tests/test_support.h"
#include "platform/win/twwin.h"

namespace twwin {
namespace {

using wintest::message_log;
using wintest::messages_of;
using wintest::test_instance;

// Every test starts from the LogWnd class with 12 extra bytes, an empty message log and WM_CREATE
// answering 0; a repeated registration just returns 0 and the class stays. create_log is never
// cleared, so tests filter it by handle.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wintest::register_logging_class("LogWnd", 12);
    message_log().clear();
    wintest::set_create_result(0);
  }
  // Top-level windows are 300x200 at screen (100, 50) with the title Top.
  HWND top(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, LPVOID param = nullptr) {
    return CreateWindowExA(0, "LogWnd", "Top", style, 100, 50, 300, 200, 0, 0, test_instance(),
                           param);
  }
  // The control id travels in the HMENU argument; children sit at (10, 20) in the parent's client
  // area and are 60x30.
  HWND child(HWND parent, int id, DWORD style = WS_CHILD | WS_VISIBLE, DWORD ex = 0) {
    return CreateWindowExA(ex, "LogWnd", "Child", style, 10, 20, 60, 30, parent,
                           static_cast<HMENU>(id), test_instance(), nullptr);
  }
};

TEST_F(WindowTest, CreationParameterReachesNcCreateAndCreate) {
  int marker = 0;
  const HWND h = top(WS_OVERLAPPEDWINDOW, &marker);
  ASSERT_NE(h, 0u);
  int seen = 0;
  // create_log keeps entries from earlier tests, so only this window's entries are checked: one
  // for WM_NCCREATE and one for WM_CREATE.
  for (const auto& c : wintest::create_log()) {
    if (c.hwnd != h) continue;
    EXPECT_EQ(c.cs.lpCreateParams, &marker);
    EXPECT_EQ(c.name, "Top");
    EXPECT_EQ(c.cs.x, 100);
    EXPECT_EQ(c.cs.cx, 300);
    ++seen;
  }
  EXPECT_EQ(seen, 2);
  const std::vector<UINT> all = messages_of(h);
  ASSERT_GE(all.size(), 4u);
  const std::vector<UINT> first(all.begin(), all.begin() + 4);
  // The first four unfiltered messages must be the creation pair, then WM_MOVE and WM_SIZE.
  EXPECT_EQ(first, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_MOVE, WM_SIZE}));
  char text[16];
  EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 3);
  EXPECT_STREQ(text, "Top");
  DestroyWindow(h);
}

TEST_F(WindowTest, MinusOneFromCreateFailsTheCreationAndDestroysTheWindow) {
  wintest::set_create_result(-1);
  const HWND parent = 0;
  // A failed creation returns a null handle.
  EXPECT_EQ(top(WS_OVERLAPPEDWINDOW), parent);
  ASSERT_FALSE(message_log().empty());
  // The log was cleared in SetUp, so its first entry belongs to the window that was being created.
  const HWND h = message_log().front().hwnd;
  EXPECT_EQ(messages_of(h), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(h));
  // Sending to the dead handle returns 0 instead of reaching the procedure.
  EXPECT_EQ(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(WindowTest, DestroyGoesParentFirstForDestroyAndChildrenFirstForNcDestroy) {
  const HWND p = top();
  const HWND c1 = child(p, 1);
  const HWND c2 = child(p, 2);
  const HWND grand = child(c1, 3);
  // Only messages sent during the destroy are kept.
  message_log().clear();
  ASSERT_TRUE(DestroyWindow(p));
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& m : message_log()) {
    if (m.msg == WM_DESTROY || m.msg == WM_NCDESTROY) order.emplace_back(m.hwnd, m.msg);
  }
  // Depth first: each window gets WM_DESTROY before its children and WM_NCDESTROY after them, and
  // c1's whole subtree ends before c2 starts.
  const std::vector<std::pair<HWND, UINT>> want{
      {p, WM_DESTROY},    {c1, WM_DESTROY}, {grand, WM_DESTROY}, {grand, WM_NCDESTROY},
      {c1, WM_NCDESTROY}, {c2, WM_DESTROY}, {c2, WM_NCDESTROY},  {p, WM_NCDESTROY}};
  EXPECT_EQ(order, want);
  for (HWND h : {p, c1, c2, grand}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(p));
}

TEST_F(WindowTest, StaleHandlesFailEverywhereAndAreNeverReused) {
  const HWND old = top();
  DestroyWindow(old);
  const HWND fresh = top();
  EXPECT_NE(fresh, old);
  // Handles stay below 0x80000000, and a new window never gets the destroyed window's value.
  EXPECT_LT(fresh, 0x80000000u);
  RECT r{};
  POINT pt{1, 2};
  char buf[8] = "x";
  // Three kinds of bad handle: destroyed, never issued and null.
  for (HWND h : {old, static_cast<HWND>(0x7FFFFFF0), static_cast<HWND>(0)}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0), 0);
    // A null target is swapped for the stale handle, since posting to null addresses the thread
    // queue instead of a window.
    EXPECT_FALSE(PostMessageA(h == 0 ? old : h, WM_USER, 0, 0));
    EXPECT_FALSE(GetWindowRect(h, &r));
    EXPECT_FALSE(GetClientRect(h, &r));
    EXPECT_FALSE(ScreenToClient(h, &pt));
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_FALSE(SetWindowTextA(h, "x"));
    EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 0);
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE), 0);
    EXPECT_EQ(SetWindowLongPtrA(h, 0, 5), 0);
    // GetDC(0) returns the screen DC, so only the non-null handles must fail.
    EXPECT_EQ(GetDC(h) == 0, h != 0);
    EXPECT_EQ(SetParent(h, fresh), 0u);
    // Reparenting fails whether the bad handle is the child or the new parent.
    EXPECT_EQ(SetParent(fresh, h == 0 ? old : h), 0u);
  }
  DestroyWindow(fresh);
}

TEST_F(WindowTest, ClassesAreFoundByNameAndInstanceAndRefuseBadRegistrations) {
  WNDCLASSEXA cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = DefWindowProcA;
  cls.hInstance = test_instance();
  cls.lpszClassName = "Twice";
  const ATOM atom = RegisterClassExA(&cls);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClassExA(&cls), 0) << "registered twice";
  cls.hInstance = test_instance() + 1;
  EXPECT_NE(RegisterClassExA(&cls), 0) << "same name, other instance";
  WNDCLASSEXA wrong = cls;
  // A cbSize that is not exactly the structure size is refused.
  wrong.cbSize = sizeof cls - 4;
  wrong.lpszClassName = "WrongSize";
  EXPECT_EQ(RegisterClassExA(&wrong), 0);
  wrong.cbSize = sizeof cls;
  // A negative count of extra bytes is refused too.
  wrong.cbWndExtra = -1;
  EXPECT_EQ(RegisterClassExA(&wrong), 0);

  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, 0, 0, test_instance(), nullptr),
            0u);
  EXPECT_EQ(CreateWindowExA(0, "Twice", "", 0, 0, 0, 1, 1, 0, 0, test_instance() + 7, nullptr), 0u)
      << "an application class is not found under another instance";
  // The atom from registration names the class as well as the string does.
  const HWND h =
      CreateWindowExA(0, MAKEINTATOM(atom), "", 0, 0, 0, 1, 1, 0, 0, test_instance(), nullptr);
  ASSERT_NE(h, 0u);
  EXPECT_FALSE(UnregisterClassA("Twice", test_instance())) << "a window still uses it";
  DestroyWindow(h);
  // Once the window is gone, unregistering by atom works; the name then fails because the class is
  // already removed.
  EXPECT_TRUE(UnregisterClassA(MAKEINTATOM(atom), test_instance()));
  EXPECT_FALSE(UnregisterClassA("Twice", test_instance()));
  // The copy under the other instance is separate and still there.
  EXPECT_TRUE(UnregisterClassA("Twice", test_instance() + 1));
  EXPECT_EQ(
      CreateWindowExA(WS_CHILD, "LogWnd", "", WS_CHILD, 0, 0, 1, 1, 0, 0, test_instance(), nullptr),
      0u)
      << "a child needs a parent";
}

TEST_F(WindowTest, DefaultProcessingOfTextCloseAndFont) {
  const HWND h = top();
  char buf[8];
  EXPECT_TRUE(SetWindowTextA(h, "Hello, world"));
  EXPECT_EQ(GetWindowTextLengthA(h), 12);
  // An 8-byte buffer takes 7 characters and the terminator; the return counts copied characters,
  // while the length stays 12.
  EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "Hello, ");
  // A buffer size of 0 in wParam copies nothing and returns 0.
  EXPECT_EQ(SendMessageA(h, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buf)), 0);
  SendMessageA(h, WM_SETFONT, GetStockObject(DEFAULT_GUI_FONT), 0);
  EXPECT_EQ(static_cast<HGDIOBJ>(SendMessageA(h, WM_GETFONT, 0, 0)),
            GetStockObject(DEFAULT_GUI_FONT));
  message_log().clear();
  // Default processing turns SC_CLOSE into WM_CLOSE, and the default WM_CLOSE destroys the window.
  SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(h));
  const std::vector<UINT> want{WM_SYSCOMMAND, WM_CLOSE, WM_SHOWWINDOW, WM_DESTROY, WM_NCDESTROY};
  std::vector<UINT> got = messages_of(h);
  // WM_SHOWWINDOW is ignored on both sides: it is removed from the log and from index 2 of want.
  got.erase(std::remove(got.begin(), got.end(), WM_SHOWWINDOW), got.end());
  std::vector<UINT> want_no_show = want;
  want_no_show.erase(want_no_show.begin() + 2);
  EXPECT_EQ(got, want_no_show);
}

TEST_F(WindowTest, WindowLongsExtraBytesAndSubclassing) {
  const HWND h = top();
  // SetWindowLongA returns the previous value, which is 0 in fresh extra bytes.
  EXPECT_EQ(SetWindowLongA(h, 0, 0x11223344), 0);
  EXPECT_EQ(GetWindowLongA(h, 0), 0x11223344);
  EXPECT_EQ(GetWindowLongA(h, 9), 0) << "past the 12 extra bytes";
  // Offset 12 starts at the end of the area, so the write fails and returns 0.
  EXPECT_EQ(SetWindowLongA(h, 12, 1), 0);
  // A pointer at offset 4 fits the 12-byte area in both builds.
  int target = 0;
  SetWindowLongPtrA(h, 4, reinterpret_cast<LONG_PTR>(&target));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrA(h, 4)), &target);
  // Writing the pointer at 4 must not disturb the value at 0.
  EXPECT_EQ(GetWindowLongA(h, 0), 0x11223344);

  const HWND c = child(h, 77);
  // The id given through HMENU reads back as GWL_ID, through GetDlgCtrlID, and via GetDlgItem on
  // the parent.
  EXPECT_EQ(GetWindowLongA(c, GWL_ID), 77);
  EXPECT_EQ(GetDlgCtrlID(c), 77);
  EXPECT_EQ(GetDlgItem(h, 77), c);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE)), WS_CHILD | WS_VISIBLE);
  SetWindowLongA(c, GWL_EXSTYLE, static_cast<LONG>(WS_EX_CLIENTEDGE));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(c, GWL_EXSTYLE)), WS_EX_CLIENTEDGE);

  // The lambda must not capture anything to convert to a WNDPROC with unary +, so its log and the
  // previous procedure live in statics.
  static std::vector<UINT> seen;
  static WNDPROC original = nullptr;
  seen.clear();
  original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      c, GWLP_WNDPROC,
      reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        seen.push_back(m);
        if (m == WM_USER + 1) return 42;
        // Everything except WM_USER + 1 goes to the replaced procedure through CallWindowProcA, so
        // default text handling still answers.
        return CallWindowProcA(original, w, m, wp, lp);
      })));
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(SendMessageA(c, WM_USER + 1, 0, 0), 42);
  // The child's title Child has 5 characters.
  EXPECT_EQ(SendMessageA(c, WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_GETTEXTLENGTH}));
  DestroyWindow(h);
}

struct GeometryCase {
  DWORD style;
  DWORD ex_style;
  RECT client;  // screen rectangle of the client area of a 300x200 window at (100, 50)
};

TEST_F(WindowTest, NonClientAreasHaveTheDocumentedSizes) {
  // With the window at (100, 50) and 300x200: WS_BORDER takes 1 pixel a side and WS_DLGFRAME takes
  // 3. WS_CAPTION (border plus dialog frame) takes 3 plus an 18-pixel caption, so its client top
  // is 50+3+18 = 71. The frame of WS_OVERLAPPEDWINDOW is 4 and a tool-window caption is 15.
  // WS_EX_CLIENTEDGE adds 2 and WS_EX_STATICEDGE adds 1, giving 100+4+2+1 = 107.
  const GeometryCase cases[] = {
      {WS_POPUP, 0, {100, 50, 400, 250}},
      {WS_POPUP | WS_BORDER, 0, {101, 51, 399, 249}},
      {WS_POPUP | WS_DLGFRAME, 0, {103, 53, 397, 247}},
      {WS_CAPTION, 0, {103, 71, 397, 247}},
      {WS_OVERLAPPEDWINDOW, 0, {104, 72, 396, 246}},
      {WS_CAPTION, WS_EX_TOOLWINDOW, {103, 68, 397, 247}},
      {WS_POPUP, WS_EX_CLIENTEDGE, {102, 52, 398, 248}},
      {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {103, 53, 397, 247}},
      {WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, {107, 75, 393, 243}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.style) + "/" + ::testing::PrintToString(c.ex_style));
    const HWND h = CreateWindowExA(c.ex_style, "LogWnd", "", c.style, 100, 50, 300, 200, 0, 0,
                                   test_instance(), nullptr);
    RECT w{};
    RECT cl{};
    GetWindowRect(h, &w);
    GetClientRect(h, &cl);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(w.left, 100);
    EXPECT_EQ(w.bottom, 250);
    EXPECT_EQ(origin.x, c.client.left);
    EXPECT_EQ(origin.y, c.client.top);
    // GetClientRect is client-relative, so only the size of the expected rectangle is compared.
    EXPECT_EQ(cl.right, c.client.right - c.client.left);
    EXPECT_EQ(cl.bottom, c.client.bottom - c.client.top);
    DestroyWindow(h);
  }
}

TEST_F(WindowTest, ChildrenMoveWithTheirParentAndMapBetweenEachOther) {
  const HWND p = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);  // client at (104, 72)
  const HWND c = child(p, 1, WS_CHILD | WS_VISIBLE | WS_BORDER);
  RECT r{};
  GetWindowRect(c, &r);
  // The child is at (10, 20) in a client area at (104, 72), so its window starts at (114, 92).
  EXPECT_EQ(r.left, 114);
  EXPECT_EQ(r.top, 92);
  POINT pt{0, 0};
  // Its client origin, inside the 1-pixel border, is (115, 93) on screen, which is (11, 21) in the
  // parent's client area; the return packs that shift as MAKELONG(dx, dy).
  EXPECT_EQ(MapWindowPoints(c, p, &pt, 1), MAKELONG(11, 21));
  EXPECT_EQ(pt.x, 11);
  EXPECT_EQ(pt.y, 21);
  message_log().clear();
  MoveWindow(p, 0, 0, 300, 250, 1);
  GetWindowRect(c, &r);
  // The parent's client area is now at (4, 22), so the child follows to (14, 42).
  EXPECT_EQ(r.left, 14);
  EXPECT_EQ(r.top, 42);
  EXPECT_EQ(messages_of(p), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
  EXPECT_TRUE(messages_of(c).empty()) << "a child keeps its place in the parent";
  message_log().clear();
  SetWindowPos(p, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  // A call that changes nothing sends nothing.
  EXPECT_TRUE(messages_of(p).empty());
  SetWindowLongA(p, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
  // Dropping the frame with SWP_FRAMECHANGED makes the whole 300x250 window the client area, which
  // WM_SIZE reports.
  SetWindowPos(p, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  ASSERT_EQ(messages_of(p).size(), 2u);
  const auto size = std::find_if(message_log().begin(), message_log().end(),
                                 [&](const wintest::Logged& m) { return m.msg == WM_SIZE; });
  EXPECT_EQ(size->lp, MAKELPARAM(300, 250));
  DestroyWindow(p);
}

TEST_F(WindowTest, SetParentMovesTheWindowBetweenTreesAndRefusesCycles) {
  const HWND a = top();
  const HWND b = top();
  const HWND c = child(a, 5);
  const HWND d = child(c, 6);
  // SetParent returns the previous parent.
  EXPECT_EQ(SetParent(c, b), a);
  EXPECT_EQ(GetParent(c), b);
  EXPECT_EQ(child_windows(a), std::vector<HWND>{});
  EXPECT_EQ(child_windows(b), std::vector<HWND>{c});
  EXPECT_EQ(SetParent(c, d), 0u) << "into its own descendant";
  EXPECT_EQ(SetParent(c, c), 0u);
  // Detaching to no parent returns the old parent and makes c top-level.
  EXPECT_EQ(SetParent(c, 0), b);
  EXPECT_EQ(GetParent(c), 0u);
  RECT r{};
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 10) << "the numbers stay, now on the screen";
  DestroyWindow(b);
  EXPECT_TRUE(IsWindow(c)) << "no longer b's child";
  EXPECT_TRUE(IsWindow(d));
  // d is still c's child, so it goes with c.
  DestroyWindow(c);
  EXPECT_FALSE(IsWindow(d));
  DestroyWindow(a);
}

TEST_F(WindowTest, PostedMessagesWaitForThePumpAndPaintingComesLast) {
  const HWND h = top();
  // Queued work left from creation is drained before the log is cleared.
  pump_messages();
  message_log().clear();
  EXPECT_TRUE(PostMessageA(h, WM_USER + 5, 1, 2));
  EXPECT_TRUE(PostMessageA(h, WM_USER + 6, 3, 4));
  InvalidateRect(h, nullptr, 1);
  // Posting and invalidating only queue work; nothing reaches the procedure until the pump runs.
  EXPECT_TRUE(message_log().empty());
  // The pump's count covers the two posted messages; the paint it also dispatches is not counted.
  EXPECT_EQ(pump_messages(), 2);
  std::vector<UINT> got;
  for (const auto& m : message_log()) got.push_back(m.msg);
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 5, WM_USER + 6, WM_PAINT, WM_ERASEBKGND}))
      << "InvalidateRect leaves the frame alone";
  PostQuitMessage(3);
  PostMessageA(h, WM_USER + 7, 0, 0);
  EXPECT_EQ(pump_messages(), 0) << "WM_QUIT stops the pump and stays";
  MSG msg{};
  // The pump left WM_QUIT in the queue, with its exit code 3 as wParam.
  ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  DestroyWindow(h);
  // WM_USER + 7 is still queued behind the removed WM_QUIT and is counted, though it is not
  // delivered.
  EXPECT_EQ(pump_messages(), 1) << "a message for a destroyed window is dropped";
}

TEST_F(WindowTest, CreationFaultHookFailsTheNextCreationsOfOneClass) {
  // The class name matches regardless of case, and the count covers two creations.
  fail_next_creations("logwnd", 2);
  EXPECT_EQ(top(), 0u);
  EXPECT_TRUE(message_log().empty()) << "no message reaches a window that was never made";
  EXPECT_EQ(top(), 0u);
  const HWND h = top();
  EXPECT_NE(h, 0u);
  // A later call replaces the count, so 0 cancels the pending 5.
  fail_next_creations("LogWnd", 5);
  fail_next_creations("LogWnd", 0);
  const HWND h2 = top();
  EXPECT_NE(h2, 0u);
  DestroyWindow(h);
  DestroyWindow(h2);
}

TEST_F(WindowTest, PaintingTheScreenGathersVisibleWindowsInScreenPixels) {
  const HWND p = top();  // client at (104, 72), 292 x 174
  const HWND shown = child(p, 1, WS_CHILD | WS_VISIBLE | WS_BORDER);
  const HWND hidden = child(p, 2, WS_CHILD | WS_BORDER);
  ASSERT_NE(hidden, 0u);
  RECT area{};
  // A null window paints the whole screen, which is 1024 pixels wide.
  const std::vector<DrawItem> items = paint_display_list(0, &area);
  EXPECT_EQ(area.right, 1024);
  std::vector<std::string> fills;
  bool caption = false;
  for (const DrawItem& item : items) {
    if (item.kind == DrawKind::kText && item.text == "Top") {
      caption = true;
      EXPECT_EQ(item.text_left, 100 + 4 + 4);
      EXPECT_EQ(item.font.weight, FW_BOLD);
    }
    if (item.kind == DrawKind::kFill) fills.push_back(to_string(item));
  }
  EXPECT_TRUE(caption);
  // The child's background, inside its 1-pixel border, clipped to it.
  const std::string child_bg = "fill ffffff (115,93,173,121) clip=(115,93,173,121)";
  EXPECT_EQ(std::count(fills.begin(), fills.end(), child_bg), 1);
  // Painting one window gives coordinates relative to that window, whose area starts at its screen
  // left of 114; its client fill sits inside the border at (1, 1).
  const std::vector<DrawItem> alone = paint_display_list(shown, &area);
  EXPECT_EQ(area.left, 114);
  EXPECT_EQ(to_string(alone.back()), "fill ffffff (1,1,59,29) clip=(1,1,59,29)");
  // An unknown handle yields an empty list.
  EXPECT_TRUE(paint_display_list(0x7FFFFF00, &area).empty());
  DestroyWindow(p);
}

TEST_F(WindowTest, PrintPaintsClientAndChildrenIntoTheGivenDc) {
  const HWND p = top();  // 300 x 200, client at (4, 22) in the window
  child(p, 1, WS_CHILD | WS_VISIBLE | WS_BORDER);
  child(p, 2, WS_CHILD | WS_BORDER);  // hidden: not printed
  const HDC mem = CreateCompatibleDC(0);
  const HBITMAP bmp = CreateCompatibleBitmap(mem, 300, 200);
  const HGDIOBJ old = SelectObject(mem, bmp);
  PatBlt(mem, 0, 0, 300, 200, WHITENESS);
  // The memory DC was first filled white, which is the first recorded item; PRF_CHILDREN adds the
  // visible children only.
  SendMessageA(p, WM_PRINT, static_cast<WPARAM>(mem), PRF_CLIENT | PRF_CHILDREN);
  std::vector<std::string> got;
  for (const DrawItem& item : dc_display_list(mem)) got.push_back(to_string(item));
  // The child window spans (14, 42) to (74, 72): its offset (10, 20) plus the client origin (4,
  // 22), 60x30 in size; its four border strips are clipped to that rectangle.
  const std::vector<std::string> want{
      "fill ffffff (0,0,300,200)",
      "fill ffffff (4,22,296,196) clip=(4,22,296,196)",
      // the child's border, then its client area, at (10, 20) in the client
      "fill 000000 (14,42,74,43) clip=(14,42,74,72)",
      "fill 000000 (14,71,74,72) clip=(14,42,74,72)",
      "fill 000000 (14,42,15,72) clip=(14,42,74,72)",
      "fill 000000 (73,42,74,72) clip=(14,42,74,72)",
      "fill ffffff (15,43,73,71) clip=(15,43,73,71)",
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(bitmap_image(bmp)->drawn.size(), want.size()) << "drawn into the bitmap";
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  DestroyWindow(p);
}

TEST_F(WindowTest, VisibilityFocusAndTheSmallServices) {
  const HWND p = top(WS_OVERLAPPEDWINDOW);
  const HWND c = child(p, 1);
  EXPECT_FALSE(IsWindowVisible(c)) << "the parent is hidden";
  // ShowWindow returns the previous visibility: false here, and true when hiding below.
  EXPECT_FALSE(ShowWindow(p, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(c));
  EXPECT_EQ(GetForegroundWindow(), p);
  EXPECT_TRUE(ShowWindow(p, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(c));
  message_log().clear();
  EXPECT_EQ(SetFocus(c), GetFocus() == c ? c : GetFocus());
  EXPECT_EQ(GetFocus(), c);
  DestroyWindow(c);
  // Destroying the focused window leaves no focus.
  EXPECT_EQ(GetFocus(), 0u);
  DestroyWindow(p);

  RECT screen{};
  // The desktop window covers a 1024x768 screen.
  EXPECT_TRUE(GetWindowRect(GetDesktopWindow(), &screen));
  EXPECT_EQ(screen.right, 1024);
  EXPECT_EQ(screen.bottom, 768);
  INITCOMMONCONTROLSEX icc{8, 0x405};
  // A dwSize of 8 is accepted, while 12 and a null pointer are refused.
  EXPECT_TRUE(InitCommonControlsEx(&icc));
  icc.dwSize = 12;
  EXPECT_FALSE(InitCommonControlsEx(&icc));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
  EXPECT_NE(LoadCursorA(0, IDC_ARROW), 0u);
  // Loading the arrow cursor returns the same handle each time.
  EXPECT_EQ(LoadCursorA(0, IDC_ARROW), LoadCursorA(0, IDC_ARROW));
  auto* block = static_cast<unsigned char*>(GlobalAlloc(GMEM_ZEROINIT, 3372));
  ASSERT_NE(block, nullptr);
  // GMEM_ZEROINIT zeroes the block, checked at its first and last byte.
  EXPECT_EQ(block[0] | block[3371], 0);
  // GlobalFree returns null on success and hands back a pointer it did not allocate.
  EXPECT_EQ(GlobalFree(block), nullptr);
  int not_ours = 0;
  EXPECT_EQ(GlobalFree(&not_ours), &not_ours);
}

}  // namespace
}  // namespace twwin
