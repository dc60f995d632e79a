#include "dialogs/drop_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "dialogs/record_text.h"
#include "platform/file_io.h"

namespace dialogs {
namespace {

using Clock = std::chrono::steady_clock;

// A writer only retries when the calendar takes the file between its open
// and its lock, or creates it at the same moment; a handful of attempts is
// plenty, the bound keeps it finite.
constexpr int kMaxAttempts = 64;
// How long a writer waits for an import to let go of the file. An import
// holds it for one read and the saving of a few year files.
constexpr std::chrono::seconds kWriterLockWait{30};
constexpr std::chrono::milliseconds kLockPoll{5};

enum class Lock { kTaken, kBusy, kFailed };

Lock lock_within(int fd, std::chrono::milliseconds wait, const std::function<void()>& on_wait) {
  const auto deadline = Clock::now() + wait;
  for (bool first = true;; first = false) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::kTaken;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return Lock::kFailed;
    if (first && on_wait) on_wait();
    if (Clock::now() >= deadline) return Lock::kBusy;
    std::this_thread::sleep_for(kLockPoll);
  }
}

// True when `fd` is still the file named `path` (not moved away or removed).
bool still_at_path(int fd, const std::filesystem::path& path) {
  struct stat held {};
  struct stat named {};
  if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool is_regular(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool rename_cannot_refuse_to_replace(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Gives `from` the name `to` through a second link and removes the first,
// failing with EEXIST when `to` exists. 0 or the errno of the failure.
int move_by_link(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    // One drop file under two names would be imported twice; taking the new
    // name away again leaves it, and anything appended meanwhile, at `from`.
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

// Gives the file at `from` the name `to` as well, unless `to` exists: by
// renaming it where the file system can refuse to replace, else by a second
// link that leaves `from` in place. 0 or the errno of the failure.
int add_name_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (!rename_cannot_refuse_to_replace(errno)) return errno;
  return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Gives `from` the name `to` unless `to` exists. 0 or the errno of the
// failure (EEXIST: `to` exists). Where the file system cannot rename without
// replacing, it links and unlinks instead.
int move_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (!rename_cannot_refuse_to_replace(errno)) return errno;
  return move_by_link(from, to);
}

Claim claim_result(int error) {
  switch (error) {
    case 0:
      return Claim::kClaimed;
    case ENOENT:
      return Claim::kNothing;
    case EEXIST:
      return Claim::kAlreadyClaimed;
    default:
      return Claim::kFailed;
  }
}

enum class Created { kCreated, kExists, kFailed };

// Puts a new drop file holding just `record` at `drop_file`: written in full
// under a name of its own first, so that nobody ever sees the drop file with
// part of a record in it.
Created create_with_record(const std::filesystem::path& drop_file, std::string_view record) {
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::filesystem::path fresh = drop_file;
    fresh += ".new." + std::to_string(::getpid()) + "." + std::to_string(serial++);
    platform::UniqueFd file(
        ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!file.valid()) {
      if (errno == EEXIST) continue;
      return Created::kFailed;
    }
    if (!platform::write_all(file.get(), record) || !file.close()) {
      ::unlink(fresh.c_str());
      return Created::kFailed;
    }
    // Once it has the drop file's name, writers may append to it: from then
    // on only its own name is taken away, never the drop file's.
    const int placed = add_name_no_replace(fresh, drop_file);
    ::unlink(fresh.c_str());  // still there unless it was renamed
    if (placed == 0) return Created::kCreated;
    return placed == EEXIST ? Created::kExists : Created::kFailed;
  }
  return Created::kFailed;
}

}  // namespace

bool append_drop_record(const std::filesystem::path& drop_file, std::string_view record) {
  return detail::append_drop_record(drop_file, record, {});
}

bool detail::append_drop_record(const std::filesystem::path& drop_file, std::string_view record,
                                const std::function<void()>& after_open) {
  if (!is_single_record(record)) return false;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    // Neither a FIFO (its open would wait for a reader) nor a link (the
    // calendar renames the file, not what it leads to) takes a record.
    platform::UniqueFd file(
        ::open(drop_file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!file.valid()) {
      if (errno != ENOENT) return false;
      const Created created = create_with_record(drop_file, record);
      if (created == Created::kExists) continue;  // another writer made it first: append
      return created == Created::kCreated;
    }
    if (!is_regular(file.get())) return false;
    if (after_open) after_open();
    if (lock_within(file.get(), kWriterLockWait, {}) != Lock::kTaken) return false;
    if (!still_at_path(file.get(), drop_file)) continue;
    // Under the lock nobody else changes the size; a failed append is undone
    // back to it so that the next record does not follow a broken one.
    struct stat before {};
    if (::fstat(file.get(), &before) != 0) return false;
    if (platform::write_all(file.get(), record)) return true;
    ::ftruncate(file.get(), before.st_size);
    return false;
  }
  return false;
}

Claim claim_drop_file(const std::filesystem::path& drop_file,
                      const std::filesystem::path& claimed_file) {
  // Only a regular file is moved: a FIFO or a link would take the import's
  // reads elsewhere. Whatever else stands there, or a file too large to
  // import, stays for the user to see.
  struct stat info {};
  if (::lstat(drop_file.c_str(), &info) != 0) return claim_result(errno);
  if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > platform::kMaxFileSize)
    return Claim::kFailed;
  return claim_result(move_no_replace(drop_file, claimed_file));
}

Claim detail::claim_drop_file_by_link(const std::filesystem::path& drop_file,
                                      const std::filesystem::path& claimed_file) {
  return claim_result(move_by_link(drop_file, claimed_file));
}

ClaimedDropFile::ClaimedDropFile(const std::filesystem::path& claimed_file,
                                 std::chrono::milliseconds wait,
                                 const std::function<void()>& on_wait)
    : path_(claimed_file), file_(platform::open_regular(claimed_file, platform::Links::kRefuse)) {
  if (!file_.valid()) {
    state_ = errno == ENOENT ? State::kMissing : State::kFailed;
    return;
  }
  switch (lock_within(file_.get(), wait, on_wait)) {
    case Lock::kTaken:
      break;
    case Lock::kBusy:
      state_ = State::kBusy;
      return;
    case Lock::kFailed:
      state_ = State::kFailed;
      return;
  }
  // Another importer may have finished the file while we waited for it.
  if (!still_at_path(file_.get(), claimed_file)) {
    state_ = State::kMissing;
    return;
  }
  state_ = platform::read_whole(file_.get(), text_) ? State::kOpen : State::kFailed;
  if (state_ != State::kOpen) text_.clear();
}

bool ClaimedDropFile::remove() { return state_ == State::kOpen && ::unlink(path_.c_str()) == 0; }

}  // namespace dialogs
