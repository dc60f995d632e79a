#include "platform/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/file_io.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

constexpr std::string_view kTemporarySuffix = ".saving";

// Makes the rename itself durable; a failure here loses nothing already safe.
void flush_directory(const std::filesystem::path& dir) {
  UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// The file a save replaces: `path` itself, or the file a link at `path` leads
// to, so that the link stays a link. 0, or the errno why there is no file to
// replace there (a link that leads nowhere, something that is no file).
int file_to_replace(const std::filesystem::path& path, std::filesystem::path& target,
                    struct stat& existing, bool& exists) {
  target = path;
  exists = false;
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(link.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) return errno;
    target = resolved.get();
  }
  if (::lstat(target.c_str(), &existing) != 0) return errno;
  if (!S_ISREG(existing.st_mode)) return EINVAL;
  exists = true;
  return 0;
}

}  // namespace

std::filesystem::path temporary_beside(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += kTemporarySuffix;
  return temporary;
}

int write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                          const std::function<bool()>& before_rename) {
  std::filesystem::path target;
  struct stat existing {};
  bool exists = false;
  if (const int error = file_to_replace(path, target, existing, exists)) return error;

  const std::filesystem::path temporary = temporary_beside(target);
  // A temporary file left from a crash may carry any mode: start afresh.
  ::unlink(temporary.c_str());
  // A new file gets the mode files made in its folder usually get; a file
  // replaced keeps its own, from before the first byte is written.
  const mode_t mode = exists ? existing.st_mode & 07777 : 0666;
  UniqueFd file(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 0666));
  if (!file.valid()) return errno;
  int error = 0;
  if (exists) {
    // Keeps the owner and group where we may (saving as root); the mode is
    // set last, as a change of owner may clear some of its bits.
    [[maybe_unused]] const int kept = ::fchown(file.get(), existing.st_uid, existing.st_gid);
    if (::fchmod(file.get(), mode) != 0) error = errno;
  }
  if (error == 0 && (!write_all(file.get(), bytes) || ::fsync(file.get()) != 0)) error = errno;
  if (!file.close() && error == 0) error = errno;
  if (error == 0 && before_rename && !before_rename()) error = ECANCELED;
  if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  flush_directory(target.parent_path());
  return 0;
}

}  // namespace platform
