// The window layer's costs, each beside something comparable: rendering the
// 1024 x 768 screen of 200 windows through their procedures and the display
// lists beside cairo playing the same list alone (PNG encoding apart), and
// messages sent and posted beside direct calls of the same procedure. Prints
// the best of three times (bench/stopwatch.h says which clock).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/stopwatch.h"
#include "platform/win/twwin.h"

using namespace twwin;

namespace {

constexpr int kRounds = 3;
constexpr int kMessages = 1000000;

template <typename F>
double best_of(F&& f) {
  // Starts above any real time, so the first round always sets best; the minimum of kRounds runs
  // is returned.
  double best = 1e30;
  for (int i = 0; i < kRounds; ++i) {
    const double start = bench::now_seconds();
    f();
    best = std::min(best, bench::now_seconds() - start);
  }
  return best;
}

// Stand-ins for controls that are not registered in this build: a face with
// a 3-D edge and centred text, as a push button draws itself.
LRESULT face_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Only WM_PAINT is drawn here; every other message gets default handling.
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wp, lp);
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, COLOR_BTNFACE + 1);
  // Keeps the previous pen so it can be restored before EndPaint. White top and left edges with
  // black bottom and right edges give the raised look.
  const HGDIOBJ pen = SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, 0, r.bottom - 1, nullptr);
  LineTo(dc, 0, 0);
  LineTo(dc, r.right - 1, 0);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, 0, r.bottom - 1);
  SelectObject(dc, pen);
  char text[64];
  // n is the length actually copied, bounded by the 64-byte buffer, and is passed straight to
  // DrawTextA.
  const int n = GetWindowTextA(hwnd, text, sizeof text);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text, n, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT returns_at_once(HWND, UINT, WPARAM, LPARAM) { return 1; }

HWND make(const char* cls, const char* fallback, const char* text, DWORD style, DWORD ex, int x,
          int y, int w, int h, HWND parent, int id) {
  // A null result means the first class could not be used, so the same window is tried with the
  // fallback class.
  HWND made =
      CreateWindowExA(ex, cls, text, style, x, y, w, h, parent, static_cast<HMENU>(id), 0, nullptr);
  if (made == 0) {
    made = CreateWindowExA(ex, fallback, text, style, x, y, w, h, parent, static_cast<HMENU>(id), 0,
                           nullptr);
  }
  return made;
}

// 200 windows: 8 framed windows, each with a bar of 6 buttons, 10 buttons
// and 6 edit fields, under a status bar (8 x 24 = 192), and the rest.
int build_screen() {
  // The same struct registers both classes; only the procedure, background brush and name change
  // between the two RegisterClassExA calls.
  WNDCLASSEXA cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = face_proc;
  cls.hbrBackground = COLOR_BTNFACE + 1;
  cls.lpszClassName = "BenchFace";
  RegisterClassExA(&cls);
  cls.lpfnWndProc = frame_proc;
  cls.hbrBackground = COLOR_WINDOW + 1;
  cls.lpszClassName = "BenchFrame";
  RegisterClassExA(&cls);
  int count = 0;
  const DWORD child = WS_CHILD | WS_VISIBLE;
  for (int f = 0; f < 8; ++f) {
    // Frames sit in 4 columns 250 apart and 2 rows 370 apart; f = 5 gives x = 270, y = 390.
    const int fx = 20 + (f % 4) * 250;
    const int fy = 20 + (f / 4) * 370;
    const HWND frame = make("BenchFrame", "BenchFrame", "Return 2006 - Form 1040",
                            WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, fx, fy, 240, 360, 0, 0);
    ++count;
    const HWND bar = make("BenchFrame", "BenchFrame", "", child | WS_BORDER, WS_EX_TOOLWINDOW, 0, 0,
                          232, 28, frame, 100);
    ++count;
    // Each frame adds 23 windows to count (frame, bar, 6 bar buttons, 10 buttons, 4 edits, status
    // bar), so after 8 frames count is 184. Count rises even when creation fails.
    for (int b = 0; b < 6; ++b, ++count) {
      make("BenchFace", "BenchFace", "Tb", child, 0, 2 + b * 24, 2, 23, 22, bar, 200 + b);
    }
    for (int b = 0; b < 10; ++b, ++count) {
      make("Button", "BenchFace", "Calculate", child, 0, 8 + (b % 2) * 110, 36 + (b / 2) * 28, 100,
           24, frame, 300 + b);
    }
    for (int e = 0; e < 4; ++e, ++count) {
      make("Edit", "BenchFrame", "1,234.00", child, WS_EX_CLIENTEDGE, 8, 180 + e * 26, 210, 22,
           frame, 400 + e);
    }
    make("msctls_statusbar32", "BenchFace", "Ready", child, 0, 0, 308, 232, 20, frame, 500);
    ++count;
  }
  // Tops the screen up to 200 with top-level popups; from 184 that is 16. Count 184 lands at x =
  // 10, y = 740 - 1 * 10 = 730.
  while (count < 200) {
    make("Static", "BenchFace", "Note", WS_POPUP | WS_VISIBLE | WS_BORDER, 0,
         10 + (count % 8) * 120, 740 - (count % 3) * 10, 100, 20, 0, 0);
    ++count;
  }
  return count;
}

}  // namespace

int main() {
  const int windows = build_screen();
  pump_messages();

  std::vector<DrawItem> items;
  const double paint = best_of([&] { items = paint_display_list(0, nullptr); });
  std::vector<std::uint32_t> pixels;
  bool rendered = true;
  const double ours = best_of([&] {
    int w = 0, h = 0;
    // ANDs across rounds: one failed round leaves rendered false, and main then exits with 1.
    rendered = render_pixels(0, &w, &h, &pixels) && rendered;
  });
  // Replays the list from the last paint round into the same pixel buffer at the 1024 x 768 screen
  // size, isolating cairo's share of the render time.
  const double floor = best_of([&] { play_display_list(items, 1024, 768, &pixels); });
  const std::string png = "twwin_bench_screen.png";
  const double encode = best_of([&] { write_png(pixels, 1024, 768, png, nullptr); });
  // The PNG exists only to time encoding and is deleted afterwards.
  std::remove(png.c_str());

  const HWND target = CreateWindowExA(0, "BenchFrame", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  // Swaps in a procedure that returns 1 at once, so send and post time only the dispatch.
  SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(returns_at_once));
  LRESULT sink = 0;
  const double sent = best_of([&] {
    for (int i = 0; i < kMessages; ++i) sink += SendMessageA(target, WM_USER, i, 0);
  });
  // volatile keeps the compiler from inlining the direct call, so it stays a real call through a
  // pointer.
  WNDPROC volatile direct = returns_at_once;
  const double called = best_of([&] {
    for (int i = 0; i < kMessages; ++i) sink += direct(target, WM_USER, i, 0);
  });
  const double posted = best_of([&] {
    // 1000 posts and then a pump, 1000 times, gives kMessages, and no more than 1000 posts are
    // queued between pumps.
    for (int i = 0; i < kMessages; i += 1000) {
      for (int j = 0; j < 1000; ++j) PostMessageA(target, WM_USER, j, 0);
      pump_messages();
    }
  });

  // sink is printed so the loops' results are used; 3 rounds of 1,000,000 sends and 3 rounds of
  // 1,000,000 direct calls, each returning 1, give 6,000,000.
  std::printf("windows %d items %zu rendered %d sink %ld\n", windows, items.size(),
              rendered ? 1 : 0, static_cast<long>(sink));
  std::printf("paint %.6f\nrender %.6f\nplay %.6f\npng %.6f\n", paint, ours, floor, encode);
  std::printf("send %.6f\ncall %.6f\npost %.6f\n", sent, called, posted);
  return rendered ? 0 : 1;
}
