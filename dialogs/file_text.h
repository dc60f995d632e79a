// The two file routines both dialog programs use for their small text files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dialogs {

// Replaces `text` with the whole content of the file, read as bytes.
// Returns the number of bytes read, or -1 (leaving `text` empty) when the
// file cannot be opened or a read fails before its end: part of a file is
// never passed off as all of it. Only a regular file of at most
// platform::kMaxFileSize bytes is read; anything else (a FIFO, a device) is
// refused at once.
long long read_file_text(const std::filesystem::path& path, std::string& text);

// Writes all bytes of `text` to the file, creating it or truncating it first.
// 0 when every byte reached the file, -1 otherwise (open or write failed).
int write_file_text(const std::filesystem::path& path, std::string_view text);

}  // namespace dialogs
