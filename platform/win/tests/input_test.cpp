// Simulated input, hit testing and describe().
#include <gtest/gtest.h>

#include <string>

#include "platform/win/tests/test_support.h"
#include "platform/win/twwin.h"

namespace twwin {
namespace {

using wintest::message_log;
using wintest::test_instance;

// A system class with a model, as a control would register it.
LRESULT counter_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The window word at offset 0 counts button-up messages. A negative value makes hit testing
  // answer -1, which lets the point fall through to the window below.
  if (msg == WM_LBUTTONUP) SetWindowLongPtrA(hwnd, 0, GetWindowLongPtrA(hwnd, 0) + 1);
  if (msg == WM_NCHITTEST && GetWindowLongPtrA(hwnd, 0) < 0) return -1;  // see-through
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// The returned JSON object is what describe() embeds under "model" for windows of this class.
std::string counter_describe(HWND hwnd) {
  return "{\"clicks\":" + std::to_string(GetWindowLongPtrA(hwnd, 0)) + "}";
}

// The class is registered during static initialisation, before any test runs. Its extra size is
// sizeof(LONG_PTR), enough for the one word that counter_proc reads and writes at offset 0.
const SystemClassRegistrar kCounter{
    {"TestCounter", counter_proc, sizeof(LONG_PTR), 0, COLOR_BTNFACE + 1, counter_describe}};

class InputTest : public ::testing::Test {
 protected:
  // The log is cleared only after the creation messages have been pumped, so tests see just the
  // input they cause. The pane sits at (10, 10) inside the frame's client area with id 7.
  void SetUp() override {
    wintest::register_logging_class("LogWnd");
    // A framed window at (100, 50): client origin (104, 72).
    frame_ = CreateWindowExA(0, "LogWnd", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 300,
                             200, 0, 0, test_instance(), nullptr);
    pane_ = CreateWindowExA(WS_EX_CLIENTEDGE, "LogWnd", "Pane\xE9", WS_CHILD | WS_VISIBLE, 10, 10,
                            100, 50, frame_, static_cast<HMENU>(7), test_instance(), nullptr);
    pump_messages();
    message_log().clear();
  }
  void TearDown() override {
    // A test that closes the frame sets frame_ to 0, so that it is not destroyed twice.
    if (frame_ != 0) DestroyWindow(frame_);
  }
  // Keeps, in log order, only the mouse and keyboard messages sent to h.
  std::vector<wintest::Logged> input_to(HWND h) {
    std::vector<wintest::Logged> out;
    for (const auto& m : message_log()) {
      if (m.hwnd == h && (m.msg == WM_MOUSEMOVE || m.msg == WM_LBUTTONDOWN ||
                          m.msg == WM_LBUTTONUP || m.msg == WM_MOUSELEAVE || m.msg == WM_CHAR ||
                          m.msg == WM_KEYDOWN || m.msg == WM_KEYUP)) {
        out.push_back(m);
      }
    }
    return out;
  }
  HWND frame_ = 0;
  HWND pane_ = 0;
};

TEST_F(InputTest, ClickSendsMoveDownAndUpInClientCoordinatesOfTheWindowUnderIt) {
  // The pane's client area starts at (104 + 10 + 2, 72 + 10 + 2).
  EXPECT_EQ(WindowFromPoint(POINT{120, 90}), pane_);
  // x 110 is inside the frame's client area but left of the pane, which starts at x 114.
  EXPECT_EQ(WindowFromPoint(POINT{110, 75}), frame_);
  EXPECT_EQ(WindowFromPoint(POINT{110, 55}), frame_) << "the caption";
  // A point outside every window gives a null handle.
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), 0u);
  ASSERT_TRUE(click(POINT{120, 90}));
  const auto got = input_to(pane_);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].msg, WM_MOUSEMOVE);
  EXPECT_EQ(got[1].msg, WM_LBUTTONDOWN);
  EXPECT_EQ(got[1].wp, MK_LBUTTON);
  // The client offset is (120 - 116, 90 - 84) = (4, 6). The pane's client origin is its window
  // origin (114, 82) plus the 2-pixel client edge.
  EXPECT_EQ(got[1].lp, MAKELPARAM(4, 6));
  EXPECT_EQ(got[2].msg, WM_LBUTTONUP);
  // Input goes only to the deepest window under the point, never also to its parent.
  EXPECT_TRUE(input_to(frame_).empty());
  EXPECT_FALSE(click(POINT{5, 5})) << "nothing there";

  message_log().clear();
  // Here the point is in the pane's client coordinates, so (0, 0) arrives unchanged.
  EXPECT_TRUE(click_window(pane_, POINT{0, 0}));
  EXPECT_EQ(input_to(pane_).back().lp, MAKELPARAM(0, 0));
  EnableWindow(pane_, 0);
  message_log().clear();
  // click_window still reports success, yet the disabled pane receives none of the messages.
  EXPECT_TRUE(click_window(pane_));
  EXPECT_TRUE(input_to(pane_).empty()) << "a disabled window gets no mouse input";
}

TEST_F(InputTest, AClickOnTheCloseBoxClosesTheWindowAsTheSystemMenuWould) {
  // The box: 14 x 14 at the caption's right, 2 pixels in: x 380..393, y 56..69.
  message_log().clear();
  // A caption click sends only the non-client button messages, so the frame survives.
  EXPECT_TRUE(click(POINT{200, 60})) << "the caption itself does nothing";
  EXPECT_TRUE(IsWindow(frame_));
  ASSERT_TRUE(click(POINT{386, 62}));
  EXPECT_FALSE(IsWindow(frame_));
  std::vector<UINT> got;
  for (const auto& m : message_log()) {
    if (m.hwnd == frame_ && (m.msg == WM_NCLBUTTONDOWN || m.msg == WM_NCLBUTTONUP ||
                             m.msg == WM_SYSCOMMAND || m.msg == WM_CLOSE)) {
      got.push_back(m.msg);
      if (m.msg == WM_SYSCOMMAND) EXPECT_EQ(m.wp, SC_CLOSE);
    }
  }
  // The first pair comes from the caption click. The close box adds WM_SYSCOMMAND with SC_CLOSE,
  // which leads to WM_CLOSE and destruction.
  EXPECT_EQ(got, (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDOWN,
                                    WM_NCLBUTTONUP, WM_SYSCOMMAND, WM_CLOSE}));
  frame_ = 0;
}

TEST_F(InputTest, HoverLeavingAWindowTellsItAndSeeThroughWindowsAreSkipped) {
  // Hovering over the pane and then over a point in the frame's client area gives the pane a move
  // and then a leave, while the frame gets the later move.
  hover(POINT{120, 90});
  hover(POINT{300, 200});
  const auto pane = input_to(pane_);
  ASSERT_EQ(pane.size(), 2u);
  EXPECT_EQ(pane[1].msg, WM_MOUSELEAVE);
  EXPECT_EQ(input_to(frame_).back().msg, WM_MOUSEMOVE);

  // A popup that answers HTTRANSPARENT lets the point reach what lies below.
  const HWND tip = CreateWindowExA(WS_EX_TOOLWINDOW, "TestCounter", "", WS_POPUP | WS_VISIBLE, 110,
                                   80, 50, 20, frame_, 0, 0, nullptr);
  // The popup is placed in screen coordinates and covers (120, 90), so it is found before the
  // pane.
  ASSERT_NE(tip, 0u);
  EXPECT_EQ(WindowFromPoint(POINT{120, 90}), tip);
  // A negative click count makes counter_proc answer -1 to WM_NCHITTEST.
  SetWindowLongPtrA(tip, 0, -1);
  EXPECT_EQ(WindowFromPoint(POINT{120, 90}), pane_);
  DestroyWindow(tip);
}

TEST_F(InputTest, TypingGoesToTheFocusAndDragFollowsTheCapture) {
  // Without a focus window there is nowhere to send the keys, so type_text fails.
  EXPECT_FALSE(type_text("x")) << "no focus";
  ASSERT_TRUE(type_text(pane_, "a\n"));
  const auto keys = input_to(pane_);
  // Each character sends key down, character and key up. 'a' goes out as virtual key 'A' with
  // character 'a'; '\n' goes out as VK_RETURN with character '\r'.
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(keys[0].msg, WM_KEYDOWN);
  EXPECT_EQ(keys[0].wp, static_cast<WPARAM>('A'));
  EXPECT_EQ(keys[1].msg, WM_CHAR);
  EXPECT_EQ(keys[1].wp, static_cast<WPARAM>('a'));
  EXPECT_EQ(keys[4].wp, static_cast<WPARAM>('\r'));
  EXPECT_EQ(keys[3].wp, VK_RETURN);

  message_log().clear();
  SetCapture(pane_);
  ASSERT_TRUE(drag(POINT{120, 90}, POINT{320, 190}));
  const auto moves = input_to(pane_);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().msg, WM_LBUTTONUP);
  // While the pane holds the capture it gets the release at (320 - 116, 190 - 84) = (204, 106),
  // even though that point lies outside it.
  EXPECT_EQ(moves.back().lp, MAKELPARAM(204, 106)) << "outside, but captured";
  ReleaseCapture();
}

TEST_F(InputTest, DescribeGivesTheTreeWithEachClassModel) {
  const HWND counter = CreateWindowExA(0, "TestCounter", "Count", WS_CHILD | WS_VISIBLE, 0, 100, 40,
                                       20, frame_, static_cast<HMENU>(9), 0, nullptr);
  click_window(counter);
  click_window(counter);
  // Hiding the pane clears its visible bit, so its style becomes plain 1073741824 and its
  // "visible" is false.
  ShowWindow(pane_, SW_HIDE);
  const std::string want =
      "{\"class\":\"LogWnd\",\"handle\":" + std::to_string(frame_) +
      ",\"id\":0,\"style\":282001408,\"exStyle\":0,\"rect\":[100,50,400,250],\"text\":\"Frame\","
      "\"visible\":true,\"children\":["
      "{\"class\":\"LogWnd\",\"handle\":" +
      std::to_string(pane_) +
      ",\"id\":7,\"style\":1073741824,\"exStyle\":512,\"rect\":[114,82,214,132],"
      "\"text\":\"Pane\\u00e9\",\"visible\":false,\"children\":[]},"
      "{\"class\":\"TestCounter\",\"handle\":" +
      std::to_string(counter) +
      ",\"id\":9,\"style\":1342177280,\"exStyle\":0,\"rect\":[104,172,144,192],"
      "\"text\":\"Count\",\"visible\":true,\"model\":{\"clicks\":2},\"children\":[]}]}";
  EXPECT_EQ(describe(frame_), want);
  const std::string screen = describe(0);
  // describe(0) starts with the screen size and nests each top-level tree, the frame's included.
  EXPECT_EQ(screen.rfind("{\"width\":1024,\"height\":768,\"windows\":[", 0), 0u);
  EXPECT_NE(screen.find(want), std::string::npos);
  // A handle no window has gives an empty string.
  EXPECT_EQ(describe(0x7FFFFF00), "");
  // The name differs from "TestCounter" only in case and is still refused, so class names are
  // compared without regard to case.
  EXPECT_FALSE(add_system_class({"testcounter", counter_proc}))
      << "a system class of that name exists";
}

TEST(RenderAvailability, ABuildWithoutCairoSaysItCannotRender) {
  // render_available() follows the build flag. Without rendering support, render_png fails and
  // explains why, instead of writing a file.
  EXPECT_EQ(render_available(), TWWIN_RENDERS != 0);
  if (TWWIN_RENDERS == 0) {
    std::string error;
    EXPECT_FALSE(render_png(0, "/tmp/never-written.png", &error));
    EXPECT_NE(error.find("cannot render"), std::string::npos);
  }
}

}  // namespace
}  // namespace twwin
