/*
 * Reports a save failure once per run of failures; a successful save clears told_ so the next
 * failure is reported again.
 */
#include "twcalendar/model/save_notice.h"

#include "twcalendar/model/texts.h"

namespace twcal {

std::optional<std::string> SaveFailureNotice::check(bool last_save_failed,
                                                    const std::filesystem::path& file) {
  if (!last_save_failed) {
    told_ = false;
    return std::nullopt;
  }
  if (told_) return std::nullopt;
  told_ = true;
  return std::string(kSaveFailedPrefix) + file.string() + ".";
}

}  // namespace twcal
