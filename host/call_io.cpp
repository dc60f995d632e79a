/*
 * Moves a call line's options into CallInputs, reading its value, stream, buffer and list files
 * whole and under a size limit, and afterwards turns the CallOutcome into one JSON line and writes
 * the requested output files. The expected order is prepare_call before the call, then call_json
 * and write_call_outputs. Lists are keyed by "list:" or "dir:" plus the path, and names in the
 * caller's `known` set are not read again. Output texts are escaped byte by byte, so they
 * round-trip exactly.
 */
#include "host/call_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>

#include "platform/file_io.h"
#include "platform/huge_pages.h"
#include "platform/unique_fd.h"

namespace host {

// Reads a whole file straight into `bytes`: one sized read for a regular
// file, pieces until the end for anything else (a pipe, a device). Never
// more than one byte past the limit is read, so a device without end
// costs no more memory than the limit.
ReadResult read_whole_file(const std::string& path, Bytes& bytes, std::size_t limit) {
  // UniqueFd closes the descriptor on every return below.
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return ReadResult::kFailed;
  struct stat st {};
  std::size_t expected = 0;
  // Only a regular file gives a size hint; when fstat fails or the file is a pipe or device,
  // `expected` stays 0 and the buffer grows by doubling.
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode))
    expected = std::min(static_cast<std::size_t>(st.st_size), limit);
  bytes.clear();
  std::size_t used = 0;
  for (;;) {
    // One byte more than the size, so that the end is seen in the same pass.
    if (bytes.size() < used + 1) {
      // Growth is at least twice what was read plus 64 KiB, capped at limit+1. For a pipe the
      // sizes run 65536, then 196608, and so on. For a 1000-byte file the first size is 65536, so
      // the read of 0 that ends the loop lands in the spare room.
      const std::size_t size = std::min(std::max(expected + 1, 2 * used + 65536), limit + 1);
      bytes.reserve(size);
      // The hint goes on the reserved block before resize zero-fills it.
      platform::prefer_huge_pages(bytes.data(), bytes.capacity());
      bytes.resize(size);
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    // A read interrupted by a signal is retried, not treated as failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Partial data is dropped, so a caller never sees a truncated file as read.
      bytes.clear();
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
    // With the buffer capped at limit+1, a file of exactly `limit` bytes ends on a read of 0 and
    // passes. One byte more makes used > limit.
    if (used > limit) {
      bytes.clear();
      return ReadResult::kTooLarge;
    }
  }
  // Shrinks the zero-filled spare room back to the bytes actually read.
  bytes.resize(used);
  return ReadResult::kRead;
}

std::optional<std::string> read_input_file(const std::string& path, Bytes& bytes,
                                           const char* what) {
  // This uses the default limit kMaxValueSize, the same constant the message reports.
  switch (read_whole_file(path, bytes)) {
    case ReadResult::kRead:
      // Success is signalled by no message at all.
      return std::nullopt;
    case ReadResult::kFailed:
      return "cannot read " + path;
    case ReadResult::kTooLarge:
      break;
  }
  const std::string limit = "larger than " + std::to_string(kMaxValueSize) + " bytes";
  // With what="value" and path "a.bin" this gives "value larger than N bytes in a.bin". Without
  // `what` it gives "a.bin: larger than N bytes".
  return what != nullptr ? std::string(what) + " " + limit + " in " + path : path + ": " + limit;
}

bool write_whole_file(const std::string& path, const Bytes& bytes, bool append) {
  // Append mode keeps the existing content; otherwise the file is truncated. The mode 0666 is
  // still reduced by the umask.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return false;
  const bool written =
      platform::write_all(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  // close is checked as well as the writes, and both must succeed for true.
  return ::close(fd) == 0 && written;
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x80) {
      // Texts are bytes in the product's single-byte code page, not UTF-8:
      // each byte above 0x7F becomes the code point of the same number, so
      // the line stays valid JSON and the bytes come back exactly.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string json_array(const std::vector<std::int32_t>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ",";
    out += std::to_string(values[i]);
  }
  return out + "]";
}

namespace {

std::optional<std::string> list_from_file(const std::string& path,
                                          std::vector<std::string>& entries) {
  Bytes bytes;
  if (auto error = read_input_file(path, bytes)) return error;
  std::string line;
  for (const std::uint8_t b : bytes) {
    if (b == '\n') {
      // A CRLF line loses its CR. Empty lines are skipped, and a last line without a newline still
      // counts.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) entries.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty()) entries.push_back(line);
  return std::nullopt;
}

// The regular files directly in `dir`, as paths, by name.
bool list_from_dir(const std::string& dir, std::vector<std::string>& entries) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string path = dir + "/" + e->d_name;
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is listed. "." and ".." are
    // directories and drop out here.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(e->d_name);
  }
  ::closedir(d);
  // Names sort bytewise, which gives a fixed order whatever readdir returns.
  std::sort(names.begin(), names.end());
  for (const auto& n : names) entries.push_back(dir + "/" + n);
  return true;
}

}  // namespace

bool prepare_call_extras(const CallLine& line, CallInputs& inputs, std::string& error,
                         const std::set<std::string>* known) {
  inputs.text = line.text;
  // The default capacity of 256 stays unless the line gives one.
  if (line.text_capacity) inputs.text_capacity = *line.text_capacity;
  inputs.no_text = line.no_text;
  inputs.argument_integer = line.argument_integer;
  inputs.second = line.second;
  inputs.window = line.window;
  inputs.no_stream_block = line.no_stream_block;
  const auto is_known = [known](const std::string& name) {
    return known != nullptr && known->count(name) != 0;
  };
  // A list file wins over a list folder when both are set. The prefixes keep a file and a folder
  // with the same path apart.
  if (line.list_file) {
    inputs.list = "list:" + *line.list_file;
    // For a known name the entries stay empty and the host uses the contents it stored first.
    if (is_known(*inputs.list)) return true;
    // The comma expression stores the message and returns false in one statement.
    if (auto e = list_from_file(*line.list_file, inputs.list_entries)) return error = *e, false;
  } else if (line.list_dir) {
    inputs.list = "dir:" + *line.list_dir;
    if (is_known(*inputs.list)) return true;
    if (!list_from_dir(*line.list_dir, inputs.list_entries))
      return error = "cannot read the folder " + *line.list_dir, false;
  }
  return true;
}

bool prepare_call(const CallLine& line, CallInputs& inputs, std::string& error,
                  const std::set<std::string>* known) {
  if (line.value) inputs.value = Bytes(line.value->begin(), line.value->end());
  // A value file, read after the inline value, replaces it when both are given.
  if (line.value_file) {
    Bytes bytes;
    if (auto e = read_input_file(*line.value_file, bytes, "value")) return error = *e, false;
    inputs.value = std::move(bytes);
  }
  inputs.integer = line.integer;
  if (line.stream_file) {
    if (auto e = read_input_file(*line.stream_file, inputs.stream)) return error = *e, false;
  }
  if (line.buffer_file) {
    Bytes bytes;
    if (auto e = read_input_file(*line.buffer_file, bytes)) return error = *e, false;
    inputs.buffer = std::move(bytes);
  } else if (line.buffer_capacity) {
    inputs.buffer = Bytes{};
  }
  inputs.buffer_capacity = line.buffer_capacity.value_or(0);
  if (line.further) inputs.further = *line.further;
  // Extras come last, so a failing value, stream or buffer file stops the preparation before any
  // list is read.
  return prepare_call_extras(line, inputs, error, known);
}

std::string json_extras(const CallOutcome& outcome) {
  std::string out;
  if (outcome.text) out += ",\"text\":" + json_string(*outcome.text);
  if (!outcome.handles.empty()) {
    out += ",\"handles\":[";
    for (std::size_t i = 0; i < outcome.handles.size(); ++i)
      out += (i ? "," : "") + std::to_string(outcome.handles[i]);
    out += "]";
  }
  if (outcome.stream) {
    const auto& f = *outcome.stream;
    out += ",\"stream\":[" + std::to_string(f[0]) + "," + std::to_string(f[1]) + "," +
           std::to_string(f[2]) + "," + std::to_string(f[3]) + "]";
  }
  // The value appears only when the handler replaced it, not merely rewrote it.
  if (outcome.value_replaced)
    out += ",\"value\":" + json_string(std::string(outcome.value.begin(), outcome.value.end()));
  // All-zero selectors are left out, so lines stay unchanged for calls that pass none.
  if (std::any_of(outcome.selectors.begin(), outcome.selectors.end(),
                  [](auto s) { return s != 0; }))
    out += ",\"selectors\":" + json_array(outcome.selectors);
  if (!outcome.stored.empty()) {
    out += ",\"stored\":[";
    for (std::size_t i = 0; i < outcome.stored.size(); ++i)
      out += std::string(i ? "," : "") + "[" + std::to_string(outcome.stored[i].first) + "," +
             std::to_string(outcome.stored[i].second) + "]";
    out += "]";
  }
  if (!outcome.file_errors.empty()) {
    out += ",\"file_errors\":[";
    for (std::size_t i = 0; i < outcome.file_errors.size(); ++i) {
      // file_error_null may be shorter than file_errors; a missing flag counts as a real name, and
      // a null name prints as JSON null.
      const bool null = i < outcome.file_error_null.size() && outcome.file_error_null[i];
      out += std::string(i ? "," : "") + (null ? "null" : json_string(outcome.file_errors[i]));
    }
    out += "]";
  }
  if (!outcome.events.empty()) out += ",\"events\":" + events_json(outcome.events);
  return out;
}

std::string events_json(const std::vector<WindowEvent>& events) {
  std::string out = "[";
  for (std::size_t i = 0; i < events.size(); ++i) {
    const WindowEvent& e = events[i];
    out += std::string(i ? "," : "") + "{\"window\":" + json_string(e.window) + ",\"message\":\"" +
           e.message + "\",\"wparam\":" + std::to_string(e.wparam) +
           ",\"lparam\":" + std::to_string(e.lparam);
    // code and from are meaningful only for WM_NOTIFY, so other messages omit them.
    if (e.message == "WM_NOTIFY")
      out += ",\"code\":" + std::to_string(e.code) + ",\"from\":" + std::to_string(e.from);
    out += "}";
  }
  return out + "]";
}

std::string call_json(const std::string& subroutine, const CallOutcome& outcome,
                      std::optional<int> depth) {
  std::ostringstream json;
  // The keys up to "leaked" are always present, in this order; json_extras adds its optional keys
  // after them.
  json << "{\"call\":" << json_string(subroutine) << ",\"status\":" << outcome.status
       << ",\"errors\":" << json_array(outcome.errors)
       << ",\"numeric\":" << json_array(outcome.numeric)
       << ",\"handoffs\":" << outcome.handoff_count << ",\"int\":" << outcome.integer
       << ",\"int2\":" << outcome.integer2 << ",\"leaked\":" << outcome.leaked
       << json_extras(outcome);
  if (depth) json << ",\"depth\":" << *depth;
  json << "}";
  return json.str();
}

bool write_call_outputs(const CallLine& line, const CallOutcome& outcome, std::string& error) {
  // The entries hold references to the line and the outcome, not copies. value_out and
  // value_append both write outcome.value. The first failure stops the loop, and files written
  // before it remain.
  const struct {
    const std::optional<std::string>& path;
    const Bytes& bytes;
    bool append;
  } outputs[] = {
      {line.buffer_out, outcome.buffer_bytes, false},
      {line.value_out, outcome.value, false},
      {line.value_append, outcome.value, true},
  };
  for (const auto& o : outputs)
    if (o.path && !write_whole_file(*o.path, o.bytes, o.append))
      return error = "cannot write " + *o.path, false;
  return true;
}

}  // namespace host
