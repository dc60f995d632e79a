/*
 * Lists the titles of top-level windows on an X server through XCB, connecting on first use and
 * keeping the connection across calls until it reports an error. Each call first interns any atoms
 * still missing. It then takes each screen's window list from the root's _NET_CLIENT_LIST, or else
 * walks the root's children and the frames below them. Titles come from _NET_WM_NAME in
 * UTF8_STRING, else from WM_NAME, with Latin-1 STRING values converted to UTF-8. A connection
 * error at either end of a call yields nullopt.
 */
#include "platform/x11_window_titles.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// Owns a malloc'd XCB reply and frees it on every return path; copying is deleted so the reply is
// freed exactly once.
template <typename T>
struct Reply {
  T* value = nullptr;
  explicit Reply(T* reply) : value(reply) {}
  ~Reply() { std::free(value); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  T* operator->() const { return value; }
  explicit operator bool() const { return value != nullptr; }
};

// How far below a root child a window manager's frames may hide the client.
constexpr int kMaxFrameDepth = 3;
// Property lengths are asked in 32-bit units; titles and lists longer than
// this are cut.
constexpr std::uint32_t kMaxPropertyUnits = 64 * 1024;

struct Atoms {
  xcb_atom_t net_client_list = XCB_ATOM_NONE;
  xcb_atom_t net_wm_name = XCB_ATOM_NONE;
  xcb_atom_t utf8_string = XCB_ATOM_NONE;
  xcb_atom_t wm_state = XCB_ATOM_NONE;
};

xcb_atom_t intern(xcb_connection_t* c, std::string_view name) {
  // With only_if_exists set, an atom no client has created yet comes back as XCB_ATOM_NONE instead
  // of being made, which is why top_level_titles retries unknown atoms on every call.
  const auto cookie = xcb_intern_atom(c, /*only_if_exists=*/1,
                                      static_cast<std::uint16_t>(name.size()), name.data());
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A property's bytes; empty when the window or property is missing.
std::optional<std::string> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                    xcb_atom_t type, xcb_atom_t* found_type = nullptr) {
  // An atom the server does not know cannot name a property, so the round trip is skipped.
  if (name == XCB_ATOM_NONE) return std::nullopt;
  // The property is not deleted, and it is read from offset 0 for at most kMaxPropertyUnits 32-bit
  // units, that is 256 KiB.
  const auto cookie = xcb_get_property(c, 0, window, name, type, 0, kMaxPropertyUnits);
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  // With XCB_ATOM_ANY every type passes, and found_type reports which one was stored.
  if (type != XCB_ATOM_ANY && reply->type != type) return std::nullopt;
  if (found_type) *found_type = reply->type;
  const int length = xcb_get_property_value_length(reply.value);
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.value)),
                     static_cast<std::size_t>(length > 0 ? length : 0));
}

std::string latin1_to_utf8(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Latin-1 bytes 0x80 to 0xFF become two UTF-8 bytes; 0xE9 gives 0xC0|3 = 0xC3, then
      // 0x80|0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> title_of(xcb_connection_t* c, const Atoms& atoms, xcb_window_t w) {
  // _NET_WM_NAME counts only when stored as UTF8_STRING; otherwise WM_NAME of any type is tried.
  if (auto utf8 = property(c, w, atoms.net_wm_name, atoms.utf8_string)) return utf8;
  xcb_atom_t type = XCB_ATOM_NONE;
  auto name = property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, &type);
  if (name && type == XCB_ATOM_STRING) return latin1_to_utf8(*name);
  return name;  // other encodings agree with ASCII on ASCII titles
}

std::vector<xcb_window_t> children_of(xcb_connection_t* c, xcb_window_t window) {
  // A failed query, such as on a window destroyed since it was listed, yields no children rather
  // than an error.
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
  if (!tree) return {};
  const xcb_window_t* first = xcb_query_tree_children(tree.value);
  return {first, first + xcb_query_tree_children_length(tree.value)};
}

bool has_wm_state(xcb_connection_t* c, const Atoms& atoms, xcb_window_t window) {
  return property(c, window, atoms.wm_state, XCB_ATOM_ANY).has_value();
}

// The windows carrying WM_STATE inside a frame.
void clients_below(xcb_connection_t* c, const Atoms& atoms, xcb_window_t frame, int depth,
                   std::vector<xcb_window_t>& out) {
  // Called with depth 1 from the root's children, so clients up to three levels below a root child
  // are found.
  if (depth > kMaxFrameDepth) return;
  for (xcb_window_t child : children_of(c, frame)) {
    // Each branch stops at its first WM_STATE window, and that window's own children are not
    // searched.
    if (has_wm_state(c, atoms, child))
      out.push_back(child);
    else
      clients_below(c, atoms, child, depth + 1, out);
  }
}

std::vector<xcb_window_t> top_level_windows(xcb_connection_t* c, const Atoms& atoms,
                                            xcb_window_t root) {
  if (auto list = property(c, root, atoms.net_client_list, XCB_ATOM_WINDOW)) {
    // Trailing bytes short of a whole window are dropped. memcpy avoids assuming the string's
    // bytes are aligned for xcb_window_t. A present but empty list gives no windows and skips the
    // tree walk.
    std::vector<xcb_window_t> windows(list->size() / sizeof(xcb_window_t));
    std::memcpy(windows.data(), list->data(), windows.size() * sizeof(xcb_window_t));
    return windows;
  }
  std::vector<xcb_window_t> windows;
  for (xcb_window_t child : children_of(c, root)) {
    // Without a window manager the root's children are the top-level
    // windows; with one, they are frames and the clients sit inside.
    windows.push_back(child);
    // The root child is kept either way, so a frame and the client inside it can both be listed.
    if (!has_wm_state(c, atoms, child)) clients_below(c, atoms, child, 1, windows);
  }
  return windows;
}

}  // namespace

// Holds the connection and its atoms together, since atom values belong to one server. xcb_connect
// returns an object even on failure, so this destructor also frees the failed connection left by
// the early return.
struct X11WindowTitles::Connection {
  xcb_connection_t* c = nullptr;
  Atoms atoms;
  ~Connection() {
    if (c) xcb_disconnect(c);
  }
};

X11WindowTitles::X11WindowTitles(std::string display) : display_(std::move(display)) {}

X11WindowTitles::~X11WindowTitles() = default;

std::optional<std::vector<std::string>> X11WindowTitles::top_level_titles() {
  if (connection_ && xcb_connection_has_error(connection_->c)) connection_.reset();
  if (!connection_) {
    // An empty display name defers to DISPLAY, which is read again at each reconnect.
    const char* name = display_.empty() ? std::getenv("DISPLAY") : display_.c_str();
    // With no display to ask, the answer is unknown, not an empty list.
    if (!name || !*name) return std::nullopt;
    auto fresh = std::make_unique<Connection>();
    fresh->c = xcb_connect(name, nullptr);
    if (xcb_connection_has_error(fresh->c)) return std::nullopt;
    fresh->atoms.net_client_list = intern(fresh->c, "_NET_CLIENT_LIST");
    fresh->atoms.net_wm_name = intern(fresh->c, "_NET_WM_NAME");
    fresh->atoms.utf8_string = intern(fresh->c, "UTF8_STRING");
    fresh->atoms.wm_state = intern(fresh->c, "WM_STATE");
    connection_ = std::move(fresh);
  }
  xcb_connection_t* c = connection_->c;
  // Atoms created after we connected (a window manager starting late).
  Atoms& atoms = connection_->atoms;
  // Atoms still NONE are interned again, so they are picked up once some client creates them.
  for (auto [atom, name] :
       {std::pair{&atoms.net_client_list, "_NET_CLIENT_LIST"},
        std::pair{&atoms.net_wm_name, "_NET_WM_NAME"}, std::pair{&atoms.utf8_string, "UTF8_STRING"},
        std::pair{&atoms.wm_state, "WM_STATE"}})
    if (*atom == XCB_ATOM_NONE) *atom = intern(c, name);

  std::vector<std::string> titles;
  for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem;
       xcb_screen_next(&screens)) {
    for (xcb_window_t window : top_level_windows(c, atoms, screens.data->root))
      if (auto title = title_of(c, atoms, window)) titles.push_back(std::move(*title));
  }
  // A connection lost during the walk leaves the answer incomplete.
  if (xcb_connection_has_error(c)) {
    // Dropping the connection makes the next call reconnect.
    connection_.reset();
    return std::nullopt;
  }
  return titles;
}

}  // namespace platform
