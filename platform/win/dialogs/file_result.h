// How chosen files are handed back in the caller's buffer.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

namespace twwin::dialogs {

struct FileResult {
  std::string bytes;  // everything to copy, the closing NUL(s) included
  WORD file_offset = 0;
  WORD extension_offset = 0;  // past the dot; the closing NUL without one; 0 for several
};

// The folder part of a path ("/" for the root, "." for a bare name).
std::string folder_of(const std::string& path);

// Adds ".ext" when the name has no extension and ext is not empty.
std::string with_default_ext(const std::string& path, const std::string& ext);

// One file without multi-select: the path and a NUL. With multi-select: the
// folder, a NUL, each name and a NUL, and one more NUL. False when the files
// are not all in one folder or an offset does not fit in 16 bits.
bool shape_file_result(const std::vector<std::string>& paths, bool multi, FileResult* out);

}  // namespace twwin::dialogs
