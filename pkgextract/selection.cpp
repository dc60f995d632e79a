/*
 * Keeps the selection patterns packed in one fixed buffer, each as a length byte followed by its
 * characters, and tests a name against them in order with pattern_matches; an empty list selects
 * every name.
 */
#include "pkgextract/selection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "pkgextract/pattern.h"
#include "pkgextract/texts.h"
#include "platform/file_io.h"
#include "platform/unique_fd.h"

namespace pkgx {
void SelectionList::add(std::string_view pattern) {
  // A pattern longer than 255, or one that does not fit the remaining capacity, is dropped without
  // a message; "a.txt" takes 6 bytes.
  if (pattern.size() > 255 || used_ + 1 + pattern.size() > kCapacity) return;
  list_[used_++] = static_cast<unsigned char>(pattern.size());
  std::copy(pattern.begin(), pattern.end(), list_.begin() + static_cast<std::ptrdiff_t>(used_));
  used_ += pattern.size();
}

void SelectionList::add_arguments(const std::vector<std::string>& arguments, Messenger& messenger) {
  for (const auto& arg : arguments) {
    if (!arg.empty() && (arg[0] == '@' || arg[0] == '$'))
      add_response_file(arg.substr(1), messenger);
    else
      add(arg);
  }
}

void SelectionList::add_response_file(const std::string& path, Messenger& messenger) {
  platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // Failures here are information messages only: the run goes on with the other arguments.
  if (!file.valid()) return messenger.information(text::kUnableToOpen, path);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return messenger.information(text::kUnableToRead, path);
  if (st.st_size <= 0) return messenger.information(text::kNoSizeToFile, path);
  // Read to the end: a single read may return less than the file holds.
  std::string contents;
  contents.reserve(static_cast<std::size_t>(st.st_size));
  if (!platform::read_all(file.get(), contents))
    return messenger.information(text::kUnableToRead, path);

  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find('\n', start);
    // next skips past the newline; a last line without one still ends at the file's end and is
    // added.
    const std::size_t next = end == std::string::npos ? contents.size() : end + 1;
    if (end == std::string::npos) end = contents.size();
    std::string_view line(contents.data() + start, end - start);
    // Drops the CR of a CRLF line end; an empty line is added as a pattern of length 0.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    add(line);
    start = next;
  }
}

bool SelectionList::selects(std::string_view name) const {
  if (empty()) return true;
  for (std::size_t i = 0; i < used_;) {
    const std::size_t length = list_[i];
    const std::string_view pattern(reinterpret_cast<const char*>(list_.data()) + i + 1, length);
    if (pattern_matches(pattern, name)) return true;
    i += 1 + length;
  }
  return false;
}

}  // namespace pkgx
