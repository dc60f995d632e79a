/*
 * Writes the archive's entries to files under a root directory. The Extractor keeps one output
 * file open while successive entries name the same path, so a file split into chunks is written
 * through one descriptor, each chunk at its own offset. A new path first finishes the previous
 * file and creates missing parent directories. A deletion entry closes any open file and unlinks
 * the path. Each chunk's time stamp is held pending and applied by settle, because later writes
 * would change the modification time again; finish reports a failed close, while abandon ignores
 * it.
 */
#include "pkgextract/extraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "codec/entry_path.h"
#include "pkgextract/texts.h"

namespace pkgx {
namespace {

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool is_unsafe_entry_name(std::string_view name) { return !codec::is_safe_entry_name(name); }

// Backslashes are made slashes only in the part after the root; e.g. root "out/" and name "a\b"
// give "out/a/b".
std::string Extractor::output_path(std::string_view name) const {
  std::string path = root_;
  path.append(name);
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(root_.size()), path.end(), '\\', '/');
  return path;
}

void Extractor::make_directories(const std::string& path) {
  const auto differ =
      std::mismatch(path.begin(), path.end(), previous_path_.begin(), previous_path_.end());
  std::size_t i = static_cast<std::size_t>(differ.first - path.begin());
  // This is reached when a path repeats with no file open, after a deletion or finish.
  if (i == path.size()) i = 0;  // the same path again: check it all
  for (i = std::max<std::size_t>(i, 1); i < path.size(); ++i) {
    // The slash after a colon, as in "C:/", ends a drive prefix, which is no directory to make.
    if (path[i] != '/' || path[i - 1] == ':') continue;
    const std::string directory = path.substr(0, i);
    // A directory that cannot be made shows when its file cannot be opened.
    if (!is_directory(directory)) ::mkdir(directory.c_str(), 0777);
  }
}

void Extractor::apply(const codec::Entry& entry, std::string_view name) {
  // The name is refused before any path is built or directory made.
  if (is_unsafe_entry_name(name)) messenger_.fatal(text::kUnsafeName, name);
  std::string path = output_path(name);
  if (path.size() > kMaxOutputPath) messenger_.fatal(text::kPathTooLong, path);
  // A further chunk of the open file reuses its descriptor and skips the directory work.
  const bool same_file = file_.valid() && path == previous_path_;
  if (!same_file) {
    finish();
    make_directories(path);
    previous_path_ = std::move(path);
  }
  if (entry.fields.is_deletion()) {
    // The open file may be this very path, so it is closed before the unlink.
    finish();
    ::unlink(previous_path_.c_str());
    return;
  }
  if (!file_.valid()) open_file(entry);
  write_chunk(entry);
}

void Extractor::finish() {
  if (!file_.valid()) return;
  settle();
  // A failed close can mean written data was lost.
  if (!file_.close()) messenger_.fatal(text::kUnableToWrite, previous_path_);
}

// It runs while a RunStopped unwinds, so a close error is not reported.
void Extractor::abandon() noexcept {
  if (!file_.valid()) return;
  settle();
  file_.close();
}

void Extractor::settle() {
  if (!file_.valid() || !time_stamp_) return;
  const auto t = static_cast<time_t>(*time_stamp_);
  // Access and modification times both take the entry's stamp, in whole seconds.
  const timespec times[2] = {{t, 0}, {t, 0}};
  ::futimens(file_.get(), times);
  time_stamp_.reset();
}

void Extractor::open_file(const codec::Entry& entry) {
  // The first chunk starts the file afresh: an older, longer copy must not
  // keep its tail when the last chunk carries the continuation flag.
  const bool first_chunk = entry.fields.chunk_index == 0;
  // Later chunks open without truncation and keep what earlier chunks wrote.
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (first_chunk ? O_TRUNC : 0);
  file_.reset(::open(previous_path_.c_str(), flags, 0666));
  if (!file_.valid()) messenger_.fatal(text::kUnableToOpenOutput, previous_path_);
  file_size_ = 0;
  time_stamp_.reset();
  if (first_chunk) return;
  struct stat st {};
  if (::fstat(file_.get(), &st) != 0) messenger_.fatal(text::kUnableToOpenOutput, previous_path_);
  // A later chunk starts from the file's existing size, so the size check after writing can
  // compare against it.
  file_size_ = static_cast<std::uint64_t>(st.st_size);
}

void Extractor::write_chunk(const codec::Entry& entry) {
  const std::string& path = previous_path_;
  const std::uint64_t start = entry.fields.file_offset();
  const std::uint64_t end = start + entry.data.size();
  std::size_t done = 0;
  while (done < entry.data.size()) {
    // pwrite at explicit offsets leaves the descriptor's own offset unused.
    const std::size_t piece = std::min(kWritePiece, entry.data.size() - done);
    const ssize_t n =
        ::pwrite(file_.get(), entry.data.data() + done, piece, static_cast<off_t>(start + done));
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as a failure, so the loop cannot spin forever.
    if (n <= 0) messenger_.fatal(text::kUnableToWrite, path);
    done += static_cast<std::size_t>(n);
  }
  file_size_ = std::max(file_size_, end);
  // The last chunk cuts the file to its size; so does a first chunk met
  // again in a file kept open, which a fresh open would have emptied.
  const bool ends_here = !entry.fields.continued || entry.fields.chunk_index == 0;
  // file_size_ is never below end here, so this only shortens; e.g. an older 5000-byte copy whose
  // last chunk ends at 3000 is cut to 3000.
  if (ends_here && file_size_ != end) {
    if (::ftruncate(file_.get(), static_cast<off_t>(end)) != 0)
      messenger_.fatal(text::kUnableToWrite, path);
    file_size_ = end;
  }
  // The latest chunk's stamp wins and waits for settle.
  time_stamp_ = entry.fields.time_stamp;
}

}  // namespace pkgx
