// The top-level window titles of an X display, asked over a connection of our
// own (the program's toolkit keeps its own).
//
// With a window manager that keeps _NET_CLIENT_LIST on the root window, its
// list is the set of top-level windows. Otherwise they are the root window's
// children and, below the frames a window manager puts around them, the
// windows carrying WM_STATE. A window's title is its _NET_WM_NAME (UTF-8),
// else its WM_NAME.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_titles.h"

namespace platform {

class X11WindowTitles final : public WindowTitleLister {
 public:
  // `display` empty: the one $DISPLAY names.
  explicit X11WindowTitles(std::string display = {});
  ~X11WindowTitles() override;
  X11WindowTitles(const X11WindowTitles&) = delete;
  X11WindowTitles& operator=(const X11WindowTitles&) = delete;

  // Empty when there is no display to ask or the connection failed; the next
  // call tries to connect again.
  std::optional<std::vector<std::string>> top_level_titles() override;

 private:
  struct Connection;
  std::string display_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace platform
