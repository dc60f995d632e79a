// "tooltips_class32": the tooltip model behind its window messages. The tip
// is a popup that shows while the mouse rests on a tool and goes when it
// leaves; with TTF_SUBCLASS the control watches the tool window's mouse
// messages itself.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/win/commctrl_types.h"
#include "platform/win/controls/control_support.h"
#include "platform/win/controls/tooltip_model.h"
#include "platform/win/modules.h"

namespace twwin {

namespace {

using controls::kFalse;
using controls::kTrue;
using controls::state_of;

// Per-control state. shown_text is the text paint draws, and relay compares it to tell whether the
// tip already shows the right text.
struct TooltipState {
  explicit TooltipState(HWND) {}
  models::TooltipModel model;
  std::string shown_text;
};

// Windows whose mouse messages tooltips watch: the procedure they had
// before, and the tooltips that watch them.
struct Watched {
  // The window procedure in place before watch_proc was installed; every message is passed on to
  // it, and it is put back when no tip watches the window.
  WNDPROC previous = nullptr;
  std::vector<HWND> tips;
};
// One table for every tooltip in the process, keyed by the tool window and built on first use.
std::map<HWND, Watched>& watched() {
  static std::map<HWND, Watched> table;
  return table;
}

bool is_mouse_message(UINT msg) {
  return msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP ||
         msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP || msg == WM_MOUSELEAVE;
}

// Installed as the window procedure of each watched window. It relays mouse messages to every tip
// watching the window, then passes each message on to the previous procedure.
LRESULT watch_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = watched().find(hwnd);
  // Without an entry there is no previous procedure to chain to, so the default procedure answers.
  if (it == watched().end()) return DefWindowProcA(hwnd, msg, wp, lp);
  // Copied out because the relay below may change the table, leaving `it` dangling.
  WNDPROC previous = it->second.previous;
  if (is_mouse_message(msg)) {
    // The point is taken from lParam, which for these messages is in client coordinates; relay
    // hit-tests with it as such.
    MSG relay{hwnd, msg, wp, lp, 0, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}};
    std::vector<HWND> tips = it->second.tips;  // a relay may change the table
    for (HWND tip : tips) SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
  }
  // On the last message of the window, the entry is dropped and the old procedure restored, so the
  // table keeps no dead handle.
  if (msg == WM_NCDESTROY) {
    watched().erase(hwnd);
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return CallWindowProcA(previous, hwnd, msg, wp, lp);
}

void watch(HWND tip, HWND window) {
  // A null or dead window is not watched, but the tool is still added by TTM_ADDTOOLA.
  if (window == 0 || !IsWindow(window)) return;
  auto it = watched().find(window);
  if (it == watched().end()) {
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    if (previous == nullptr) return;
    it = watched().emplace(window, Watched{previous, {}}).first;
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watch_proc));
  }
  auto& tips = it->second.tips;
  // A tip is listed once per window, however many of its tools name that window.
  if (std::find(tips.begin(), tips.end(), tip) == tips.end()) tips.push_back(tip);
}

// Stops watching windows that none of this tooltip's subclassing tools name.
void unwatch_unused(HWND tip, const models::TooltipModel& model) {
  for (auto it = watched().begin(); it != watched().end();) {
    HWND window = it->first;
    // A window stays in use while any subclassing tool names it, with the same window choice as
    // TTM_ADDTOOLA.
    bool used = std::any_of(model.tools().begin(), model.tools().end(), [&](const auto& t) {
      HWND w = (t.flags & TTF_IDISHWND) != 0 ? static_cast<HWND>(t.id) : t.window;
      return (t.flags & TTF_SUBCLASS) != 0 && w == window;
    });
    auto& tips = it->second.tips;
    // Only this tip is taken off the list; other tips watching the window stay.
    if (!used) tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
    // The old procedure goes back only if watch_proc is still the one installed. If another
    // procedure was set over it, restoring would remove that one, so the entry stays and
    // watch_proc keeps chaining.
    bool ours_on_top =
        GetWindowLongPtrA(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&watch_proc);
    if (tips.empty() && ours_on_top) {
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
      it = watched().erase(it);
    } else {
      ++it;
    }
  }
}

std::string tool_text(const TOOLINFOA& info, bool& callback) {
  callback = info.lpszText == LPSTR_TEXTCALLBACKA;
  if (callback || info.lpszText == nullptr) return {};
  // A small integer in lpszText is a string resource id loaded from hinst; with no instance the
  // text is empty.
  if (IS_INTRESOURCE(info.lpszText)) {
    if (info.hinst == 0) return {};
    char buffer[256];
    int n =
        LoadStringA(info.hinst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(info.lpszText)),
                    buffer, sizeof buffer);
    // LoadStringA gives the number of characters copied, so 0 or an error yields an empty string.
    return std::string(buffer, static_cast<size_t>(std::max(n, 0)));
  }
  return info.lpszText;
}

bool info_ok(const TOOLINFOA* info) { return info != nullptr && tool_info_size_ok(info->cbSize); }

void hide_tip(HWND hwnd, TooltipState& st) {
  st.model.hide();
  st.shown_text.clear();
  // Showing and hiding are skipped when nothing would change.
  if (IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_HIDE);
}

// Shows the tip just below the point (in `window`'s client coordinates),
// kept on the screen.
void show_tip(HWND hwnd, TooltipState& st, HWND window, POINT at, const std::string& text) {
  // Set before the invalidate below, so the paint that follows draws this text.
  st.shown_text = text;
  SetWindowTextA(hwnd, text.c_str());
  SIZE ts = controls::text_size(hwnd, text);
  // The frame is the WS_BORDER line every tip has.
  int width = ts.cx + 2 * models::kTipPadX + 2 * GetSystemMetrics(SM_CXBORDER);
  int height = ts.cy + 2 * models::kTipPadY + 2 * GetSystemMetrics(SM_CYBORDER);
  ClientToScreen(window, &at);
  // The tip's left edge is kept between 0 and screen width minus tip width. When the tip is wider
  // than the screen, max(0, ...) keeps the upper bound at least 0, so the clamp bounds stay
  // ordered and the tip starts at 0.
  int x = std::clamp(at.x, 0, std::max(0, kScreenWidth - width));
  int y = at.y + models::kTipBelowCursor;
  // When the tip would run past the bottom, it goes just above the point instead.
  if (y + height > kScreenHeight) y = at.y - height;
  SetWindowPos(hwnd, HWND_TOP, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Forces a repaint even when the size and position did not change.
  InvalidateRect(hwnd, nullptr, kTrue);
}

void relay(HWND hwnd, TooltipState& st, const MSG& m) {
  // Any relayed button press, release or mouse-leave hides the tip.
  if (m.message != WM_MOUSEMOVE) {
    hide_tip(hwnd, st);
    return;
  }
  RECT client = controls::client_rect(m.hwnd);
  auto shown = st.model.mouse_move(m.hwnd, controls::from_rect(client), m.pt.x, m.pt.y);
  if (!shown) {
    hide_tip(hwnd, st);
    return;
  }
  const auto& tool = st.model.tool(*shown);
  // While the text is unchanged and the tip is visible, the tip stays where it is instead of
  // following the mouse. Two tools with the same text count as the same tip here.
  if (tool.text == st.shown_text && IsWindowVisible(hwnd)) return;
  show_tip(hwnd, st, m.hwnd, m.pt, tool.text);
}

// The text is written only into a buffer the caller supplied, bounded by text_size; callback tools
// get the callback marker instead.
void fill_info(const models::TooltipModel::Tool& t, TOOLINFOA& info, int text_size) {
  info.uFlags = t.flags;
  info.hwnd = t.window;
  info.uId = t.id;
  info.rect = controls::to_rect(t.rect);
  info.hinst = t.instance;
  if (t.text_callback) {
    info.lpszText = LPSTR_TEXTCALLBACKA;
  } else if (info.lpszText != nullptr && info.lpszText != LPSTR_TEXTCALLBACKA) {
    controls::copy_text(t.text, info.lpszText, text_size);
  }
}

void paint(HWND hwnd, TooltipState& st) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  controls::fill(hdc, controls::client_rect(hwnd), COLOR_INFOBK);
  controls::text_at(hdc, hwnd, models::kTipPadX, models::kTipPadY, st.shown_text, COLOR_INFOTEXT);
  EndPaint(hwnd, &ps);
}

LRESULT handle(HWND hwnd, TooltipState& st, UINT msg, WPARAM wp, LPARAM lp) {
  auto& m = st.model;
  switch (msg) {
    case WM_CREATE:
      // A tip is a popup with a thin frame, whatever style it was made with.
      SetWindowLongA(hwnd, GWL_STYLE,
                     static_cast<LONG>((controls::style_of(hwnd) & ~WS_CHILD) | WS_BORDER));
      // The style change to WS_BORDER takes effect only after SWP_FRAMECHANGED recomputes the
      // frame.
      SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
      return 0;
    case WM_DESTROY:
      // An empty model makes every watched window unused for this tip, so the tip leaves every
      // list before its handle goes.
      unwatch_unused(hwnd, models::TooltipModel());
      return DefWindowProcA(hwnd, msg, wp, lp);
    case TTM_ADDTOOLA: {
      const auto* info = reinterpret_cast<const TOOLINFOA*>(lp);
      if (!info_ok(info)) return kFalse;
      models::TooltipModel::Tool tool;
      tool.window = info->hwnd;
      tool.id = info->uId;
      tool.flags = info->uFlags;
      tool.rect = controls::from_rect(info->rect);
      tool.instance = info->hinst;
      tool.text = tool_text(*info, tool.text_callback);
      m.add(tool);
      // Only TTF_SUBCLASS tools make the control watch the tool window itself; the others rely on
      // the owner sending TTM_RELAYEVENT.
      if ((info->uFlags & TTF_SUBCLASS) != 0) {
        watch(hwnd, (info->uFlags & TTF_IDISHWND) != 0 ? static_cast<HWND>(info->uId) : info->hwnd);
      }
      return kTrue;
    }
    case TTM_DELTOOLA: {
      const auto* info = reinterpret_cast<const TOOLINFOA*>(lp);
      if (info_ok(info) && m.remove(info->hwnd, info->uId)) {
        // remove dropped the shown index, so the window is hidden to match; then windows that no
        // remaining subclassing tool needs stop being watched.
        hide_tip(hwnd, st);
        unwatch_unused(hwnd, m);
      }
      return 0;
    }
    case TTM_NEWTOOLRECTA:
    case TTM_UPDATETIPTEXTA: {
      const auto* info = reinterpret_cast<const TOOLINFOA*>(lp);
      // An unknown tool is ignored. A tip already showing is not redrawn until the next mouse
      // move.
      auto* tool = info_ok(info) ? m.find(info->hwnd, info->uId) : nullptr;
      if (tool == nullptr) return 0;
      if (msg == TTM_NEWTOOLRECTA) {
        tool->rect = controls::from_rect(info->rect);
      } else {
        tool->text = tool_text(*info, tool->text_callback);
      }
      return 0;
    }
    case TTM_GETTOOLCOUNT:
      return m.count();
    case TTM_ENUMTOOLSA: {
      auto* info = reinterpret_cast<TOOLINFOA*>(lp);
      int index = static_cast<int>(wp);
      // wp is the tool's index, which must be below TTM_GETTOOLCOUNT.
      if (!info_ok(info) || index < 0 || index >= m.count()) return kFalse;
      fill_info(m.tool(index), *info, models::kTipMaxText);
      return kTrue;
    }
    case TTM_GETTEXTA: {
      auto* info = reinterpret_cast<TOOLINFOA*>(lp);
      if (!info_ok(info) || info->lpszText == nullptr) return 0;
      // wp is the buffer size; 0 falls back to kTipMaxText.
      int size = wp != 0 ? static_cast<int>(wp) : models::kTipMaxText;
      auto* tool = m.find(info->hwnd, info->uId);
      // An unknown tool, or a callback tool with no stored text, yields an empty string.
      controls::copy_text(tool != nullptr ? tool->text : std::string(), info->lpszText, size);
      return 0;
    }
    case TTM_ACTIVATE:
      m.set_active(wp != 0);
      if (wp == 0) hide_tip(hwnd, st);
      return 0;
    case TTM_RELAYEVENT:
      if (lp != 0) relay(hwnd, st, *reinterpret_cast<const MSG*>(lp));
      return 0;
    case TTM_POP:
      hide_tip(hwnd, st);
      return 0;
    case TTM_SETDELAYTIME:
      return 0;  // tips show at once: there is no timer to tune
    case WM_PAINT:
      paint(hwnd, st);
      return 0;
    case WM_NCHITTEST:
      return HTNOWHERE;  // the mouse goes through the tip
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Gives the JSON used by window descriptions; "shown" is the tool index or null.
std::string describe_tooltip(HWND hwnd) {
  const TooltipState* st = state_of<TooltipState>(hwnd);
  if (st == nullptr) return {};
  const auto& m = st->model;
  auto tool = [](const models::TooltipModel::Tool& t) {
    return controls::JsonObject()
        .number("window", t.window)
        .number("id", static_cast<long long>(t.id))
        .number("flags", t.flags)
        .rect("rect", t.rect)
        .text("text", t.text)
        .str();
  };
  return controls::JsonObject()
      .flag("active", m.active())
      .raw("shown", m.shown() ? std::to_string(*m.shown()) : "null")
      .raw("tools", controls::json_array(m.tools(), tool))
      .str();
}

// Registers the class so control_proc creates a TooltipState and routes messages to handle, with
// describe_tooltip for descriptions.
const SystemClassRegistrar kTooltipClass{{TOOLTIPS_CLASSA,
                                          controls::control_proc<TooltipState, handle>,
                                          static_cast<int>(sizeof(void*)), 0, 0, describe_tooltip}};

}  // namespace
}  // namespace twwin
