// Shows windows on an X display for the window-title tests, the way different
// desktops present them, then waits until its standard input ends.
//
//   titled_windows plain        two top-level windows, WM_NAME only:
//                               "Tarnwell 2006" and "M\xfcller" (Latin-1)
//   titled_windows framed       an untitled frame holding a client with
//                               WM_STATE, _NET_WM_NAME "Tarnwell 2006 – Kunde"
//                               and WM_NAME "old name"
//   titled_windows client-list  "Tarnwell 2006" listed in the root's
//                               _NET_CLIENT_LIST, "Unlisted" not
//
// on the display $DISPLAY names.
//
// Prints "ready" once the server has everything, and "gone" after it has
// destroyed the windows again (and removed the client list).
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;

xcb_atom_t atom(std::string_view name) {
  const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  if (!reply) std::exit(2);
  const xcb_atom_t result = reply->atom;
  std::free(reply);
  return result;
}

xcb_window_t window(xcb_window_t parent) {
  const xcb_window_t w = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, 10, 10, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(c, w);
  return w;
}

void set(xcb_window_t w, xcb_atom_t name, xcb_atom_t type, int format, const void* data,
         std::size_t count) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, name, type, static_cast<std::uint8_t>(format),
                      static_cast<std::uint32_t>(count), data);
}

void set_text(xcb_window_t w, xcb_atom_t name, xcb_atom_t type, std::string_view text) {
  set(w, name, type, 8, text.data(), text.size());
}

// Waits until the server has handled everything sent so far.
void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int screen_number = 0;
  c = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(c)) return 3;
  auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&roots);
  screen = roots.data;

  const std::string_view scene = argv[1];
  std::vector<xcb_window_t> made;
  xcb_atom_t client_list = XCB_ATOM_NONE;
  if (scene == "plain") {
    made.push_back(window(screen->root));
    set_text(made.back(), XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Tarnwell 2006");
    made.push_back(window(screen->root));
    set_text(made.back(), XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "M\xfcller");
  } else if (scene == "framed") {
    const xcb_window_t frame = window(screen->root);
    const xcb_window_t client = window(frame);
    const std::uint32_t normal_state[2] = {1, XCB_NONE};
    const xcb_atom_t wm_state = atom("WM_STATE");
    set(client, wm_state, wm_state, 32, normal_state, 2);
    set_text(client, atom("_NET_WM_NAME"), atom("UTF8_STRING"), "Tarnwell 2006 \xe2\x80\x93 Kunde");
    set_text(client, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "old name");
    made.push_back(frame);
  } else if (scene == "client-list") {
    made.push_back(window(screen->root));
    set_text(made.back(), XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Tarnwell 2006");
    client_list = atom("_NET_CLIENT_LIST");
    set(screen->root, client_list, XCB_ATOM_WINDOW, 32, &made.back(), 1);
    made.push_back(window(screen->root));
    set_text(made.back(), XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Unlisted");
  } else {
    return 2;
  }
  sync();
  std::cout << "ready" << std::endl;

  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  for (xcb_window_t w : made) xcb_destroy_window(c, w);
  if (client_list != XCB_ATOM_NONE) xcb_delete_property(c, screen->root, client_list);
  sync();
  std::cout << "gone" << std::endl;
  xcb_disconnect(c);
  return 0;
}
