/*
 * Carries out the window statements of script mode against the host's window set and the windows
 * it made. run_window_statement dispatches on the statement kind. Window, font, control, describe,
 * render and fault statements run and return at once. Click, hover, type and close instead fall
 * through to a message pump, and the events the host windows received meanwhile are then turned
 * into JSON. Helpers parse integers and pairs, choose the named or last-made window record, and
 * walk a window's descendants to find a control by id or a toolbar button by command; each step
 * reports failure as a message, and no message means success.
 */
#include "host/script_windows.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "addon/bar_set.h"
#include "host/call_io.h"
#include "host/host_windows.h"
#include "platform/win/commctrl_types.h"
#include "platform/win/twwin.h"

namespace host {
namespace {

using namespace twwin;
using script::Kind;

// Accepts only a whole base-10 string of at most 11 characters (a sign and ten digits) whose value
// fits 32 signed bits: "-2147483648" passes, "12a" fails because strtol stops at 'a', and "" fails
// at once.
std::optional<long> number(const std::string& s) {
  if (s.empty() || s.size() > 11) return std::nullopt;
  // errno is cleared first so that a value left over from an earlier call cannot make a valid
  // number look out of range.
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
  return n;
}

// "AxB" with `separator` between two integers.
std::optional<std::pair<int, int>> pair_of(const std::string& s, char separator) {
  // Splits at the first separator only: "10x20x30" gives "10" and "20x30", the second half fails
  // number, and the whole pair is rejected.
  const std::size_t at = s.find(separator);
  if (at == std::string::npos) return std::nullopt;
  const auto a = number(s.substr(0, at)), b = number(s.substr(at + 1));
  if (!a || !b) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(*a), static_cast<int>(*b));
}

HWND as_window(const void* p) { return static_cast<HWND>(reinterpret_cast<std::uintptr_t>(p)); }

// The record a statement names, or the one made last.
addon::HostWindowRecord* record_for(Host& host, const std::string* name, std::string& error) {
  // With a name the record is looked up by it; without one the newest window is taken, so a
  // statement without NAME acts on the window made last.
  addon::HostWindowRecord* r = name ? host.windows().find(*name) : host.windows().last();
  // error is written only on failure, so callers must test the returned pointer rather than the
  // string.
  if (r == nullptr) error = name ? "unknown window " + *name : "no window made yet";
  return r;
}

// The windows below `top` (itself first), depth first.
void descendants(HWND top, std::vector<HWND>& out) {
  // The window is pushed before its children are walked, so the order is parent first, then each
  // child's whole subtree in child_windows order.
  out.push_back(top);
  for (const HWND child : child_windows(top)) descendants(child, out);
}

// Where --id N or --command N points in the last window: a window and a
// client point in it.
std::optional<std::string> find_target(Host& host, const std::string& form, long n, HWND& target,
                                       std::optional<POINT>& point) {
  std::string error;
  // Both --id and --command always search the window made last; no name can select another one.
  const addon::HostWindowRecord* r = record_for(host, nullptr, error);
  if (r == nullptr) return error;
  std::vector<HWND> all;
  descendants(host.windows().top_level(*r), all);
  for (const HWND h : all) {
    // The top-level window is skipped so that only a control below it can match the id.
    if (form == "--id" && h != host.windows().top_level(*r) && GetDlgCtrlID(h) == n) {
      target = h;
      return std::nullopt;
    }
    // --command looks only at toolbar windows and asks each one for the button's index; a toolbar
    // without that command gives a negative index and the search moves on.
    if (form != "--command") continue;
    // Zeroed so that a failed GetClassNameA leaves an empty name, which matches no class.
    char name[64] = {};
    GetClassNameA(h, name, sizeof name);
    if (std::string(name) != "ToolbarWindow32") continue;
    const LRESULT index = SendMessageA(h, TB_COMMANDTOINDEX, static_cast<WPARAM>(n), 0);
    RECT rect{};
    if (index < 0 || !SendMessageA(h, TB_GETITEMRECT, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(&rect)))
      continue;
    target = h;
    // The button's centre in toolbar client coordinates: left 10, right 33, top 2, bottom 24 gives
    // (21, 13) by integer division.
    point = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    return std::nullopt;
  }
  // substr(2) drops the leading dashes, giving for example "no control with command 7".
  return "no control with " + form.substr(2) + " " + std::to_string(n);
}

std::optional<std::string> input(Host& host, Kind kind, const std::vector<std::string>& words) {
  const bool click = kind == Kind::kClick;
  // The --id and --command forms act on a control of the last window; any other first word is read
  // as the X of a screen point.
  if (words[0] == "--id" || words[0] == "--command") {
    const auto n = number(words[1]);
    if (!n) return words[0] + " needs an integer";
    HWND target = 0;
    std::optional<POINT> point;
    if (auto e = find_target(host, words[0], *n, target, point)) return e;
    // A toolbar button's point is used only for a click; a hover on a button hovers the toolbar
    // window as a whole. A control found by --id has no point and is clicked or hovered itself.
    const bool done = point ? (click ? click_window(target, *point) : hover_window(target))
                            : (click ? click_window(target) : hover_window(target));
    if (!done) return std::string(click ? "click" : "hover") + ": the control cannot be reached";
    return std::nullopt;
  }
  // Both coordinates must be 32-bit integers, otherwise the message lists all three accepted
  // forms.
  const auto x = number(words[0]), y = number(words[1]);
  if (!x || !y) return std::string(click ? "click" : "hover") + " needs X Y, --id N or --command N";
  const POINT at{static_cast<LONG>(*x), static_cast<LONG>(*y)};
  if (!(click ? twwin::click(at) : twwin::hover(at))) return "no window at that point";
  return std::nullopt;
}

std::optional<std::string> make_window(Host& host, const std::vector<std::string>& words) {
  // words[0] is the name; every option except --frameless takes the word after it as its value.
  NewWindow wanted;
  wanted.name = words[0];
  if (wanted.name.empty()) return "a window needs a name";
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& option = words[i];
    if (option == "--frameless") {
      wanted.frameless = true;
      continue;
    }
    const std::string& value = words[++i];
    if (option == "--size" || option == "--at") {
      // --size splits on 'x' and --at on ',': "--size 640x480" gives width 640 and height 480.
      const auto p = pair_of(value, option == "--size" ? 'x' : ',');
      if (!p) return option + (option == "--size" ? " needs WxH" : " needs X,Y");
      if (option == "--size") {
        // Only the size must be positive; --at may be negative, so a window can start off the left
        // or top edge.
        if (p->first <= 0 || p->second <= 0) return "--size needs a positive WxH";
        std::tie(wanted.width, wanted.height) = *p;
      } else {
        std::tie(wanted.x, wanted.y) = *p;
      }
    } else if (option == "--title") {
      wanted.title = value;
    } else if (option == "--parent") {
      wanted.parent = value;
    } else {
      // --charwidth sets char_width; any other option that reaches this branch sets line_height.
      const auto n = number(value);
      if (!n || *n <= 0) return option + " needs a positive integer";
      (option == "--charwidth" ? wanted.char_width : wanted.line_height) = static_cast<int>(*n);
    }
  }
  std::string error;
  // make returns null and fills error when the window cannot be made.
  if (host.windows().make(wanted, error) == nullptr) return error;
  return std::nullopt;
}

// The control goes into the window made last, at (8, 8) and 75 by 23 unless --at or --size say
// otherwise; options come in pairs from words[2].
std::optional<std::string> make_control(Host& host, const std::vector<std::string>& words) {
  std::string error;
  const addon::HostWindowRecord* r = record_for(host, nullptr, error);
  if (r == nullptr) return error;
  const auto id = number(words[1]);
  if (!id) return "control needs an integer id";
  std::string text;
  int x = 8, y = 8, width = 75, height = 23;
  for (std::size_t i = 2; i < words.size(); i += 2) {
    const std::string& option = words[i];
    const std::string& value = words[i + 1];
    if (option == "--text") {
      text = value;
      continue;
    }
    // Any option other than --text is read as a pair: --size as WxH, every other name as X,Y.
    const auto p = pair_of(value, option == "--size" ? 'x' : ',');
    if (!p) return option + (option == "--size" ? " needs WxH" : " needs X,Y");
    // The conditional lvalues choose width and height for --size, x and y otherwise: "--at 20,40"
    // sets x 20 and y 40.
    std::tie(option == "--size" ? width : x, option == "--size" ? height : y) = *p;
  }
  // words[0] is used verbatim as the window class, and for a WS_CHILD window the HMENU argument
  // carries the child id, which is what GetDlgCtrlID later reads back for --id.
  const HWND control =
      CreateWindowExA(0, words[0].c_str(), text.c_str(), WS_CHILD | WS_VISIBLE, x, y, width, height,
                      as_window(r->window), static_cast<HMENU>(static_cast<std::uint32_t>(*id)),
                      system_instance(), nullptr);
  if (control == 0) return "cannot create a " + words[0] + " control";
  // Without WM_SETFONT a new control draws its text in the system font, so the default GUI font is
  // set explicitly.
  SendMessageA(control, WM_SETFONT, GetStockObject(DEFAULT_GUI_FONT), 0);
  return std::nullopt;
}

std::optional<std::string> describe_window(Host& host, const std::vector<std::string>& words) {
  std::string error;
  // Without a NAME the window made last is described.
  const addon::HostWindowRecord* r = record_for(host, words.empty() ? nullptr : &words[0], error);
  if (r == nullptr) return error;
  const std::string tree = describe(host.windows().top_level(*r));
  // One JSON line; the tree is null when describe gives an empty string.
  std::cout << "{\"window\":" << json_string(host.windows().name_of(*r))
            << ",\"tree\":" << (tree.empty() ? "null" : tree)
            << ",\"bar_set\":" << HostWindows::describe_bar_set(r->bar_set) << "}\n"
            << std::flush;
  return std::nullopt;
}

std::optional<std::string> render(Host& host, const std::vector<std::string>& words) {
  if (!render_available()) return "render: this build cannot render";
  HWND target = 0;
  // With "screen" no record is looked up and target stays 0.
  if (words.size() < 2 || words[1] != "screen") {
    std::string error;
    const addon::HostWindowRecord* r =
        record_for(host, words.size() < 2 ? nullptr : &words[1], error);
    // When no name is given and no window exists yet, the error is dropped and target stays 0,
    // exactly as for screen.
    if (r != nullptr)
      target = host.windows().top_level(*r);
    else if (words.size() == 2)
      return error;
  }
  std::string error;
  if (!render_png(target, words[0], &error)) return "cannot render " + words[0] + ": " + error;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> run_window_statement(Host& host, Kind kind,
                                                const std::vector<std::string>& words,
                                                bool inside_call, std::string& events) {
  // This statement's events go to $events, and inside a call block to the
  // call's events too.
  auto& received = host.windows().events();
  // Marks where this statement's events begin in the host's shared event list.
  const std::size_t first = received.size();
  std::optional<std::string> error;
  // The kinds that return directly skip the pump and leave events unchanged.
  switch (kind) {
    case Kind::kWindow:
      return make_window(host, words);
    case Kind::kFont: {
      const auto n = number(words[0]);
      // The index must be non-negative and accepted by set_font; the message gives the valid range
      // 0 to kMaxFonts - 1.
      if (!n || *n < 0 || !host.windows().set_font(static_cast<std::size_t>(*n), words[1]))
        return "font needs a number from 0 to " + std::to_string(HostWindows::kMaxFonts - 1);
      return std::nullopt;
    }
    case Kind::kControl:
      return make_control(host, words);
    case Kind::kDescribe:
      return describe_window(host, words);
    case Kind::kRender:
      return render(host, words);
    case Kind::kFault: {
      // "fault create CLASS [N]": words[1] is the class and words[2] the optional count, 1 by
      // default; a count of 0 is accepted.
      long count = 1;
      if (words.size() == 3) {
        const auto n = number(words[2]);
        if (!n || *n < 0) return "fault create needs a count";
        count = *n;
      }
      fail_next_creations(words[1].c_str(), static_cast<int>(count));
      return std::nullopt;
    }
    case Kind::kClick:
    case Kind::kHover:
      error = input(host, kind, words);
      break;
    case Kind::kType:
      if (!type_text(words[0])) error = "type: no window has the focus";
      break;
    case Kind::kClose: {
      std::string e;
      const addon::HostWindowRecord* r = record_for(host, &words[0], e);
      if (r == nullptr) return e;
      // Sent synchronously as a system close command; whatever the window does with it shows up
      // among the events.
      SendMessageA(host.windows().top_level(*r), WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    }
    // A kind that is not a window statement does nothing here and reports no error.
    default:
      return std::nullopt;
  }
  // The pump lets the messages the input caused reach the windows and be recorded before the
  // events are read.
  pump_messages();
  // With 3 events before the statement and 5 after it, begin is index 3 and events gets the last
  // 2.
  const auto begin = received.begin() + static_cast<std::ptrdiff_t>(first);
  events = events_json({begin, received.end()});
  // Outside a call the statement's events are removed so they are not reported again; inside a
  // call they stay so the call's own events include them.
  if (!inside_call) received.erase(begin, received.end());
  // A click or hover error is returned only after the pump, so events is still set for it.
  return error;
}

}  // namespace host
