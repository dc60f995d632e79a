// Opens the help file with the desktop's "open" action.
#pragma once

#include <filesystem>

namespace twcal {

class HelpOpener {
 public:
  virtual ~HelpOpener() = default;
  // Opens `file` with `directory` as the viewer's working directory. A
  // missing file or viewer shows nothing.
  virtual void open(const std::filesystem::path& file, const std::filesystem::path& directory) = 0;
};

// Starts `xdg-open FILE` detached, when the file exists.
class DesktopHelpOpener : public HelpOpener {
 public:
  void open(const std::filesystem::path& file, const std::filesystem::path& directory) override;
};

}  // namespace twcal
