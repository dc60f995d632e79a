// The drop file through which the reminder program hands event records to the
// calendar.
//
// Writers append one record per run and never replace the file, so a record
// the calendar has not taken yet is never overwritten. A writer holds an
// exclusive advisory lock on the open file while it appends, and cuts the
// file back to its old size when the append fails, so the file only ever
// holds whole records. A drop file that does not exist yet is written under a
// private name first and moved into place whole.
//
// The calendar claims the file by moving it to a private name, never over an
// earlier claimed file still there, and works on it under the same lock: a
// record appended at the moment of the claim is either in the claimed file,
// read after its writer let go, or in the next drop file. The lock also keeps
// two importers off the same claimed file.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace dialogs {

// The drop file, relative to the product directory.
inline constexpr std::string_view kDropFilePath = "tmp/twreminder";

// Appends `record` (one record with its leading "~", see is_single_record)
// to the drop file, creating the file when it does not exist. Returns false
// when the record is not a single record or cannot be written whole; the file
// is then as it was.
bool append_drop_record(const std::filesystem::path& drop_file, std::string_view record);

enum class Claim {
  kClaimed,         // the drop file now lies at the kClaimed path
  kNothing,         // there is no drop file
  kAlreadyClaimed,  // a kClaimed file is still there; it must be finished kFirst
  kFailed,
};

// Moves the drop file to `claimed_file` unless a file is already there.
// Anything there but a regular file (a FIFO, a link), or a file larger than
// platform::kMaxFileSize, is left where it is (Claim::kFailed).
Claim claim_drop_file(const std::filesystem::path& drop_file,
                      const std::filesystem::path& claimed_file);

// A claimed drop file, open and exclusively locked for as long as the object
// lives: no writer is still appending to it and no other importer works on it.
class ClaimedDropFile {
 public:
  enum class State {
    kOpen,     // text() holds the whole file
    kMissing,  // no claimed file, or another importer finished it meanwhile
    kBusy,     // a writer or another importer kept its lock for longer than the wait
    kFailed,   // it could not be opened or read: no regular file, or a larger
               // one than platform::kMaxFileSize
  };

  // Waits for the lock at most `wait`. `on_wait` (for tests) is called once
  // when someone else holds the lock and the waiting begins.
  ClaimedDropFile(const std::filesystem::path& claimed_file, std::chrono::milliseconds wait,
                  const std::function<void()>& on_wait = {});

  State state() const { return state_; }
  const std::string& text() const { return text_; }
  // Deletes the file, its records done with, while still holding its lock.
  bool remove();

 private:
  std::filesystem::path path_;
  platform::UniqueFd file_;
  State state_ = State::kFailed;
  std::string text_;
};

namespace detail {
// append_drop_record() that calls `after_open` between opening an existing
// file and locking it: the moment at which the calendar may claim it.
bool append_drop_record(const std::filesystem::path& drop_file, std::string_view record,
                        const std::function<void()>& after_open);
// claim_drop_file() as it works where the file system cannot rename without
// replacing: by a second link and removing the first.
Claim claim_drop_file_by_link(const std::filesystem::path& drop_file,
                              const std::filesystem::path& claimed_file);
}  // namespace detail

}  // namespace dialogs
