// The layer's own state: one window table and one GDI object table per
// process. Not installed for users of the layer.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/twwin.h"

namespace twwin::detail {

// ---------------------------------------------------------------------------
// Text metrics (text_metrics.cpp).

enum class Face : std::uint8_t { kSans, kSerif, kMonospace };

struct FaceTable {
  const char* name;
  int units_per_em;
  int ascender;
  int descender;  // negative
  unsigned short advance[256];
};

const FaceTable& face_table(Face face);
Face face_for(const char* face_name, BYTE pitch_and_family);
// Em size in pixels for a LOGFONTA height (negative: em; positive: cell).
int em_for_height(Face face, LONG height);
int char_advance(Face face, int em, unsigned char byte);
int text_width(Face face, int em, const char* text, int count);
int font_ascent(Face face, int em);
int font_descent(Face face, int em);

// ---------------------------------------------------------------------------
// Handles and GDI objects (gdi.cpp).

HANDLE new_handle();

enum class ObjKind : std::uint8_t { kPen, kBrush, kFont, kBitmap, kRegion };

struct GdiObject {
  ObjKind kind;
  bool stock = false;
  // pen / brush
  int pen_style = PS_SOLID;
  int pen_width = 1;
  COLORREF color = 0;
  bool null_brush = false;
  // font
  LOGFONTA font{};
  // bitmap: shared with display-list snapshots, copied before it changes
  std::shared_ptr<BitmapImage> image;
  HDC selected_in = 0;
  // region
  RECT rect{};
  int select_count = 0;  // pens, brushes, fonts: DCs that hold it
};

GdiObject* gdi_object(HGDIOBJ handle);

struct Matrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

enum class DcKind : std::uint8_t { kClient, kWindow, kMemory, kScreen, kPrinter };

struct DcState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
  COLORREF text_color = 0;
  COLORREF bk_color = 0xFFFFFF;
  int bk_mode = OPAQUE;
  UINT align = TA_LEFT;
  int graphics_mode = GM_COMPATIBLE;
  int map_mode = MM_TEXT;
  SIZE window_ext{1, 1};
  SIZE viewport_ext{1, 1};
  POINT window_org{0, 0};
  POINT viewport_org{0, 0};
  Matrix world;
  POINT position{0, 0};  // current position (logical)
  POINT origin{0, 0};    // device offset of this DC's surface, applied last
  bool clipped = false;
  RECT clip{};  // device pixels, origin included
};

struct Dc {
  HDC handle = 0;
  DcKind kind = DcKind::kScreen;
  HWND window = 0;
  DcState state;
  std::vector<DcState> saved;
  std::vector<DrawItem> items;
  int width = kScreenWidth;  // surface (before the origin offset)
  int height = kScreenHeight;
  int dpi = kScreenDpi;  // LOGPIXELSX and LOGPIXELSY
};

Dc* dc_of(HDC handle);
// A DC over a surface of the given size; the caller owns it (delete_dc).
HDC new_dc(DcKind kind, HWND window, int width, int height);
void delete_dc(HDC handle);
// A printer DC is about to go (print/spooler.cpp): its unfinished job is
// dropped.
void printer_dc_deleted(HDC handle);
// Stock objects are made when the tables start.
void make_stock_objects();
// Moves the DC's device origin and narrows its clip to a device rectangle
// (relative to the new origin); used to print a window into another DC.
void offset_dc(HDC handle, int dx, int dy, const RECT& clip);

// ---------------------------------------------------------------------------
// Windows (window.cpp).

struct ClassRec {
  std::string name;
  ATOM atom = 0;
  HINSTANCE instance = 0;
  bool system = false;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0;
  int wnd_extra = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  ClassDescribeProc describe = nullptr;
  int windows = 0;
};

struct Window {
  HWND handle = 0;
  std::shared_ptr<ClassRec> cls;
  WNDPROC proc = nullptr;
  HWND parent = 0;             // child windows
  HWND owner = 0;              // top-level windows
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect{};                 // window rectangle: parent's client coordinates, or screen
  DWORD style = 0;
  DWORD ex_style = 0;
  LONG_PTR id = 0;
  LONG_PTR user_data = 0;
  HINSTANCE instance = 0;
  std::string text;
  std::vector<unsigned char> extra;
  HFONT font = 0;
  bool destroying = false;
  bool invalid = false;
  bool erase = false;
  bool frame_invalid = false;
  SIZE last_size{-1, -1};
  POINT last_pos{INT32_MIN, INT32_MIN};
  HDC paint_target = 0;  // set while the window prints into another DC
  HDC frame_target = 0;
  std::vector<DrawItem> last_client_paint;
  std::vector<DrawItem> last_frame_paint;
};

Window* window_of(HWND handle);
bool is_child(const Window& w);
// Frame thickness on each side (left, top, right, bottom), caption included.
RECT nonclient_insets(DWORD style, DWORD ex_style);
// The caption's close box in window coordinates; empty without WS_SYSMENU.
RECT close_box(const Window& w);
// Screen rectangle of the window and of its client area.
RECT screen_rect(const Window& w);
RECT client_screen_rect(const Window& w);
// Top-level windows in z-order, topmost first.
const std::vector<HWND>& top_levels();
HWND desktop_handle();
void ensure_started();

// Draws the non-client frame into a DC whose origin is the window's corner.
void draw_frame(HWND hwnd, HDC hdc);

// JSON text of a Windows-1252 string (bytes above 0x7F as \u00XX).
std::string json_text(std::string_view bytes);

}  // namespace twwin::detail
