// One calendar per product folder, whoever runs it. Every calendar writes
// whole year files from what it holds in memory, so two of them on the same
// folder would overwrite each other's changes. The first one takes an
// exclusive lock on a file in the year-file folder and keeps it for as long
// as it runs; any other calendar on that folder, of the same user or of
// another, finds it taken.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/unique_fd.h"

namespace twcal {

// The lock file, relative to the product directory.
inline constexpr std::string_view kFolderLockPath = "utils/twcalendar/twcalendar.lock";

class FolderLock {
 public:
  enum class State {
    kHeld,         // this process is the product folder's calendar
    kBusy,         // another calendar runs on the folder
    kUnavailable,  // no lock file can be had (no folder, read-only); nobody can write there
  };

  // Creates the year-file folder (one level, as the store does) and the lock
  // file when they are missing, and takes the lock without waiting.
  explicit FolderLock(const std::filesystem::path& product_dir);

  State state() const { return state_; }
  int error() const { return error_; }  // why the lock is unavailable

 private:
  platform::UniqueFd file_;
  State state_ = State::kUnavailable;
  int error_ = 0;
};

}  // namespace twcal
