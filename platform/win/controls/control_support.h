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

// JSON pieces.
std::string json_string(std::string_view text);
std::string json_rect(const models::Rect& r);
std::string json_rect(const RECT& r);

// Copies text with a NUL into a caller's buffer of `size` bytes (size 0:
// nothing); returns the characters copied.
int copy_text(std::string_view text, char* buffer, int size);

}  // namespace twwin::controls
