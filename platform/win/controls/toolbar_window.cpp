// "ToolbarWindow32": the toolbar model behind its window messages, with its
// image list of face-coloured bitmaps and its click handling.
#include <string>
#include <vector>

#include "platform/win/commctrl_types.h"
#include "platform/win/controls/control_support.h"
#include "platform/win/controls/toolbar_model.h"
#include "platform/win/modules.h"

namespace twwin {

namespace {

using controls::kFalse;
using controls::kTrue;
using controls::state_of;

// The grey that face_coloured_copy replaces with the current face colour.
constexpr COLORREF kButtonFaceGrey = RGB(192, 192, 192);

// Declared ahead because ToolbarState's constructor builds the model's Measure with it.
models::ToolbarModel::Measure measure_for(HWND hwnd);

// Owns the face-coloured bitmaps and deletes them when destroyed, so copying is forbidden to keep
// them from being deleted twice. struct_size is set by TB_BUTTONSTRUCTSIZE, pressed is the index
// of the button held by the mouse or -1, and own_tooltips marks a tooltip window this toolbar
// created.
struct ToolbarState {
  explicit ToolbarState(HWND hwnd) : model(measure_for(hwnd)) {}
  ~ToolbarState() {
    for (HBITMAP b : bitmaps) DeleteObject(b);
  }
  ToolbarState(const ToolbarState&) = delete;
  ToolbarState& operator=(const ToolbarState&) = delete;

  models::ToolbarModel model;
  UINT struct_size = sizeof(TBBUTTON);
  HWND tooltips = 0;
  bool own_tooltips = false;
  int pressed = -1;
  std::vector<HBITMAP> bitmaps;  // the face-coloured copies the images are cut from
};

// A copy of the bitmap with the button-face grey in the toolbar's face colour.
HBITMAP face_coloured_copy(HBITMAP source) {
  auto image = bitmap_image(source);
  // 0 for an unreadable or empty bitmap, which makes add_bitmap fail.
  if (!image || image->width <= 0 || image->height <= 0) return 0;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  std::vector<BYTE> bits;
  bits.reserve(image->pixels.size() * 4);
  for (std::uint32_t px : image->pixels) {
    // Pixels are 0x00RRGGBB; the grey is the same either way round.
    BYTE r = static_cast<BYTE>(px >> 16), g = static_cast<BYTE>(px >> 8), b = static_cast<BYTE>(px);
    if (RGB(r, g, b) == kButtonFaceGrey) {
      r = GetRValue(face);
      g = GetGValue(face);
      b = GetBValue(face);
    }
    // Each pixel is written as blue, green, red and a zero byte, the 32-bit layout CreateBitmap
    // takes here.
    bits.insert(bits.end(), {b, g, r, 0});
  }
  return CreateBitmap(image->width, image->height, 1, 32, bits.data());
}

// Widths are measured on each call with the window's font; the height is measured once from an
// empty string, which is why WM_SETFONT builds a new Measure.
models::ToolbarModel::Measure measure_for(HWND hwnd) {
  return {[hwnd](std::string_view text) {
            return static_cast<int>(controls::text_size(hwnd, text).cx);
          },
          static_cast<int>(controls::text_size(hwnd, {}).cy)};
}

// Reads the style on every call, so TBSTYLE_LIST and TBSTYLE_WRAPABLE changes take effect at the
// next relayout; the client width is the wrapping limit.
void relayout(HWND hwnd, ToolbarState& st) {
  DWORD style = controls::style_of(hwnd);
  st.model.set_list((style & TBSTYLE_LIST) != 0);
  st.model.set_wrapable((style & TBSTYLE_WRAPABLE) != 0);
  st.model.set_width(controls::client_rect(hwnd).right);
  st.model.layout();
  InvalidateRect(hwnd, nullptr, kTrue);
}

void autosize(HWND hwnd, ToolbarState& st) {
  relayout(hwnd, st);
  DWORD style = controls::style_of(hwnd);
  if ((style & CCS_NORESIZE) != 0) return;
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  RECT cr = controls::client_rect(hwnd);
  // The non-client height, window height minus client height, is added so the client fits the
  // content: content 26 in a 30-high window with a 28-high client gives 28.
  int height = st.model.content_height() + (wr.bottom - wr.top) - cr.bottom;
  HWND parent = GetParent(hwnd);
  POINT at{wr.left, wr.top};
  if (parent != 0) ScreenToClient(parent, &at);
  int width = wr.right - wr.left;
  // Unless CCS_NOPARENTALIGN, the toolbar moves to the parent's top-left at the parent's full
  // client width.
  if ((style & CCS_NOPARENTALIGN) == 0 && parent != 0) {
    at = {0, 0};
    width = controls::client_rect(parent).right;
  }
  MoveWindow(hwnd, at.x, at.y, width, height, kTrue);
  // Laid out again because the move may have changed the width that wrapping uses.
  relayout(hwnd, st);
}

LRESULT add_bitmap(ToolbarState& st, WPARAM count, const TBADDBITMAP* add) {
  // HINST_COMMCTRL images are refused. Returns the first new image index, or -1.
  if (add == nullptr || static_cast<int>(count) <= 0 || add->hInst == HINST_COMMCTRL) return -1;
  HBITMAP source = 0;
  bool loaded = false;
  if (add->hInst == 0) {
    // The handle belongs to the caller and is never deleted here, unlike a bitmap loaded from a
    // module.
    source = static_cast<HBITMAP>(add->nID);  // module 0: the id is a bitmap handle
  } else if (add->nID <= 0xFFFF) {
    source = LoadBitmapA(add->hInst, MAKEINTRESOURCEA(static_cast<WORD>(add->nID)));
    loaded = true;
  }
  HBITMAP copy = source != 0 ? face_coloured_copy(source) : 0;
  // Only the copy is kept, so a loaded bitmap is freed once copied.
  if (loaded && source != 0) DeleteObject(source);
  if (copy == 0) return -1;
  st.bitmaps.push_back(copy);
  return st.model.add_images(copy, static_cast<int>(count));
}

LRESULT add_buttons(HWND hwnd, ToolbarState& st, WPARAM count, const TBBUTTON* buttons) {
  // Fails for no buttons and when st.struct_size does not pass tb_button_size_ok.
  if (buttons == nullptr || static_cast<int>(count) <= 0 || !tb_button_size_ok(st.struct_size)) {
    return kFalse;
  }
  for (WPARAM i = 0; i < count; ++i) {
    const TBBUTTON& in = buttons[i];
    models::ToolbarModel::Button b;
    b.image = in.iBitmap;
    b.command = in.idCommand;
    b.state = in.fsState;
    b.style = in.fsStyle;
    b.data = in.dwData;
    // A small number would index a string list; this toolbar keeps none.
    if (!IS_INTRESOURCE(reinterpret_cast<LPCSTR>(in.iString))) {
      // The text is copied into the model, so the caller's string need not outlive the call.
      b.text = reinterpret_cast<const char*>(in.iString);
    }
    st.model.add_button(std::move(b));
  }
  relayout(hwnd, st);
  return kTrue;
}

// Fills the face colour, then draws each visible button over a single memory DC that holds each
// image bitmap only while it is blitted.
void paint(HWND hwnd, ToolbarState& st) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  controls::fill(hdc, controls::client_rect(hwnd), COLOR_BTNFACE);
  bool flat = (controls::style_of(hwnd) & TBSTYLE_FLAT) != 0;
  bool list = (controls::style_of(hwnd) & TBSTYLE_LIST) != 0;
  models::Size bm = st.model.bitmap_size();
  HDC mem = CreateCompatibleDC(hdc);
  for (const auto& b : st.model.buttons()) {
    const models::Rect& r = b.rect;
    if ((b.state & models::kStateHidden) != 0) continue;
    if ((b.style & models::kBtnSep) != 0) {
      // A separator is an etched vertical pair of lines at its middle, shadow left and highlight
      // right.
      int x = r.left + r.width() / 2 - 1;
      controls::line(hdc, x, r.top + 2, x, r.bottom - 2, COLOR_3DSHADOW);
      controls::line(hdc, x + 1, r.top + 2, x + 1, r.bottom - 2, COLOR_3DHILIGHT);
      continue;
    }
    bool down = (b.state & (models::kStateChecked | models::kStatePressed)) != 0;
    if (down) {
      // Checked but not pressed gets a lighter inner fill; any down button gets a sunken edge, an
      // up one a raised edge unless the style is flat.
      if ((b.state & models::kStateChecked) != 0 && (b.state & models::kStatePressed) == 0) {
        controls::fill(hdc, controls::to_rect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}),
                       COLOR_3DLIGHT);
      }
      controls::edge(hdc, controls::to_rect(r), false);
    } else if (!flat) {
      controls::edge(hdc, controls::to_rect(r), true);
    }
    // Down buttons draw their image and text one pixel right and down.
    int shift = down ? 1 : 0;
    // List mode keeps the image at the left, centred vertically; otherwise it is centred
    // horizontally under the top padding.
    int image_x = list ? r.left + models::kToolbarPadX / 2 : r.left + (r.width() - bm.cx) / 2;
    int image_y = list ? r.top + (r.height() - bm.cy) / 2 : r.top + models::kToolbarPadY / 2;
    if (const auto* image = st.model.image(b.image)) {
      HGDIOBJ old = SelectObject(mem, image->bitmap);
      // Image positions are counted in image widths, so with 16-wide images position 2 starts at x
      // 32 in its bitmap.
      BitBlt(hdc, image_x + shift, image_y + shift, bm.cx, bm.cy, mem, image->index * bm.cx, 0,
             SRCCOPY);
      SelectObject(mem, old);
    }
    if (st.model.text_shown(b)) {
      SIZE ts = controls::text_size(hwnd, b.text);
      int x = list ? image_x + bm.cx + models::kToolbarListGap : r.left + (r.width() - ts.cx) / 2;
      int y = list ? r.top + (r.height() - ts.cy) / 2 : image_y + bm.cy + models::kToolbarTextGap;
      // Text of a disabled button is drawn in COLOR_GRAYTEXT.
      bool enabled = (b.state & models::kStateEnabled) != 0;
      controls::text_at(hdc, hwnd, x + shift, y + shift, b.text,
                        enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    }
  }
  DeleteDC(mem);
  EndPaint(hwnd, &ps);
}

void mouse_down(HWND hwnd, ToolbarState& st, int x, int y) {
  int index = st.model.hit(x, y);
  // Disabled buttons, separators, hidden buttons and empty space start no press.
  if (index < 0 || (st.model.button(index).state & models::kStateEnabled) == 0) return;
  st.pressed = index;
  st.model.button(index).state |= models::kStatePressed;
  // Mouse capture lets the button-up reach this toolbar even when released outside it.
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, kTrue);
}

void mouse_up(HWND hwnd, ToolbarState& st, int x, int y) {
  int index = st.pressed;
  if (index < 0) return;
  // pressed is cleared first; the index check guards a button list that has shrunk since the
  // press.
  st.pressed = -1;
  if (index < st.model.count()) st.model.button(index).state &= ~models::kStatePressed;
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, kTrue);
  int command = 0;
  // A command is sent only when the release is over the pressed button and click() accepts it;
  // WM_COMMAND carries the command in the low word with code 0 and lParam 0.
  if (st.model.hit(x, y) == index && st.model.click(index, command)) {
    if (HWND parent = GetParent(hwnd)) {
      SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    }
  }
}

// An unknown command answers FALSE, the same as a test that fails.
LRESULT by_command(ToolbarState& st, WPARAM command, auto&& act) {
  int index = st.model.command_to_index(static_cast<int>(command));
  if (index < 0) return kFalse;
  return act(st.model.button(index)) ? kTrue : kFalse;
}

LRESULT handle(HWND hwnd, ToolbarState& st, UINT msg, WPARAM wp, LPARAM lp) {
  auto& m = st.model;
  switch (msg) {
    case WM_CREATE:
      if ((controls::style_of(hwnd) & TBSTYLE_TOOLTIPS) != 0) {
        // The toolbar creates, and so owns, its tooltip window only with TBSTYLE_TOOLTIPS.
        st.tooltips = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                                      0, 0, hwnd, 0, system_instance(), nullptr);
        st.own_tooltips = st.tooltips != 0;
      }
      relayout(hwnd, st);
      return 0;
    case WM_DESTROY:
      // Only a tooltip window created here is destroyed; one handed over by TB_SETTOOLTIPS is left
      // alone.
      if (st.own_tooltips) DestroyWindow(st.tooltips);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_SIZE:
      relayout(hwnd, st);
      return 0;
    case WM_SETFONT:
      DefWindowProcA(hwnd, msg, wp, lp);
      // The Measure is rebuilt because its text height was measured with the previous font.
      m.set_measure(measure_for(hwnd));
      relayout(hwnd, st);
      return 0;
    case TB_BUTTONSTRUCTSIZE:
      st.struct_size = static_cast<UINT>(wp);
      return 0;
    case TB_SETBITMAPSIZE:
      // Refused once an image is in: the images are cut at the first size.
      if (!m.set_bitmap_size({LOWORD(lp), HIWORD(lp)})) return kFalse;
      relayout(hwnd, st);
      return kTrue;
    case TB_SETBUTTONSIZE:
      // A zero word in lp keeps that dimension of the button size.
      m.set_button_size({LOWORD(lp), HIWORD(lp)});
      relayout(hwnd, st);
      return kTrue;
    case TB_GETBUTTONSIZE:
      return MAKELRESULT(static_cast<WORD>(m.button_size().cx),
                         static_cast<WORD>(m.button_size().cy));
    case TB_ADDBITMAP:
      return add_bitmap(st, wp, reinterpret_cast<const TBADDBITMAP*>(lp));
    case TB_ADDBUTTONSA:
      return add_buttons(hwnd, st, wp, reinterpret_cast<const TBBUTTON*>(lp));
    case TB_BUTTONCOUNT:
      return m.count();
    case TB_COMMANDTOINDEX:
      return m.command_to_index(static_cast<int>(wp));
    case TB_GETBUTTON: {
      auto* out = reinterpret_cast<TBBUTTON*>(lp);
      int index = static_cast<int>(wp);
      if (out == nullptr || index < 0 || index >= m.count()) return kFalse;
      const auto& b = m.button(index);
      *out = TBBUTTON{};
      out->iBitmap = b.image;
      out->idCommand = b.command;
      out->fsState = b.state;
      out->fsStyle = b.style;
      out->dwData = b.data;
      // iString points into the model's string, valid only while that button's text stays
      // unchanged and the toolbar exists; -1 when there is no text.
      out->iString = b.text.empty() ? -1 : reinterpret_cast<LONG_PTR>(b.text.c_str());
      return kTrue;
    }
    case TB_GETITEMRECT: {
      models::Rect r;
      if (lp == 0 || !m.item_rect(static_cast<int>(wp), r)) return kFalse;
      *reinterpret_cast<RECT*>(lp) = controls::to_rect(r);
      return kTrue;
    }
    case TB_GETMAXSIZE:
      if (lp == 0) return kFalse;
      *reinterpret_cast<SIZE*>(lp) = {m.max_size().cx, m.max_size().cy};
      return kTrue;
    case TB_AUTOSIZE:
      autosize(hwnd, st);
      return 0;
    case TB_CHECKBUTTON:
      if (!m.set_checked(static_cast<int>(wp), LOWORD(lp) != 0)) return kFalse;
      InvalidateRect(hwnd, nullptr, kTrue);
      return kTrue;
    case TB_ENABLEBUTTON:
      if (!m.set_enabled(static_cast<int>(wp), LOWORD(lp) != 0)) return kFalse;
      InvalidateRect(hwnd, nullptr, kTrue);
      return kTrue;
    case TB_HIDEBUTTON:
      if (!m.set_hidden(static_cast<int>(wp), LOWORD(lp) != 0)) return kFalse;
      // set_hidden already laid out the model; relayout also rereads the style and repaints.
      relayout(hwnd, st);
      return kTrue;
    case TB_ISBUTTONCHECKED:
      return by_command(st, wp, [](const auto& b) { return (b.state & TBSTATE_CHECKED) != 0; });
    case TB_ISBUTTONENABLED:
      return by_command(st, wp, [](const auto& b) { return (b.state & TBSTATE_ENABLED) != 0; });
    case TB_ISBUTTONHIDDEN:
      return by_command(st, wp, [](const auto& b) { return (b.state & TBSTATE_HIDDEN) != 0; });
    case TB_GETSTATE: {
      int index = m.command_to_index(static_cast<int>(wp));
      // -1 for an unknown command, otherwise the whole state byte.
      return index < 0 ? -1 : m.button(index).state;
    }
    case TB_SETSTATE:
      if (!m.set_state(static_cast<int>(wp), static_cast<uint8_t>(LOWORD(lp)))) return kFalse;
      relayout(hwnd, st);
      return kTrue;
    case TB_GETTOOLTIPS:
      return static_cast<LRESULT>(st.tooltips);
    case TB_SETTOOLTIPS:
      // A tooltip window this toolbar owns is destroyed when replaced by another; the new one is
      // never owned.
      if (st.own_tooltips && st.tooltips != static_cast<HWND>(wp)) DestroyWindow(st.tooltips);
      st.tooltips = static_cast<HWND>(wp);
      st.own_tooltips = false;
      return 0;
    case WM_LBUTTONDOWN:
      mouse_down(hwnd, st, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_LBUTTONUP:
      mouse_up(hwnd, st, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_PAINT:
      paint(hwnd, st);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Returns the toolbar's sizes, image count, tooltip handle and every button as JSON object text;
// empty when the window has no ToolbarState.
std::string describe_toolbar(HWND hwnd) {
  const ToolbarState* st = state_of<ToolbarState>(hwnd);
  if (st == nullptr) return {};
  const auto& m = st->model;
  auto button = [](const models::ToolbarModel::Button& b) {
    return controls::JsonObject()
        .number("command", b.command)
        .number("image", b.image)
        .number("state", b.state)
        .number("style", b.style)
        .text("text", b.text)
        .rect("rect", b.rect)
        .str();
  };
  return controls::JsonObject()
      .pair("bitmapSize", m.bitmap_size().cx, m.bitmap_size().cy)
      .pair("buttonSize", m.button_size().cx, m.button_size().cy)
      .pair("maxSize", m.max_size().cx, m.max_size().cy)
      .number("images", m.image_count())
      .number("tooltips", st->tooltips)
      .raw("buttons", controls::json_array(m.buttons(), button))
      .str();
}

// Registers TOOLBARCLASSNAMEA with handle wrapped by control_proc for ToolbarState, and with
// describe_toolbar.
const SystemClassRegistrar kToolbarClass{{TOOLBARCLASSNAMEA,
                                          controls::control_proc<ToolbarState, handle>,
                                          static_cast<int>(sizeof(void*)), 0, 0, describe_toolbar}};

}  // namespace
}  // namespace twwin
