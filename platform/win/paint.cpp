// Painting windows into one display list, through their own procedures: what
// the renderer plays, and what a picture is made of in every build.
#include <algorithm>

#include "platform/win/internal.h"

namespace twwin {
namespace detail {
namespace {

// Moves a rectangle from screen coordinates to ones relative to by: {100, 50, 300, 150} shifted by
// (100, 50) is {0, 0, 200, 100}.
RECT shifted(RECT r, POINT by) {
  return {r.left - by.x, r.top - by.y, r.right - by.x, r.bottom - by.y};
}

RECT meet(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // With no overlap the right and bottom edges are pulled back to the left and top, so {0, 0, 10,
  // 10} meets {20, 0, 30, 10} as the empty {20, 0, 20, 10} rather than a negative size.
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

// Paints a window and its visible descendants into the render DC, whose
// device (0, 0) is the screen point `area`; `clip` is where it may draw.
void paint_tree(HWND h, HDC dc, POINT area, RECT clip) {
  Window* w = window_of(h);
  if (w == nullptr) return;
  const RECT r = shifted(screen_rect(*w), area);
  const RECT frame_clip = meet(clip, r);
  // Each pass is wrapped in SaveDC and RestoreDC so that its origin and clip do not carry over to
  // the client pass or to sibling windows.
  int saved = SaveDC(dc);
  offset_dc(dc, r.left, r.top, shifted(frame_clip, POINT{r.left, r.top}));
  w->frame_target = dc;
  SendMessageA(h, WM_NCPAINT, 1, 0);
  // The window procedure may destroy the window while painting, so the window is looked up again
  // before the target is cleared, and the walk stops if it is gone.
  if ((w = window_of(h)) != nullptr) w->frame_target = 0;
  RestoreDC(dc, saved);
  if (w == nullptr) return;

  const RECT c = shifted(client_screen_rect(*w), area);
  const RECT client_clip = meet(frame_clip, c);
  saved = SaveDC(dc);
  offset_dc(dc, c.left, c.top, shifted(client_clip, POINT{c.left, c.top}));
  w->paint_target = dc;
  SendMessageA(h, WM_PAINT, 0, 0);
  if ((w = window_of(h)) != nullptr) w->paint_target = 0;
  RestoreDC(dc, saved);
  if (w == nullptr) return;

  // The child list is copied because painting may change it; it is walked from the back, so the
  // first child is drawn last and ends on top.
  const std::vector<HWND> children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const Window* child = window_of(*it);
    if (child != nullptr && (child->style & WS_VISIBLE) != 0)
      paint_tree(*it, dc, area, client_clip);
  }
}

}  // namespace
}  // namespace detail

using namespace detail;

std::vector<DrawItem> paint_display_list(HWND hwnd, RECT* area_out) {
  ensure_started();
  RECT area{0, 0, kScreenWidth, kScreenHeight};
  std::vector<HWND> order;
  if (hwnd == 0 || hwnd == desktop_handle()) {
    // Top-level windows are painted in the same back-to-front order, and hidden ones are skipped.
    for (auto it = top_levels().rbegin(); it != top_levels().rend(); ++it) {
      if (IsWindowVisible(*it)) order.push_back(*it);
    }
  } else {
    const Window* w = window_of(hwnd);
    if (w == nullptr) {
      if (area_out != nullptr) *area_out = RECT{};
      return {};
    }
    area = screen_rect(*w);
    order.push_back(hwnd);
  }
  if (area_out != nullptr) *area_out = area;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  // area_out has been filled before this check, so an empty window still reports its rectangle
  // along with an empty list.
  if (width <= 0 || height <= 0) return {};
  const HDC dc = new_dc(DcKind::kScreen, 0, width, height);
  for (HWND h : order) paint_tree(h, dc, POINT{area.left, area.top}, RECT{0, 0, width, height});
  std::vector<DrawItem> items = dc_display_list(dc);
  delete_dc(dc);
  return items;
}

bool render_pixels(HWND hwnd, int* width, int* height, std::vector<std::uint32_t>* pixels) {
  if (width == nullptr || height == nullptr || pixels == nullptr) return false;
  if (hwnd != 0 && hwnd != GetDesktopWindow() && !IsWindow(hwnd)) return false;
  RECT area{};
  const std::vector<DrawItem> items = paint_display_list(hwnd, &area);
  *width = area.right - area.left;
  *height = area.bottom - area.top;
  return play_display_list(items, *width, *height, pixels);
}

bool render_png(HWND hwnd, const std::string& path, std::string* error) {
  // Without a renderer no pixels are made, and the result and error come from write_png given an
  // empty picture.
  if (!render_available()) return write_png({}, 0, 0, path, error);
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  if (hwnd != 0 && hwnd != GetDesktopWindow() && !IsWindow(hwnd)) {
    if (error != nullptr) *error = "no such window";
    return false;
  }
  if (!render_pixels(hwnd, &width, &height, &pixels)) {
    if (error != nullptr) *error = "the window has no area";
    return false;
  }
  return write_png(pixels, width, height, path, error);
}

}  // namespace twwin
