// Replacing a file so that a crash at any moment leaves either the old
// content or the new one, never a mixture.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

// The temporary file that write_file_atomically() fills before it renames it
// over `path`.
std::filesystem::path temporary_beside(const std::filesystem::path& path);

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and
// renames it over `path`. The file keeps its mode (and, where the process may
// keep them, its owner and group); a new file gets the usual mode of files
// made in its folder. A symbolic link at `path` stays: the file it leads to
// is replaced, beside it. Returns 0, or the errno of the step that failed (a
// link that leads nowhere, something at `path` that is no regular file);
// `path` is then as it was. `before_rename`, when given, runs once the new
// file is complete and flushed; false from it stops there (ECANCELED), the
// new file removed. Tests use it to stop a save at its last step.
int write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                          const std::function<bool()>& before_rename = {});

}  // namespace platform
