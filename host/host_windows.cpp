/*
 * Keeps the host's windows and screen fonts on the window layer. make() creates a frame with a
 * client window, a frameless top-level window, or a child of another record's window, and passes
 * the heap-held Entry as the creation parameter so both window procedures find it through the
 * window's user data. The procedures record WM_COMMAND, WM_SYSCOMMAND and WM_NOTIFY into events_,
 * and the frame lays out its rebar, status bar and client on WM_SIZE. structure_ points into
 * vectors that rebuild_fonts() refills, so those pointers change on every set_font().
 * describe_bar_set() renders a bar set as JSON.
 */
#include "host/host_windows.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>
#include <utility>

#include "addon/bar_set.h"
#include "host/host_state.h"
#include "platform/win/commctrl_types.h"
#include "platform/win/twwin.h"

namespace host {

using namespace twwin;

// Held through unique_ptr in entries_, so the record whose address make() returns and the entry
// stored as window user data keep their addresses as entries_ grows.
struct HostWindows::Entry {
  HostWindows* owner = nullptr;
  std::string name;
  std::string title;
  addon::HostWindowRecord record{};
};

namespace {

constexpr const char* kFrameClass = "TarnHostFrame";
constexpr const char* kWindowClass = "TarnHostWindow";

// The fonts a host starts with: the dialog font, a larger one, a fixed
// pitch one and a serif one.
constexpr const char* kDefaultFonts[] = {"p8+Sans", "p10+Sans", "p9h49+Monospace", "p12+Serif"};

// Records carry window handles as void*; these convert between the two through an integer.
void* as_pointer(HANDLE h) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)); }
HWND as_window(const void* p) { return static_cast<HWND>(reinterpret_cast<std::uintptr_t>(p)); }

HostWindows::Entry* entry_of(HWND hwnd) {
  return reinterpret_cast<HostWindows::Entry*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// The static flag makes registration happen once per process, so a later host does not register
// the classes again; the background brush uses the system colour index plus one.
void register_classes(WNDPROC frame, WNDPROC window) {
  static bool registered = false;
  if (registered) return;
  for (const auto& [name, proc, colour] : {std::tuple{kFrameClass, frame, COLOR_BTNFACE},
                                           std::tuple{kWindowClass, window, COLOR_WINDOW}}) {
    WNDCLASSEXA cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = proc;
    cls.hInstance = system_instance();
    cls.hCursor = LoadCursorA(0, IDC_ARROW);
    cls.hbrBackground = static_cast<HBRUSH>(colour + 1);
    cls.lpszClassName = name;
    RegisterClassExA(&cls);
  }
  registered = true;
}

// A screen font from a description; 0 when it names no face or one of 32
// bytes or more.
HFONT font_from(const std::string& description) {
  LOGFONTA font{};
  std::string text = description;
  addon::TextCursor cursor{static_cast<std::uint32_t>(text.size()),
                           reinterpret_cast<std::uint8_t*>(text.data())};
  // Reads letter-number pairs until '+': "p9h49+Monospace" sets the height from 9 points, the
  // pitch-and-family byte to 49, then the face "Monospace". Letters other than p, s and h are
  // skipped.
  while (cursor.remaining > 0) {
    const char c = static_cast<char>(std::tolower(*cursor.text));
    ++cursor.text;
    --cursor.remaining;
    if (c == '+') {
      const std::string face(reinterpret_cast<const char*>(cursor.text), cursor.remaining);
      // The face is copied into the zeroed LOGFONT array, so it must leave room for the
      // terminator.
      if (face.size() >= LF_FACESIZE) return 0;
      std::copy(face.begin(), face.end(), font.lfFaceName);
      return CreateFontIndirectA(&font);
    }
    if (c != 'p' && c != 's' && c != 'h') continue;
    const auto n = static_cast<std::int32_t>(read_cursor_number(cursor));
    // A negative height asks for the character height; points are scaled to pixels at kScreenDpi.
    if (c == 'p') font.lfHeight = -MulDiv(n, kScreenDpi, 72);
    if (c == 's') font.lfCharSet = static_cast<BYTE>(n);
    if (c == 'h') font.lfPitchAndFamily = static_cast<BYTE>(n);
  }
  // No '+' means no face and no font; the empty descriptions set_font() adds to fill gaps end
  // here.
  return 0;
}

// Two lowercase hex digits per byte: {0x0a, 0xff} gives "0aff".
std::string hex_bytes(const std::uint8_t* bytes, std::size_t n) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

// The text up to the first NUL, or all size bytes when there is none, as a JSON string.
std::string text_field(const char* text, std::size_t size) {
  return json_quote(std::string_view(text, std::find(text, text + size, '\0') - text));
}

}  // namespace

HostWindows::HostWindows() {
  register_classes(&frame_proc, &window_proc);
  for (const char* d : kDefaultFonts) descriptions_.emplace_back(d);
  rebuild_fonts();
}

HostWindows::~HostWindows() {
  // Top-level windows take their children with them; a window a block
  // destroyed already is no longer a window and is passed over.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const HWND top = top_level((*it)->record);
    if (IsWindow(top)) DestroyWindow(top);
  }
  for (void* font : screen_fonts_)
    if (font != nullptr) DeleteObject(static_cast<HGDIOBJ>(reinterpret_cast<std::uintptr_t>(font)));
}

// The previous fonts are deleted before new ones are made. A description that yields no font
// leaves a null entry, which this loop and the destructor skip. The description records point into
// the strings of descriptions_, so they are rebuilt alongside them.
void HostWindows::rebuild_fonts() {
  for (void* font : screen_fonts_)
    if (font != nullptr) DeleteObject(static_cast<HGDIOBJ>(reinterpret_cast<std::uintptr_t>(font)));
  screen_fonts_.clear();
  description_records_.clear();
  for (const auto& d : descriptions_) {
    screen_fonts_.push_back(as_pointer(font_from(d)));
    description_records_.push_back({static_cast<std::uint32_t>(d.size()), d.data()});
  }
  // structure_ is repointed last because the push_backs above may have moved the vectors' storage.
  structure_.font_count = static_cast<std::uint32_t>(descriptions_.size());
  structure_.screen_fonts = screen_fonts_.data();
  structure_.font_descriptions = description_records_.data();
}

bool HostWindows::set_font(std::size_t number, std::string description) {
  if (number >= kMaxFonts) return false;
  // Growing fills the gap with empty descriptions: set_font(6, ...) with four fonts adds slots 4
  // and 5 with no font.
  if (number >= descriptions_.size()) descriptions_.resize(number + 1);
  descriptions_[number] = std::move(description);
  rebuild_fonts();
  return true;
}

addon::HostWindowRecord* HostWindows::find(std::string_view name) {
  for (auto& e : entries_)
    if (e->name == name) return &e->record;
  return nullptr;
}

std::string HostWindows::name_of(const addon::HostWindowRecord& record) const {
  for (const auto& e : entries_)
    if (&e->record == &record) return e->name;
  return "";
}

addon::HostWindowRecord* HostWindows::last() {
  return entries_.empty() ? nullptr : &entries_.back()->record;
}

// Climbs only while the window is a child; stopping at the first window without WS_CHILD keeps
// GetParent from walking on to an owner.
HWND HostWindows::top_level(const addon::HostWindowRecord& record) const {
  HWND h = as_window(record.frame != nullptr ? record.frame : record.window);
  while (HWND parent = GetParent(h)) {
    if ((GetWindowLongA(h, GWL_STYLE) & WS_CHILD) == 0) break;
    h = parent;
  }
  return h;
}

addon::HostWindowRecord* HostWindows::make(const NewWindow& wanted, std::string& error) {
  // Names are unique among records and compared exactly.
  if (find(wanted.name) != nullptr) {
    error = "a window named " + wanted.name + " exists already";
    return nullptr;
  }
  addon::HostWindowRecord* parent = nullptr;
  if (!wanted.parent.empty() && (parent = find(wanted.parent)) == nullptr) {
    error = "unknown window " + wanted.parent;
    return nullptr;
  }
  auto entry = std::make_unique<Entry>();
  Entry& e = *entry;
  e.owner = this;
  e.name = wanted.name;
  e.title = wanted.title.empty() ? wanted.name : wanted.title;
  addon::HostWindowRecord& r = e.record;

  // The metrics controls are sized with: the dialog font's by default.
  {
    // Metrics come from the stock GUI font on a screen DC unless the caller gave them; the old
    // font is put back before the DC is released.
    const HDC dc = GetDC(0);
    const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    r.char_width = wanted.char_width.value_or(tm.tmAveCharWidth);
    r.line_height = wanted.line_height.value_or(tm.tmHeight);
  }
  r.title_length = static_cast<std::uint32_t>(e.title.size());
  r.title = e.title.c_str();
  r.parent = parent;

  const HINSTANCE instance = system_instance();
  HWND frame = 0, window = 0;
  // Passing &e as the creation parameter lets the procedures attach the entry at WM_CREATE; a
  // child gets a border and sits at the given position in its parent record's window.
  if (parent != nullptr) {
    r.style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    window =
        CreateWindowExA(0, kWindowClass, e.title.c_str(), r.style, wanted.x, wanted.y, wanted.width,
                        wanted.height, as_window(parent->window), 0, instance, &e);
  } else if (wanted.frameless) {
    r.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
    window = CreateWindowExA(0, kWindowClass, e.title.c_str(), r.style, wanted.x, wanted.y,
                             wanted.width, wanted.height, 0, 0, instance, &e);
  } else {
    // A framed record's client starts at zero size and lay_out() sizes it; if the client cannot be
    // made, the frame is destroyed so no frame is left without its record.
    frame = CreateWindowExA(0, kFrameClass, e.title.c_str(),
                            WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, wanted.x, wanted.y,
                            wanted.width, wanted.height, 0, 0, instance, &e);
    if (frame != 0) {
      r.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
      window = CreateWindowExA(0, kWindowClass, "", r.style, 0, 0, 0, 0, frame, 0, instance, &e);
      if (window == 0) DestroyWindow(frame);
    }
  }
  // On failure the entry is dropped with its unique_ptr and nothing is added to entries_.
  if (window == 0) {
    error = "cannot create window " + wanted.name;
    return nullptr;
  }
  r.window = as_pointer(window);
  r.frame = as_pointer(frame);
  // The frame's WM_SIZE during creation arrived while record.window was still null, so frame_proc
  // skipped the layout; it is done here once both handles are stored.
  if (frame != 0) lay_out(e);
  entries_.push_back(std::move(entry));
  return &r;
}

bool HostWindows::record_message(Entry& e, UINT msg, WPARAM wp, LPARAM lp) {
  WindowEvent event{e.name, "", wp, lp};
  // Only these three messages are recorded; any other returns false and gets default handling.
  if (msg == WM_COMMAND) {
    event.message = "WM_COMMAND";
  } else if (msg == WM_SYSCOMMAND) {
    event.message = "WM_SYSCOMMAND";
  } else if (msg == WM_NOTIFY) {
    event.message = "WM_NOTIFY";
    // For WM_NOTIFY, lp points at the notification header, which gives the code and the sending
    // control.
    if (const auto* header = reinterpret_cast<const NMHDR*>(lp)) {
      event.code = header->code;
      event.from = header->hwndFrom;
    }
  } else {
    return false;
  }
  e.owner->events_.push_back(std::move(event));
  return true;
}

// The frame lays out the bars that are its own children from the record's
// bar set, and gives the rest to the child that holds the host window.
void HostWindows::lay_out(Entry& e) {
  const HWND frame = as_window(e.record.frame);
  RECT client{};
  GetClientRect(frame, &client);
  const int width = client.right, height = client.bottom;
  int top = 0, bottom = height;
  // Only bars that are the frame's own visible children take space; a hidden bar or one held by
  // another window is left alone.
  auto own_visible_bar = [frame](void* bar) {
    const HWND h = as_window(bar);
    return h != 0 && IsWindow(h) && GetParent(h) == frame &&
           (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0;
  };
  if (const addon::BarSet* bars = e.record.bar_set) {
    if (own_visible_bar(bars->rebar)) {
      const HWND rebar = as_window(bars->rebar);
      // The rebar takes the top band at the height it reports.
      top = static_cast<int>(SendMessageA(rebar, RB_GETBARHEIGHT, 0, 0));
      MoveWindow(rebar, 0, 0, width, top, 1);
    }
    if (own_visible_bar(bars->status_bar)) {
      const HWND status = as_window(bars->status_bar);
      // Right edges are running sums; a negative width runs to the edge.
      std::vector<int> edges;
      int sum = 0;
      const std::uint32_t parts = std::min<std::uint32_t>(bars->part_count, 256);
      // Widths {50, 70, -1} give edges {50, 120, -1}; at most 256 widths are read.
      for (std::uint32_t i = 0; i < parts; ++i) {
        const std::int32_t w = addon::part_widths(*bars)[i];
        if (w < 0) {
          edges.push_back(-1);
        } else {
          sum += w;
          edges.push_back(sum);
        }
      }
      // With no parts the status bar gets a single part that runs to the edge.
      if (edges.empty()) edges.push_back(-1);
      SendMessageA(status, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
      // WM_SIZE lets the status bar place itself at the bottom before its height is read.
      SendMessageA(status, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
      RECT bar{};
      GetWindowRect(status, &bar);
      // The client band ends above the status bar but never above the rebar's bottom.
      bottom = std::max(top, height - (bar.bottom - bar.top));
    }
  }
  // Climbs from the record's window to the frame's direct child that holds it; that child is the
  // window moved into the band between the bars.
  HWND holder = as_window(e.record.window);
  while (holder != 0 && GetParent(holder) != frame) holder = GetParent(holder);
  if (holder != 0) MoveWindow(holder, 0, top, width, bottom - top, 1);
}

// Both window classes keep their entry (the creation parameter) in the
// window's user data from WM_CREATE to WM_NCDESTROY; null outside that time.
HostWindows::Entry* HostWindows::entry_during(HWND hwnd, UINT msg, LPARAM lp) {
  // WM_CREATE yields null so the procedures only answer it; messages before it, such as
  // WM_NCCREATE, find no user data and go to the default procedure.
  if (msg == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return nullptr;
  }
  Entry* e = entry_of(hwnd);
  // The entry is still returned for WM_NCDESTROY itself, the last message the window gets.
  if (msg == WM_NCDESTROY) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  return e;
}

// What a host window records, it answers itself; a host window stays open
// when asked to close, so the script goes on.
bool HostWindows::recorded(Entry& e, UINT msg, WPARAM wp, LPARAM lp) {
  // Other system commands are recorded but still passed on: wp SC_MINIMIZE is logged and the
  // window still minimises. The low four bits of wp are masked off before the comparison.
  return record_message(e, msg, wp, lp) && (msg != WM_SYSCOMMAND || (wp & 0xFFF0) == SC_CLOSE);
}

LRESULT HostWindows::frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Entry* e = entry_during(hwnd, msg, lp);
  if (msg == WM_CREATE) return 0;
  if (e == nullptr) return DefWindowProcA(hwnd, msg, wp, lp);
  // The layout waits until make() has stored the client window.
  if (msg == WM_SIZE) {
    if (e->record.window != nullptr) lay_out(*e);
    return 0;
  }
  if (recorded(*e, msg, wp, lp)) return 0;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT HostWindows::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Entry* e = entry_during(hwnd, msg, lp);
  if (msg == WM_CREATE) return 0;
  if (e != nullptr && recorded(*e, msg, wp, lp)) return 0;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

std::string HostWindows::describe_bar_set(const addon::BarSet* b) {
  if (b == nullptr) return "null";
  // Handles appear as decimal integers.
  auto handle = [](const void* p) { return std::to_string(reinterpret_cast<std::uintptr_t>(p)); };
  std::string out =
      "{\"status_bar\":" + handle(b->status_bar) + ",\"rebar\":" + handle(b->rebar) +
      ",\"owner\":" + handle(b->owner) + ",\"current_child\":" + handle(b->current_child) +
      ",\"tooltip\":" + handle(b->tooltip) + ",\"part_count\":" + std::to_string(b->part_count) +
      ",\"size\":" + std::to_string(b->size) +
      ",\"status_height\":" + std::to_string(b->status_height) + ",\"tips\":[";
  bool first = true;
  // Only tips that have text appear, each with its index as id.
  for (std::uint32_t i = 0; b->tips != nullptr && i < addon::kCommandTipCount; ++i) {
    const addon::CommandTip& tip = b->tips[i];
    if (tip.length == 0 || tip.text == nullptr) continue;
    out += std::string(first ? "" : ",") + "{\"id\":" + std::to_string(i) +
           ",\"text\":" + json_quote({tip.text, tip.length}) + "}";
    first = false;
  }
  const addon::BandTemplate& t = b->band_template;
  // The item count is clamped to kMaxItems and the part count to 256 before reading, the same part
  // limit lay_out() uses.
  const std::uint32_t items = std::min<std::uint32_t>(t.item_count, addon::BandTemplate::kMaxItems);
  out += "],\"band_index\":" + std::to_string(b->band_index) +
         ",\"child_width\":" + std::to_string(b->child_width) +
         ",\"child_height\":" + std::to_string(b->child_height) +
         ",\"bitmap_index\":" + std::to_string(b->bitmap_index) +
         ",\"button_index\":" + std::to_string(b->button_index) +
         ",\"style\":" + std::to_string(b->style) + ",\"ex_style\":" + std::to_string(b->ex_style) +
         ",\"control_width\":" + std::to_string(b->control_width) +
         ",\"control_height\":" + std::to_string(b->control_height) +
         ",\"font\":" + handle(b->font) +
         ",\"class_name\":" + text_field(b->class_name, sizeof b->class_name) +
         ",\"band_template\":{\"caption\":" + text_field(t.caption, sizeof t.caption) +
         ",\"band_style\":" + std::to_string(t.band_style) +
         ",\"band_id\":" + std::to_string(t.band_id) +
         ",\"item_count\":" + std::to_string(t.item_count) + ",\"items\":[";
  for (std::uint32_t i = 0; i < items; ++i)
    out += std::string(i ? "," : "") + "\"" + hex_bytes(t.items[i].bytes, sizeof t.items[i].bytes) +
           "\"";
  out += "]},\"part_widths\":[";
  const std::uint32_t parts = std::min<std::uint32_t>(b->part_count, 256);
  for (std::uint32_t i = 0; i < parts; ++i)
    out += std::string(i ? "," : "") + std::to_string(addon::part_widths(*b)[i]);
  return out + "]}";
}

}  // namespace host
