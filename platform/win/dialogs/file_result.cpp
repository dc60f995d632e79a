/*
 * Packs chosen file paths into the byte layout of a file-dialog result buffer, with 16-bit offsets
 * to the file name and the extension. shape_file_result writes either one NUL-terminated path or a
 * folder followed by NUL-separated names, using folder_of, name_of and extension_in to split each
 * path. with_default_ext adds ".ext" to a name that has no dot.
 */
#include "platform/win/dialogs/file_result.h"

namespace twwin::dialogs {
namespace {

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Offsets are stored as WORD, so anything above 0xFFFF is refused here instead of being cut short
// by the casts below.
bool fits(std::size_t offset) { return offset <= 0xFFFF; }

// Offset of the extension within the name (past the dot), or of its end.
std::size_t extension_in(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name.size() : dot + 1;
}

}  // namespace

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string with_default_ext(const std::string& path, const std::string& ext) {
  if (ext.empty() || name_of(path).find('.') != std::string::npos) return path;
  return path + "." + ext;
}

bool shape_file_result(const std::vector<std::string>& paths, bool multi, FileResult* out) {
  if (paths.empty()) return false;
  FileResult r;
  if (!multi) {
    if (paths.size() != 1) return false;
    const std::string& path = paths[0];
    // The name starts after the last '/', or at 0 for a bare name. For "/a/b.txt" that is 3, and
    // the extension offset becomes 3 + 2 = 5, which points at "txt".
    const std::size_t name_at = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const std::size_t ext_at = name_at + extension_in(path.substr(name_at));
    if (!fits(ext_at)) return false;
    r.bytes = path + '\0';
    r.file_offset = static_cast<WORD>(name_at);
    r.extension_offset = static_cast<WORD>(ext_at);
    *out = std::move(r);
    return true;
  }
  const std::string folder = folder_of(paths[0]);
  if (!fits(folder.size() + 1)) return false;
  r.bytes = folder + '\0';
  // In multi mode file_offset points at the first name, just past the folder's NUL. Folder "/a"
  // gives 3.
  r.file_offset = static_cast<WORD>(folder.size() + 1);
  for (const std::string& path : paths) {
    // Only one folder is written, so every path must share the first path's folder and have a
    // non-empty name.
    if (folder_of(path) != folder || name_of(path).empty()) return false;
    r.bytes += name_of(path) + '\0';
  }
  // The extra NUL closes the list of names.
  r.bytes += '\0';
  // With a single name in multi mode, the extension offset is set as in single mode. With several
  // names it stays 0.
  if (paths.size() == 1) {
    const std::size_t ext_at = r.file_offset + extension_in(name_of(paths[0]));
    if (!fits(ext_at)) return false;
    r.extension_offset = static_cast<WORD>(ext_at);
  }
  *out = std::move(r);
  return true;
}

}  // namespace twwin::dialogs
