// The window layer: windows, classes, messages, drawing and text metrics, as
// the add-ons expect of the platform's window system, without a display.
// One shared library (libtwwin.so), so a process has exactly one window table.
//
// Adding a system class (a control that is always registered)
// -----------------------------------------------------------
// Write the control as an ordinary window procedure over this API
// (DefWindowProcA for what it does not handle, GetClientRect, SendMessageA to
// the parent, ...), and register it from a file compiled into libtwwin with a
// static registrar:
//
//   namespace {
//   LRESULT status_proc(HWND, UINT, WPARAM, LPARAM);
//   std::string status_describe(HWND);  // JSON object of the model, or ""
//   const twwin::SystemClassRegistrar kStatus{{"msctls_statusbar32", status_proc,
//       /*wnd_extra=*/sizeof(void*), /*style=*/0, /*background=*/COLOR_BTNFACE + 1,
//       status_describe}};
//   }
//
// The layer registers every such class when the window table starts, so the
// class exists before any CreateWindowExA. Keep the model's state behind a
// pointer in the window extra bytes (SetWindowLongPtrA at offset 0) or in a
// table keyed by HWND; free it on WM_NCDESTROY.
//
// Drawing: on WM_PAINT call BeginPaint, draw with the GDI calls of gdi.h on the
// DC it returns (client coordinates), then EndPaint. The same code serves
// WM_PRINT and the renderer: the layer hands BeginPaint the DC to draw into.
// The layer draws the non-client frame (borders, caption, client edge) itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/modules.h"
#include "platform/win/types.h"

namespace twwin {

// The virtual screen.
inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;
inline constexpr int kScreenDpi = 96;

// The instance handle that system classes are registered under.
HINSTANCE system_instance();

// ---------------------------------------------------------------------------
// System classes.

// Returns the class's model state as a JSON value (normally an object), or an
// empty string for none. Goes under "model" in describe().
using ClassDescribeProc = std::string (*)(HWND hwnd);

struct SystemClassInfo {
  const char* name;
  WNDPROC proc;
  int wnd_extra = 0;
  UINT style = 0;
  HBRUSH background = 0;  // a brush, or a system colour index + 1
  ClassDescribeProc describe = nullptr;
};

// Adds a system class. Before the window table starts the class is kept and
// registered at start; afterwards it is registered at once. Returns false when
// a system class of that name exists already.
bool add_system_class(const SystemClassInfo& info);

struct SystemClassRegistrar {
  explicit SystemClassRegistrar(const SystemClassInfo& info) { add_system_class(info); }
};

// Sets the describe callback of any registered class (system or not).
bool set_class_describe(const char* class_name, ClassDescribeProc describe);

// ---------------------------------------------------------------------------
// Classes and windows.

inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(IDC_ARROW_ID);

ATOM RegisterClassExA(const WNDCLASSEXA* cls);
BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE instance);  // name or MAKEINTATOM
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu_or_id,
                     HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
// Pointer-sized forms: GWLP_WNDPROC (use these to subclass), GWLP_USERDATA,
// and pointers in the extra bytes (offset + pointer size within the extra area).
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);

BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, client width, client height)
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL ClientToScreen(HWND hwnd, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND new_parent);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
// Children of a window in z-order (topmost first); 0 lists the top-level
// windows and popups.
std::vector<HWND> child_windows(HWND parent);

BOOL ShowWindow(HWND hwnd, int command);  // returns whether it was visible
BOOL IsWindowVisible(HWND hwnd);          // itself and every ancestor
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL UpdateWindow(HWND hwnd);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);        // client area; 0 gives the screen
HDC GetWindowDC(HWND hwnd);  // whole window including the frame
int ReleaseDC(HWND hwnd, HDC hdc);

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
void PostQuitMessage(int exit_code);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Dispatches every posted message (also those posted meanwhile) until the
// queue is empty; returns how many were dispatched. WM_QUIT stays queued.
int pump_messages();

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetDesktopWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND WindowFromPoint(POINT screen_point);  // deepest visible, enabled or not
BOOL GetCursorPos(POINT* point);
int GetSystemMetrics(int index);
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
void OutputDebugStringA(LPCSTR text);
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
HGLOBAL GlobalFree(HGLOBAL block);  // 0 on success
LPVOID GlobalLock(HGLOBAL block);   // the block's address; 0 for a block not ours
BOOL GlobalUnlock(HGLOBAL block);   // FALSE: no lock count is kept

// ---------------------------------------------------------------------------
// Tests, scripts and the screen.

// The next `count` creations of windows of the class fail (CreateWindowExA
// returns 0 before any message is sent); count 0 clears the hook.
void fail_next_creations(const char* class_name, int count);

// Simulated input. Points are screen coordinates; the *_window forms aim at
// the middle of the window's client area, or at a client point. Each returns
// false when no window is there (or the window is unknown). The messages are
// the platform's: WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP (to the window
// under the point, or to the capture), WM_KEYDOWN/WM_CHAR/WM_KEYUP to the
// focus. Posted messages are pumped after each action.
bool click(POINT screen_point);
bool click_window(HWND hwnd);
bool click_window(HWND hwnd, POINT client_point);
bool hover(POINT screen_point);
bool hover_window(HWND hwnd);
bool drag(POINT from, POINT to);
bool type_text(std::string_view text);             // to the focus window
bool type_text(HWND hwnd, std::string_view text);  // gives hwnd the focus first

// JSON description of a window and its descendants (0: every top-level window
// and popup), one object per window with class, handle, id, style, exStyle,
// rect (screen), text, visible, the class's model and children.
// An unknown window gives an empty string.
std::string describe(HWND hwnd);

// A Windows-1252 string as a JSON string literal (quotes included; bytes
// above 0x7E and control bytes as \u00XX), for describe callbacks.
std::string json_quote(std::string_view bytes);

// Renders a window with its descendants (0: the whole virtual screen with
// every visible top-level window and popup) to a PNG file, painting through
// the windows' own procedures. False with a reason in `error` when it cannot
// (a build without cairo cannot render at all).
bool render_available();
bool render_png(HWND hwnd, const std::string& path, std::string* error);

// The steps of render_png, for callers that time or keep them apart.
// The display list of a window with its descendants (0: the screen) in the
// picture's pixels; `area` gets the screen rectangle it covers. Works in every
// build.
std::vector<DrawItem> paint_display_list(HWND hwnd, RECT* area);
// Plays a display list onto a picture of the desktop colour: pixels
// 0x00RRGGBB, rows from the top. False without cairo.
bool play_display_list(const std::vector<DrawItem>& items, int width, int height,
                       std::vector<std::uint32_t>* pixels);
bool render_pixels(HWND hwnd, int* width, int* height, std::vector<std::uint32_t>* pixels);
bool write_png(const std::vector<std::uint32_t>& pixels, int width, int height,
               const std::string& path, std::string* error);

}  // namespace twwin
