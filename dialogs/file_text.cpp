/*
 * Reads a whole file into a string and writes a string over a file, reporting each outcome as a
 * plain number.
 */
#include "dialogs/file_text.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/unique_fd.h"

namespace dialogs {

long long read_file_text(const std::filesystem::path& path, std::string& text) {
  platform::FileContent content = platform::read_file(path);
  text = std::move(content.bytes);
  return content.read() ? static_cast<long long>(text.size()) : -1;
}

int write_file_text(const std::filesystem::path& path, std::string_view text) {
  platform::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) return -1;
  const bool written = platform::write_all(file.get(), text);
  // close() is evaluated before `written`, so it runs even after a failed write; the file,
  // truncated when it was opened, may then hold only part of `text`.
  return file.close() && written ? 0 : -1;
}

}  // namespace dialogs
