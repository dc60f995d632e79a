// "ReBarWindow32": the rebar model behind its window messages. The rebar
// places its bands' child windows and takes the height of its rows.
#include "platform/win/commctrl_types.h"
#include "platform/win/controls/control_support.h"
#include "platform/win/controls/rebar_model.h"

namespace twwin {
namespace {

using controls::kFalse;
using controls::kTrue;
using controls::state_of;

// Per-window rebar state; the constructor ignores the handle. `tooltips` only stores what
// RB_SETTOOLTIPS gives and RB_GETTOOLTIPS returns. `placing` is true while relayout runs, so a
// WM_SIZE caused by relayout's own MoveWindow returns at once instead of starting a nested layout.
struct RebarState {
  explicit RebarState(HWND) {}
  models::RebarModel model;
  HWND tooltips = 0;
  bool placing = false;
};

// Every band-info message goes through this check before it reads any field: a null pointer or a
// cbSize that rebar_band_info_size_ok rejects makes the message fail.
bool info_size_ok(const REBARBANDINFOA* info) {
  return info != nullptr && rebar_band_info_size_ok(info->cbSize);
}

// Copies only the fields whose RBBIM_ bit is set in fMask, so the other fields of the band keep
// their values. RBBIM_IDEALSIZE also sets has_ideal, which lets maximize use the ideal width.
void apply_info(models::RebarModel::Band& band, const REBARBANDINFOA& info) {
  if (info.fMask & RBBIM_STYLE) band.style = info.fStyle;
  if (info.fMask & RBBIM_CHILD) band.child = info.hwndChild;
  if (info.fMask & RBBIM_CHILDSIZE) {
    band.min_child_cx = static_cast<int>(info.cxMinChild);
    band.min_child_cy = static_cast<int>(info.cyMinChild);
  }
  if (info.fMask & RBBIM_SIZE) band.cx = static_cast<int>(info.cx);
  if (info.fMask & RBBIM_ID) band.id = info.wID;
  if (info.fMask & RBBIM_IDEALSIZE) {
    band.ideal_cx = static_cast<int>(info.cxIdeal);
    band.has_ideal = true;
  }
}

// Writes only the fields the caller asked for in fMask and leaves the rest of the caller's
// structure alone.
void fill_info(const models::RebarModel& model, const models::RebarModel::Band& band,
               REBARBANDINFOA& info) {
  if (info.fMask & RBBIM_STYLE) info.fStyle = band.style;
  if (info.fMask & RBBIM_CHILD) info.hwndChild = band.child;
  if (info.fMask & RBBIM_CHILDSIZE) {
    info.cxMinChild = static_cast<UINT>(band.min_child_cx);
    info.cyMinChild = static_cast<UINT>(band.min_child_cy);
    // The model keeps no separate child height, so cyChild reports the minimum height.
    info.cyChild = static_cast<UINT>(band.min_child_cy);
  }
  if (info.fMask & RBBIM_SIZE) info.cx = static_cast<UINT>(band.cx);
  if (info.fMask & RBBIM_ID) info.wID = band.id;
  if (info.fMask & RBBIM_IDEALSIZE) info.cxIdeal = static_cast<UINT>(band.ideal_cx);
  // The header width is not stored; the model computes it from the band's current style.
  if (info.fMask & RBBIM_HEADERSIZE) info.cxHeader = static_cast<UINT>(model.header_width(band));
}

// Lays the bands out in the current width, moves their children, and takes
// the height of the rows (and, unless told not to, the parent's width at its top).
void relayout(HWND hwnd, RebarState& st) {
  if (st.placing) return;
  st.placing = true;
  DWORD style = controls::style_of(hwnd);
  // Two passes: resizing the rebar can change its client width, so the second pass lays the bands
  // out again in the new width. The loop stops early when CCS_NORESIZE is set or when the window
  // already has the wanted rectangle.
  for (int pass = 0; pass < 2; ++pass) {
    st.model.set_width(controls::client_rect(hwnd).right);
    st.model.layout();
    if ((style & CCS_NORESIZE) != 0) break;
    RECT wr{};
    RECT cr = controls::client_rect(hwnd);
    GetWindowRect(hwnd, &wr);
    // Client_rect's right and bottom serve as the client width and height. Example: a
    // 30-pixel-tall window with a 26-pixel client area gives frame_h 4, and a bar height of 50
    // then gives a window height of 54.
    int frame_h = (wr.bottom - wr.top) - cr.bottom;
    // MoveWindow places a child window in its parent's client coordinates, so the screen position
    // is converted first.
    POINT at{wr.left, wr.top};
    HWND parent = GetParent(hwnd);
    if (parent != 0) ScreenToClient(parent, &at);
    int x = at.x;
    int y = at.y;
    int width = wr.right - wr.left;
    int height = st.model.bar_height() + frame_h;
    // Without CCS_NOPARENTALIGN the rebar spans the parent's client width at x 0, at the top or
    // the bottom. The == test matters because CCS_BOTTOM contains the CCS_TOP bit. Example: with a
    // parent bottom of 400 and a height of 54, y is 346.
    if ((style & CCS_NOPARENTALIGN) == 0 && parent != 0) {
      RECT pc = controls::client_rect(parent);
      x = 0;
      width = pc.right;
      y = (style & CCS_BOTTOM) == CCS_BOTTOM ? pc.bottom - height : 0;
    }
    // When nothing would change, the loop ends here, which avoids a redundant move and a second
    // layout.
    if (x == at.x && y == at.y && width == wr.right - wr.left && height == wr.bottom - wr.top)
      break;
    MoveWindow(hwnd, x, y, width, height, kTrue);
  }
  // Bands with no row are hidden, so their children are hidden. Every other child is moved into
  // its child_rect and shown.
  for (const auto& band : st.model.bands()) {
    if (band.child == 0) continue;
    bool shown = band.row >= 0;
    if (shown) {
      const models::Rect& r = band.child_rect;
      MoveWindow(band.child, r.left, r.top, r.width(), r.height(), kTrue);
    }
    ShowWindow(band.child, shown ? SW_SHOW : SW_HIDE);
  }
  st.placing = false;
  InvalidateRect(hwnd, nullptr, kTrue);
}

// Fills the background, then goes through the visible bands in list order. For each band it draws
// an etched separator when the row differs from the previous visible band's row (never above row
// 0), a divider for bands not at the left edge, the gripper and a child edge.
void paint(HWND hwnd, RebarState& st) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  controls::fill(hdc, controls::client_rect(hwnd), COLOR_BTNFACE);
  int last_row = -1;
  for (const auto& band : st.model.bands()) {
    if (band.row < 0) continue;
    const models::Rect& r = band.rect;
    if (band.row != last_row && band.row > 0) {
      // Etched line in the gap above a row.
      controls::line(hdc, 0, r.top - 2, st.model.width(), r.top - 2, COLOR_3DSHADOW);
      controls::line(hdc, 0, r.top - 1, st.model.width(), r.top - 1, COLOR_3DHILIGHT);
    }
    last_row = band.row;
    // The divider takes the two pixel columns just left of the band.
    if (r.left > 0) controls::edge(hdc, {r.left - 2, r.top, r.left, r.bottom}, false);
    // The gripper is a raised strip inset 2 pixels from the band's left, top and bottom.
    if (band.gripper) controls::edge(hdc, {r.left + 2, r.top + 2, r.left + 5, r.bottom - 2}, true);
    if ((band.style & models::kBandChildEdge) != 0) {
      const models::Rect& c = band.child_rect;
      controls::edge(hdc, {c.left - 1, c.top - 1, c.right, c.bottom + 1}, false);
    }
  }
  EndPaint(hwnd, &ps);
}

LRESULT handle(HWND hwnd, RebarState& st, UINT msg, WPARAM wp, LPARAM lp) {
  auto& m = st.model;
  // Wp goes through LONG so that an index of -1 packed into the WPARAM reads back as -1. Index_ok
  // is computed once for the messages that take a band index.
  int index = static_cast<int>(static_cast<LONG>(wp));
  bool index_ok = index >= 0 && index < m.count();
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
      // The bands' children talk to whoever owns the rebar.
      if (HWND parent = GetParent(hwnd)) return SendMessageA(parent, msg, wp, lp);
      return 0;
    case WM_SIZE:
      relayout(hwnd, st);
      return 0;
    // An index of -1 maps to count, which appends; insert rejects any other index that is out of
    // range.
    case RB_INSERTBANDA: {
      const auto* info = reinterpret_cast<const REBARBANDINFOA*>(lp);
      if (!info_size_ok(info)) return kFalse;
      models::RebarModel::Band band;
      apply_info(band, *info);
      if (!m.insert(index == -1 ? m.count() : index, band)) return kFalse;
      // The child is reparented into the rebar because its child_rect is in the rebar's client
      // coordinates.
      if (band.child != 0 && GetParent(band.child) != hwnd) SetParent(band.child, hwnd);
      relayout(hwnd, st);
      return kTrue;
    }
    case RB_DELETEBAND: {
      if (!index_ok) return kFalse;
      // The child is read before remove because the band is gone afterwards. The child is then
      // hidden because the rebar no longer places it.
      HWND child = m.band(index).child;
      m.remove(index);
      if (child != 0) ShowWindow(child, SW_HIDE);
      relayout(hwnd, st);
      return kTrue;
    }
    case RB_SETBANDINFOA: {
      const auto* info = reinterpret_cast<const REBARBANDINFOA*>(lp);
      if (!index_ok || !info_size_ok(info)) return kFalse;
      HWND old_child = m.band(index).child;
      apply_info(m.band(index), *info);
      HWND child = m.band(index).child;
      // A replaced child is hidden, and the new child is reparented like on insert.
      if (child != old_child) {
        if (old_child != 0) ShowWindow(old_child, SW_HIDE);
        if (child != 0 && GetParent(child) != hwnd) SetParent(child, hwnd);
      }
      relayout(hwnd, st);
      return kTrue;
    }
    case RB_GETBANDINFOA: {
      auto* info = reinterpret_cast<REBARBANDINFOA*>(lp);
      if (!index_ok || !info_size_ok(info)) return kFalse;
      fill_info(m, m.band(index), *info);
      return kTrue;
    }
    case RB_GETBANDCOUNT:
      return m.count();
    case RB_GETROWCOUNT:
      return m.row_count();
    case RB_GETROWHEIGHT:
      // Wp is a band index, not a row index; the result is the height of that band's row.
      return index_ok ? m.row_height(m.band(index).row) : 0;
    case RB_GETBARHEIGHT:
      return m.bar_height();
    case RB_IDTOINDEX:
      return m.id_to_index(static_cast<uint32_t>(wp));
    case RB_GETRECT:
      // A hidden band (row -1) has no rectangle, so the call fails for it.
      if (!index_ok || lp == 0 || m.band(index).row < 0) return kFalse;
      *reinterpret_cast<RECT*>(lp) = controls::to_rect(m.band(index).rect);
      return kTrue;
    case RB_GETTOOLTIPS:
      return static_cast<LRESULT>(st.tooltips);
    case RB_SETTOOLTIPS:
      st.tooltips = static_cast<HWND>(wp);
      return 0;
    case RB_MAXIMIZEBAND:
      // Lp nonzero asks for the ideal width. The message returns 0 whether or not the index is
      // valid.
      if (index_ok) {
        m.maximize(index, lp != 0);
        relayout(hwnd, st);
      }
      return 0;
    case RB_SHOWBAND:
      // Show checks the index itself, so index_ok is not used here.
      if (!m.show(index, lp != 0)) return kFalse;
      relayout(hwnd, st);
      return kTrue;
    case WM_PAINT:
      paint(hwnd, st);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Builds a JSON snapshot of the model and its bands; returns an empty string when the window has
// no rebar state.
std::string describe_rebar(HWND hwnd) {
  const RebarState* st = state_of<RebarState>(hwnd);
  if (st == nullptr) return {};
  const auto& m = st->model;
  auto band = [](const models::RebarModel::Band& b) {
    return controls::JsonObject()
        .number("style", b.style)
        .number("id", b.id)
        .number("child", b.child)
        .pair("minChild", b.min_child_cx, b.min_child_cy)
        .number("cx", b.cx)
        .number("ideal", b.ideal_cx)
        .number("row", b.row)
        .flag("gripper", b.gripper)
        .rect("rect", b.rect)
        .rect("childRect", b.child_rect)
        .str();
  };
  return controls::JsonObject()
      .number("rows", m.row_count())
      .number("barHeight", m.bar_height())
      .number("tooltips", st->tooltips)
      .raw("bands", controls::json_array(m.bands(), band))
      .str();
}

// Reserves pointer-sized extra window memory for the class and routes its messages through
// control_proc to handle with a RebarState.
const SystemClassRegistrar kRebarClass{{REBARCLASSNAMEA, controls::control_proc<RebarState, handle>,
                                        static_cast<int>(sizeof(void*)), 0, 0, describe_rebar}};

}  // namespace
}  // namespace twwin
