#include "twcalendar/store/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "twcalendar/store/year_file.h"

namespace twcal {
namespace {

// Readable by everyone: a calendar of another user must be able to open the
// file to find it locked. The file holds nothing.
constexpr mode_t kLockFileMode = 0644;
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// Opened for writing where we may (network file systems lock only such
// files exclusively), else for reading: the file of another user.
platform::UniqueFd open_existing(const std::filesystem::path& path) {
  platform::UniqueFd file(::open(path.c_str(), kOpenFlags | O_RDWR));
  if (!file.valid() && errno == EACCES) file.reset(::open(path.c_str(), kOpenFlags | O_RDONLY));
  return file;
}

platform::UniqueFd open_lock_file(const std::filesystem::path& path) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    platform::UniqueFd file = open_existing(path);
    if (file.valid() || errno != ENOENT) return file;
    file.reset(::open(path.c_str(), kOpenFlags | O_RDWR | O_CREAT | O_EXCL, kLockFileMode));
    if (file.valid()) {
      ::fchmod(file.get(), kLockFileMode);  // whatever the umask
      return file;
    }
    if (errno != EEXIST) return file;  // else another start made it just now
  }
  return platform::UniqueFd();
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& product_dir) {
  std::error_code ignored;
  std::filesystem::create_directory(product_dir / kYearFileDirectory, ignored);
  file_ = open_lock_file(product_dir / kFolderLockPath);
  struct stat info {};
  if (!file_.valid() || ::fstat(file_.get(), &info) != 0) {
    error_ = errno;
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    error_ = EINVAL;
    return;
  }
  while (::flock(file_.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    error_ = errno;
    state_ = errno == EWOULDBLOCK ? State::kBusy : State::kUnavailable;
    file_.reset();
    return;
  }
  state_ = State::kHeld;
}

}  // namespace twcal
