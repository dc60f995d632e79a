// "Button", "Edit", "ComboBox" and "Static": the simple controls the custom
// tool band and the dialogs put into windows.
#include <string>

#include "platform/win/commctrl_types.h"
#include "platform/win/controls/control_support.h"
#include "platform/win/controls/simple_models.h"

namespace twwin {
namespace {

using controls::kFalse;
using controls::kTrue;
using controls::state_of;

std::string window_text(HWND hwnd) {
  // The buffer is sized from the text length. GetWindowTextA is then given size+1 so its
  // terminating null lands on the string's own terminator slot.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(hwnd)), '\0');
  if (!text.empty()) GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()) + 1);
  return text;
}

// Text vertically centred in the client area, aligned by `align` (0 left,
// 1 centre, 2 right), `inset` pixels from the sides.
void draw_label(HDC hdc, HWND hwnd, const std::string& text, int align, int inset, int color) {
  RECT c = controls::client_rect(hwnd);
  SIZE ts = controls::text_size(hwnd, text);
  // Example: with a client width of 100 and text width 40, centre alignment gives x 30 and right
  // alignment with inset 2 gives x 58.
  int x = align == 1 ? (c.right - ts.cx) / 2 : align == 2 ? c.right - inset - ts.cx : inset;
  controls::text_at(hdc, hwnd, x, (c.bottom - ts.cy) / 2, text, color);
}

// --- Button ---------------------------------------------------------------

struct ButtonState {
  // The button kind comes from the style at creation; later style changes do not alter it.
  explicit ButtonState(HWND hwnd) : model(controls::style_of(hwnd)) {}
  models::ButtonModel model;
  bool pressed = false;
};

constexpr int kCheckBox = 13;  // the square of check boxes and radio buttons

// A click on a disabled button, or on a group box (model.click returns false), does nothing.
// Otherwise the button is repainted and the parent gets BN_CLICKED after any radio siblings are
// cleared.
void button_click(HWND hwnd, ButtonState& st) {
  if (!IsWindowEnabled(hwnd) || !st.model.click()) return;
  if (st.model.kind() == models::ButtonKind::kAutoRadio) {
    // The automatic radio buttons of one parent form a group.
    for (HWND sibling : child_windows(GetParent(hwnd))) {
      if (sibling == hwnd) continue;
      char cls[16] = {};
      // A class name longer than the buffer is cut off, and then it cannot match the button class.
      GetClassNameA(sibling, cls, sizeof cls);
      if (std::string_view(cls) != WC_BUTTONA) continue;
      // The group is every automatic radio button under the same parent, whatever the other
      // styles; BM_SETCHECK makes each sibling repaint itself.
      if ((controls::style_of(sibling) & 0xF) != BS_AUTORADIOBUTTON) continue;
      SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  InvalidateRect(hwnd, nullptr, kTrue);
  controls::notify_parent(hwnd, BN_CLICKED);
}

void button_paint(HWND hwnd, ButtonState& st) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT c = controls::client_rect(hwnd);
  controls::fill(hdc, c, COLOR_BTNFACE);
  int color = IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
  std::string text = window_text(hwnd);
  switch (st.model.kind()) {
    case models::ButtonKind::kCheck:
    case models::ButtonKind::kAutoCheck:
    case models::ButtonKind::kRadio:
    case models::ButtonKind::kAutoRadio: {
      // The box is centred vertically, and the check mark is a filled square inset 3 pixels inside
      // it.
      int top = (c.bottom - kCheckBox) / 2;
      RECT box{0, top, kCheckBox, top + kCheckBox};
      controls::fill(hdc, box, COLOR_WINDOW);
      controls::edge(hdc, box, false);
      if (st.model.check() != 0) {
        controls::fill(hdc, {3, top + 3, kCheckBox - 3, top + kCheckBox - 3}, COLOR_WINDOWTEXT);
      }
      draw_label(hdc, hwnd, text, 0, kCheckBox + 4, color);
      break;
    }
    case models::ButtonKind::kGroupBox:
      // The frame starts 6 pixels down, so the label sits across its top line.
      controls::edge(hdc, {0, 6, c.right, c.bottom}, false);
      draw_label(hdc, hwnd, text, 0, 8, color);
      break;
    default:
      // A push button is drawn raised, and sunken while the mouse holds it down.
      controls::edge(hdc, c, !st.pressed);
      draw_label(hdc, hwnd, text, 1, 0, color);
      break;
  }
  EndPaint(hwnd, &ps);
}

LRESULT button_handle(HWND hwnd, ButtonState& st, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case BM_GETCHECK:
      return st.model.check();
    case BM_SETCHECK:
      // Wp is stored as it is, so BST_INDETERMINATE (2) is kept as well.
      st.model.set_check(static_cast<int>(wp));
      InvalidateRect(hwnd, nullptr, kTrue);
      return 0;
    case BM_CLICK:
      button_click(hwnd, st);
      return 0;
    case WM_LBUTTONDOWN:
      st.pressed = true;
      // The capture makes the button-up reach this button even when the mouse is released outside
      // it.
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, kTrue);
      return 0;
    case WM_LBUTTONUP: {
      if (!st.pressed) return 0;
      st.pressed = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      RECT c = controls::client_rect(hwnd);
      // The click fires only when the mouse is released inside the client area, so dragging off
      // the button cancels it.
      if (controls::from_rect(c).contains(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))) {
        button_click(hwnd, st);
      }
      InvalidateRect(hwnd, nullptr, kTrue);
      return 0;
    }
    case WM_PAINT:
      button_paint(hwnd, st);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

std::string describe_button(HWND hwnd) {
  const ButtonState* st = state_of<ButtonState>(hwnd);
  if (st == nullptr) return {};
  static const char* const kKinds[] = {"push",      "check",    "autoCheck", "radio",
                                       "autoRadio", "groupBox", "other"};
  return controls::JsonObject()
      .text("kind", kKinds[static_cast<int>(st->model.kind())])
      .number("check", st->model.check())
      .str();
}

// --- Edit -----------------------------------------------------------------

struct EditState {
  // Read-only comes from ES_READONLY at creation; EM_SETREADONLY then keeps the style and the
  // model in step.
  explicit EditState(HWND hwnd) : model((controls::style_of(hwnd) & ES_READONLY) != 0) {}
  models::EditModel model;
};

void edit_paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT c = controls::client_rect(hwnd);
  bool read_only = (controls::style_of(hwnd) & ES_READONLY) != 0;
  controls::fill(hdc, c, read_only ? COLOR_BTNFACE : COLOR_WINDOW);
  std::string text = window_text(hwnd);
  // A password field paints one '*' per character, but the window text itself stays unmasked.
  if ((controls::style_of(hwnd) & ES_PASSWORD) != 0) text.assign(text.size(), '*');
  draw_label(hdc, hwnd, text, 0, 2, IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  EndPaint(hwnd, &ps);
}

LRESULT edit_handle(HWND hwnd, EditState& st, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_CHAR: {
      std::string text = window_text(hwnd);
      // The model edits a copy of the text. The result is stored through DefWindowProcA so it does
      // not go back through this procedure's WM_SETTEXT case. The field repaints and EN_CHANGE
      // goes out only when the text actually changed.
      if (!st.model.type(static_cast<char>(wp), text)) return 0;
      DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
      InvalidateRect(hwnd, nullptr, kTrue);
      controls::notify_parent(hwnd, EN_CHANGE);
      return 0;
    }
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      InvalidateRect(hwnd, nullptr, kTrue);
      return r;
    }
    case EM_LIMITTEXT:
      // A wp of 0 sets the large fixed limit, not a limit of zero characters.
      st.model.set_limit(wp == 0 ? 0x7FFFFFFE : static_cast<size_t>(wp));
      return 0;
    case EM_SETREADONLY: {
      DWORD style = controls::style_of(hwnd);
      style = wp != 0 ? (style | ES_READONLY) : (style & ~ES_READONLY);
      // The style is updated too, because edit_paint and describe_edit read ES_READONLY from the
      // style and not from the model.
      SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
      st.model.set_read_only(wp != 0);
      InvalidateRect(hwnd, nullptr, kTrue);
      return kTrue;
    }
    case WM_PAINT:
      edit_paint(hwnd);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

std::string describe_edit(HWND hwnd) {
  if (state_of<EditState>(hwnd) == nullptr) return {};
  return controls::JsonObject()
      .flag("focused", GetFocus() == hwnd)
      .flag("readOnly", (controls::style_of(hwnd) & ES_READONLY) != 0)
      .str();
}

// --- ComboBox -------------------------------------------------------------

struct ComboState {
  // Sorting is fixed by CBS_SORT at creation.
  explicit ComboState(HWND hwnd) : model((controls::style_of(hwnd) & CBS_SORT) != 0) {}
  models::ComboModel model;
};

constexpr int kComboButton = 16;  // the drop-down button at the right

// Mirrors the selected item into the window text, which is what combo_paint draws; with no
// selection the text becomes empty.
void combo_show_selection(HWND hwnd, ComboState& st) {
  int sel = st.model.selection();
  std::string text = sel >= 0 ? st.model.item(sel) : std::string();
  DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  InvalidateRect(hwnd, nullptr, kTrue);
}

void combo_paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT c = controls::client_rect(hwnd);
  controls::fill(hdc, c, COLOR_WINDOW);
  controls::edge(hdc, c, false);
  // The drop-down button is 16 pixels wide and sits inside the one-pixel border.
  RECT button{c.right - kComboButton, c.top + 1, c.right - 1, c.bottom - 1};
  controls::fill(hdc, button, COLOR_BTNFACE);
  controls::edge(hdc, button, true);
  int mid = (button.left + button.right) / 2;
  int y = (c.bottom - 3) / 2;
  // The arrow is three lines: each one starts one pixel lower and is narrower by one pixel at each
  // end.
  for (int k = 0; k < 3; ++k)
    controls::line(hdc, mid - 3 + k, y + k, mid + 4 - k, y + k, COLOR_BTNTEXT);
  draw_label(hdc, hwnd, window_text(hwnd), 0, 3, COLOR_WINDOWTEXT);
  EndPaint(hwnd, &ps);
}

LRESULT combo_handle(HWND hwnd, ComboState& st, UINT msg, WPARAM wp, LPARAM lp) {
  auto& m = st.model;
  int index = static_cast<int>(static_cast<LONG>(wp));
  switch (msg) {
    case CB_ADDSTRING:
      // A null string pointer gives CB_ERR; otherwise the result is the new item's index, which
      // may be inside a sorted list.
      if (lp == 0) return CB_ERR;
      return m.add(reinterpret_cast<const char*>(lp));
    case CB_DELETESTRING: {
      // This check is made before remove, because remove clears a selection that pointed at the
      // removed item.
      bool was_selected = index == m.selection();
      if (!m.remove(index)) return CB_ERR;
      if (was_selected) combo_show_selection(hwnd, st);
      return m.count();
    }
    case CB_GETCOUNT:
      return m.count();
    case CB_GETCURSEL:
      return m.selection();
    case CB_SETCURSEL: {
      bool ok = m.select(index);
      // The text is refreshed even on failure, because a failed select also clears the selection.
      combo_show_selection(hwnd, st);
      return ok ? index : CB_ERR;
    }
    case CB_GETLBTEXTLEN:
      return index >= 0 && index < m.count() ? static_cast<LRESULT>(m.item(index).size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (index < 0 || index >= m.count() || lp == 0) return CB_ERR;
      // The caller sized the buffer from CB_GETLBTEXTLEN.
      const std::string& text = m.item(index);
      return controls::copy_text(text, reinterpret_cast<char*>(lp),
                                 static_cast<int>(text.size()) + 1);
    }
    case CB_RESETCONTENT:
      m.reset();
      combo_show_selection(hwnd, st);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_KEYDOWN:
    case WM_CHAR: {
      // WM_CHAR selects by first letter, and the down and up keys step by one; any other key
      // changes nothing. CBN_SELCHANGE goes out only when the selection really moved.
      bool changed = msg == WM_CHAR  ? m.select_by_char(static_cast<char>(wp))
                     : wp == VK_DOWN ? m.step(1)
                     : wp == VK_UP   ? m.step(-1)
                                     : false;
      if (changed) {
        combo_show_selection(hwnd, st);
        controls::notify_parent(hwnd, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_PAINT:
      combo_paint(hwnd);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

std::string describe_combo(HWND hwnd) {
  const ComboState* st = state_of<ComboState>(hwnd);
  if (st == nullptr) return {};
  return controls::JsonObject()
      .number("selection", st->model.selection())
      .raw("items", controls::json_array(st->model.items(), json_quote))
      .str();
}

// --- Static ---------------------------------------------------------------

LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hwnd, &ps);
      controls::fill(hdc, controls::client_rect(hwnd), COLOR_BTNFACE);
      // The low two style bits give 0 left, 1 centre and 2 right, as draw_label uses them; 3 is
      // drawn left-aligned.
      int align = static_cast<int>(controls::style_of(hwnd) & 0x3);
      draw_label(hdc, hwnd, window_text(hwnd), align == 3 ? 0 : align, 0,
                 IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      InvalidateRect(hwnd, nullptr, kTrue);
      return r;
    }
    case WM_LBUTTONUP:
      // STN_CLICKED goes out on every button-up when SS_NOTIFY is set; no press is tracked first.
      if ((controls::style_of(hwnd) & SS_NOTIFY) != 0) controls::notify_parent(hwnd, STN_CLICKED);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// The classes with state reserve one pointer of extra window memory. Static keeps no state, so it
// needs no extra bytes and no describe function.
const int kExtra = static_cast<int>(sizeof(void*));
const SystemClassRegistrar kButtonClass{{WC_BUTTONA,
                                         controls::control_proc<ButtonState, button_handle>, kExtra,
                                         0, 0, describe_button}};
const SystemClassRegistrar kEditClass{
    {WC_EDITA, controls::control_proc<EditState, edit_handle>, kExtra, 0, 0, describe_edit}};
const SystemClassRegistrar kComboClass{
    {WC_COMBOBOXA, controls::control_proc<ComboState, combo_handle>, kExtra, 0, 0, describe_combo}};
const SystemClassRegistrar kStaticClass{{WC_STATICA, static_proc, 0, 0, 0, nullptr}};

}  // namespace
}  // namespace twwin
