/*
 * Replaces a file's contents in one step: the bytes go to a ".saving" file beside it, are synced,
 * and that file is renamed over the target, so a failure leaves the old file whole.
 * write_file_atomically returns 0 or the errno of the first failing step.
 */
#include "twcalendar/store/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_io.h"
#include "platform/unique_fd.h"

namespace twcal {
namespace {

constexpr std::string_view kTemporarySuffix = ".saving";

// Makes the rename itself durable; a failure here loses nothing already safe.
void flush_directory(const std::filesystem::path& dir) {
  platform::UniqueFd fd(
      ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

std::filesystem::path temporary_beside(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += kTemporarySuffix;
  return temporary;
}

int write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path temporary = temporary_beside(path);
  platform::UniqueFd file(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!file.valid()) return errno;
  int error = 0;
  if (!platform::write_all(file.get(), bytes) || ::fsync(file.get()) != 0) error = errno;
  // A close failure is reported only when no earlier step had failed.
  if (!file.close() && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  flush_directory(path.parent_path());
  return 0;
}

}  // namespace twcal
