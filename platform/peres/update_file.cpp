// The updater's file side: reading a module whole and putting new bytes in
// its place without ever leaving it half-written.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "platform/peres/peres.h"

namespace peres {

namespace {

FileStatus io_error(int error) { return {Error::kIo, error}; }

}  // namespace

std::string FileStatus::text() const {
  return error == Error::kIo ? std::strerror(system_error) : error_text(error);
}

FileStatus read_whole_file(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
  const platform::FileContent content = platform::read_file(path);
  if (!content.read()) return io_error(content.error);
  out.assign(content.bytes.begin(), content.bytes.end());
  return {};
}

FileStatus replace_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        const std::function<bool()>& before_rename) {
  // Only a module that is there is replaced; twres new makes new ones.
  struct stat old {};
  if (::stat(path.c_str(), &old) != 0) return io_error(errno);
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const int error = platform::write_file_atomically(path, view, before_rename))
    return io_error(error);
  return {};
}

FileStatus commit_to_file(const ResourceUpdater& updater, const std::filesystem::path& path,
                          const std::function<bool()>& before_rename) {
  const auto bytes = updater.commit();
  if (!bytes) return {bytes.error(), 0};
  return replace_file(path, *bytes, before_rename);
}

}  // namespace peres
