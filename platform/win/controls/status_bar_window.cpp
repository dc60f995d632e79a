// "msctls_statusbar32": the status bar model behind its window messages.
#include <vector>

#include "platform/win/commctrl_types.h"
#include "platform/win/controls/control_support.h"
#include "platform/win/controls/status_bar_model.h"

namespace twwin {
namespace {

using controls::kFalse;
using controls::kTrue;
using controls::state_of;

// Per-window state for the status bar; placing is true only while place() is moving the window
// itself.
struct StatusState {
  explicit StatusState(HWND) {}
  models::StatusBarModel model;
  bool placing = false;
};

// Along the parent's bottom (or top) edge at the full parent width; the
// height is fixed.
void place(HWND hwnd, StatusState& st) {
  DWORD style = controls::style_of(hwnd);
  HWND parent = GetParent(hwnd);
  // Skipped for CCS_NORESIZE, for a bar without a parent, and while placing is set: MoveWindow
  // sends WM_SIZE, whose handler calls place() again, and the flag stops that nested call from
  // moving the window a second time.
  if (parent != 0 && (style & CCS_NORESIZE) == 0 && !st.placing) {
    RECT pc = controls::client_rect(parent);
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    // The position, turned into parent client coordinates, and the width are kept when
    // CCS_NOPARENTALIGN is set; the height is forced either way.
    POINT at{wr.left, wr.top};
    ScreenToClient(parent, &at);
    int x = at.x;
    int y = at.y;
    int width = wr.right - wr.left;
    if ((style & CCS_NOPARENTALIGN) == 0) {
      x = 0;
      width = pc.right;
      // A status bar sits at the bottom unless told to keep to the top or to its y.
      DWORD align = style & CCS_BOTTOM;
      // CCS_BOTTOM covers both bits of CCS_TOP and CCS_NOMOVEY, so align is one of those three or
      // 0; CCS_BOTTOM and 0 land at the bottom, and CCS_NOMOVEY keeps the current y.
      if (align == CCS_TOP) {
        y = 0;
      } else if (align != CCS_NOMOVEY) {
        y = pc.bottom - models::kStatusHeight;
      }
    }
    st.placing = true;
    MoveWindow(hwnd, x, y, width, models::kStatusHeight, kTrue);
    st.placing = false;
  }
  // Runs even when the window was not moved, so part rectangles follow the current client width.
  st.model.set_width(controls::client_rect(hwnd).right);
}

// Fills the client with the face colour, draws the single simple-mode part or every part in order,
// and draws the grip last so it lies over the last part.
void paint(HWND hwnd, StatusState& st) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT client = controls::client_rect(hwnd);
  controls::fill(hdc, client, COLOR_BTNFACE);
  auto draw_part = [&](int index) {
    models::Rect r;
    if (!st.model.part_rect(index, r)) return;
    // In simple mode the rectangle is the whole bar, but the text and type come from the simple
    // part, not from part 0.
    const auto* part = st.model.text_of(st.model.simple() ? models::kStatusSimplePart : index);
    RECT box = controls::to_rect(r);
    // type holds bits 8-15 of the SB_SETTEXTA wParam shifted down, so it is shifted back before
    // testing the SBT_ flags; a stored type of 2 is tested as 0x200.
    if ((part->type << 8 & SBT_NOBORDERS) == 0)
      controls::edge(hdc, box, (part->type << 8 & SBT_POPOUT) != 0);
    SIZE ts = controls::text_size(hwnd, part->text);
    // Text starts kStatusTextIndent from the part's left edge and is centred vertically.
    controls::text_at(hdc, hwnd, r.left + models::kStatusTextIndent,
                      r.top + (r.height() - ts.cy) / 2, part->text, COLOR_BTNTEXT);
  };
  if (st.model.simple()) {
    draw_part(0);
  } else {
    for (int i = 0; i < st.model.part_count(); ++i) draw_part(i);
  }
  if (st.model.size_grip()) {
    models::Rect g = st.model.grip_rect();
    // Three diagonal strokes in the corner.
    for (int k = 4; k <= 12; k += 4) {
      // For k of 4, 8 and 12 a shadow stroke runs from k pixels left of the corner to k pixels
      // above it, with a highlight one pixel further in; k = 4 draws the shadow from (right-4,
      // bottom-1) to (right-1, bottom-4).
      controls::line(hdc, g.right - k, g.bottom - 1, g.right - 1, g.bottom - k, COLOR_3DSHADOW);
      controls::line(hdc, g.right - k + 1, g.bottom - 1, g.right - 1, g.bottom - k + 1,
                     COLOR_3DHILIGHT);
    }
  }
  EndPaint(hwnd, &ps);
}

LRESULT handle(HWND hwnd, StatusState& st, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      // The size grip is taken only from the creation style, and the window name becomes part 0's
      // text.
      st.model.set_size_grip((static_cast<DWORD>(cs->style) & SBARS_SIZEGRIP) != 0);
      if (cs->lpszName != nullptr) st.model.set_text(0, cs->lpszName, 0);
      place(hwnd, st);
      return 0;
    }
    case WM_SIZE:
      place(hwnd, st);
      InvalidateRect(hwnd, nullptr, kTrue);
      return 0;
    case WM_SETTEXT:
      // Part 0 mirrors the window text; a null lp clears it, and the message still goes on to
      // DefWindowProcA.
      st.model.set_text(0, lp != 0 ? reinterpret_cast<const char*>(lp) : "", 0);
      InvalidateRect(hwnd, nullptr, kTrue);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case SB_SETTEXTA: {
      const char* text = lp != 0 ? reinterpret_cast<const char*>(lp) : "";
      // The low byte of wp is the part index and the next byte the drawing type, so wp 0x0201 sets
      // part 1 with type 2; FALSE when the model rejects the index.
      if (!st.model.set_text(LOBYTE(wp), text, static_cast<unsigned>((wp >> 8) & 0xFF))) {
        return kFalse;
      }
      InvalidateRect(hwnd, nullptr, kTrue);
      return kTrue;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      // Both messages return the length in the low word and the type, shifted back to its flag
      // position, in the high word: text "Ready" with type 2 gives MAKELRESULT(5, 0x200). An index
      // that names no part gives 0.
      const auto* part = st.model.text_of(LOBYTE(wp));
      if (part == nullptr) return 0;
      if (msg == SB_GETTEXTA && lp != 0) {
        // The caller sized the buffer from SB_GETTEXTLENGTHA.
        controls::copy_text(part->text, reinterpret_cast<char*>(lp),
                            static_cast<int>(part->text.size()) + 1);
      }
      return MAKELRESULT(static_cast<WORD>(part->text.size()), static_cast<WORD>(part->type << 8));
    }
    case SB_SETPARTS: {
      int count = static_cast<int>(wp);
      // count is checked before the vector is built, so at most kStatusMaxParts ints are read from
      // lp.
      if (lp == 0 || count <= 0 || count > models::kStatusMaxParts) return kFalse;
      const int* edges = reinterpret_cast<const int*>(lp);
      if (!st.model.set_parts(std::vector<int>(edges, edges + count))) return kFalse;
      InvalidateRect(hwnd, nullptr, kTrue);
      return kTrue;
    }
    case SB_GETPARTS: {
      int* out = reinterpret_cast<int*>(lp);
      // Copies at most wp right edges, none for a null lp, and always returns the full part count,
      // so wp 0 just reports the count.
      int n = std::min(static_cast<int>(wp), st.model.part_count());
      for (int i = 0; out != nullptr && i < n; ++i) out[i] = st.model.part(i).right_edge;
      return st.model.part_count();
    }
    case SB_GETRECT: {
      models::Rect r;
      if (lp == 0 || !st.model.part_rect(static_cast<int>(wp), r)) return kFalse;
      *reinterpret_cast<RECT*>(lp) = controls::to_rect(r);
      return kTrue;
    }
    case SB_SIMPLE:
      st.model.set_simple(wp != 0);
      InvalidateRect(hwnd, nullptr, kTrue);
      return 0;
    case SB_ISSIMPLE:
      return st.model.simple() ? kTrue : kFalse;
    case WM_PAINT:
      paint(hwnd, st);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Returns the bar's state as JSON object text; empty when the window has no StatusState.
std::string describe_status(HWND hwnd) {
  const StatusState* st = state_of<StatusState>(hwnd);
  if (st == nullptr) return {};
  const auto& m = st->model;
  std::vector<int> parts(static_cast<size_t>(m.part_count()));
  // The vector holds only the indices 0..count-1 that json_array hands to the lambda.
  for (int i = 0; i < m.part_count(); ++i) parts[static_cast<size_t>(i)] = i;
  return controls::JsonObject()
      .flag("simple", m.simple())
      .flag("sizeGrip", m.size_grip())
      .text("simpleText", m.text_of(models::kStatusSimplePart)->text)
      .raw(
          "parts",
          controls::json_array(
              parts,
              [&](int i) {
                const auto& p = m.part(i);
                controls::JsonObject part;
                part.number("right", p.right_edge).text("text", p.text).number("type", p.type << 8);
                models::Rect r;
                // Rectangles are left out in simple mode, where every index would give the whole
                // bar.
                if (!m.simple() && m.part_rect(i, r)) part.rect("rect", r);
                return part.str();
              }))
      .str();
}

// Registers STATUSCLASSNAMEA with handle wrapped by control_proc for StatusState, and with
// describe_status.
const SystemClassRegistrar kStatusClass{{STATUSCLASSNAMEA,
                                         controls::control_proc<StatusState, handle>,
                                         static_cast<int>(sizeof(void*)), 0, 0, describe_status}};

}  // namespace

// Creates the bar at zero size; its WM_CREATE then takes text as part 0 and places the bar along
// the parent.
HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id) {
  return CreateWindowExA(0, STATUSCLASSNAMEA, text, static_cast<DWORD>(style), 0, 0, 0, 0, parent,
                         static_cast<HMENU>(id), system_instance(), nullptr);
}

}  // namespace twwin
