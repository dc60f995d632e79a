// The window table: classes, windows, messages, geometry and painting.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "platform/win/internal.h"

namespace twwin {
namespace detail {
namespace {

// Non-client metrics in pixels. nonclient_insets builds every window's insets from these, and
// GetSystemMetrics reports the same numbers, so an add-on that computes a frame from the metrics
// gets the layer's own geometry.
constexpr int kCaptionHeight = 18;
constexpr int kToolCaptionHeight = 15;
constexpr int kBorder = 1;
constexpr int kDialogFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kClientEdge = 2;
constexpr int kStaticEdge = 1;
// Where CW_USEDEFAULT puts a top-level window, and how large it makes it.
constexpr int kDefaultX = 32;
constexpr int kDefaultY = 32;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
// PostMessageA refuses a message once 2^20 are queued; PostQuitMessage does not check this limit.
constexpr std::size_t kQueueLimit = 1u << 20;
// Upper bound for cbWndExtra, cbClsExtra and a system class's wnd_extra; registration fails above
// it.
constexpr int kMaxExtraBytes = 40000;

// All window state of the process lives in this one object: classes, windows, z-order lists, the
// posted queue and the focus, capture and foreground handles.
struct WindowTables {
  // Set by ensure_started before it registers anything, so a nested call returns at once.
  bool started = false;
  HINSTANCE system_instance = 0;
  HWND desktop = 0;
  // Filled by add_system_class until the table starts; ensure_started moves the entries out and
  // registers them in the order they were added.
  std::vector<SystemClassInfo> pending;  // system classes added before start
  // Shared with each Window's cls pointer; UnregisterClassA only erases a class whose window count
  // is zero.
  std::vector<std::shared_ptr<ClassRec>> classes;
  // Atoms are issued upward from here to system and registered classes alike, and are not reused
  // after UnregisterClassA.
  ATOM next_atom = 0xC000;
  // Owns every Window. A pointer from window_of stays valid only until its entry is erased, so
  // code re-fetches it after each SendMessageA, because a procedure may destroy the window.
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  // Windows with no parent, both overlapped windows and popups; children are listed in their
  // parent's children vector instead.
  std::vector<HWND> top_levels;  // topmost first
  // Posted messages in FIFO order, including WM_QUIT.
  std::deque<MSG> queue;
  HWND focus = 0;
  HWND capture = 0;
  HWND foreground = 0;
  // Keyed by lower() of the class name, so the hook ignores case the way class lookup does.
  std::map<std::string, int> failing;  // lower-case class name -> creations to fail
  // One handle per cursor id, created on its first LoadCursorA and returned again on later calls.
  std::map<WORD, HCURSOR> cursors;
  // Addresses handed out by GlobalAlloc; GlobalFree and GlobalLock accept only these.
  std::set<void*> global_blocks;
};

// A function-local static is built on its first call. Static SystemClassRegistrar objects in other
// files can therefore call add_system_class whatever order their files are initialised in.
WindowTables& wt() {
  static WindowTables t;
  return t;
}

// Lower-cases ASCII letters only and leaves every other byte as it is.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Class names are compared without regard to case.
bool same_name(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Numeric names match on the atom: any system class, a class of the same instance, or, when
// creating, any class. String names try a non-system class of this instance first, then a system
// class, and for creation only a CS_GLOBALCLASS class of another instance. An add-on that
// registers its own "Button" therefore gets that class rather than a system one of the same name.
std::shared_ptr<ClassRec> find_class(LPCSTR name, HINSTANCE instance, bool for_create) {
  WindowTables& t = wt();
  if (name == nullptr) return nullptr;
  if (IS_INTRESOURCE(name)) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    for (const auto& c : t.classes) {
      if (c->atom == atom && (c->system || c->instance == instance || for_create)) return c;
    }
    return nullptr;
  }
  for (const auto& c : t.classes) {
    if (!c->system && c->instance == instance && same_name(c->name, name)) return c;
  }
  for (const auto& c : t.classes) {
    if (c->system && same_name(c->name, name)) return c;
  }
  if (for_create) {
    for (const auto& c : t.classes) {
      if (!c->system && (c->style & CS_GLOBALCLASS) != 0 && same_name(c->name, name)) return c;
    }
  }
  return nullptr;
}

// Fails on a null name or procedure, extra bytes out of range, or a second system class of the
// same name. A non-system class may share the name, because find_class gives the instance's own
// class precedence. It stamps system_instance, so it runs only after ensure_started has issued
// that handle.
bool register_system(const SystemClassInfo& info) {
  WindowTables& t = wt();
  if (info.name == nullptr || info.proc == nullptr || info.wnd_extra < 0 ||
      info.wnd_extra > kMaxExtraBytes) {
    return false;
  }
  for (const auto& c : t.classes) {
    if (c->system && same_name(c->name, info.name)) return false;
  }
  auto c = std::make_shared<ClassRec>();
  c->name = info.name;
  c->atom = t.next_atom++;
  c->instance = t.system_instance;
  c->system = true;
  c->style = info.style;
  c->proc = info.proc;
  c->wnd_extra = info.wnd_extra;
  c->background = info.background;
  c->describe = info.describe;
  t.classes.push_back(std::move(c));
  return true;
}

// Erase-remove: drops every occurrence of h, and does nothing when h is absent.
void remove_from(std::vector<HWND>& list, HWND h) {
  list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// Detaches a window from its parent's child list or from the top-level list.
void unlink(Window& w) {
  // The parent field is left unchanged; SetParent and the destroy path overwrite it or drop the
  // window afterwards.
  if (is_child(w)) {
    if (Window* p = window_of(w.parent)) remove_from(p->children, w.handle);
  } else {
    remove_from(wt().top_levels, w.handle);
  }
}

// Follows parent links only, never owners, so a popup is not a descendant of its owner and a
// window is not its own ancestor. For a grandchild g of p, the walk checks g's parent and then
// that parent's parent p, and returns true.
bool is_ancestor(HWND ancestor, HWND h) {
  for (Window* w = window_of(h); w != nullptr && is_child(*w); w = window_of(w->parent)) {
    if (w->parent == ancestor) return true;
  }
  return false;
}

// The window rectangle minus the insets, clamped at zero. A 100x50 window with WS_THICKFRAME and
// WS_EX_CLIENTEDGE and no full caption has insets of 6 on each side, so its client area is 88x38.
SIZE client_size(const Window& w) {
  const RECT in = nonclient_insets(w.style, w.ex_style);
  const LONG cw = w.rect.right - w.rect.left - in.left - in.right;
  const LONG ch = w.rect.bottom - w.rect.top - in.top - in.bottom;
  return {std::max<LONG>(0, cw), std::max<LONG>(0, ch)};
}

// Sends WM_MOVE and WM_SIZE for what changed since they were last sent.
void notify_geometry(HWND h) {
  // The position is the client origin in the parent's client coordinates, because a child's rect
  // is parent-relative. last_pos and last_size are stored before anything is sent, so a handler
  // that calls back in does not trigger a second message. Each coordinate is cut to 16 bits: an x
  // of -1 becomes 0xFFFF, which GET_X_LPARAM reads back as -1.
  Window* w = window_of(h);
  if (w == nullptr) return;
  const SIZE size = client_size(*w);
  const RECT in = nonclient_insets(w->style, w->ex_style);
  const POINT pos{w->rect.left + in.left, w->rect.top + in.top};
  const bool moved = pos.x != w->last_pos.x || pos.y != w->last_pos.y;
  const bool sized = size.cx != w->last_size.cx || size.cy != w->last_size.cy;
  w->last_pos = pos;
  w->last_size = size;
  if (moved) {
    SendMessageA(h, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(pos.x), static_cast<WORD>(pos.y)));
  }
  if (sized) {
    SendMessageA(h, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
  }
}

// Marks the client area for painting with background erase and also marks the frame, so the next
// paint sends WM_NCPAINT as well.
void invalidate(Window& w) {
  w.invalid = true;
  w.erase = true;
  w.frame_invalid = true;
}

void invalidate_tree(HWND h) {
  Window* w = window_of(h);
  if (w == nullptr) return;
  invalidate(*w);
  for (HWND c : w->children) invalidate_tree(c);
}

// Paints one window now: frame, then client.
void paint_now(HWND h) {
  // The frame flag is cleared before WM_NCPAINT is sent, so a handler that invalidates the frame
  // again leaves it set. The window is fetched again after each send, because either handler may
  // destroy it.
  Window* w = window_of(h);
  if (w == nullptr) return;
  if (w->frame_invalid) {
    w->frame_invalid = false;
    SendMessageA(h, WM_NCPAINT, 1, 0);
  }
  w = window_of(h);
  if (w != nullptr && w->invalid) {
    SendMessageA(h, WM_PAINT, 0, 0);
    // A procedure that never validates is painted once per request only.
    if ((w = window_of(h)) != nullptr) w->invalid = false;
  }
}

// The first invalid visible window, parents before children.
HWND find_invalid(HWND h) {
  // Depth-first: a hidden window hides its whole subtree, and children are visited in list order,
  // topmost first.
  const Window* w = window_of(h);
  if (w == nullptr || (w->style & WS_VISIBLE) == 0) return 0;
  if (w->invalid || w->frame_invalid) return h;
  for (HWND c : w->children) {
    if (HWND found = find_invalid(c)) return found;
  }
  return 0;
}

// Searches the top-level windows from the topmost down and returns the first invalid visible
// window, or 0 when none needs painting.
HWND first_invalid() {
  for (HWND h : wt().top_levels) {
    if (HWND found = find_invalid(h)) return found;
  }
  return 0;
}

void destroy_tree(HWND h);

// WM_NCDESTROY is sent while the window is still in the table, so its procedure can still read its
// extra bytes and free the state kept there. The window is then unlinked and its class count
// lowered, which lets UnregisterClassA succeed. Focus, capture and foreground are cleared without
// messages, and erasing the entry frees the Window.
void finish_destroy(HWND h) {
  WindowTables& t = wt();
  Window* w = window_of(h);
  if (w == nullptr) return;
  SendMessageA(h, WM_NCDESTROY, 0, 0);
  w = window_of(h);
  if (w == nullptr) return;
  unlink(*w);
  if (w->cls) --w->cls->windows;
  if (t.focus == h) t.focus = 0;
  if (t.capture == h) t.capture = 0;
  if (t.foreground == h) t.foreground = 0;
  t.windows.erase(h);
}

// The destroying flag stops re-entry, for example from a WM_DESTROY handler that calls
// DestroyWindow. The order is owned popups, hide, WM_DESTROY to this window, then each child's
// whole sequence, and this window's WM_NCDESTROY last. A parent therefore gets WM_DESTROY before
// its children do and WM_NCDESTROY after them.
void destroy_tree(HWND h) {
  Window* w = window_of(h);
  if (w == nullptr || w->destroying) return;
  w->destroying = true;
  // Owned popups go first, as on the platform.
  std::vector<HWND> owned;
  // Only top-level windows can be owned, because CreateWindowExA records an owner only for windows
  // without WS_CHILD.
  for (HWND top : wt().top_levels) {
    if (const Window* o = window_of(top); o != nullptr && o->owner == h) owned.push_back(top);
  }
  for (HWND o : owned) destroy_tree(o);
  if ((w = window_of(h)) == nullptr) return;
  // The bit is cleared directly: no WM_SHOWWINDOW is sent and the parent is not marked for
  // repaint.
  if ((w->style & WS_VISIBLE) != 0) w->style &= ~WS_VISIBLE;
  SendMessageA(h, WM_DESTROY, 0, 0);
  if ((w = window_of(h)) == nullptr) return;
  // Copied, because finish_destroy removes each child from this vector while the loop runs.
  const std::vector<HWND> children = w->children;
  for (HWND c : children) destroy_tree(c);
  finish_destroy(h);
}

}  // namespace

// Returns null for 0, for unknown handles and for the desktop, which has no entry in the table.
Window* window_of(HWND handle) {
  auto& ws = wt().windows;
  const auto it = ws.find(handle);
  return it == ws.end() ? nullptr : it->second.get();
}

// Decided only by the parent field, not by WS_CHILD. Top-level windows have parent 0 and may have
// an owner instead.
bool is_child(const Window& w) { return w.parent != 0; }

// The frame width is chosen in the order sizing, dialog, border. Edges add together, and a caption
// is counted only when every WS_CAPTION bit is set. With WS_THICKFRAME, a full caption and
// WS_EX_CLIENTEDGE the insets are 6 left, 24 top, 6 right and 6 bottom. The top exceeds the left
// by exactly the caption height, which close_box and draw_frame rely on.
RECT nonclient_insets(DWORD style, DWORD ex_style) {
  int frame = 0;
  if ((style & WS_THICKFRAME) != 0) {
    frame = kSizingFrame;
  } else if ((style & WS_DLGFRAME) != 0 || (ex_style & WS_EX_DLGMODALFRAME) != 0) {
    frame = kDialogFrame;
  } else if ((style & WS_BORDER) != 0) {
    frame = kBorder;
  }
  int edge = 0;
  if ((ex_style & WS_EX_CLIENTEDGE) != 0) edge += kClientEdge;
  if ((ex_style & WS_EX_STATICEDGE) != 0) edge += kStaticEdge;
  int caption = 0;
  if ((style & WS_CAPTION) == WS_CAPTION) {
    caption = (ex_style & WS_EX_TOOLWINDOW) != 0 ? kToolCaptionHeight : kCaptionHeight;
  }
  return {frame + edge, frame + caption + edge, frame + edge, frame + edge};
}

// The caption's close box in window coordinates; empty without one.
RECT close_box(const Window& w) {
  // Frame and caption are recovered from the insets. Frame is left minus edge, caption is top
  // minus left. With caption 18, frame 4, no edge and a width of 200, the box is 14 square at
  // {180, 6, 194, 20}. It is only drawn and hit-tested when WS_SYSMENU is set.
  const RECT in = nonclient_insets(w.style, w.ex_style);
  const int edge = ((w.ex_style & WS_EX_CLIENTEDGE) != 0 ? kClientEdge : 0) +
                   ((w.ex_style & WS_EX_STATICEDGE) != 0 ? kStaticEdge : 0);
  const int frame = in.left - edge;
  const int caption = in.top - in.left;
  if (caption <= 0 || (w.style & WS_SYSMENU) == 0) return RECT{};
  const int size = caption - 4;
  const LONG right = w.rect.right - w.rect.left - frame - 2;
  return {right - size, frame + 2, right, frame + 2 + size};
}

// A child's rect is relative to its parent's client origin, so this recurses up through
// client_screen_rect. A child whose parent has gone keeps its rect unchanged.
RECT screen_rect(const Window& w) {
  RECT r = w.rect;
  if (is_child(w)) {
    if (const Window* p = window_of(w.parent)) {
      const RECT pc = client_screen_rect(*p);
      r.left += pc.left;
      r.right += pc.left;
      r.top += pc.top;
      r.bottom += pc.top;
    }
  }
  return r;
}

// The screen rectangle shifted by the top-left insets, with the clamped client size.
RECT client_screen_rect(const Window& w) {
  const RECT r = screen_rect(w);
  const RECT in = nonclient_insets(w.style, w.ex_style);
  const SIZE s = client_size(w);
  return {r.left + in.left, r.top + in.top, r.left + in.left + s.cx, r.top + in.top + s.cy};
}

const std::vector<HWND>& top_levels() { return wt().top_levels; }
HWND desktop_handle() { return wt().desktop; }

// Handles for the instance and the desktop are issued before pending classes are registered,
// because register_system stamps system_instance. The pending list is moved to a local first, so
// the member is empty while registration runs.
void ensure_started() {
  WindowTables& t = wt();
  if (t.started) return;
  t.started = true;
  t.system_instance = new_handle();
  t.desktop = new_handle();
  make_stock_objects();
  const std::vector<SystemClassInfo> pending = std::move(t.pending);
  t.pending.clear();
  for (const SystemClassInfo& info : pending) register_system(info);
}

// Draws in window coordinates into any DC: the outer frame, then the caption bar with its title
// and close box, then the client edge. A window with no insets draws nothing.
void draw_frame(HWND hwnd, HDC hdc) {
  const Window* w = window_of(hwnd);
  if (w == nullptr) return;
  const RECT in = nonclient_insets(w->style, w->ex_style);
  const LONG width = w->rect.right - w->rect.left;
  const LONG height = w->rect.bottom - w->rect.top;
  if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0) return;
  // A frame that comes only from WS_BORDER is a single line; sizing and dialog frames get the 3-D
  // rings.
  const bool thin =
      (w->style & (WS_THICKFRAME | WS_DLGFRAME)) == 0 && (w->ex_style & WS_EX_DLGMODALFRAME) == 0;
  const int edge = ((w->ex_style & WS_EX_CLIENTEDGE) != 0 ? kClientEdge : 0) +
                   ((w->ex_style & WS_EX_STATICEDGE) != 0 ? kStaticEdge : 0);
  // The outer frame: a black line for WS_BORDER, else face colour with a
  // light top-left and a dark bottom-right line.
  const int frame = in.left - edge;
  if (frame > 0) {
    const RECT outer{0, 0, width, height};
    if (thin) {
      FrameRect(hdc, &outer, COLOR_WINDOWFRAME + 1);
    } else {
      // The outermost ring is dark shadow and the inner rings face colour. The highlight strips
      // along row 1 and column 1 then paint over the top and left of the second ring.
      for (int i = 0; i < frame; ++i) {
        const RECT ring{i, i, width - i, height - i};
        FrameRect(hdc, &ring, (i == 0 ? COLOR_3DDKSHADOW : COLOR_BTNFACE) + 1);
      }
      const RECT light_top{1, 1, width - 1, 2};
      const RECT light_left{1, 1, 2, height - 1};
      FillRect(hdc, &light_top, COLOR_BTNHIGHLIGHT + 1);
      FillRect(hdc, &light_left, COLOR_BTNHIGHLIGHT + 1);
    }
  }
  // The caption height, as explained at nonclient_insets; it is zero without a full WS_CAPTION.
  const int caption = in.top - in.left;
  if (caption > 0) {
    // The foreground window and every window with WS_CHILD use the active caption colours.
    // Foreground changes do not invalidate frames, so a caption shows a change at its next paint.
    const bool active = wt().foreground == hwnd || (w->style & WS_CHILD) != 0;
    const RECT bar{frame, frame, width - frame, frame + caption};
    FillRect(hdc, &bar, (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION) + 1);
    const HGDIOBJ old_font = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    const RECT box = close_box(*w);
    // The title ends 4 pixels before the close box, or before the bar's end when there is no close
    // box.
    RECT text_box{bar.left + 4, bar.top, (box.right > box.left ? box.left : bar.right) - 4,
                  bar.bottom};
    DrawTextA(hdc, w->text.c_str(), static_cast<int>(w->text.size()), &text_box,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(hdc, old_font);
    if (box.right > box.left) {
      // A raised face with a cross.
      FillRect(hdc, &box, COLOR_BTNFACE + 1);
      const RECT top_edge{box.left, box.top, box.right, box.top + 1};
      const RECT left_edge{box.left, box.top, box.left + 1, box.bottom};
      const RECT bottom_edge{box.left, box.bottom - 1, box.right, box.bottom};
      const RECT right_edge{box.right - 1, box.top, box.right, box.bottom};
      FillRect(hdc, &top_edge, COLOR_BTNHIGHLIGHT + 1);
      FillRect(hdc, &left_edge, COLOR_BTNHIGHLIGHT + 1);
      FillRect(hdc, &bottom_edge, COLOR_3DDKSHADOW + 1);
      FillRect(hdc, &right_edge, COLOR_3DDKSHADOW + 1);
      const HGDIOBJ old_pen = SelectObject(hdc, GetStockObject(BLACK_PEN));
      MoveToEx(hdc, box.left + 4, box.top + 4, nullptr);
      LineTo(hdc, box.right - 4, box.bottom - 4);
      MoveToEx(hdc, box.right - 5, box.top + 4, nullptr);
      LineTo(hdc, box.left + 3, box.bottom - 4);
      SelectObject(hdc, old_pen);
    }
  }
  // The client edge sits just under the caption: shadow on the top and left, highlight on the
  // bottom and right. The dark inner line is drawn only when the edges add up to more than 1
  // pixel.
  if (edge > 0) {
    const RECT client_edge{frame, in.top - edge, width - frame, height - frame};
    const RECT outer_top{client_edge.left, client_edge.top, client_edge.right, client_edge.top + 1};
    const RECT outer_left{client_edge.left, client_edge.top, client_edge.left + 1,
                          client_edge.bottom};
    const RECT outer_bottom{client_edge.left, client_edge.bottom - 1, client_edge.right,
                            client_edge.bottom};
    const RECT outer_right{client_edge.right - 1, client_edge.top, client_edge.right,
                           client_edge.bottom};
    FillRect(hdc, &outer_top, COLOR_BTNSHADOW + 1);
    FillRect(hdc, &outer_left, COLOR_BTNSHADOW + 1);
    FillRect(hdc, &outer_bottom, COLOR_BTNHIGHLIGHT + 1);
    FillRect(hdc, &outer_right, COLOR_BTNHIGHLIGHT + 1);
    if (edge > 1) {
      const RECT inner{client_edge.left + 1, client_edge.top + 1, client_edge.right - 1,
                       client_edge.bottom - 1};
      const RECT inner_top{inner.left, inner.top, inner.right, inner.top + 1};
      const RECT inner_left{inner.left, inner.top, inner.left + 1, inner.bottom};
      FillRect(hdc, &inner_top, COLOR_3DDKSHADOW + 1);
      FillRect(hdc, &inner_left, COLOR_3DDKSHADOW + 1);
    }
  }
}

}  // namespace detail

using namespace detail;

// Starts the table if needed, so the handle exists before any class is registered under it.
HINSTANCE system_instance() {
  ensure_started();
  return wt().system_instance;
}

// Before start, a name is compared only with the pending list, without case. Afterwards
// register_system also checks the existing system classes.
bool add_system_class(const SystemClassInfo& info) {
  WindowTables& t = wt();
  if (!t.started) {
    for (const SystemClassInfo& p : t.pending) {
      if (info.name != nullptr && strcasecmp(p.name, info.name) == 0) return false;
    }
    t.pending.push_back(info);
    return true;
  }
  return register_system(info);
}

// Sets the callback on every class of that name, across instances and both kinds, and reports
// whether any matched.
bool set_class_describe(const char* class_name, ClassDescribeProc describe) {
  ensure_started();
  if (class_name == nullptr) return false;
  bool found = false;
  for (const auto& c : wt().classes) {
    if (same_name(c->name, class_name)) {
      c->describe = describe;
      found = true;
    }
  }
  return found;
}

// --- Classes --------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* cls) {
  // cbSize must match exactly, and the name must be a non-empty string rather than an atom and at
  // most 255 bytes long. Only a non-system class of the same instance and name counts as a
  // duplicate, so an add-on may shadow a system class. Registration fails once the atom counter
  // reaches 0xFFFF.
  ensure_started();
  WindowTables& t = wt();
  if (cls == nullptr || cls->cbSize != sizeof(WNDCLASSEXA) || cls->lpfnWndProc == nullptr ||
      cls->lpszClassName == nullptr || IS_INTRESOURCE(cls->lpszClassName) ||
      cls->lpszClassName[0] == '\0' || cls->cbWndExtra < 0 || cls->cbWndExtra > kMaxExtraBytes ||
      cls->cbClsExtra < 0 || cls->cbClsExtra > kMaxExtraBytes) {
    return 0;
  }
  if (std::strlen(cls->lpszClassName) > 255) return 0;
  for (const auto& c : t.classes) {
    if (!c->system && c->instance == cls->hInstance && same_name(c->name, cls->lpszClassName)) {
      return 0;  // registered twice
    }
  }
  if (t.next_atom == 0xFFFF) return 0;
  auto c = std::make_shared<ClassRec>();
  c->name = cls->lpszClassName;
  c->atom = t.next_atom++;
  c->instance = cls->hInstance;
  c->style = cls->style;
  c->proc = cls->lpfnWndProc;
  c->cls_extra = cls->cbClsExtra;
  c->wnd_extra = cls->cbWndExtra;
  c->cursor = cls->hCursor;
  c->background = cls->hbrBackground;
  const ATOM atom = c->atom;
  t.classes.push_back(std::move(c));
  return atom;
}

// Searched with for_create false, so an atom matches only a system class or one of this instance.
// System classes, other instances' classes and classes that still have windows are refused.
BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE instance) {
  ensure_started();
  WindowTables& t = wt();
  const std::shared_ptr<ClassRec> c = find_class(class_name, instance, false);
  if (!c || c->system || c->instance != instance || c->windows > 0) return 0;
  t.classes.erase(std::remove(t.classes.begin(), t.classes.end(), c), t.classes.end());
  return 1;
}

// Accepts only instance 0 and integer ids from 0x7F00 to 0x7F8A.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  ensure_started();
  // Only the system's own cursors exist.
  if (instance != 0 || !IS_INTRESOURCE(name)) return 0;
  const auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
  if (id < 0x7F00 || id > 0x7F8A) return 0;
  HCURSOR& cursor = wt().cursors[id];
  if (cursor == 0) cursor = new_handle();
  return cursor;
}

// Copies at most size-1 bytes and always ends the buffer with a terminator. A size of 4 and the
// class "Button" give "But" and a return value of 3.
int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  const Window* w = window_of(hwnd);
  if (w == nullptr || buffer == nullptr || size <= 0) return 0;
  const int n = std::min<int>(size - 1, static_cast<int>(w->cls->name.size()));
  std::memcpy(buffer, w->cls->name.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

// --- Creation and destruction ---------------------------------------------------

void fail_next_creations(const char* class_name, int count) {
  // A count of zero or less removes the entry.
  if (class_name == nullptr) return;
  if (count <= 0) {
    wt().failing.erase(lower(class_name));
  } else {
    wt().failing[lower(class_name)] = count;
  }
}

// The class is resolved first. Then the failure hook, the parent checks and the defaults are
// applied, the Window is built and linked into the tree, and WM_NCCREATE, WM_CREATE, the first
// WM_MOVE and WM_SIZE follow. A visible window is marked for painting, and the paint happens at
// the next pump.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu_or_id,
                     HINSTANCE instance, LPVOID param) {
  ensure_started();
  WindowTables& t = wt();
  // The desktop as parent means no parent or owner.
  if (parent == t.desktop) parent = 0;
  const std::shared_ptr<ClassRec> cls = find_class(class_name, instance, true);
  if (!cls) return 0;
  // Looked up by the resolved class's name, so creation by atom uses the same hook. With a count
  // of 2, two creations fail and the third goes ahead; the entry is removed after the last.
  if (const auto it = t.failing.find(lower(cls->name)); it != t.failing.end()) {
    if (--it->second <= 0) t.failing.erase(it);
    return 0;
  }
  if (parent != 0 && window_of(parent) == nullptr) return 0;
  const bool child = (style & WS_CHILD) != 0;
  // WS_CHILD needs a real parent.
  if (child && parent == 0) return 0;
  if (!child) {
    // CW_USEDEFAULT in x sets both x and y, and in width sets both width and height; the y and
    // height arguments are then ignored. Children default to 0.
    if (x == CW_USEDEFAULT) {
      x = kDefaultX;
      y = kDefaultY;
    }
    if (width == CW_USEDEFAULT) {
      width = kDefaultWidth;
      height = kDefaultHeight;
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  const HWND h = new_handle();
  if (h == 0) return 0;
  auto owned = std::make_unique<Window>();
  Window& w = *owned;
  w.handle = h;
  w.cls = cls;
  w.proc = cls->proc;
  // For a window without WS_CHILD, the parent argument becomes its owner.
  if (child) {
    w.parent = parent;
  } else {
    w.owner = parent;
  }
  // A negative width or height gives an empty rectangle, while CREATESTRUCTA still carries the
  // values as passed.
  w.rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
  w.style = style;
  w.ex_style = ex_style;
  // The menu argument is the control id only for children; other windows get id 0.
  w.id = child ? static_cast<LONG_PTR>(menu_or_id) : 0;
  w.instance = instance;
  w.extra.assign(static_cast<std::size_t>(cls->wnd_extra), 0);
  ++cls->windows;
  // The window is in the table and linked into the tree before WM_NCCREATE, so its procedure can
  // already use its handle with any call here.
  t.windows.emplace(h, std::move(owned));
  // New children go below their siblings; new top-level windows on top.
  if (child) {
    window_of(parent)->children.push_back(h);
  } else {
    t.top_levels.insert(t.top_levels.begin(), h);
  }

  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu_or_id;
  cs.hwndParent = parent;
  cs.cy = height;
  cs.cx = width;
  cs.y = y;
  cs.x = x;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = window_name;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;
  // If WM_NCCREATE returns zero, finish_destroy sends only WM_NCDESTROY, with no WM_DESTROY, and
  // creation returns 0.
  if (SendMessageA(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
    if (window_of(h) != nullptr) finish_destroy(h);
    return 0;
  }
  if (window_of(h) == nullptr) return 0;
  // If WM_CREATE returns -1, the full destroy sequence runs before creation returns 0.
  if (SendMessageA(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return 0;
  }
  if (window_of(h) == nullptr) return 0;
  notify_geometry(h);
  Window* made = window_of(h);
  if (made == nullptr) return 0;
  // A window created visible is marked with its subtree. An overlapped top-level window also
  // becomes the foreground window.
  if ((made->style & WS_VISIBLE) != 0) {
    invalidate_tree(h);
    if (!child && (made->style & WS_POPUP) == 0) t.foreground = h;
  }
  return h;
}

// Returns 0 for unknown handles, the desktop, and a window already being destroyed.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = window_of(hwnd);
  if (w == nullptr || w->destroying) return 0;
  destroy_tree(hwnd);
  return 1;
}

// The desktop counts as a window even though it has no table entry.
BOOL IsWindow(HWND hwnd) {
  return (hwnd != 0 && hwnd == wt().desktop) || window_of(hwnd) != nullptr ? 1 : 0;
}

// --- Default processing ---------------------------------------------------------

namespace {

// Serves WM_PRINT. Frame, client and children each run between SaveDC and RestoreDC with their own
// offset_dc. frame_target and paint_target make GetWindowDC and BeginPaint return the caller's DC,
// so the window's ordinary paint code draws into it, and ReleaseDC and EndPaint leave that DC
// alone. Always returns 0.
LRESULT print_window(HWND hwnd, HDC hdc, LPARAM flags) {
  Window* w = window_of(hwnd);
  if (w == nullptr || dc_of(hdc) == nullptr) return 0;
  if ((flags & PRF_CHECKVISIBLE) != 0 && !IsWindowVisible(hwnd)) return 0;
  const RECT in = nonclient_insets(w->style, w->ex_style);
  const LONG width = w->rect.right - w->rect.left;
  const LONG height = w->rect.bottom - w->rect.top;
  if ((flags & PRF_NONCLIENT) != 0) {
    const int saved = SaveDC(hdc);
    offset_dc(hdc, 0, 0, RECT{0, 0, width, height});
    w->frame_target = hdc;
    SendMessageA(hwnd, WM_NCPAINT, 1, 0);
    if ((w = window_of(hwnd)) != nullptr) w->frame_target = 0;
    RestoreDC(hdc, saved);
  }
  if ((w = window_of(hwnd)) == nullptr) return 0;
  const SIZE cs = client_size(*w);
  if ((flags & PRF_CLIENT) != 0) {
    const int saved = SaveDC(hdc);
    offset_dc(hdc, in.left, in.top, RECT{0, 0, cs.cx, cs.cy});
    w->paint_target = hdc;
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    if ((w = window_of(hwnd)) != nullptr) w->paint_target = 0;
    RestoreDC(hdc, saved);
  }
  if ((w = window_of(hwnd)) == nullptr) return 0;
  if ((flags & PRF_CHILDREN) != 0) {
    const std::vector<HWND> children = w->children;
    // Bottom of the z-order first, so the topmost child ends up on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      const Window* c = window_of(*it);
      if (c == nullptr || (c->style & WS_VISIBLE) == 0) continue;
      const int saved = SaveDC(hdc);
      offset_dc(hdc, in.left + c->rect.left, in.top + c->rect.top,
                RECT{-c->rect.left, -c->rect.top, cs.cx - c->rect.left, cs.cy - c->rect.top});
      // Children always get their frame printed. Each one's origin is the parent's client origin
      // plus its position, and its clip is the parent's client area measured from that origin.
      print_window(*it, hdc, flags | PRF_NONCLIENT);
      RestoreDC(hdc, saved);
    }
  }
  return 0;
}

// lp holds signed 16-bit screen coordinates. The tests run in order: client area, close box, the
// caption band between the frame and the client top. Everything else is HTBORDER, including points
// outside the window. An empty close box never matches, since its left and right are equal.
LRESULT hit_test(HWND hwnd, LPARAM lp) {
  const Window* w = window_of(hwnd);
  if (w == nullptr) return HTNOWHERE;
  const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  const RECT c = client_screen_rect(*w);
  if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom) return HTCLIENT;
  const RECT r = screen_rect(*w);
  const RECT in = nonclient_insets(w->style, w->ex_style);
  const RECT box = close_box(*w);
  if (p.x >= r.left + box.left && p.x < r.left + box.right && p.y >= r.top + box.top &&
      p.y < r.top + box.bottom) {
    return HTCLOSE;
  }
  if ((w->style & WS_CAPTION) == WS_CAPTION && p.y < r.top + in.top && p.y >= r.top + in.left) {
    return HTCAPTION;
  }
  return HTBORDER;
}

}  // namespace

// Unknown windows get 0. Title, font and redraw state live in the Window here. WM_NCLBUTTONUP on
// HTCLOSE leads to WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow, and each step goes through
// the window's own procedure, so a subclass can stop it at any step.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      // An integer resource id given as the window name is not copied, and the text stays empty.
      if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
        w->text = cs->lpszName;
      }
      // Returning 1 lets creation go on.
      return 1;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char*>(lp);
      w->text = text == nullptr ? std::string() : std::string(text);
      // The caption shows the text, so the frame is marked for redraw.
      w->frame_invalid = true;
      return 1;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(lp);
      // wp is the buffer size including the terminator. The text is cut to wp-1 bytes and the
      // count copied is returned.
      if (buffer == nullptr || wp == 0) return 0;
      const std::size_t n = std::min<std::size_t>(wp - 1, w->text.size());
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of wp are masked off before comparing with SC_CLOSE.
      if ((wp & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_PRINT:
      return print_window(hwnd, static_cast<HDC>(wp), lp);
    case WM_SETFONT:
      w->font = static_cast<HFONT>(wp);
      // The low word of lp is the redraw flag.
      if (LOWORD(static_cast<DWORD_PTR>(lp)) != 0) invalidate(*w);
      return 0;
    case WM_GETFONT:
      return static_cast<LRESULT>(w->font);
    case WM_ERASEBKGND: {
      const HBRUSH bg = w->cls->background;
      // Without a class background nothing is erased and 0 is returned, so BeginPaint reports
      // fErase = 1. Otherwise the brush or colour index + 1 goes to FillRect unchanged.
      if (bg == 0) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(static_cast<HDC>(wp), &r, bg);
      return 1;
    }
    case WM_PAINT: {
      // BeginPaint clears the invalid flag, so a window whose procedure does not paint is not
      // painted again and again.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCPAINT: {
      // Inside WM_PRINT this returns the print DC, so the frame is drawn there instead.
      const HDC hdc = GetWindowDC(hwnd);
      draw_frame(hwnd, hdc);
      ReleaseDC(hwnd, hdc);
      return 0;
    }
    case WM_NCHITTEST:
      return hit_test(hwnd, lp);
    case WM_NCLBUTTONUP:
      if (static_cast<LRESULT>(wp) == HTCLOSE) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
      return 0;
    default:
      return 0;
  }
}

// Calls the procedure directly; a null procedure gives 0.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return proc == nullptr ? 0 : proc(hwnd, msg, wp, lp);
}

// --- Window longs -----------------------------------------------------------------

namespace {
// The range must lie inside the extra bytes. With 8 extra bytes and an 8-byte pointer, index 0
// fits and index 4 does not.
bool extra_range(const Window& w, int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) + size <= w.extra.size();
}

// A LONG or a pointer-sized value in the extra bytes; outside them, 0.
template <typename T>
T read_extra(const Window& w, int index) {
  // Uses memcpy, so an offset need not be aligned.
  T v = 0;
  if (extra_range(w, index, sizeof v)) std::memcpy(&v, w.extra.data() + index, sizeof v);
  return v;
}

// Returns the previous value. Out of range it writes nothing and returns 0.
template <typename T>
T write_extra(Window& w, int index, T value) {
  if (!extra_range(w, index, sizeof value)) return 0;
  const T old = read_extra<T>(w, index);
  std::memcpy(w.extra.data() + index, &value, sizeof value);
  return old;
}
}  // namespace

// The named indices are answered from Window fields. GWL_HWNDPARENT gives the parent of a child
// and the owner of any other window. Style values are widened through LONG. Any other index reads
// a pointer-sized value from the extra bytes.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  const Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return static_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT:
      return static_cast<LONG_PTR>(w->parent != 0 ? w->parent : w->owner);
    case GWL_STYLE:
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->ex_style);
    case GWLP_USERDATA:
      return w->user_data;
    case GWLP_ID:
      return w->id;
    default:
      break;
  }
  return read_extra<LONG_PTR>(*w, index);
}

// The return value is the previous value, so a subclass keeps the old procedure and passes
// messages on through CallWindowProcA.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      // A null procedure is refused with 0, and the old one stays.
      if (value == 0) return 0;
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_STYLE: {
      old = static_cast<LONG>(w->style);
      const DWORD was = w->style;
      // A window keeps its place in the tree; only the bits change.
      w->style = static_cast<DWORD>(value);
      if (((was ^ w->style) & WS_VISIBLE) != 0) invalidate_tree(hwnd);
      return old;
    }
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->ex_style);
      w->ex_style = static_cast<DWORD>(value);
      return old;
    case GWLP_USERDATA:
      return std::exchange(w->user_data, value);
    case GWLP_ID:
      return std::exchange(w->id, value);
    case GWLP_HINSTANCE:
      old = static_cast<LONG_PTR>(w->instance);
      w->instance = static_cast<HINSTANCE>(value);
      return old;
    default:
      break;
  }
  return write_extra<LONG_PTR>(*w, index, value);
}

// Non-negative indices read 4 bytes from the extra bytes; other negative indices go through the
// pointer-sized form, cut to a LONG.
LONG GetWindowLongA(HWND hwnd, int index) {
  const Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  if (index == GWL_WNDPROC) {
    // A procedure address fits a LONG only in 32-bit builds.
    const auto p = reinterpret_cast<LONG_PTR>(w->proc);
    // A 64-bit build gives 0 here.
    return sizeof(LONG_PTR) == sizeof(LONG) ? static_cast<LONG>(p) : 0;
  }
  if (index < 0) return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
  return read_extra<LONG>(*w, index);
}

// Non-negative indices write 4 bytes to the extra bytes and return the old 4.
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  if (index == GWL_WNDPROC) {
    if (sizeof(LONG_PTR) != sizeof(LONG)) return 0;  // use SetWindowLongPtrA
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
  }
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    // Going through DWORD zero-extends the value, so a LONG of -1 arrives as 0xFFFFFFFF.
    return static_cast<LONG>(
        SetWindowLongPtrA(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
  }
  if (index < 0) return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
  return write_extra<LONG>(*w, index, value);
}

// --- Geometry --------------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  // The desktop covers the whole virtual screen; a window gets its screen rectangle.
  if (rect == nullptr) return 0;
  if (hwnd != 0 && hwnd == wt().desktop) {
    *rect = {0, 0, kScreenWidth, kScreenHeight};
    return 1;
  }
  const Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  *rect = screen_rect(*w);
  return 1;
}

// Always has its origin at (0, 0); the size is the clamped client size, or the screen for the
// desktop.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) return 0;
  if (hwnd != 0 && hwnd == wt().desktop) {
    *rect = {0, 0, kScreenWidth, kScreenHeight};
    return 1;
  }
  const Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  const SIZE s = client_size(*w);
  *rect = {0, 0, s.cx, s.cy};
  return 1;
}

// SWP_NOMOVE keeps the position, and a move alone keeps the size. For the z-order the window is
// taken out of its sibling list and put back directly below insert_after. HWND_TOP, or a handle
// not in that list, puts it first, which is topmost. WM_MOVE and WM_SIZE are sent for real changes
// even with SWP_NOREDRAW.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  const RECT before = w->rect;
  if ((flags & SWP_NOMOVE) == 0) {
    const LONG width = w->rect.right - w->rect.left;
    const LONG height = w->rect.bottom - w->rect.top;
    w->rect = {x, y, x + width, y + height};
  }
  if ((flags & SWP_NOSIZE) == 0) {
    w->rect.right = w->rect.left + std::max(0, cx);
    w->rect.bottom = w->rect.top + std::max(0, cy);
  }
  if ((flags & SWP_NOZORDER) == 0) {
    std::vector<HWND>& list = is_child(*w) ? window_of(w->parent)->children : wt().top_levels;
    remove_from(list, hwnd);
    const auto after = std::find(list.begin(), list.end(), insert_after);
    if (insert_after == HWND_TOP || after == list.end()) {
      list.insert(list.begin(), hwnd);
    } else {
      list.insert(after + 1, hwnd);
    }
  }
  // Any change in the rectangle counts, from either the position or the size.
  const bool moved = std::memcmp(&before, &w->rect, sizeof before) != 0;
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(hwnd, SW_SHOWNA);
  if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(hwnd, SW_HIDE);
  // ShowWindow sends messages whose handler may destroy the window. The call still reports
  // success.
  if ((w = window_of(hwnd)) == nullptr) return 1;
  if ((moved || (flags & SWP_FRAMECHANGED) != 0) && (flags & SWP_NOREDRAW) == 0) {
    invalidate_tree(hwnd);
  }
  notify_geometry(hwnd);
  return 1;
}

// Never changes the z-order. A repaint of FALSE only suppresses invalidation; WM_MOVE and WM_SIZE
// are still sent.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {
// Screen position of a window's client origin; the desktop and 0 are the screen.
bool client_origin(HWND hwnd, POINT* origin) {
  // For the desktop and 0 the origin is the screen's (0, 0); for an unknown window the call fails.
  if (hwnd == 0 || hwnd == wt().desktop) {
    *origin = {0, 0};
    return true;
  }
  const Window* w = window_of(hwnd);
  if (w == nullptr) return false;
  const RECT c = client_screen_rect(*w);
  *origin = {c.left, c.top};
  return true;
}
}  // namespace

// The window must be in the table, so the desktop gives FALSE here even though client_origin
// accepts it.
BOOL ScreenToClient(HWND hwnd, POINT* point) {
  POINT o;
  if (point == nullptr || window_of(hwnd) == nullptr || !client_origin(hwnd, &o)) return 0;
  point->x -= o.x;
  point->y -= o.y;
  return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  POINT o;
  if (point == nullptr || window_of(hwnd) == nullptr || !client_origin(hwnd, &o)) return 0;
  point->x += o.x;
  point->y += o.y;
  return 1;
}

// Both 0 and the desktop stand for the screen. Mapping from a child whose client origin is at
// (100, 50) to 0 adds (100, 50) to each point and returns MAKELONG(100, 50). The offset is
// returned even when no points are given.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a;
  POINT b;
  if (!client_origin(from, &a) || !client_origin(to, &b)) return 0;
  const LONG dx = a.x - b.x;
  const LONG dy = a.y - b.y;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// A child gives its parent and a popup its owner. An owned overlapped window gives 0, and its
// owner can be read through GWL_HWNDPARENT.
HWND GetParent(HWND hwnd) {
  const Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  if (is_child(*w)) return w->parent;
  return (w->style & WS_POPUP) != 0 ? w->owner : 0;
}

// A new parent that is unknown, the window itself or one of its descendants is refused. The
// rectangle is not converted, so the same numbers now mean a position in the new parent. WS_CHILD
// is not touched, because is_child looks only at the parent field. The window goes to the top of
// its new list and is invalidated, with no WM_MOVE or WM_SIZE.
HWND SetParent(HWND hwnd, HWND new_parent) {
  WindowTables& t = wt();
  Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  if (new_parent == t.desktop) new_parent = 0;
  if (new_parent != 0 &&
      (window_of(new_parent) == nullptr || new_parent == hwnd || is_ancestor(hwnd, new_parent))) {
    return 0;  // unknown, or it would make a cycle
  }
  // The old parent, or the desktop handle when the window was top-level.
  const HWND old = is_child(*w) ? w->parent : t.desktop;
  unlink(*w);
  // The rectangle keeps its numbers: they are now relative to the new parent.
  if (new_parent != 0) {
    w->parent = new_parent;
    w->owner = 0;
    window_of(new_parent)->children.insert(window_of(new_parent)->children.begin(), hwnd);
  } else {
    w->parent = 0;
    t.top_levels.insert(t.top_levels.begin(), hwnd);
  }
  invalidate_tree(hwnd);
  return old;
}

// True only for a strict descendant along parent links; owned popups do not count.
BOOL IsChild(HWND parent, HWND hwnd) {
  return window_of(parent) != nullptr && is_ancestor(parent, hwnd) ? 1 : 0;
}

// Only direct children are searched. With duplicate ids the topmost child wins.
HWND GetDlgItem(HWND parent, int id) {
  const Window* p = window_of(parent);
  if (p == nullptr) return 0;
  for (HWND c : p->children) {
    if (const Window* w = window_of(c); w != nullptr && w->id == id) return c;
  }
  return 0;
}

// Top-level windows always give 0, whatever id they were given.
int GetDlgCtrlID(HWND hwnd) {
  const Window* w = window_of(hwnd);
  return w == nullptr || !is_child(*w) ? 0 : static_cast<int>(w->id);
}

// Returns a copy, so the caller may create or destroy windows while walking it.
std::vector<HWND> child_windows(HWND parent) {
  if (parent == 0 || parent == wt().desktop) return wt().top_levels;
  const Window* w = window_of(parent);
  return w == nullptr ? std::vector<HWND>{} : w->children;
}

// --- Visibility and painting --------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
  // Any command other than SW_HIDE shows the window. WM_SHOWWINDOW is sent before the bit changes.
  Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  const bool was = (w->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  if (was != show) {
    SendMessageA(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if ((w = window_of(hwnd)) == nullptr) return was ? 1 : 0;
    if (show) {
      w->style |= WS_VISIBLE;
      invalidate_tree(hwnd);
    } else {
      w->style &= ~WS_VISIBLE;
      if (is_child(*w)) {
        // Hiding a child marks its parent for repaint, so the uncovered area is redrawn. Hiding a
        // top-level window marks nothing.
        if (Window* p = window_of(w->parent)) p->invalid = p->erase = true;
      }
    }
  }
  // SW_SHOW and SW_SHOWNORMAL make an overlapped top-level window the foreground even when it was
  // already visible. SW_SHOWNA, which SetWindowPos uses, does not.
  if (show && !is_child(*w) && (w->style & WS_POPUP) == 0 &&
      (command == SW_SHOW || command == SW_SHOWNORMAL)) {
    wt().foreground = hwnd;
  }
  return was ? 1 : 0;
}

// Stops at the top-level window, and owners are not checked.
BOOL IsWindowVisible(HWND hwnd) {
  const Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  for (; w != nullptr; w = is_child(*w) ? window_of(w->parent) : nullptr) {
    if ((w->style & WS_VISIBLE) == 0) return 0;
  }
  return 1;
}

// Returns nonzero when the window was disabled before the call. If nothing changes, no message is
// sent. Disabling the focus window sends it WM_KILLFOCUS before WM_ENABLE.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  const bool was_disabled = (w->style & WS_DISABLED) != 0;
  if (was_disabled == (enable == 0)) return was_disabled ? 1 : 0;
  if (enable != 0) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    if (wt().focus == hwnd) SetFocus(0);
  }
  SendMessageA(hwnd, WM_ENABLE, enable != 0 ? 1 : 0, 0);
  if ((w = window_of(hwnd)) != nullptr) invalidate(*w);
  return was_disabled ? 1 : 0;
}

// Only the window's own bit counts; a disabled parent does not.
BOOL IsWindowEnabled(HWND hwnd) {
  const Window* w = window_of(hwnd);
  return w != nullptr && (w->style & WS_DISABLED) == 0 ? 1 : 0;
}

// Paints this window at once if it and its ancestors are visible. Invalid children wait for the
// next pump.
BOOL UpdateWindow(HWND hwnd) {
  if (window_of(hwnd) == nullptr) return 0;
  if (IsWindowVisible(hwnd)) paint_now(hwnd);
  return 1;
}

// The rectangle is ignored. With 0, every top-level tree is marked, frames included. For one
// window only the client area is marked, and erase is only ever set here, so a pending erase
// survives a later call with FALSE.
BOOL InvalidateRect(HWND hwnd, const RECT* /*rect*/, BOOL erase) {
  if (hwnd == 0) {
    for (HWND h : wt().top_levels) invalidate_tree(h);
    return 1;
  }
  Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  // The whole client area is repainted: the lists stay simple to read.
  w->invalid = true;
  if (erase != 0) w->erase = true;
  return 1;
}

// Inside WM_PRINT the caller's DC is used; otherwise a new client DC the size of the client area
// is created. rcPaint is always the whole client area. Printing forces WM_ERASEBKGND so the
// background lands in the print DC. The flags are cleared before that message is sent.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* w = window_of(hwnd);
  if (w == nullptr || paint == nullptr) return 0;
  const SIZE cs = client_size(*w);
  HDC hdc = w->paint_target;
  if (hdc == 0) hdc = new_dc(DcKind::kClient, hwnd, cs.cx, cs.cy);
  if (hdc == 0) return 0;
  std::memset(paint, 0, sizeof *paint);
  paint->hdc = hdc;
  paint->rcPaint = {0, 0, cs.cx, cs.cy};
  const bool erase = w->erase || w->paint_target != 0;
  w->invalid = false;
  w->erase = false;
  if (erase) {
    // fErase is 1 when WM_ERASEBKGND returned 0, meaning the background was not erased.
    paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(hdc), 0) == 0 ? 1 : 0;
  }
  return hdc;
}

// A print DC is left alone. A client DC's display list is kept as last_client_paint, and then the
// DC is deleted.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  Window* w = window_of(hwnd);
  if (paint == nullptr) return 0;
  if (w != nullptr && paint->hdc == w->paint_target) return 1;
  const Dc* dc = dc_of(paint->hdc);
  if (dc == nullptr || dc->kind != DcKind::kClient) return 0;
  if (w != nullptr) w->last_client_paint = dc->items;
  delete_dc(paint->hdc);
  return 1;
}

// Each call creates a new DC: a screen DC for 0 and the desktop, otherwise a client DC. ReleaseDC
// deletes it.
HDC GetDC(HWND hwnd) {
  ensure_started();
  if (hwnd == 0 || hwnd == wt().desktop) {
    return new_dc(DcKind::kScreen, 0, kScreenWidth, kScreenHeight);
  }
  const Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  const SIZE cs = client_size(*w);
  return new_dc(DcKind::kClient, hwnd, cs.cx, cs.cy);
}

// Inside WM_PRINT's frame step this returns the print DC. Otherwise it creates a DC the size of
// the whole window, in window coordinates.
HDC GetWindowDC(HWND hwnd) {
  ensure_started();
  if (hwnd == 0 || hwnd == wt().desktop) return GetDC(0);
  const Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  if (w->frame_target != 0) return w->frame_target;
  return new_dc(DcKind::kWindow, hwnd, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
}

// A print target is not deleted, and memory and printer DCs are refused with 0. A window DC's
// display list is kept as last_frame_paint; client and screen DCs are deleted without keeping
// anything.
int ReleaseDC(HWND hwnd, HDC hdc) {
  Window* w = window_of(hwnd);
  if (w != nullptr && w->frame_target == hdc) return 1;
  const Dc* dc = dc_of(hdc);
  if (dc == nullptr || dc->kind == DcKind::kMemory || dc->kind == DcKind::kPrinter) return 0;
  if (dc->kind == DcKind::kWindow && w != nullptr) w->last_frame_paint = dc->items;
  delete_dc(hdc);
  return 1;
}

// A copy of the list from the window's last BeginPaint and EndPaint pair that did not come from
// WM_PRINT.
std::vector<DrawItem> last_paint(HWND hwnd) {
  const Window* w = window_of(hwnd);
  return w == nullptr ? std::vector<DrawItem>{} : w->last_client_paint;
}

// --- Text -------------------------------------------------------------------------

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0 || window_of(hwnd) == nullptr) return 0;
  // Emptied first, so a procedure that does not handle WM_GETTEXT leaves an empty string behind.
  buffer[0] = '\0';
  return static_cast<int>(
      SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

// Asked through the procedure, so a subclass may answer it; an unknown window gives 0.
int GetWindowTextLengthA(HWND hwnd) {
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Succeeds only when the procedure returns nonzero for WM_SETTEXT.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (window_of(hwnd) == nullptr) return 0;
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? 1 : 0;
}

// --- Messages ---------------------------------------------------------------------

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // A synchronous direct call of the current procedure, subclass included; nothing is queued.
  // Classes require a procedure and SetWindowLongPtrA refuses a null one, so the call has a
  // target.
  const Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  const WNDPROC proc = w->proc;
  return proc(hwnd, msg, wp, lp);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  ensure_started();
  WindowTables& t = wt();
  // hwnd 0 is accepted. DispatchMessageA later drops such a message, because 0 has no window.
  if (hwnd != 0 && window_of(hwnd) == nullptr) return 0;
  if (t.queue.size() >= kQueueLimit) return 0;
  t.queue.push_back(MSG{hwnd, msg, wp, lp, 0, {0, 0}});
  return 1;
}

void PostQuitMessage(int exit_code) {
  // Not limited by the queue size. pump_messages stops when this reaches the front and leaves it
  // queued.
  wt().queue.push_back(MSG{0, WM_QUIT, static_cast<WPARAM>(exit_code), 0, 0, {0, 0}});
}

// A filter of (0, 0) takes every message, and an hwnd filter also takes messages for its
// descendants. The first matching posted message is returned, and removed with PM_REMOVE. time and
// pt are always zero.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
  WindowTables& t = wt();
  if (msg == nullptr) return 0;
  const bool all = filter_min == 0 && filter_max == 0;
  const auto wanted = [&](const MSG& m) {
    if (hwnd != 0 && m.hwnd != hwnd && !is_ancestor(hwnd, m.hwnd)) return false;
    return all || (m.message >= filter_min && m.message <= filter_max);
  };
  for (auto it = t.queue.begin(); it != t.queue.end(); ++it) {
    if (!wanted(*it)) continue;
    *msg = *it;
    if ((remove & PM_REMOVE) != 0) t.queue.erase(it);
    return 1;
  }
  // With nothing posted, a window that needs painting gets WM_PAINT.
  if (all || (WM_PAINT >= filter_min && WM_PAINT <= filter_max)) {
    const HWND dirty = first_invalid();
    if (dirty != 0 && (hwnd == 0 || dirty == hwnd || is_ancestor(hwnd, dirty))) {
      *msg = MSG{dirty, WM_PAINT, 0, 0, 0, {0, 0}};
      return 1;
    }
  }
  return 0;
}

// Generates nothing. The simulated typing sends WM_CHAR itself.
BOOL TranslateMessage(const MSG* /*msg*/) { return 0; }

// WM_PAINT goes to paint_now, which paints the frame as well and clears the flag even when the
// procedure does not validate. Messages for 0 or for destroyed windows are dropped.
LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr || window_of(msg->hwnd) == nullptr) return 0;
  if (msg->message == WM_PAINT) {
    paint_now(msg->hwnd);
    return 0;
  }
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// All posted messages are dispatched first, then one invalid window is painted, and the queue is
// checked again, since painting may post more. Only posted messages are counted, not paints.
int pump_messages() {
  ensure_started();
  WindowTables& t = wt();
  int count = 0;
  for (;;) {
    if (!t.queue.empty()) {
      const MSG m = t.queue.front();
      if (m.message == WM_QUIT) break;
      t.queue.pop_front();
      DispatchMessageA(&m);
      ++count;
      continue;
    }
    const HWND dirty = first_invalid();
    if (dirty == 0) break;
    paint_now(dirty);
    // Clearing both flags also drops invalidations made while painting, so a window that
    // invalidates itself in WM_PAINT cannot keep the loop going.
    if (Window* w = window_of(dirty)) w->invalid = w->frame_invalid = false;
  }
  return count;
}

// --- Focus, capture and the screen -------------------------------------------------------

HWND SetFocus(HWND hwnd) {
  WindowTables& t = wt();
  // hwnd 0 removes the focus. Disabled or hidden windows are accepted.
  if (hwnd != 0 && window_of(hwnd) == nullptr) return 0;
  const HWND old = t.focus;
  if (old == hwnd) return old;
  t.focus = hwnd;
  if (old != 0) SendMessageA(old, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
  // The focus is recorded before any message. WM_SETFOCUS is skipped when the WM_KILLFOCUS handler
  // has already moved the focus elsewhere.
  if (hwnd != 0 && t.focus == hwnd) SendMessageA(hwnd, WM_SETFOCUS, static_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return wt().focus; }

// An unknown window is refused with 0. The old capture window gets no WM_CAPTURECHANGED here.
HWND SetCapture(HWND hwnd) {
  WindowTables& t = wt();
  if (window_of(hwnd) == nullptr) return 0;
  return std::exchange(t.capture, hwnd);
}

// Always returns TRUE. Only a window that really held the capture gets WM_CAPTURECHANGED.
BOOL ReleaseCapture() {
  WindowTables& t = wt();
  const HWND old = std::exchange(t.capture, 0);
  if (old != 0) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return 1;
}

HWND GetCapture() { return wt().capture; }

// Starts the table, so the desktop handle exists.
HWND GetDesktopWindow() {
  ensure_started();
  return wt().desktop;
}

// 0 when no window is in the foreground, for example after the foreground window was destroyed.
HWND GetForegroundWindow() { return wt().foreground; }

// A child makes its top-level ancestor the foreground window. No messages are sent and no frames
// are invalidated.
BOOL SetForegroundWindow(HWND hwnd) {
  const Window* w = window_of(hwnd);
  if (w == nullptr) return 0;
  while (w != nullptr && is_child(*w)) w = window_of(w->parent);
  if (w == nullptr) return 0;
  wt().foreground = w->handle;
  return 1;
}

// These are the same constants the frame code uses; scroll bars are 16 and any other index gives
// 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return kScreenWidth;
    case SM_CYSCREEN:
      return kScreenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 16;
    case SM_CYCAPTION:
      return kCaptionHeight;
    case SM_CYSMCAPTION:
      return kToolCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return kSizingFrame;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return kClientEdge;
    default:
      return 0;
  }
}

// Starts the table, so the system classes are registered.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  ensure_started();
  // The controls are always registered; only the structure is checked.
  return init != nullptr && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? 1 : 0;
}

// Writes the text to stderr unchanged, with no newline added.
void OutputDebugStringA(LPCSTR text) {
  if (text != nullptr) std::fputs(text, stderr);
}

// GMEM_ZEROINIT is the only flag accepted. A request for zero bytes allocates one, so each block
// has its own address to track.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  // Only fixed blocks: the handle is the address the caller uses.
  if ((flags & ~GMEM_ZEROINIT) != 0) return nullptr;
  void* p = (flags & GMEM_ZEROINIT) != 0 ? std::calloc(bytes == 0 ? 1 : bytes, 1)
                                         : std::malloc(bytes == 0 ? 1 : bytes);
  if (p != nullptr) wt().global_blocks.insert(p);
  return p;
}

// Returns null on success and the block itself when it is not one of ours.
HGLOBAL GlobalFree(HGLOBAL block) {
  if (block == nullptr) return nullptr;
  auto& blocks = wt().global_blocks;
  const auto it = blocks.find(block);
  if (it == blocks.end()) return block;  // not ours: refused, as the platform does
  blocks.erase(it);
  std::free(block);
  return nullptr;
}

// Returns the block's own address, and null for anything GlobalAlloc did not hand out.
LPVOID GlobalLock(HGLOBAL block) {
  // Fixed blocks do not move: locking gives the address, once it is ours.
  if (block == nullptr) return nullptr;
  return wt().global_blocks.count(block) != 0 ? block : nullptr;
}

// Always returns FALSE.
BOOL GlobalUnlock(HGLOBAL block) {
  (void)block;
  return 0;  // fixed blocks keep no lock count: never still locked
}

}  // namespace twwin
