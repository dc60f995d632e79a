// Whole reads and writes over POSIX file descriptors: short transfers and
// interrupted calls are continued, and every failure says which error it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Writes every byte of `bytes`, continuing short writes. False (errno set)
// when a write fails or makes no progress; some bytes may then be written.
bool write_all(int fd, std::string_view bytes);

// Appends everything up to the end of the file to `out`. False (errno set)
// when a read fails; `out` then holds what came before the failure.
bool read_all(int fd, std::string& out);

// A whole file read into memory, or the reason it could not be.
struct FileContent {
  std::string bytes;  // empty unless the read succeeded
  int error = 0;      // 0 when the whole file was read, else the errno of the failing call

  bool read() const { return error == 0; }
  // The file is not there at all: not a file that exists and failed to read.
  bool missing() const;
};

FileContent read_file(const std::filesystem::path& path);

}  // namespace platform
