// Whole reads and writes over POSIX file descriptors: short transfers and
// interrupted calls are continued, and every failure says which error it was.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace platform {

// Writes every byte of `bytes`, continuing short writes. False (errno set)
// when a write fails or makes no progress; some bytes may then be written.
bool write_all(int fd, std::string_view bytes);

inline constexpr std::size_t kNoSizeLimit = std::numeric_limits<std::size_t>::max();

// Appends everything up to the end of the file to `out`. False (errno set)
// when a read fails, or (EFBIG) when more than `limit` bytes come; `out`
// then holds what came before.
bool read_all(int fd, std::string& out, std::size_t limit = kNoSizeLimit);

// A whole file read into memory, or the reason it could not be.
struct FileContent {
  std::string bytes;  // empty unless the read succeeded
  int error = 0;      // 0 when the whole file was read, else the errno of the failing call

  bool read() const { return error == 0; }
  // The file is not there at all: not a file that exists and failed to read.
  bool missing() const;
};

// A file longer than `limit` bytes fails with EFBIG: a device or a pipe
// without end is read no further than that.
FileContent read_file(const std::filesystem::path& path, std::size_t limit = kNoSizeLimit);

}  // namespace platform
