/*
 * Gives the control window procedures their shared plumbing: the window style, WM_COMMAND
 * notifications to the parent, text measured and drawn in the control's font, one-pixel lines and
 * edges in system colours, conversion between RECT and models::Rect, and JSON built member by
 * member. The helpers that select a font or pen into a DC select the previous object back before
 * returning. text_at leaves its background mode, text colour and alignment set on the DC.
 */
#include "platform/win/controls/control_support.h"

#include <algorithm>
#include <cstring>

namespace twwin::controls {

DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

LRESULT notify_parent(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  // Without a parent nothing is sent and 0 comes back.
  if (parent == 0) return 0;
  // The id is cut to 16 bits so it fits the low word of wParam, beside the code in the high word.
  auto id = static_cast<WORD>(GetWindowLongA(hwnd, GWL_ID));
  return SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), static_cast<LPARAM>(hwnd));
}

HFONT control_font(HWND hwnd) {
  auto font = static_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
  return font != 0 ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

SIZE text_size(HWND hwnd, std::string_view text) {
  SIZE size{0, 0};
  HDC hdc = GetDC(hwnd);
  if (hdc == 0) return size;
  HGDIOBJ old = SelectObject(hdc, control_font(hwnd));
  // Empty text has no extent, so only the height is taken, from the font's tmHeight, and the width
  // stays 0.
  if (text.empty()) {
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    size.cy = tm.tmHeight;
  } else {
    GetTextExtentPointA(hdc, text.data(), static_cast<int>(text.size()), &size);
  }
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  return size;
}

RECT to_rect(const models::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
models::Rect from_rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

RECT client_rect(HWND hwnd) {
  RECT r{0, 0, 0, 0};
  GetClientRect(hwnd, &r);
  return r;
}

void fill(HDC hdc, const RECT& r, int sys_color) { FillRect(hdc, &r, GetSysColorBrush(sys_color)); }

void line(HDC hdc, int x0, int y0, int x1, int y1, int sys_color) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(sys_color));
  HGDIOBJ old = SelectObject(hdc, pen);
  MoveToEx(hdc, x0, y0, nullptr);
  LineTo(hdc, x1, y1);
  SelectObject(hdc, old);
  DeleteObject(pen);
}

void edge(HDC hdc, const RECT& r, bool raised) {
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  int light = raised ? COLOR_3DHILIGHT : COLOR_3DSHADOW;
  int dark = raised ? COLOR_3DSHADOW : COLOR_3DHILIGHT;
  // Right and bottom are exclusive, so the edges sit at right - 1 and bottom - 1; for {0,0,10,5}
  // the light lines run (0,4)-(0,0)-(9,0) and the dark ones (9,0)-(9,4)-(0,4).
  line(hdc, r.left, r.bottom - 1, r.left, r.top, light);
  line(hdc, r.left, r.top, r.right - 1, r.top, light);
  line(hdc, r.right - 1, r.top, r.right - 1, r.bottom - 1, dark);
  line(hdc, r.right - 1, r.bottom - 1, r.left, r.bottom - 1, dark);
}

void text_at(HDC hdc, HWND hwnd, int x, int y, std::string_view text, int sys_color) {
  if (text.empty()) return;
  HGDIOBJ old = SelectObject(hdc, control_font(hwnd));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(sys_color));
  SetTextAlign(hdc, TA_LEFT);
  TextOutA(hdc, x, y, text.data(), static_cast<int>(text.size()));
  SelectObject(hdc, old);
}

std::string json_rect(const models::Rect& r) {
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + "]";
}
JsonObject& JsonObject::key(std::string_view key) {
  // body_ starts as "{", so more than one character means a member is already written and the next
  // key needs a comma before it.
  if (body_.size() > 1) body_ += ',';
  body_ += json_quote(key);
  body_ += ':';
  return *this;
}
JsonObject& JsonObject::number(std::string_view k, long long value) {
  key(k).body_ += std::to_string(value);
  return *this;
}
JsonObject& JsonObject::flag(std::string_view k, bool value) {
  key(k).body_ += value ? "true" : "false";
  return *this;
}
JsonObject& JsonObject::text(std::string_view k, std::string_view value) {
  key(k).body_ += json_quote(value);
  return *this;
}
JsonObject& JsonObject::rect(std::string_view k, const models::Rect& value) {
  key(k).body_ += json_rect(value);
  return *this;
}
JsonObject& JsonObject::pair(std::string_view k, int a, int b) {
  key(k).body_ += "[" + std::to_string(a) + "," + std::to_string(b) + "]";
  return *this;
}
JsonObject& JsonObject::raw(std::string_view k, std::string_view json) {
  key(k).body_ += json;
  return *this;
}

int copy_text(std::string_view text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // One byte is kept for the NUL: "hello" into a buffer of size 4 copies "hel", puts the NUL at
  // index 3 and returns 3.
  int n = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

}  // namespace twwin::controls
