// Drawing: device contexts, GDI objects and the display list every DC keeps.
//
// Nothing is rasterised while drawing. Each drawing call appends a DrawItem to
// its DC's display list with coordinates in device pixels (after the mapping
// mode and the world transform), the selected font, colours, alignment and
// clip; the renderer (twwin.h, render_png) plays those lists, and tests read
// them directly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace twwin {

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Text alignment.
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

// Graphics and mapping modes.
inline constexpr int GM_COMPATIBLE = 1;
inline constexpr int GM_ADVANCED = 2;
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

// ModifyWorldTransform.
inline constexpr DWORD MWT_IDENTITY = 1;
inline constexpr DWORD MWT_LEFTMULTIPLY = 2;
inline constexpr DWORD MWT_RIGHTMULTIPLY = 3;

// Region results (GetClipBox, IntersectClipRect, SelectClipRgn).
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// ExtTextOutA.
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// DrawTextA.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;

// Raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Font weights, pitch and family (LOGFONTA.lfPitchAndFamily: pitch in the low
// two bits, family in the high four).
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;

// GetDeviceCaps.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// GetObjectType.
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
inline constexpr DWORD OBJ_MEMDC = 10;

// ---------------------------------------------------------------------------
// The display list.

enum class DrawKind : std::uint8_t {
  kText,       // text at `origin` (the reference point after alignment rules)
  kFill,       // solid fill of `rect` with `fill_color` (FillRect, PatBlt,
               // ETO_OPAQUE, DrawTextA never)
  kRectangle,  // Rectangle: outline with the pen, inside with the brush
  kLine,       // LineTo: from `from` to `to` with the pen
  kBlit,       // BitBlt/StretchBlt: `source` pixels `src` into `rect`
};

struct DrawItem;

// What a bitmap holds: its pixels as 0x00RRGGBB, row by row from the top,
// plus what was drawn into it through a memory DC, in device pixels of the
// bitmap, played over the pixels.
struct BitmapImage {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 32;
  std::vector<std::uint32_t> pixels;
  std::vector<DrawItem> drawn;
};

struct DrawFont {
  std::string face;  // as asked for
  int height = 0;    // character height in device pixels (em size)
  LONG weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  BYTE pitch_and_family = 0;
};

struct DrawItem {
  DrawKind kind = DrawKind::kFill;
  RECT rect{};   // kFill, kRectangle, kBlit destination; kText: opaque box
                 // of ExtTextOutA/ETO_OPAQUE or the text's own box
  POINT from{};  // kLine start
  POINT to{};    // kLine end
  // When the world transform rotates or shears, the four device corners of a
  // rectangle or fill (rect is then their bounding box).
  bool quad = false;
  POINT corners[4]{};
  POINT origin{};             // kText: the reference point as given, in device pixels
  int text_left = 0;          // kText: x of the first glyph's cell after alignment
  int text_top = 0;           // kText: y of the top of the text cell after alignment
  std::string text;           // kText: the bytes (Windows-1252)
  std::vector<int> advances;  // kText: device advance of each byte
  DrawFont font;
  COLORREF text_color = 0;
  COLORREF bk_color = 0xFFFFFF;
  int bk_mode = OPAQUE;
  UINT align = TA_LEFT;  // SetTextAlign value for TextOutA/ExtTextOutA
  UINT options = 0;      // ExtTextOutA options or DrawTextA format
  COLORREF pen_color = 0;
  int pen_width = 1;
  int pen_style = PS_SOLID;
  COLORREF fill_color = 0;                    // brush colour (kRectangle, kFill)
  bool null_brush = false;                    // kRectangle: the brush draws nothing
  DWORD rop = 0;                              // kFill from PatBlt, kBlit
  bool clipped = false;                       // false: no clip beyond the DC's own surface
  RECT clip{};                                // device pixels
  RECT src{};                                 // kBlit: source rectangle in the source bitmap
  std::shared_ptr<const BitmapImage> source;  // kBlit: snapshot of the source
};

// One line per item, stable and readable, for tests and debugging:
//   text (12,4) "Ready" face=MS Sans Serif h=11 fg=000000 bk=transparent align=0 clip=(0,0,80,20)
std::string to_string(const DrawItem& item);
// The same as one JSON object ("kind", "rect", and per kind its points, text,
// font, colours; "clip" when clipped), for records kept in files.
std::string to_json(const DrawItem& item);

// The items a DC has recorded so far (empty for an unknown DC).
std::vector<DrawItem> dc_display_list(HDC hdc);

// What the window drew through BeginPaint/EndPaint the last time it painted
// its client area (client coordinates), and the non-client frame the layer
// drew around it (window coordinates).
std::vector<DrawItem> last_paint(HWND hwnd);

// The bitmap's content: pixels as created or loaded, plus what has been drawn
// into it. Null for a handle that is no bitmap.
std::shared_ptr<const BitmapImage> bitmap_image(HBITMAP bitmap);

// ---------------------------------------------------------------------------
// Entry points.

HGDIOBJ GetStockObject(int index);
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontIndirectA(const LOGFONTA* font);
// bits: rows of `width` pixels in the given depth, top row first, each row
// padded to 16 bits; 1-bit pixels are black (0) or white (1); 24- and 32-bit
// pixels are blue, green, red (, unused). Null bits give a black bitmap.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
int GetObjectA(HGDIOBJ object, int size, LPVOID out);
DWORD GetObjectType(HGDIOBJ object);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);
int GetDeviceCaps(HDC hdc, int index);

int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);

int SetGraphicsMode(HDC hdc, int mode);
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL SetWorldTransform(HDC hdc, const XFORM* xform);
BOOL ModifyWorldTransform(HDC hdc, const XFORM* xform, DWORD mode);
BOOL GetWorldTransform(HDC hdc, XFORM* xform);
BOOL LPtoDP(HDC hdc, POINT* points, int count);

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC hdc, HRGN region);
int GetClipBox(HDC hdc, RECT* rect);

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                 const INT* dx);
int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);
BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int count, SIZE* size);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
BOOL LineTo(HDC hdc, int x, int y);
// brush: a brush handle, or a system colour index + 1.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop);
BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop);

int MulDiv(int number, int numerator, int denominator);
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

}  // namespace twwin
