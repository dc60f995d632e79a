// Simulated input: the messages a person's mouse and keyboard would cause.
#include <cctype>

#include "platform/win/internal.h"

namespace twwin {
namespace detail {
namespace {

HWND g_hover = 0;  // the window the cursor was last over
POINT g_cursor{0, 0};

LPARAM screen_lparam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

bool contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The topmost visible window at the point among `list` and their children;
// windows answering HTTRANSPARENT (tips) let the point through.
HWND hit(const std::vector<HWND>& list, POINT p) {
  for (HWND h : list) {
    const Window* w = window_of(h);
    if (w == nullptr || (w->style & WS_VISIBLE) == 0 || !contains(screen_rect(*w), p)) continue;
    if (SendMessageA(h, WM_NCHITTEST, 0, screen_lparam(p)) == HTTRANSPARENT) {
      continue;
    }
    if ((w = window_of(h)) == nullptr) continue;
    if (contains(client_screen_rect(*w), p)) {
      if (const HWND inner = hit(w->children, p)) return inner;
    }
    return h;
  }
  return 0;
}

LPARAM client_point(HWND h, POINT screen) {
  POINT p = screen;
  ScreenToClient(h, &p);
  return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// Where mouse messages for the point go: the capture, else the window under
// it when that is enabled and the point is in its client area.
HWND mouse_target(POINT p) {
  if (const HWND cap = GetCapture()) return cap;
  const HWND h = WindowFromPoint(p);
  const Window* w = window_of(h);
  if (w == nullptr || !IsWindowEnabled(h) || !contains(client_screen_rect(*w), p)) return 0;
  return h;
}

void move_to(POINT p, WPARAM buttons) {
  g_cursor = p;
  const HWND under = WindowFromPoint(p);
  if (g_hover != 0 && g_hover != under && GetCapture() != g_hover) {
    SendMessageA(g_hover, WM_MOUSELEAVE, 0, 0);
  }
  g_hover = under;
  if (const HWND target = mouse_target(p)) {
    SendMessageA(target, WM_MOUSEMOVE, buttons, client_point(target, p));
  }
  pump_messages();
}

bool window_point(HWND hwnd, POINT client, POINT* screen) {
  if (window_of(hwnd) == nullptr) return false;
  *screen = client;
  return ClientToScreen(hwnd, screen) != 0;
}

bool window_middle(HWND hwnd, POINT* screen) {
  RECT r;
  if (!GetClientRect(hwnd, &r)) return false;
  return window_point(hwnd, POINT{r.right / 2, r.bottom / 2}, screen);
}

WPARAM virtual_key(unsigned char c) {
  if (c == '\n' || c == '\r') return VK_RETURN;
  if (c == '\b') return VK_BACK;
  if (c == '\t') return VK_TAB;
  if (c == 0x1B) return VK_ESCAPE;
  if (std::isalnum(c) != 0 && c < 0x80) return static_cast<WPARAM>(std::toupper(c));
  if (c == ' ') return 0x20;
  return 0;
}

}  // namespace
}  // namespace detail

using namespace detail;

HWND WindowFromPoint(POINT screen_point) { return hit(top_levels(), screen_point); }

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return 0;
  *point = g_cursor;
  return 1;
}

bool hover(POINT p) {
  move_to(p, 0);
  return WindowFromPoint(p) != 0;
}

bool hover_window(HWND hwnd) {
  POINT p;
  return window_middle(hwnd, &p) && hover(p);
}

namespace {

// The window whose frame (caption, close box, border) is at the point, when
// no capture takes the mouse; its hit-test code in `code`.
HWND frame_target(POINT p, LRESULT* code) {
  if (GetCapture() != 0) return 0;
  const HWND h = WindowFromPoint(p);
  const Window* w = window_of(h);
  if (w == nullptr || !IsWindowEnabled(h) || contains(client_screen_rect(*w), p)) return 0;
  *code = SendMessageA(h, WM_NCHITTEST, 0, screen_lparam(p));
  return h;
}

// Moves there and presses the button; false when no window is there.
bool press(POINT p) {
  move_to(p, 0);
  const HWND under = WindowFromPoint(p);
  if (under == 0) return false;
  SetForegroundWindow(under);
  LRESULT code = 0;
  if (const HWND down = mouse_target(p)) {
    SendMessageA(down, WM_LBUTTONDOWN, MK_LBUTTON, client_point(down, p));
  } else if (const HWND frame = frame_target(p, &code)) {
    SendMessageA(frame, WM_NCLBUTTONDOWN, static_cast<WPARAM>(code), screen_lparam(p));
  }
  pump_messages();
  return true;
}

void release(POINT p) {
  LRESULT code = 0;
  if (const HWND up = mouse_target(p)) {
    SendMessageA(up, WM_LBUTTONUP, 0, client_point(up, p));
  } else if (const HWND frame = frame_target(p, &code)) {
    SendMessageA(frame, WM_NCLBUTTONUP, static_cast<WPARAM>(code), screen_lparam(p));
  }
  pump_messages();
}

}  // namespace

bool click(POINT p) {
  if (!press(p)) return false;
  release(p);
  return true;
}

bool click_window(HWND hwnd) {
  POINT p;
  return window_middle(hwnd, &p) && click(p);
}

bool click_window(HWND hwnd, POINT client) {
  POINT p;
  return window_point(hwnd, client, &p) && click(p);
}

bool drag(POINT from, POINT to) {
  if (!press(from)) return false;
  constexpr int kSteps = 4;
  for (int i = 1; i <= kSteps; ++i) {
    const POINT p{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps};
    move_to(p, MK_LBUTTON);
  }
  release(to);
  return true;
}

bool type_text(std::string_view text) {
  for (const char ch : text) {
    const HWND focus = GetFocus();
    if (focus == 0) return false;
    const auto c = static_cast<unsigned char>(ch);
    const WPARAM vk = virtual_key(c);
    SendMessageA(focus, WM_KEYDOWN, vk, 1);
    SendMessageA(focus, WM_CHAR, c == '\n' ? '\r' : c, 1);
    SendMessageA(focus, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    pump_messages();
  }
  return GetFocus() != 0 || text.empty();
}

bool type_text(HWND hwnd, std::string_view text) {
  if (window_of(hwnd) == nullptr) return false;
  SetFocus(hwnd);
  return type_text(text);
}

}  // namespace twwin
