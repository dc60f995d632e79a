#include "twcalendar/model/store_notice.h"

#include "twcalendar/model/texts.h"

namespace twcal {

std::optional<std::string> StoreProblemNotice::check(const StoreStatus& status) {
  if (status.problem == told_) return std::nullopt;
  told_ = status.problem;
  switch (status.problem) {
    case StoreProblem::none:
      return std::nullopt;
    case StoreProblem::failed_save:
      return std::string(kSaveFailedPrefix) + status.path.string() + ".";
    case StoreProblem::unreadable_year:
      return std::string(kReadFailedPrefix) + status.path.string() + ".";
  }
  return std::nullopt;
}

}  // namespace twcal
