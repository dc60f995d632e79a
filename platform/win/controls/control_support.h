// What the control window procedures share: their state behind the window's
// extra bytes, notifications to the parent, text measuring, the few drawing
// strokes every control uses, and JSON for describe().
#pragma once

#include <string>
#include <string_view>

#include "platform/win/controls/layout.h"
#include "platform/win/twwin.h"

namespace twwin::controls {

inline constexpr BOOL kTrue = 1;
inline constexpr BOOL kFalse = 0;

// The state object lives behind a pointer at offset 0 of the extra bytes.
template <class State>
State* state_of(HWND hwnd) {
  return reinterpret_cast<State*>(GetWindowLongPtrA(hwnd, 0));
}
template <class State>
void attach_state(HWND hwnd, State* state) {
  SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
}
template <class State>
void free_state(HWND hwnd) {
  delete state_of<State>(hwnd);
  SetWindowLongPtrA(hwnd, 0, 0);
}

// A control's window procedure around its state: the state is made when
// WM_CREATE arrives (State(hwnd), before Handle sees the message) and freed
// after WM_NCDESTROY; messages outside that span get default processing.
template <class State, LRESULT (*Handle)(HWND, State&, UINT, WPARAM, LPARAM)>
LRESULT control_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) attach_state(hwnd, new State(hwnd));
  State* st = state_of<State>(hwnd);
  if (st == nullptr) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    free_state<State>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return Handle(hwnd, *st, msg, wp, lp);
}

DWORD style_of(HWND hwnd);
// WM_COMMAND (id, code) with the control's handle, to the parent.
LRESULT notify_parent(HWND hwnd, WORD code);

// Text in the control's font (WM_GETFONT, else the default GUI font).
SIZE text_size(HWND hwnd, std::string_view text);
HFONT control_font(HWND hwnd);

RECT to_rect(const models::Rect& r);
models::Rect from_rect(const RECT& r);
RECT client_rect(HWND hwnd);

void fill(HDC hdc, const RECT& r, int sys_color);
// A one-pixel 3D edge: raised (light top-left) or sunken (dark top-left).
void edge(HDC hdc, const RECT& r, bool raised);
void line(HDC hdc, int x0, int y0, int x1, int y1, int sys_color);
// Text in the control's font, transparent, in a system colour.
void text_at(HDC hdc, HWND hwnd, int x, int y, std::string_view text, int sys_color);

// JSON pieces (texts through twwin::json_quote).
std::string json_rect(const models::Rect& r);

// One JSON object, member by member.
class JsonObject {
 public:
  JsonObject& number(std::string_view key, long long value);
  JsonObject& flag(std::string_view key, bool value);
  JsonObject& text(std::string_view key, std::string_view value);
  JsonObject& rect(std::string_view key, const models::Rect& value);
  JsonObject& pair(std::string_view key, int a, int b);
  JsonObject& raw(std::string_view key, std::string_view json);
  std::string str() const { return body_ + "}"; }

 private:
  JsonObject& key(std::string_view key);
  std::string body_ = "{";
};

// A JSON array of what `to_json` makes of each item.
template <class Range, class ToJson>
std::string json_array(const Range& items, ToJson to_json) {
  std::string out = "[";
  for (const auto& item : items) {
    if (out.size() > 1) out += ',';
    out += to_json(item);
  }
  return out + "]";
}

// Copies text with a NUL into a caller's buffer of `size` bytes (size 0:
// nothing); returns the characters copied.
int copy_text(std::string_view text, char* buffer, int size);

}  // namespace twwin::controls
