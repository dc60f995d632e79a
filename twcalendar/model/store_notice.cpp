/*
 * Turns the store's status into a message to show, at most once for each change of problem.
 */
#include "twcalendar/model/store_notice.h"

#include "twcalendar/model/texts.h"

namespace twcal {

std::optional<std::string> StoreProblemNotice::check(const StoreStatus& status) {
  // told_ holds the last problem seen, so a repeat stays silent while a different one, such as an
  // unreadable year after a failed save, is told at once.
  if (status.problem == told_) return std::nullopt;
  told_ = status.problem;
  if (status.ok()) return std::nullopt;
  return message(status);
}

std::string StoreProblemNotice::message(const StoreStatus& status) {
  switch (status.problem) {
    case StoreProblem::kNone:
      return {};
    case StoreProblem::kFailedSave:
      return std::string(kSaveFailedPrefix) + status.path.string() + ".";
    case StoreProblem::kUnreadableYear:
      return std::string(kReadFailedPrefix) + status.path.string() + ".";
  }
  return {};
}

}  // namespace twcal
