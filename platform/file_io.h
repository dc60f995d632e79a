// Whole reads and writes over POSIX file descriptors: short transfers and
// interrupted calls are continued, and every failure says which error it was.
//
// The programs read only regular files, and only up to kMaxFileSize bytes:
// a FIFO, a device or a link to one is refused at once (it is opened without
// waiting for a writer), and a file above the limit is refused before it is
// read into memory whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace platform {

inline constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;  // 64 MiB

// Writes every byte of `bytes`, continuing short writes. False (errno set)
// when a write fails or makes no progress; some bytes may then be written.
bool write_all(int fd, std::string_view bytes);

inline constexpr std::size_t kNoSizeLimit = std::numeric_limits<std::size_t>::max();

// Appends everything up to the end of the file to `out`. False (errno set)
// when a read fails, or (EFBIG) when the file holds more than `limit` bytes;
// `out` then holds what came before the failure.
bool read_all(int fd, std::string& out, std::size_t limit = kNoSizeLimit);

// Whether a link at the path itself is followed. Where a program renames a
// file, a link there would carry its reads elsewhere.
enum class Links { kFollow, kRefuse };

// Opens a regular file for reading without waiting (a FIFO without a writer
// would block the open). Invalid (errno set) when it cannot be opened, when
// it is no regular file (EISDIR, EINVAL) or, with Links::kRefuse, a link (ELOOP).
UniqueFd open_regular(const std::filesystem::path& path, Links links = Links::kFollow);

// read_all() of a regular file, refused (EFBIG) before the first read when
// the file is larger than `limit`.
bool read_whole(int fd, std::string& out, std::size_t limit = kMaxFileSize);

// Whether the path leads to a regular file of at most kMaxFileSize bytes.
bool regular_file_within_limit(const std::filesystem::path& path);

// A whole file read into memory, or the reason it could not be.
struct FileContent {
  std::string bytes;  // empty unless the read succeeded
  int error = 0;      // 0 when the whole file was read, else the errno of the failing call

  bool read() const { return error == 0; }
  // The file is not there at all: not a file that exists and failed to read.
  bool missing() const;
};

// A regular file of at most `limit` bytes, read whole.
FileContent read_file(const std::filesystem::path& path, Links links = Links::kFollow,
                      std::size_t limit = kMaxFileSize);

}  // namespace platform
