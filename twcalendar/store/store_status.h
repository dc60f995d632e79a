// What the event store tells its owner about its year files: whether the
// last operation could read and save every year it had to.
#pragma once

#include <filesystem>

namespace twcal {

enum class StoreProblem {
  kNone,
  // A year file exists but could not be read whole. That year is kept
  // read-only: its records are not shown, nothing is written to its file,
  // and inserting into it fails. Loading it again retries the read.
  kUnreadableYear,
  // A year file could not be written. The changes stay in memory and every
  // later operation that saves tries again.
  kFailedSave,
};

struct StoreStatus {
  StoreProblem problem = StoreProblem::kNone;
  std::filesystem::path path;  // the year file concerned; empty when there is no problem
  int error = 0;               // the system's error number of the failing call

  bool ok() const { return problem == StoreProblem::kNone; }
  explicit operator bool() const { return ok(); }
  bool operator==(const StoreStatus&) const = default;
};

}  // namespace twcal
