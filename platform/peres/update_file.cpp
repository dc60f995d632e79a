// The updater's file side: reading a module whole and putting new bytes in
// its place without ever leaving it half-written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_io.h"
#include "platform/peres/peres.h"
#include "platform/unique_fd.h"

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
  std::error_code ec;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(path, ec)) target = std::filesystem::canonical(path, ec);
  if (ec) return io_error(ec.value());
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) return io_error(errno);

  // Beside the old file, so that the rename stays on one file system.
  std::string name =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  platform::UniqueFd out(::mkostemp(name.data(), O_CLOEXEC));
  if (!out.valid()) return io_error(errno);
  const auto fail = [&name](int error) {
    ::unlink(name.c_str());
    return io_error(error);
  };
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!platform::write_all(out.get(), view) || ::fchmod(out.get(), old.st_mode & 07777) != 0 ||
      ::fsync(out.get()) != 0 || !out.close())
    return fail(errno);
  if (before_rename && !before_rename()) return fail(ECANCELED);
  if (::rename(name.c_str(), target.c_str()) != 0) return fail(errno);
  // The rename itself made durable; a failure here leaves the new file in place.
  platform::UniqueFd directory(
      ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
             O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.valid()) ::fsync(directory.get());
  return {};
}

FileStatus commit_to_file(const ResourceUpdater& updater, const std::filesystem::path& path,
                          const std::function<bool()>& before_rename) {
  const auto bytes = updater.commit();
  if (!bytes) return {bytes.error(), 0};
  return replace_file(path, *bytes, before_rename);
}

}  // namespace peres
