// The titles of the desktop's top-level windows, as another program sees them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

class WindowTitleLister {
 public:
  virtual ~WindowTitleLister() = default;
  // The title of every top-level window, in no particular order. Empty when
  // the desktop cannot be asked (no display, no connection): not knowing is
  // not the same as no windows.
  virtual std::optional<std::vector<std::string>> top_level_titles() = 0;
};

}  // namespace platform
