#include "platform/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace platform {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;  // no progress: looping would never end
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

bool read_all(int fd, std::string& out, std::size_t limit) {
  const std::size_t start = out.size();
  char chunk[8192];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (static_cast<std::size_t>(got) > limit - (out.size() - start)) {
      errno = EFBIG;
      return false;
    }
    out.append(chunk, static_cast<std::size_t>(got));
  }
}

// A path whose directory part names a file (ENOTDIR) cannot hold the file
// either; every other error means something is there that we failed to read.
bool FileContent::missing() const { return error == ENOENT || error == ENOTDIR; }

FileContent read_file(const std::filesystem::path& path, std::size_t limit) {
  FileContent content;
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid() || !read_all(file.get(), content.bytes, limit)) {
    content.error = errno;
    content.bytes.clear();
  }
  return content;
}

}  // namespace platform
