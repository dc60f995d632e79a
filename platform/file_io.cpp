#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  char chunk[8192];
  const std::size_t start = out.size();
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (static_cast<std::size_t>(got) > limit - (out.size() - start)) {
      errno = EFBIG;  // a file that grows without end (a device) stops here too
      return false;
    }
    out.append(chunk, static_cast<std::size_t>(got));
  }
}

UniqueFd open_regular(const std::filesystem::path& path, Links links) {
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  if (links == Links::kRefuse) flags |= O_NOFOLLOW;
  UniqueFd file(::open(path.c_str(), flags));
  struct stat info {};
  if (!file.valid()) return file;
  if (::fstat(file.get(), &info) != 0) return UniqueFd();
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return UniqueFd();
  }
  return file;
}

bool regular_file_within_limit(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         static_cast<std::size_t>(info.st_size) <= kMaxFileSize;
}

// A path whose directory part names a file (ENOTDIR) cannot hold the file
// either; every other error means something is there that we failed to read.
bool FileContent::missing() const { return error == ENOENT || error == ENOTDIR; }

bool read_whole(int fd, std::string& out, std::size_t limit) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  if (static_cast<std::size_t>(info.st_size) > limit) {
    errno = EFBIG;
    return false;
  }
  return read_all(fd, out, limit);  // it may grow while it is read
}

FileContent read_file(const std::filesystem::path& path, Links links, std::size_t limit) {
  FileContent content;
  UniqueFd file = open_regular(path, links);
  if (!file.valid() || !read_whole(file.get(), content.bytes, limit)) {
    content.error = errno;
    content.bytes.clear();
  }
  return content;
}

}  // namespace platform
