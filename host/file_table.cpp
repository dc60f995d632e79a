/*
 * Maps host file handles to POSIX descriptors. open picks flags from the add-on mode, opens the
 * file with close-on-exec and stores the descriptor under a handle taken from next_; it returns 0
 * on failure, with errno set. descriptor and close look handles up, and the destructor closes
 * every descriptor still recorded.
 */
#include "host/file_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {

FileTable::~FileTable() {
  for (auto& [handle, fd] : files_) ::close(fd);
}

addon::FileHandle FileTable::open(const char* path, addon::ModeCode mode) {
  int flags = 0;
  // kReadWrite creates a missing file but keeps an existing file's content; kCreate also truncates
  // it. Any other mode fails with EINVAL before anything is opened.
  switch (mode) {
    case addon::kReadOnly:
      flags = O_RDONLY;
      break;
    case addon::kReadWrite:
      flags = O_RDWR | O_CREAT;
      break;
    case addon::kCreate:
      flags = O_RDWR | O_CREAT | O_TRUNC;
      break;
    default:
      errno = EINVAL;
      return 0;
  }
  const int fd = ::open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  const addon::FileHandle handle = next_++;
  files_[handle] = fd;
  return handle;
}

int FileTable::descriptor(addon::FileHandle handle) const {
  const auto it = files_.find(handle);
  if (it == files_.end()) {
    errno = EBADF;
    return -1;
  }
  return it->second;
}

// Closing a handle the table does not hold does nothing.
void FileTable::close(addon::FileHandle handle) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return;
  ::close(it->second);
  files_.erase(it);
}

}  // namespace host
