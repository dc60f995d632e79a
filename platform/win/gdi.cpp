// Device contexts, GDI objects and the display lists they record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/win/internal.h"

namespace twwin {
namespace detail {
namespace {

// Records drawing commands instead of painting pixels: global tables own every GDI object and
// device context by handle, and drawing calls turn the DC's current state into DrawItem entries
// kept in per-DC display lists. Objects and DCs take handles from one counter that never reuses a
// value, so a handle names at most one object or one DC. Each drawing call builds an item with
// base_item, maps its logical coordinates to device pixels through the world transform, the
// mapping mode and the DC origin, then passes it to record. A memory DC also copies each item into
// its selected bitmap's image, and a blit shares that image. Selection counts, selected_in and the
// SaveDC stack decide when DeleteObject may erase an object. new_dc selects the pen, brush and
// font from the stock table, so it reads whatever make_stock_objects has stored there.
struct GdiTables {
  // Owns each object; erasing an entry destroys the object. Lookups go through gdi_object and
  // object_of.
  std::unordered_map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
  std::unordered_map<HDC, std::unique_ptr<Dc>> dcs;
  // Indexed by the stock-object constant. Slots that make_stock_objects does not fill stay 0, and
  // GetStockObject returns that 0.
  HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
  HBITMAP stock_bitmap = 0;  // the 1x1 bitmap a new memory DC holds
  // One stock brush per system colour index, built in make_stock_objects with the matching
  // kSysColors entry.
  HBRUSH sys_brushes[COLOR_INFOBK + 1] = {};
};

// A function-local static is built on first use, so code in other files can reach the tables
// during their own static start-up.
GdiTables& tables() {
  static GdiTables t;
  return t;
}

// Starts far above 1..COLOR_INFOBK+1, the small values that brush_color reads as system colour
// indices, so a real brush handle is never taken for one.
HANDLE g_next_handle = 0x10000;

// Indexed by COLOR_* value. GetSysColor reads it directly, and brush_color reads it at brush value
// minus one.
constexpr COLORREF kSysColors[COLOR_INFOBK + 1] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(223, 223, 223),  // 3-D light
    RGB(0, 0, 0),        // tip text
    RGB(255, 255, 225),  // tip background
};

// On exhausted handles this returns 0 and obj is destroyed when the unique_ptr goes out of scope,
// so callers see creation fail without leaking.
HGDIOBJ add_object(std::unique_ptr<GdiObject> obj) {
  const HGDIOBJ h = new_handle();
  if (h == 0) return 0;
  tables().objects.emplace(h, std::move(obj));
  return h;
}

// Lookup plus a kind check: a handle of the wrong kind gives null, so a font handle held in the
// pen slot is simply ignored by base_item.
GdiObject* object_of(HGDIOBJ h, ObjKind kind) {
  GdiObject* o = gdi_object(h);
  return o != nullptr && o->kind == kind ? o : nullptr;
}

// Widths below 1 become 1, and the colour keeps only its low 24 bits, the red, green and blue
// bytes.
HGDIOBJ make_pen(int style, int width, COLORREF color, bool stock) {
  auto o = std::make_unique<GdiObject>();
  o->kind = ObjKind::kPen;
  o->pen_style = style;
  o->pen_width = width < 1 ? 1 : width;
  o->color = color & 0xFFFFFF;
  o->stock = stock;
  return add_object(std::move(o));
}

HGDIOBJ make_brush(COLORREF color, bool null_brush, bool stock) {
  auto o = std::make_unique<GdiObject>();
  o->kind = ObjKind::kBrush;
  o->color = color & 0xFFFFFF;
  o->null_brush = null_brush;
  o->stock = stock;
  return add_object(std::move(o));
}

// The forced terminator keeps later reads of lfFaceName inside the array even when the caller
// filled every byte.
HGDIOBJ make_font(const LOGFONTA& lf, bool stock) {
  auto o = std::make_unique<GdiObject>();
  o->kind = ObjKind::kFont;
  o->font = lf;
  o->font.lfFaceName[LF_FACESIZE - 1] = '\0';
  o->stock = stock;
  return add_object(std::move(o));
}

// Starts from a zeroed LOGFONTA; snprintf truncates a long face name to fit and always terminates
// it.
LOGFONTA logfont(const char* face, LONG height, LONG weight, BYTE pitch_family) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = pitch_family;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  return lf;
}

// The image is held through a shared_ptr so blit items and bitmap_image callers can share it;
// record copies it before drawing into it while anyone else holds it.
HBITMAP make_bitmap(int width, int height, int bpp, std::vector<std::uint32_t> pixels, bool stock) {
  auto o = std::make_unique<GdiObject>();
  o->kind = ObjKind::kBitmap;
  o->stock = stock;
  o->image = std::make_shared<BitmapImage>();
  o->image->width = width;
  o->image->height = height;
  o->image->bits_per_pixel = bpp;
  o->image->pixels = std::move(pixels);
  return add_object(std::move(o));
}

// --- Coordinates --------------------------------------------------------

struct DPoint {
  // Kept in double precision until round_coord, so chained mappings round only once.
  double x;
  double y;
};

// Only the isotropic and anisotropic modes use the extents; every other mode maps with a scale of
// 1.
bool scaled_mode(const DcState& s) {
  return s.map_mode == MM_ANISOTROPIC || s.map_mode == MM_ISOTROPIC;
}

// Viewport extent over window extent: a viewport of 200 and a window of 100 give 2.0. set_extent
// rejects zero extents, so this divides only by values it accepted.
double scale_x(const DcState& s) {
  return scaled_mode(s) ? static_cast<double>(s.viewport_ext.cx) / s.window_ext.cx : 1.0;
}
double scale_y(const DcState& s) {
  return scaled_mode(s) ? static_cast<double>(s.viewport_ext.cy) / s.window_ext.cy : 1.0;
}

// Order matters: world transform first (advanced mode only, as a row vector times the matrix),
// then window-to-viewport mapping, then the DC origin. Example with no world transform:
// window_org.x 10, scale 2, viewport_org.x 5, origin.x 100 maps x 20 to (20-10)*2+5+100 = 125.
DPoint to_device(const DcState& s, double x, double y) {
  if (s.graphics_mode == GM_ADVANCED) {
    const Matrix& m = s.world;
    const double wx = x * m.m11 + y * m.m21 + m.dx;
    const double wy = x * m.m12 + y * m.m22 + m.dy;
    x = wx;
    y = wy;
  }
  x = (x - s.window_org.x) * scale_x(s) + s.viewport_org.x + s.origin.x;
  y = (y - s.window_org.y) * scale_y(s) + s.viewport_org.y + s.origin.y;
  return {x, y};
}

// Inverse of to_device; false when the transform cannot be inverted.
bool to_logical(const DcState& s, double x, double y, DPoint* out) {
  // Undoes to_device in reverse order. With the numbers from to_device, 125 goes back to
  // (125-100-5)/2+10 = 20.
  x = (x - s.origin.x - s.viewport_org.x) / scale_x(s) + s.window_org.x;
  y = (y - s.origin.y - s.viewport_org.y) / scale_y(s) + s.window_org.y;
  if (s.graphics_mode == GM_ADVANCED) {
    const Matrix& m = s.world;
    const double det = m.m11 * m.m22 - m.m12 * m.m21;
    // A zero determinant means the world matrix has no inverse, so no logical point can be given.
    if (det == 0) return false;
    // The translation is removed first, then the 2x2 part is inverted by the adjugate divided by
    // the determinant.
    const double px = x - m.dx;
    const double py = y - m.dy;
    x = (px * m.m22 - py * m.m21) / det;
    y = (py * m.m11 - px * m.m12) / det;
  }
  *out = {x, y};
  return true;
}

// Clamping to plus or minus one billion keeps lround within LONG range even under very large
// scales.
LONG round_coord(double v) {
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return static_cast<LONG>(std::lround(v));
}

POINT device_point(const DcState& s, int x, int y) {
  const DPoint p = to_device(s, x, y);
  return {round_coord(p.x), round_coord(p.y)};
}

// Any rotation or shear term means an axis-aligned logical rectangle no longer stays axis-aligned
// in device space.
bool rotated(const DcState& s) {
  return s.graphics_mode == GM_ADVANCED && (s.world.m12 != 0 || s.world.m21 != 0);
}

// Swaps the edges so left <= right and top <= bottom: (10,5,2,8) becomes (2,5,10,8).
RECT normalized(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// Maps a logical rectangle; under rotation also gives the four corners.
RECT device_rect(const DcState& s, const RECT& r, DrawItem* item) {
  // All four corners are mapped, because under rotation any of them can be the extreme one. They
  // are kept in the order top-left, top-right, bottom-right, bottom-left of the logical rectangle.
  const POINT a = device_point(s, r.left, r.top);
  const POINT b = device_point(s, r.right, r.top);
  const POINT c = device_point(s, r.right, r.bottom);
  const POINT d = device_point(s, r.left, r.bottom);
  // Only drawing items get the corners; clip callers pass null and use just the bounding box.
  if (item != nullptr && rotated(s)) {
    item->quad = true;
    item->corners[0] = a;
    item->corners[1] = b;
    item->corners[2] = c;
    item->corners[3] = d;
  }
  // The result is the bounding box of the four mapped corners, so a quarter-turn still yields a
  // box covering the turned rectangle.
  RECT out;
  out.left = std::min({a.x, b.x, c.x, d.x});
  out.right = std::max({a.x, b.x, c.x, d.x});
  out.top = std::min({a.y, b.y, c.y, d.y});
  out.bottom = std::max({a.y, b.y, c.y, d.y});
  return out;
}

// Length of one logical unit along y in device pixels (for font sizes).
double y_unit(const DcState& s) {
  // Combines the world terms that feed device y (m12 and m22) with the mapping scale. fabs keeps
  // mirrored mappings positive: with no world transform, a viewport of -2 over a window of 1 gives
  // 2.0.
  double world = 1.0;
  if (s.graphics_mode == GM_ADVANCED) world = std::hypot(s.world.m12, s.world.m22);
  return std::fabs(world * scale_y(s));
}
double x_unit(const DcState& s) {
  // Built the same way from m11 and m21; record_text uses it for dx advances and base_item uses it
  // for pen widths.
  double world = 1.0;
  if (s.graphics_mode == GM_ADVANCED) world = std::hypot(s.world.m11, s.world.m21);
  return std::fabs(world * scale_x(s));
}

// With no overlap the right and bottom edges are pulled back to left and top, giving an empty
// rectangle instead of an inverted one: (0,0,10,10) with (20,0,30,10) gives (20,0,20,10).
RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Zero width or zero height also counts as empty.
bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The DC's drawable area in device pixels, shifted by the origin that offset_dc accumulates.
RECT surface_rect(const Dc& dc) {
  return {dc.state.origin.x, dc.state.origin.y, dc.state.origin.x + dc.width,
          dc.state.origin.y + dc.height};
}

// A clipped DC is still bounded by its surface; an unclipped DC gets the whole surface.
RECT effective_clip(const Dc& dc) {
  const RECT surface = surface_rect(dc);
  return dc.state.clipped ? intersect(dc.state.clip, surface) : surface;
}

// --- Recording ------------------------------------------------------------

struct FontInfo {
  Face face;
  // Points into the font object's LOGFONTA held in the table, so it stays valid only while that
  // object exists.
  const LOGFONTA* lf;
};

FontInfo font_info(const Dc& dc) {
  // A DC whose font handle does not name a font falls back to the stock system font.
  const GdiObject* f = object_of(dc.state.font, ObjKind::kFont);
  if (f == nullptr) f = object_of(tables().stock[SYSTEM_FONT], ObjKind::kFont);
  return {face_for(f->font.lfFaceName, f->font.lfPitchAndFamily), &f->font};
}

// Em size in logical units derived from lfHeight; DrawTextA and the text metrics calls measure
// with this value.
int logical_em(const FontInfo& fi) { return em_for_height(fi.face, fi.lf->lfHeight); }

int device_em(const Dc& dc, const FontInfo& fi) {
  // Scales the logical em by y_unit, rounds it and clamps it to 0..16384: an em of 13 under a y
  // scale of 2 becomes 26 pixels.
  const double em = logical_em(fi) * y_unit(dc.state);
  return std::clamp(static_cast<int>(std::lround(em)), 0, 16384);
}

DrawItem base_item(const Dc& dc, DrawKind kind) {
  // The item snapshots the DC's attributes, so later changes to the DC leave recorded items as
  // they were.
  DrawItem item;
  item.kind = kind;
  item.text_color = dc.state.text_color;
  item.bk_color = dc.state.bk_color;
  item.bk_mode = dc.state.bk_mode;
  item.align = dc.state.align;
  if (const GdiObject* pen = object_of(dc.state.pen, ObjKind::kPen)) {
    item.pen_color = pen->color;
    item.pen_style = pen->pen_style;
    // Pen widths scale with the x unit: width 3 under a scale of 2 gives 6, while a scale of 0.4
    // gives lround(1.2) = 1, and never less than 1.
    item.pen_width = std::max(1, static_cast<int>(std::lround(pen->pen_width * x_unit(dc.state))));
    if (pen->pen_width <= 1) item.pen_width = 1;  // cosmetic one-pixel pens stay thin
  }
  if (const GdiObject* brush = object_of(dc.state.brush, ObjKind::kBrush)) {
    item.fill_color = brush->color;
    item.null_brush = brush->null_brush;
  }
  // Font height is stored in device pixels, and a weight of 0 is recorded as FW_NORMAL.
  const FontInfo fi = font_info(dc);
  item.font.face = fi.lf->lfFaceName;
  item.font.height = device_em(dc, fi);
  item.font.weight = fi.lf->lfWeight == 0 ? FW_NORMAL : fi.lf->lfWeight;
  item.font.italic = fi.lf->lfItalic != 0;
  item.font.underline = fi.lf->lfUnderline != 0;
  item.font.pitch_and_family = fi.lf->lfPitchAndFamily;
  // The clip is copied as stored, in device units and not yet bounded by the surface.
  item.clipped = dc.state.clipped;
  item.clip = dc.state.clip;
  return item;
}

void record(Dc& dc, DrawItem item) {
  // Only memory DCs mirror items into their bitmap, so drawing into a bitmap shows up in later
  // blits of it. The stock 1x1 bitmap is skipped, so the default bitmap shared by new memory DCs
  // never collects items.
  if (dc.kind == DcKind::kMemory) {
    if (GdiObject* bmp = object_of(dc.state.bitmap, ObjKind::kBitmap);
        bmp != nullptr && !bmp->stock) {
      // Blits keep snapshots of the image: copy before changing a shared one.
      if (bmp->image.use_count() > 1) bmp->image = std::make_shared<BitmapImage>(*bmp->image);
      // After any copy only this bitmap's image gains the item; blit items made earlier keep the
      // older snapshot.
      bmp->image->drawn.push_back(item);
    }
  }
  // Every DC kind keeps its own list, which dc_display_list returns.
  dc.items.push_back(std::move(item));
}

// Values 1..COLOR_INFOBK+1 are a system colour index plus one: a brush value of 6 gives
// kSysColors[5], the window colour.
COLORREF brush_color(HBRUSH brush, bool* ok) {
  *ok = true;
  if (brush >= 1 && brush <= COLOR_INFOBK + 1) return kSysColors[brush - 1];
  const GdiObject* b = object_of(brush, ObjKind::kBrush);
  // An unknown handle sets ok false; the null brush keeps ok true with colour 0, so callers check
  // null_brush themselves to skip painting.
  if (b == nullptr || b->null_brush) {
    *ok = b != nullptr;
    return 0;
  }
  return b->color;
}

void record_fill(Dc& dc, const RECT& logical, COLORREF color, DWORD rop) {
  // The given colour replaces the brush colour taken by base_item. PatBlt passes its raster
  // operation; the other callers pass 0.
  DrawItem item = base_item(dc, DrawKind::kFill);
  item.rect = device_rect(dc.state, normalized(logical), &item);
  item.fill_color = color;
  item.rop = rop;
  record(dc, std::move(item));
}

// Records one run of text at the logical reference point. The DC's
// alignment is applied in device pixels, to the advances that are drawn.
void record_text(Dc& dc, POINT ref, const char* text, int count, UINT options, const INT* dx) {
  // The reference point is mapped once; the advances and the alignment work in device pixels from
  // there.
  DrawItem item = base_item(dc, DrawKind::kText);
  const FontInfo fi = font_info(dc);
  item.origin = device_point(dc.state, ref.x, ref.y);
  item.text.assign(text, static_cast<std::size_t>(count));
  item.options = options;
  int width = 0;
  const double sx = x_unit(dc.state);
  for (int i = 0; i < count; ++i) {
    int adv = char_advance(fi.face, item.font.height, static_cast<unsigned char>(text[i]));
    // Caller spacing replaces the font advance and is scaled from logical units: a dx of 10 under
    // an x unit of 1.5 gives 15.
    if (dx != nullptr) adv = static_cast<int>(std::lround(dx[i] * sx));
    item.advances.push_back(adv);
    width += adv;
  }
  const int ascent = font_ascent(fi.face, item.font.height);
  // The line box height is ascent plus descent at the device em.
  const int height = ascent + font_descent(fi.face, item.font.height);
  item.text_left = item.origin.x;
  item.text_top = item.origin.y;
  // align & 6 picks the horizontal bits compared with TA_CENTER and TA_RIGHT; anything else is
  // left-aligned. align & 24 picks the vertical bits; anything other than baseline or bottom keeps
  // the top edge.
  const UINT h = item.align & 6;
  const UINT v = item.align & 24;
  if (h == TA_CENTER) {
    item.text_left -= width / 2;
  } else if (h == TA_RIGHT) {
    item.text_left -= width;
  }
  // Example: origin (50,40), width 100, ascent 10, with TA_CENTER and TA_BASELINE gives text_left
  // 0 and text_top 30.
  if (v == TA_BASELINE) {
    item.text_top -= ascent;
  } else if (v == TA_BOTTOM) {
    item.text_top -= height;
  }
  // The rectangle is the aligned text box in device pixels, from text_left and text_top.
  item.rect = {item.text_left, item.text_top, item.text_left + width, item.text_top + height};
  record(dc, std::move(item));
}

}  // namespace

// add_object and new_dc pass a returned 0 on to their callers as a failed creation.
HANDLE new_handle() {
  // Below 2^31 and never reused; after the last one every creation fails.
  if (g_next_handle >= 0x7FFFFFF0u) return 0;
  return g_next_handle++;
}

// Finds an object of any kind; unknown or erased handles give null.
GdiObject* gdi_object(HGDIOBJ handle) {
  auto& objs = tables().objects;
  const auto it = objs.find(handle);
  return it == objs.end() ? nullptr : it->second.get();
}

// Finds a DC; handles of deleted DCs give null.
Dc* dc_of(HDC handle) {
  auto& dcs = tables().dcs;
  const auto it = dcs.find(handle);
  return it == dcs.end() ? nullptr : it->second.get();
}

void make_stock_objects() {
  GdiTables& t = tables();
  // Every object made here is marked stock, so DeleteObject keeps it and SelectObject does not tie
  // a stock bitmap to one DC.
  t.stock[WHITE_BRUSH] = make_brush(RGB(255, 255, 255), false, true);
  t.stock[LTGRAY_BRUSH] = make_brush(RGB(192, 192, 192), false, true);
  t.stock[GRAY_BRUSH] = make_brush(RGB(128, 128, 128), false, true);
  t.stock[DKGRAY_BRUSH] = make_brush(RGB(64, 64, 64), false, true);
  t.stock[BLACK_BRUSH] = make_brush(RGB(0, 0, 0), false, true);
  t.stock[NULL_BRUSH] = make_brush(0, true, true);
  t.stock[WHITE_PEN] = make_pen(PS_SOLID, 1, RGB(255, 255, 255), true);
  t.stock[BLACK_PEN] = make_pen(PS_SOLID, 1, RGB(0, 0, 0), true);
  t.stock[NULL_PEN] = make_pen(PS_NULL, 1, 0, true);
  // The two fixed fonts are separate objects built from identical LOGFONTA values.
  t.stock[OEM_FIXED_FONT] = make_font(logfont("Monospace", -12, FW_NORMAL, FIXED_PITCH), true);
  t.stock[ANSI_FIXED_FONT] = make_font(logfont("Monospace", -12, FW_NORMAL, FIXED_PITCH), true);
  t.stock[ANSI_VAR_FONT] = make_font(logfont("Sans", -11, FW_NORMAL, VARIABLE_PITCH), true);
  t.stock[SYSTEM_FONT] = make_font(logfont("Sans", -13, FW_BOLD, VARIABLE_PITCH), true);
  t.stock[DEFAULT_GUI_FONT] = make_font(logfont("Sans", -11, FW_NORMAL, VARIABLE_PITCH), true);
  // The 1x1 one-bit bitmap with a single pixel of value 0 that each new memory DC starts with.
  t.stock_bitmap = make_bitmap(1, 1, 1, {0}, true);
  // One stock brush per system colour, which GetSysColorBrush hands out.
  for (int i = 0; i <= COLOR_INFOBK; ++i) t.sys_brushes[i] = make_brush(kSysColors[i], false, true);
}

HDC new_dc(DcKind kind, HWND window, int width, int height) {
  const HDC h = new_handle();
  if (h == 0) return 0;
  auto dc = std::make_unique<Dc>();
  dc->handle = h;
  dc->kind = kind;
  dc->window = window;
  // Negative sizes become 0, giving an empty surface.
  dc->width = std::max(0, width);
  dc->height = std::max(0, height);
  GdiTables& t = tables();
  // The first pen, brush and font are stock handles stored without a selection count; stock
  // objects are never erased, so none is needed.
  dc->state.pen = t.stock[BLACK_PEN];
  dc->state.brush = t.stock[WHITE_BRUSH];
  dc->state.font = t.stock[SYSTEM_FONT];
  // Only memory DCs hold a bitmap; the others leave the slot as Dc's default.
  if (kind == DcKind::kMemory) dc->state.bitmap = t.stock_bitmap;
  t.dcs.emplace(h, std::move(dc));
  return h;
}

void delete_dc(HDC handle) {
  Dc* dc = dc_of(handle);
  if (dc == nullptr) return;
  // Frees the selected bitmap so another DC may take it.
  if (GdiObject* bmp = object_of(dc->state.bitmap, ObjKind::kBitmap)) bmp->selected_in = 0;
  // Drops one count for the current selections and one for each saved state, matching the counts
  // that SelectObject and SaveDC added.
  for (HGDIOBJ h : {dc->state.pen, dc->state.brush, dc->state.font}) {
    if (GdiObject* o = gdi_object(h); o != nullptr && o->select_count > 0) --o->select_count;
  }
  for (const DcState& s : dc->saved) {
    for (HGDIOBJ h : {s.pen, s.brush, s.font}) {
      if (GdiObject* o = gdi_object(h); o != nullptr && o->select_count > 0) --o->select_count;
    }
  }
  // Erasing destroys the DC and its display list.
  tables().dcs.erase(handle);
}

void offset_dc(HDC handle, int dx, int dy, const RECT& clip) {
  Dc* dc = dc_of(handle);
  if (dc == nullptr) return;
  // The origin shifts first, so the clip rectangle below is read relative to the new origin.
  dc->state.origin.x += dx;
  dc->state.origin.y += dy;
  // Example: origin (0,0), dx 10, clip (0,0,50,20) gives origin (10,0) and device clip
  // (10,0,60,20), intersected with any earlier clip.
  const RECT device{clip.left + dc->state.origin.x, clip.top + dc->state.origin.y,
                    clip.right + dc->state.origin.x, clip.bottom + dc->state.origin.y};
  dc->state.clip = dc->state.clipped ? intersect(dc->state.clip, device) : device;
  dc->state.clipped = true;
}

std::string json_text(std::string_view bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace detail

using namespace detail;

// --- Public helpers ----------------------------------------------------------

namespace {

// Formats as (left,top,right,bottom) in whatever units the rectangle holds.
std::string rect_text(const RECT& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
  return buf;
}

// Colours read as rrggbb.
std::string color_text(COLORREF c) {
  char buf[8];
  // Example: RGB(255,0,128) prints as ff0080.
  std::snprintf(buf, sizeof buf, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

}  // namespace

// Builds one line per item: a kind-specific part, then the quad corners when the item was drawn
// under rotation, then the clip when one was set.
std::string to_string(const DrawItem& item) {
  char buf[160];
  std::string out;
  switch (item.kind) {
    case DrawKind::kText:
      // Text prints its aligned top-left corner, not the reference point that was passed in.
      std::snprintf(buf, sizeof buf, "text (%d,%d) ", item.text_left, item.text_top);
      // json_text keeps quotes and control bytes in the text from breaking the one-line form.
      out = buf + json_text(item.text);
      std::snprintf(buf, sizeof buf, " face=%s h=%d w=%d fg=", item.font.face.c_str(),
                    item.font.height, static_cast<int>(item.font.weight));
      out += buf + color_text(item.text_color) + " bk=";
      // An item drawn with a transparent background prints the word instead of the unused colour.
      out += item.bk_mode == TRANSPARENT ? std::string("transparent") : color_text(item.bk_color);
      std::snprintf(buf, sizeof buf, " align=%u", item.align);
      out += buf;
      break;
    case DrawKind::kFill:
      out = "fill " + color_text(item.fill_color) + " " + rect_text(item.rect);
      break;
    case DrawKind::kRectangle:
      // The pen prints as colour/width, with /null added for PS_NULL; the brush prints null for
      // the null brush.
      out = "rectangle " + rect_text(item.rect) + " pen=" + color_text(item.pen_color) + "/" +
            std::to_string(item.pen_width) + (item.pen_style == PS_NULL ? "/null" : "") +
            " brush=" + (item.null_brush ? std::string("null") : color_text(item.fill_color));
      break;
    case DrawKind::kLine:
      std::snprintf(buf, sizeof buf, "line (%d,%d)-(%d,%d) pen=", item.from.x, item.from.y,
                    item.to.x, item.to.y);
      out = buf + color_text(item.pen_color) + "/" + std::to_string(item.pen_width);
      break;
    case DrawKind::kBlit:
      out = "blit " + rect_text(item.rect) + " from " + rect_text(item.src);
      // The source image size is added only when the item holds an image.
      if (item.source) {
        std::snprintf(buf, sizeof buf, " of %dx%d", item.source->width, item.source->height);
        out += buf;
      }
      break;
  }
  if (item.quad) {
    out += " quad";
    for (const POINT& p : item.corners) {
      std::snprintf(buf, sizeof buf, " (%d,%d)", p.x, p.y);
      out += buf;
    }
  }
  if (item.clipped) out += " clip=" + rect_text(item.clip);
  return out;
}

// Returns a copy, so later drawing does not change the caller's vector; an unknown DC gives an
// empty one.
std::vector<DrawItem> dc_display_list(HDC hdc) {
  const Dc* dc = dc_of(hdc);
  return dc == nullptr ? std::vector<DrawItem>{} : dc->items;
}

// Returns the image as it is now: once this pointer is held, the next draw into the bitmap makes
// record copy the image, so the caller keeps the old state.
std::shared_ptr<const BitmapImage> bitmap_image(HBITMAP bitmap) {
  const GdiObject* o = object_of(bitmap, ObjKind::kBitmap);
  return o == nullptr ? nullptr : o->image;
}

// --- Objects ----------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
  ensure_started();
  // Indexes past DEFAULT_GUI_FONT, or slots left unfilled, give 0.
  if (index < 0 || index > DEFAULT_GUI_FONT) return 0;
  return tables().stock[index];
}

HPEN CreatePen(int style, int width, COLORREF color) {
  ensure_started();
  // Only solid, dash, dot and null styles are accepted; any other style fails with 0.
  if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) return 0;
  return make_pen(style, width, color, false);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  ensure_started();
  return make_brush(color, false, false);
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  ensure_started();
  // A null LOGFONTA fails; otherwise its contents are copied.
  if (font == nullptr) return 0;
  return make_font(*font, false);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  ensure_started();
  // Sizes are checked before allocating: width and height must be positive, planes must be 1, and
  // width times height, computed in 64 bits, must stay within 2^26 pixels.
  constexpr long long kMaxPixels = 1LL << 26;
  if (width <= 0 || height <= 0 || planes != 1 ||
      static_cast<long long>(width) * height > kMaxPixels) {
    return 0;
  }
  if (bpp != 1 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  // Pixels start at 0, which is what a null bits pointer leaves.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
  if (bits != nullptr) {
    const auto* p = static_cast<const unsigned char*>(bits);
    // Rows are padded to whole 16-bit words: width 3 at 24 bpp is 72 bits, (72+15)/16 = 5 words,
    // so 10 bytes per row.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = p + stride * y;
      for (int x = 0; x < width; ++x) {
        std::uint32_t v = 0;
        switch (bpp) {
          case 1:
            // At 1 bpp the most significant bit is the leftmost pixel; set bits become white and
            // clear bits black.
            v = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
            break;
          case 16: {
            const unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
            // 16-bit pixels are read little-endian as 5-5-5; each channel widens by repeating its
            // top bits, so 31 becomes 255 and 16 becomes 128|4 = 132.
            const unsigned r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
            v = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
            break;
          }
          case 24:
            // Three bytes little-endian fill the low 24 bits of v.
            v = row[3 * x] | (row[3 * x + 1] << 8) |
                (static_cast<std::uint32_t>(row[3 * x + 2]) << 16);
            break;
          default:
            // The 32-bit case reads the first three bytes of each pixel and ignores the fourth.
            v = row[4 * x] | (row[4 * x + 1] << 8) |
                (static_cast<std::uint32_t>(row[4 * x + 2]) << 16);
            break;
        }
        // Blue comes first in the source, so v is 0x00RRGGBB already.
        pixels[static_cast<std::size_t>(y) * width + x] = v;
      }
    }
  }
  return make_bitmap(width, height, static_cast<int>(bpp), std::move(pixels), false);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  ensure_started();
  // A zero hdc is accepted; only a nonzero handle that names no DC fails.
  if (hdc != 0 && dc_of(hdc) == nullptr) return 0;
  // Always 32 bits, also for a memory DC still holding its 1x1 default.
  return CreateBitmap(width, height, 1, 32, nullptr);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  ensure_started();
  auto o = std::make_unique<GdiObject>();
  o->kind = ObjKind::kRegion;
  // A region is just a normalized rectangle, later offset by the DC origin in SelectClipRgn.
  o->rect = normalized(RECT{left, top, right, bottom});
  return add_object(std::move(o));
}

HDC CreateCompatibleDC(HDC hdc) {
  ensure_started();
  if (hdc != 0 && dc_of(hdc) == nullptr) return 0;
  // The new memory DC is 1x1 and holds the stock bitmap until SelectObject swaps in a real one.
  return new_dc(DcKind::kMemory, 0, 1, 1);
}

BOOL DeleteDC(HDC hdc) {
  const Dc* dc = dc_of(hdc);
  // Only memory and printer DCs can be deleted here; any other kind is refused unchanged.
  if (dc == nullptr || (dc->kind != DcKind::kMemory && dc->kind != DcKind::kPrinter)) return 0;
  // The printer hook runs while the DC still exists, before delete_dc erases it.
  if (dc->kind == DcKind::kPrinter) printer_dc_deleted(hdc);
  delete_dc(hdc);
  return 1;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
  const GdiObject* o = gdi_object(object);
  if (o == nullptr) return 0;
  // Only bitmaps and fonts answer; a null out asks for the full structure size.
  if (o->kind == ObjKind::kBitmap) {
    if (out == nullptr) return sizeof(BITMAP);
    // A buffer smaller than kBitmapHeaderBytes fails; larger ones get at most a full BITMAP.
    if (size < kBitmapHeaderBytes) return 0;
    BITMAP bm{};
    bm.bmWidth = o->image->width;
    bm.bmHeight = o->image->height;
    // Same 16-bit row padding as CreateBitmap: width 3 at 32 bpp gives (96+15)/16*2 = 12 bytes.
    bm.bmWidthBytes = ((o->image->width * o->image->bits_per_pixel + 15) / 16) * 2;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(o->image->bits_per_pixel);
    const int n = std::min<int>(size, sizeof(BITMAP));
    std::memcpy(out, &bm, static_cast<std::size_t>(n));
    return n;
  }
  if (o->kind == ObjKind::kFont) {
    if (out == nullptr) return sizeof(LOGFONTA);
    // The font is copied up to the caller's size, so a short buffer gets a prefix of the LOGFONTA.
    const int n = std::min<int>(size, sizeof(LOGFONTA));
    if (n <= 0) return 0;
    std::memcpy(out, &o->font, static_cast<std::size_t>(n));
    return n;
  }
  return 0;
}

DWORD GetObjectType(HGDIOBJ object) {
  // DCs are checked first; every DC kind other than a memory DC reports OBJ_DC.
  if (const Dc* dc = dc_of(object)) return dc->kind == DcKind::kMemory ? OBJ_MEMDC : OBJ_DC;
  const GdiObject* o = gdi_object(object);
  if (o == nullptr) return 0;
  switch (o->kind) {
    case ObjKind::kPen:
      return OBJ_PEN;
    case ObjKind::kBrush:
      return OBJ_BRUSH;
    case ObjKind::kFont:
      return OBJ_FONT;
    case ObjKind::kBitmap:
      return OBJ_BITMAP;
    case ObjKind::kRegion:
      return OBJ_REGION;
  }
  return 0;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  Dc* dc = dc_of(hdc);
  GdiObject* o = gdi_object(object);
  // Both handles must exist; an unknown DC or object gives 0.
  if (dc == nullptr || o == nullptr) return 0;
  HGDIOBJ* slot = nullptr;
  switch (o->kind) {
    case ObjKind::kPen:
      slot = &dc->state.pen;
      break;
    case ObjKind::kBrush:
      slot = &dc->state.brush;
      break;
    case ObjKind::kFont:
      slot = &dc->state.font;
      break;
    case ObjKind::kRegion:
      // Regions go to SelectClipRgn, and its region result comes back cast to a handle.
      return static_cast<HGDIOBJ>(SelectClipRgn(hdc, object));
    case ObjKind::kBitmap: {
      // Only memory DCs take bitmaps, and a bitmap sits in one DC at a time.
      if (dc->kind != DcKind::kMemory) return 0;
      // A non-stock bitmap already in another DC is refused; reselecting it into the same DC is
      // allowed.
      if (!o->stock && o->selected_in != 0 && o->selected_in != hdc) return 0;
      const HGDIOBJ old = dc->state.bitmap;
      if (GdiObject* prev = object_of(old, ObjKind::kBitmap)) prev->selected_in = 0;
      if (!o->stock) o->selected_in = hdc;
      dc->state.bitmap = object;
      // The DC's surface takes the bitmap's size, so surface_rect and clipping follow it.
      dc->width = o->image->width;
      dc->height = o->image->height;
      return old;
    }
  }
  const HGDIOBJ old = *slot;
  // Moves one count from the old object to the new one; reselecting the same object leaves its
  // count unchanged.
  if (GdiObject* prev = gdi_object(old); prev != nullptr && prev->select_count > 0) {
    --prev->select_count;
  }
  ++o->select_count;
  *slot = object;
  return old;
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = gdi_object(object);
  if (o == nullptr) return 0;
  // Stock objects report success but stay in the table.
  if (o->stock) return 1;
  // An object still selected into a DC stays: deleting it would leave the DC
  // drawing with a dangling handle.
  if (o->select_count > 0 || o->selected_in != 0) return 0;
  // The object is destroyed; an image it shared stays alive in any blit item still holding it.
  tables().objects.erase(object);
  return 1;
}

int SaveDC(HDC hdc) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr) return 0;
  // The saved copy refers to the same pen, brush and font, so each gains a count. The bitmap is
  // not counted, since selected_in names one DC only.
  dc->saved.push_back(dc->state);
  for (HGDIOBJ h : {dc->state.pen, dc->state.brush, dc->state.font}) {
    if (GdiObject* o = gdi_object(h)) ++o->select_count;
  }
  // Returns the new depth, 1 after the first save, which RestoreDC accepts as an absolute level.
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr || dc->saved.empty()) return 0;
  const int depth = static_cast<int>(dc->saved.size());
  // Positive values are absolute depths and negative ones are relative: at depth 3, saved -1 gives
  // index 2 and saved 2 gives index 1.
  const int index = saved < 0 ? depth + saved : saved - 1;
  if (index < 0 || index >= depth) return 0;
  const auto release = [](const DcState& s) {
    for (HGDIOBJ h : {s.pen, s.brush, s.font}) {
      if (GdiObject* o = gdi_object(h); o != nullptr && o->select_count > 0) --o->select_count;
    }
  };
  // The current state and every saved state above the target lose their counts; the target's
  // counts carry over to it as the new current state.
  release(dc->state);
  for (int i = depth - 1; i > index; --i) release(dc->saved[static_cast<std::size_t>(i)]);
  const DcState restored = dc->saved[static_cast<std::size_t>(index)];
  // Truncating at index also removes the restored entry from the stack.
  dc->saved.resize(static_cast<std::size_t>(index));
  // A different bitmap moves ownership and resizes the surface to the restored bitmap.
  if (dc->kind == DcKind::kMemory && restored.bitmap != dc->state.bitmap) {
    if (GdiObject* now = object_of(dc->state.bitmap, ObjKind::kBitmap)) now->selected_in = 0;
    if (GdiObject* old = object_of(restored.bitmap, ObjKind::kBitmap)) {
      if (!old->stock) old->selected_in = hdc;
      dc->width = old->image->width;
      dc->height = old->image->height;
    }
  }
  // Everything is replaced at once: clip, transforms, position and selections.
  dc->state = restored;
  return 1;
}

int GetDeviceCaps(HDC hdc, int index) {
  const Dc* dc = dc_of(hdc);
  if (dc == nullptr) return 0;
  // Only these indexes answer; BITSPIXEL is fixed at 32 and any other index gives 0.
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return dc->dpi;
    case HORZRES:
      return dc->width;
    case VERTRES:
      return dc->height;
    case BITSPIXEL:
      return 32;
    default:
      return 0;
  }
}

// --- Attributes ---------------------------------------------------------------

int SetBkMode(HDC hdc, int mode) {
  Dc* dc = dc_of(hdc);
  // Only transparent and opaque are accepted; the previous mode is returned.
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->state.bk_mode, mode);
}
int GetBkMode(HDC hdc) {
  const Dc* dc = dc_of(hdc);
  return dc == nullptr ? 0 : dc->state.bk_mode;
}

// Returned for unknown DCs; the setters below store masked 24-bit values.
constexpr COLORREF kClrInvalid = 0xFFFFFFFF;

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  Dc* dc = dc_of(hdc);
  // The stored colour keeps only its low 24 bits.
  return dc == nullptr ? kClrInvalid : std::exchange(dc->state.bk_color, color & 0xFFFFFF);
}
COLORREF GetBkColor(HDC hdc) {
  const Dc* dc = dc_of(hdc);
  return dc == nullptr ? kClrInvalid : dc->state.bk_color;
}
COLORREF SetTextColor(HDC hdc, COLORREF color) {
  Dc* dc = dc_of(hdc);
  return dc == nullptr ? kClrInvalid : std::exchange(dc->state.text_color, color & 0xFFFFFF);
}
COLORREF GetTextColor(HDC hdc) {
  const Dc* dc = dc_of(hdc);
  return dc == nullptr ? kClrInvalid : dc->state.text_color;
}

// Returned by the alignment calls for an unknown DC.
constexpr UINT kGdiError = 0xFFFFFFFF;

UINT SetTextAlign(HDC hdc, UINT align) {
  Dc* dc = dc_of(hdc);
  // Stored unchecked; record_text reads only the bits it masks.
  return dc == nullptr ? kGdiError : std::exchange(dc->state.align, align);
}
UINT GetTextAlign(HDC hdc) {
  const Dc* dc = dc_of(hdc);
  return dc == nullptr ? kGdiError : dc->state.align;
}

int SetGraphicsMode(HDC hdc, int mode) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  // Leaving advanced mode resets the world matrix to Matrix{}, the same value MWT_IDENTITY sets.
  if (mode == GM_COMPATIBLE) dc->state.world = Matrix{};
  return std::exchange(dc->state.graphics_mode, mode);
}

int SetMapMode(HDC hdc, int mode) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr || (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)) {
    return 0;
  }
  // Choosing MM_TEXT resets both extents to 1,1, so a later switch to a scaled mode starts at 1:1.
  if (mode == MM_TEXT) {
    dc->state.window_ext = {1, 1};
    dc->state.viewport_ext = {1, 1};
  }
  return std::exchange(dc->state.map_mode, mode);
}
int GetMapMode(HDC hdc) {
  const Dc* dc = dc_of(hdc);
  return dc == nullptr ? 0 : dc->state.map_mode;
}

namespace {
// The old extent is reported even outside the scaled modes, where the new one is ignored but
// success is still returned.
BOOL set_extent(HDC hdc, int x, int y, SIZE* old, bool viewport) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr) return 0;
  SIZE& ext = viewport ? dc->state.viewport_ext : dc->state.window_ext;
  if (old != nullptr) *old = ext;
  // Only the scaled modes take extents; a zero extent would divide by zero.
  if (!scaled_mode(dc->state)) return 1;
  if (x == 0 || y == 0) return 0;
  ext = {x, y};
  return 1;
}
// Origins apply in every mode, so they are always stored.
BOOL set_origin(HDC hdc, int x, int y, POINT* old, bool viewport) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr) return 0;
  POINT& org = viewport ? dc->state.viewport_org : dc->state.window_org;
  if (old != nullptr) *old = org;
  org = {x, y};
  return 1;
}
}  // namespace

BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) { return set_extent(hdc, x, y, old, true); }
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) { return set_extent(hdc, x, y, old, false); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  return set_origin(hdc, x, y, old, true);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) { return set_origin(hdc, x, y, old, false); }

namespace {
// Copies the XFORM fields in matching order.
Matrix to_matrix(const XFORM& x) { return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }
// a then b, for row vectors: p * A * B.
Matrix multiply(const Matrix& a, const Matrix& b) {
  // Example: a translating by (5,0) then b scaling by 2 gives dx = 5*2 = 10.
  return {a.m11 * b.m11 + a.m12 * b.m21,      a.m11 * b.m12 + a.m12 * b.m22,
          a.m21 * b.m11 + a.m22 * b.m21,      a.m21 * b.m12 + a.m22 * b.m22,
          a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}
// Rejects NaN or infinite terms before they reach a stored matrix.
bool finite(const XFORM& x) {
  return std::isfinite(x.eM11) && std::isfinite(x.eM12) && std::isfinite(x.eM21) &&
         std::isfinite(x.eM22) && std::isfinite(x.eDx) && std::isfinite(x.eDy);
}
}  // namespace

BOOL SetWorldTransform(HDC hdc, const XFORM* xform) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr || xform == nullptr || dc->state.graphics_mode != GM_ADVANCED ||
      !finite(*xform)) {
    return 0;
  }
  const Matrix m = to_matrix(*xform);
  // Singular matrices are refused, so to_logical normally finds an inverse.
  if (m.m11 * m.m22 - m.m12 * m.m21 == 0) return 0;
  dc->state.world = m;
  return 1;
}

BOOL ModifyWorldTransform(HDC hdc, const XFORM* xform, DWORD mode) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr || dc->state.graphics_mode != GM_ADVANCED) return 0;
  if (mode == MWT_IDENTITY) {
    dc->state.world = Matrix{};
    return 1;
  }
  if (xform == nullptr || !finite(*xform)) return 0;
  const Matrix m = to_matrix(*xform);
  Matrix result;
  // Left multiply applies the new transform before the current one; right multiply applies it
  // after.
  if (mode == MWT_LEFTMULTIPLY) {
    result = multiply(m, dc->state.world);
  } else if (mode == MWT_RIGHTMULTIPLY) {
    result = multiply(dc->state.world, m);
  } else {
    return 0;
  }
  // A singular product leaves the world matrix unchanged and fails.
  if (result.m11 * result.m22 - result.m12 * result.m21 == 0) return 0;
  dc->state.world = result;
  return 1;
}

BOOL GetWorldTransform(HDC hdc, XFORM* xform) {
  const Dc* dc = dc_of(hdc);
  if (dc == nullptr || xform == nullptr) return 0;
  // Reads the stored matrix in either graphics mode, narrowing doubles to FLOAT.
  const Matrix& m = dc->state.world;
  *xform = {static_cast<FLOAT>(m.m11), static_cast<FLOAT>(m.m12), static_cast<FLOAT>(m.m21),
            static_cast<FLOAT>(m.m22), static_cast<FLOAT>(m.dx),  static_cast<FLOAT>(m.dy)};
  return 1;
}

BOOL LPtoDP(HDC hdc, POINT* points, int count) {
  const Dc* dc = dc_of(hdc);
  if (dc == nullptr || (points == nullptr && count > 0)) return 0;
  for (int i = 0; i < count; ++i) {
    // Results are relative to the DC's surface: the origin added by offset_dc is subtracted again.
    points[i] = device_point(dc->state, points[i].x, points[i].y);
    points[i].x -= dc->state.origin.x;
    points[i].y -= dc->state.origin.y;
  }
  return 1;
}

// --- Clipping ----------------------------------------------------------------

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr) return RGN_ERROR;
  // Under rotation the bounding box of the mapped rectangle is what clips; an earlier clip can
  // only shrink.
  const RECT device = device_rect(dc->state, normalized(RECT{left, top, right, bottom}), nullptr);
  dc->state.clip = dc->state.clipped ? intersect(dc->state.clip, device) : device;
  dc->state.clipped = true;
  // NULLREGION means nothing drawable remains inside the surface.
  return empty(effective_clip(*dc)) ? NULLREGION : SIMPLEREGION;
}

int SelectClipRgn(HDC hdc, HRGN region) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr) return RGN_ERROR;
  // A null region turns clipping off altogether.
  if (region == 0) {
    dc->state.clipped = false;
    return SIMPLEREGION;
  }
  const GdiObject* r = object_of(region, ObjKind::kRegion);
  if (r == nullptr) return RGN_ERROR;
  // Regions are in device units of the DC's own surface.
  dc->state.clip = {r->rect.left + dc->state.origin.x, r->rect.top + dc->state.origin.y,
                    r->rect.right + dc->state.origin.x, r->rect.bottom + dc->state.origin.y};
  dc->state.clipped = true;
  return empty(effective_clip(*dc)) ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC hdc, RECT* rect) {
  const Dc* dc = dc_of(hdc);
  if (dc == nullptr || rect == nullptr) return RGN_ERROR;
  // Maps the bounded clip back to logical units: origin (100,0) with clip (100,0,200,50) in
  // MM_TEXT gives (0,0,100,50).
  const RECT clip = effective_clip(*dc);
  DPoint a{}, b{};
  // A world transform with no inverse makes the box unavailable.
  if (!to_logical(dc->state, clip.left, clip.top, &a) ||
      !to_logical(dc->state, clip.right, clip.bottom, &b)) {
    return RGN_ERROR;
  }
  *rect = normalized(RECT{round_coord(a.x), round_coord(a.y), round_coord(b.x), round_coord(b.y)});
  return empty(clip) ? NULLREGION : SIMPLEREGION;
}

// --- Text ---------------------------------------------------------------------

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                 const INT* dx) {
  Dc* dc = dc_of(hdc);
  // Counts above INT_MAX are refused because record_text takes an int count.
  if (dc == nullptr || (text == nullptr && count > 0) || count > 0x7FFFFFFF) return 0;
  // The opaque fill uses the background colour and happens even with a zero count; the options are
  // copied onto the fill item.
  if ((options & ETO_OPAQUE) != 0 && rect != nullptr) {
    record_fill(*dc, *rect, dc->state.bk_color, 0);
    dc->items.back().options = options;
  }
  if (count == 0) return 1;
  // The ETO_CLIPPED clip applies only while recording this run; restoring afterwards leaves the
  // DC's own clip as it was.
  const DcState saved = dc->state;
  if ((options & ETO_CLIPPED) != 0 && rect != nullptr) {
    IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
  }
  record_text(*dc, POINT{x, y}, text, static_cast<int>(count), options, dx);
  dc->state = saved;
  return 1;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  // A negative count fails here instead of wrapping to a large UINT.
  if (count < 0) return 0;
  return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr || rect == nullptr || (text == nullptr && count != 0)) return 0;
  // A negative count means the text is read up to its NUL terminator.
  const std::string all =
      text == nullptr ? std::string() : std::string(text, count < 0 ? std::strlen(text) : count);
  // Mnemonic prefixes: "&x" shows x, "&&" shows "&".
  std::string shown;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // With prefixes on, an ampersand is dropped and the next byte shown; a trailing ampersand is
    // shown as it is.
    if (all[i] == '&' && (format & DT_NOPREFIX) == 0 && i + 1 < all.size()) ++i;
    shown += all[i];
  }
  std::vector<std::string> lines;
  // Single-line text turns CR and LF into spaces; otherwise lines split at LF, dropping a CR
  // before it, and a trailing LF adds one empty line that still counts in the height.
  if ((format & DT_SINGLELINE) != 0) {
    for (char& c : shown) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    lines.push_back(shown);
  } else {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= shown.size(); ++i) {
      if (i == shown.size() || shown[i] == '\n') {
        std::string line = shown.substr(start, i - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = i + 1;
      }
    }
  }
  const FontInfo fi = font_info(*dc);
  // Measures with the logical em, so sizes come out in logical units, unlike record_text, which
  // works at the device em.
  const int em = logical_em(fi);
  const int line_height = font_ascent(fi.face, em) + font_descent(fi.face, em);
  const int total = line_height * static_cast<int>(lines.size());
  int widest = 0;
  for (const std::string& l : lines) {
    widest = std::max(widest, text_width(fi.face, em, l.data(), static_cast<int>(l.size())));
  }
  // Measuring only sets right and bottom, draws nothing and returns the height.
  if ((format & DT_CALCRECT) != 0) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int top = rect->top;
  // Vertical placement applies only to single-line text: a rect from 0 to 100 with a total of 20
  // centres at top 40.
  if ((format & DT_SINGLELINE) != 0) {
    if ((format & DT_VCENTER) != 0) {
      top = rect->top + (rect->bottom - rect->top - total) / 2;
    } else if ((format & DT_BOTTOM) != 0) {
      top = rect->bottom - total;
    }
  }
  // The DrawTextA clip, like the alignment change below it, is undone once the lines are recorded.
  const DcState saved = dc->state;
  if ((format & DT_NOCLIP) == 0) {
    IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
  }
  // Left alignment keeps record_text from moving the lines again; horizontal placement is computed
  // here.
  dc->state.align = TA_LEFT;
  for (const std::string& l : lines) {
    const int n = static_cast<int>(l.size());
    const int w = text_width(fi.face, em, l.data(), n);
    int left = rect->left;
    if ((format & DT_CENTER) != 0) {
      left = rect->left + (rect->right - rect->left - w) / 2;
    } else if ((format & DT_RIGHT) != 0) {
      left = rect->right - w;
    }
    // Empty lines record nothing but still move down one line. The format flags travel in the
    // options field.
    if (n > 0) record_text(*dc, POINT{left, top}, l.data(), n, format, nullptr);
    top += line_height;
  }
  dc->state = saved;
  // The height is returned whether or not any line was drawn.
  return total;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int count, SIZE* size) {
  const Dc* dc = dc_of(hdc);
  if (dc == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0)) return 0;
  const FontInfo fi = font_info(*dc);
  const int em = logical_em(fi);
  // Width and height come in logical units at the logical em.
  size->cx = text_width(fi.face, em, text, count);
  size->cy = font_ascent(fi.face, em) + font_descent(fi.face, em);
  return 1;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
  return GetTextExtentPointA(hdc, text, count, size);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
  const Dc* dc = dc_of(hdc);
  if (dc == nullptr || tm == nullptr) return 0;
  const FontInfo fi = font_info(*dc);
  const int em = logical_em(fi);
  *tm = TEXTMETRICA{};
  // Metrics are in logical units; internal leading is height minus em, never below 0.
  tm->tmAscent = font_ascent(fi.face, em);
  tm->tmDescent = font_descent(fi.face, em);
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = std::max(0, tm->tmHeight - em);
  tm->tmAveCharWidth = char_advance(fi.face, em, 'x');
  int widest = 0;
  // The widest advance is searched over every byte from 0x20 up to 0xFF.
  for (int b = 0x20; b < 0x100; ++b)
    widest = std::max(widest, char_advance(fi.face, em, static_cast<unsigned char>(b)));
  tm->tmMaxCharWidth = widest;
  tm->tmWeight = fi.lf->lfWeight == 0 ? FW_NORMAL : fi.lf->lfWeight;
  tm->tmDigitizedAspectX = kScreenDpi;
  tm->tmDigitizedAspectY = kScreenDpi;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmItalic = fi.lf->lfItalic;
  tm->tmUnderlined = fi.lf->lfUnderline;
  tm->tmStruckOut = fi.lf->lfStrikeOut;
  // The low bit set means variable pitch here, as on the platform.
  tm->tmPitchAndFamily = static_cast<BYTE>((fi.face == Face::kMonospace ? 0 : 1) |
                                           (fi.face == Face::kSerif       ? FF_ROMAN
                                            : fi.face == Face::kMonospace ? FF_MODERN
                                                                          : FF_SWISS));
  tm->tmCharSet = fi.lf->lfCharSet;
  return 1;
}

// --- Shapes and fills -----------------------------------------------------------

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr) return 0;
  // The pen and brush are taken from the DC when the item is built; the current position is left
  // alone.
  DrawItem item = base_item(*dc, DrawKind::kRectangle);
  item.rect = device_rect(dc->state, normalized(RECT{left, top, right, bottom}), &item);
  record(*dc, std::move(item));
  return 1;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr) return 0;
  if (old != nullptr) *old = dc->state.position;
  // Only the logical position is stored; nothing is recorded.
  dc->state.position = {x, y};
  return 1;
}

BOOL LineTo(HDC hdc, int x, int y) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr) return 0;
  DrawItem item = base_item(*dc, DrawKind::kLine);
  // Both ends are mapped now, so transform changes made after MoveToEx still apply to the start
  // point.
  item.from = device_point(dc->state, dc->state.position.x, dc->state.position.y);
  item.to = device_point(dc->state, x, y);
  item.rect = normalized(RECT{item.from.x, item.from.y, item.to.x, item.to.y});
  // The end point becomes the next start point.
  dc->state.position = {x, y};
  record(*dc, std::move(item));
  return 1;
}

namespace {
// The DC and colour for a fill with a brush; null when either is bad.
// `paints` is false for the null brush, which draws nothing.
Dc* fill_target(HDC hdc, const RECT* rect, HBRUSH brush, COLORREF* color, bool* paints) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr || rect == nullptr) return nullptr;
  bool ok = false;
  *color = brush_color(brush, &ok);
  const GdiObject* b = object_of(brush, ObjKind::kBrush);
  *paints = b == nullptr || !b->null_brush;
  return ok ? dc : nullptr;
}
}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  COLORREF color = 0;
  bool paints = false;
  Dc* dc = fill_target(hdc, rect, brush, &color, &paints);
  if (dc == nullptr) return 0;
  // The null brush succeeds but draws nothing.
  if (paints) record_fill(*dc, *rect, color, 0);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  COLORREF color = 0;
  bool paints = false;
  Dc* dc = fill_target(hdc, rect, brush, &color, &paints);
  if (dc == nullptr) return 0;
  const RECT r = normalized(*rect);
  if (!paints || empty(r)) return 1;
  // Four one-unit strips in logical units, each mapped on its own: (0,0,10,5) gives top
  // (0,0,10,1), bottom (0,4,10,5), left (0,0,1,5) and right (9,0,10,5); they overlap at the
  // corners.
  record_fill(*dc, {r.left, r.top, r.right, r.top + 1}, color, 0);
  record_fill(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, color, 0);
  record_fill(*dc, {r.left, r.top, r.left + 1, r.bottom}, color, 0);
  record_fill(*dc, {r.right - 1, r.top, r.right, r.bottom}, color, 0);
  return 1;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  Dc* dc = dc_of(hdc);
  if (dc == nullptr) return 0;
  COLORREF color = 0;
  // WHITENESS and BLACKNESS use fixed colours; PATCOPY takes the current brush.
  if (rop == WHITENESS) {
    color = RGB(255, 255, 255);
  } else if (rop == BLACKNESS) {
    color = 0;
  } else if (rop == PATCOPY) {
    bool ok = false;
    color = brush_color(dc->state.brush, &ok);
    if (!ok) return 0;
    const GdiObject* b = object_of(dc->state.brush, ObjKind::kBrush);
    if (b != nullptr && b->null_brush) return 1;  // the null brush paints nothing
  } else {
    return 0;  // no other raster operation is drawn
  }
  // A negative width or height is allowed; record_fill normalizes the rectangle.
  record_fill(*dc, {x, y, x + width, y + height}, color, rop);
  return 1;
}

BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop) {
  Dc* dst = dc_of(hdc);
  if (dst == nullptr) return 0;
  // Pattern operations ignore the source and go straight to PatBlt.
  if (rop == WHITENESS || rop == BLACKNESS || rop == PATCOPY) {
    return PatBlt(hdc, x, y, width, height, rop);
  }
  const Dc* source = dc_of(src);
  // Copies come from bitmaps: a memory DC's selected bitmap.
  if (rop != SRCCOPY || source == nullptr || source->kind != DcKind::kMemory) return 0;
  const GdiObject* bmp = object_of(source->state.bitmap, ObjKind::kBitmap);
  if (bmp == nullptr) return 0;
  DrawItem item = base_item(*dst, DrawKind::kBlit);
  item.rect = device_rect(dst->state, RECT{x, y, x + width, y + height}, &item);
  // Source corners map through the source DC's own state, so they are in its device pixels and are
  // not normalized.
  const POINT s0 = device_point(source->state, src_x, src_y);
  const POINT s1 = device_point(source->state, src_x + src_width, src_y + src_height);
  item.src = RECT{s0.x, s0.y, s1.x, s1.y};
  // The item shares the bitmap's current image; later drawing into that bitmap copies first, so
  // this blit keeps showing the image as it was at this call.
  item.source = bmp->image;
  item.rop = rop;
  record(*dst, std::move(item));
  return 1;
}

BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC src, int src_x, int src_y,
            DWORD rop) {
  // A plain blit is a stretch whose source size equals its destination size.
  return StretchBlt(hdc, x, y, width, height, src, src_x, src_y, width, height, rop);
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // The product is taken in 64 bits so it cannot overflow.
  const long long product = static_cast<long long>(number) * numerator;
  // Rounds half away from zero, as the platform does.
  long long q = (std::llabs(product) + std::llabs(static_cast<long long>(denominator)) / 2) /
                std::llabs(static_cast<long long>(denominator));
  if ((product < 0) != (denominator < 0)) q = -q;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int>(q);
}

COLORREF GetSysColor(int index) {
  // Indexes outside the table give 0, which is also black.
  return index >= 0 && index <= COLOR_INFOBK ? kSysColors[index] : 0;
}

HBRUSH GetSysColorBrush(int index) {
  ensure_started();
  // Hands out the shared stock brush; DeleteObject on it succeeds without freeing it.
  return index >= 0 && index <= COLOR_INFOBK ? tables().sys_brushes[index] : 0;
}

}  // namespace twwin
