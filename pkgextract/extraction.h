// Writing entries under the root directory: the directories of the path,
// then the chunk at index * 65,000, the file cut to size after its last
// chunk, and the entry's time stamp on the file. Deletion entries remove
// the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/package_entry.h"
#include "pkgextract/messages.h"
#include "platform/unique_fd.h"

namespace pkgx {

// The output path buffer holds 95 bytes with its terminating zero.
inline constexpr std::size_t kMaxOutputPath = 94;
inline constexpr std::size_t kWritePiece = 1024;

// Names that would reach outside the root: absolute, with a drive letter,
// or with a ".." component ("\" separates like "/").
bool is_unsafe_entry_name(std::string_view name);

// Consecutive entries of one file (a big file's chunks, or many small
// entries of one name) reuse the open file: no directory checks, no open,
// truncation, time setting or close between them. After every entry the
// file holds what applying that entry alone would have left; its time, that
// of its last entry, is set when the run leaves it (for the next file, at the
// end, after a fatal message) and before the next block is read, which may
// wait at a disk-change prompt for as long as the user likes.
class Extractor {
 public:
  Extractor(std::string root_directory, Messenger& messenger)
      : root_(std::move(root_directory)), messenger_(messenger) {}

  // `name` is the entry's name as listed. Every failure is fatal.
  void apply(const codec::Entry& entry, std::string_view name);
  // Sets the time of the file still open and closes it; a failing close is
  // fatal.
  void finish();
  // The same after a fatal message, when nothing more is reported.
  void abandon() noexcept;
  // Gives the open file the time of its last entry and keeps it open.
  void settle();

 private:
  std::string output_path(std::string_view name) const;
  void make_directories(const std::string& path);
  void open_file(const codec::Entry& entry);
  void write_chunk(const codec::Entry& entry);

  std::string root_;
  Messenger& messenger_;
  std::string previous_path_;
  // The file of the previous entry (previous_path_), still open, and its
  // size as we left it.
  platform::UniqueFd file_;
  std::uint64_t file_size_ = 0;
  std::optional<std::uint32_t> time_stamp_;  // of its last entry, not yet set
};

}  // namespace pkgx
