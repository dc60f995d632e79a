// Tells the user once that the calendar's entries could not be saved, and
// again only after a save has worked in between: a read-only product
// directory must not bring up a message at every timer tick.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace twcal {

class SaveFailureNotice {
 public:
  // The message to show now, given whether the store's last save failed and
  // the file it was writing.
  std::optional<std::string> check(bool last_save_failed, const std::filesystem::path& file);

 private:
  bool told_ = false;
};

}  // namespace twcal
