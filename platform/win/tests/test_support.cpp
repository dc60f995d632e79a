/*
 * Backs the logging window class: its procedure appends each message to message_log, copies the
 * CREATESTRUCTA of WM_NCCREATE and WM_CREATE into create_log, answers WM_CREATE with the value
 * set_create_result last stored, and passes everything else to DefWindowProcA. Both logs are
 * function-local statics that live across tests until a caller clears them.
 */
#include "platform/win/tests/test_support.h"

namespace twwin::wintest {
namespace {

LRESULT g_create_result = 0;

LRESULT logging_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  message_log().push_back({hwnd, msg, wp, lp});
  if (msg == WM_NCCREATE || msg == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    // The window name is copied into a string, and a null name is stored as empty.
    create_log().push_back({hwnd, msg, *cs, cs->lpszName == nullptr ? "" : cs->lpszName});
  }
  if (msg == WM_CREATE) return g_create_result;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

std::vector<Logged>& message_log() {
  static std::vector<Logged> log;
  return log;
}

std::vector<Created>& create_log() {
  static std::vector<Created> log;
  return log;
}

void set_create_result(LRESULT result) { g_create_result = result; }

HINSTANCE test_instance() { return 0x1234; }

ATOM register_logging_class(const char* name, int wnd_extra) {
  WNDCLASSEXA cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = logging_proc;
  cls.cbWndExtra = wnd_extra;
  cls.hInstance = test_instance();
  cls.hCursor = LoadCursorA(0, IDC_ARROW);
  cls.hbrBackground = COLOR_WINDOW + 1;
  cls.lpszClassName = name;
  return RegisterClassExA(&cls);
}

std::vector<UINT> messages_of(HWND hwnd) {
  std::vector<UINT> out;
  for (const Logged& m : message_log()) {
    // Painting, text queries and hit tests are dropped so that tests can compare exact message
    // sequences.
    if (m.hwnd != hwnd || m.msg == WM_PAINT || m.msg == WM_NCPAINT || m.msg == WM_ERASEBKGND ||
        m.msg == WM_GETTEXT || m.msg == WM_GETTEXTLENGTH || m.msg == WM_NCHITTEST) {
      continue;
    }
    out.push_back(m.msg);
  }
  return out;
}

}  // namespace twwin::wintest
