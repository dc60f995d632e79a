// JSON description of window trees.
#include <cstdio>

#include "platform/win/internal.h"

namespace twwin {
namespace detail {
namespace {

// Appends one window as a JSON object, then its children depth first by recursion. An unknown
// handle becomes null, so the enclosing array stays valid.
void describe_window(HWND h, std::string& out) {
  const Window* w = window_of(h);
  if (w == nullptr) {
    out += "null";
    return;
  }
  const RECT r = screen_rect(*w);
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "{\"class\":%s,\"handle\":%u,\"id\":%lld,\"style\":%u,\"exStyle\":%u,"
                "\"rect\":[%d,%d,%d,%d],\"text\":",
                json_text(w->cls->name).c_str(), h, static_cast<long long>(w->id), w->style,
                w->ex_style, r.left, r.top, r.right, r.bottom);
  out += buf;
  out += json_text(w->text);
  out += IsWindowVisible(h) ? ",\"visible\":true" : ",\"visible\":false";
  // The "model" field appears only when the class has a describe procedure and that procedure
  // returns something.
  if (const ClassDescribeProc describe = w->cls->describe) {
    const std::string model = describe(h);
    if (!model.empty()) out += ",\"model\":" + model;
  }
  out += ",\"children\":[";
  const std::vector<HWND> children = child_windows(h);
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (i > 0) out += ',';
    describe_window(children[i], out);
  }
  out += "]}";
}

}  // namespace
}  // namespace detail

using namespace detail;

// Gives the same quoting window descriptions use.
std::string json_quote(std::string_view bytes) { return json_text(bytes); }

// A null or desktop handle describes the screen size with every top-level window. An unknown
// handle gives an empty string, not JSON.
std::string describe(HWND hwnd) {
  ensure_started();
  std::string out;
  if (hwnd == 0 || hwnd == desktop_handle()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "{\"width\":%d,\"height\":%d,\"windows\":[", kScreenWidth,
                  kScreenHeight);
    out = buf;
    const std::vector<HWND> tops = top_levels();
    for (std::size_t i = 0; i < tops.size(); ++i) {
      if (i > 0) out += ',';
      describe_window(tops[i], out);
    }
    return out + "]}";
  }
  if (window_of(hwnd) == nullptr) return std::string();
  describe_window(hwnd, out);
  return out;
}

}  // namespace twwin
