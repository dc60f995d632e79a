// tarnhost: runs subroutines of an add-on library from a shell, through the
// substitute host, and prints what each call did as one JSON line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/tarnhost_options.h"
#include "platform/huge_pages.h"

namespace {

// Reads a whole file straight into `bytes`: one sized read for a regular
// file, pieces until the end for anything else (a pipe, a device).
bool read_file(const std::string& path, host::Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::size_t expected = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) expected = static_cast<std::size_t>(st.st_size);
  bytes.clear();
  std::size_t used = 0;
  bool ok = true;
  for (;;) {
    // One byte more than the size, so that the end is seen in the same pass.
    if (bytes.size() < used + 1) {
      const std::size_t size = std::max(expected + 1, 2 * used + 65536);
      bytes.reserve(size);
      platform::prefer_huge_pages(bytes.data(), bytes.capacity());
      bytes.resize(size);
    }
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(used);
  return ok;
}

// --out: a call's results go to the file as they come, in large writes.
// The file is created at the first write, or after the call when nothing
// came, so that a call runs exactly as when its results were written after
// it; a failed write is remembered and reported after the call.
class OutFile final : public host::ResultSink {
  // Pieces of this size keep the copy into the file's pages within the cache.
  static constexpr std::size_t kWritePiece = std::size_t{1} << 20;

 public:
  explicit OutFile(const std::string& path) : path_(path) {}
  ~OutFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  void write(std::span<const std::uint8_t> bytes) override {
    if (failed_ || !open()) return;
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), std::min(bytes.size(), kWritePiece));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed_ = true;
        return;
      }
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
  }

  // True when every byte reached the file.
  bool close() {
    if (!failed_ && !open()) return false;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 && !failed_;
  }

 private:
  bool open() {
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    failed_ = failed_ || fd_ < 0;
    return fd_ >= 0;
  }

  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
};

// Without --out the results are not kept at all.
class Discard final : public host::ResultSink {
 public:
  void write(std::span<const std::uint8_t>) override {}
};

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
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

int fail(const std::string& message) {
  std::cerr << "tarnhost: " << message << "\n";
  return 2;
}

// Turns one call line into the call's inputs; false with a message when a
// file cannot be read.
bool prepare(const host::CallLine& line, host::CallInputs& inputs, std::string& error) {
  if (line.value) inputs.value = host::Bytes(line.value->begin(), line.value->end());
  if (line.value_file) {
    host::Bytes bytes;
    if (!read_file(*line.value_file, bytes))
      return error = "cannot read " + *line.value_file, false;
    inputs.value = std::move(bytes);
  }
  inputs.integer = line.integer;
  if (line.stream_file && !read_file(*line.stream_file, inputs.stream))
    return error = "cannot read " + *line.stream_file, false;
  if (line.buffer_file) {
    host::Bytes bytes;
    if (!read_file(*line.buffer_file, bytes))
      return error = "cannot read " + *line.buffer_file, false;
    inputs.buffer = std::move(bytes);
  } else if (line.buffer_capacity) {
    inputs.buffer = host::Bytes{};
  }
  inputs.buffer_capacity = line.buffer_capacity.value_or(0);
  if (line.further) inputs.further = *line.further;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = host::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* message = std::get_if<std::string>(&parsed)) {
    std::cerr << "tarnhost: " << *message << "\n" << host::kTarnhostUsage;
    return 2;
  }
  const auto& command = std::get<host::CommandLine>(parsed);
  if (command.help) {
    std::cout << host::kTarnhostUsage;
    return 0;
  }

  host::Host host(host::HostOptions{.poison = command.poison});
  try {
    host.load(command.library);
  } catch (const host::LoadError& e) {
    return fail(std::string("cannot load ") + e.what());
  }
  // Every call is checked before the first one runs. An input that an
  // earlier call's --out writes is read only when its call comes.
  std::set<std::string> written_before;
  for (const auto& line : command.calls) {
    if (!host.offers(line.subroutine))
      return fail(command.library + " does not offer " + line.subroutine);
    for (const auto* input : {&line.value_file, &line.stream_file, &line.buffer_file})
      if (*input && !written_before.count(**input) && !std::ifstream(**input, std::ios::binary))
        return fail("cannot read " + **input);
    if (line.out_file) written_before.insert(*line.out_file);
  }

  for (const auto& line : command.calls) {
    host::CallInputs inputs;
    std::string error;
    if (!prepare(line, inputs, error)) return fail(error);
    Discard discard;
    std::optional<OutFile> out;
    if (line.out_file) out.emplace(*line.out_file);
    inputs.sink = out ? static_cast<host::ResultSink*>(&*out) : &discard;
    const host::CallOutcome outcome = host.run(*host.number_of(line.subroutine), std::move(inputs));
    for (const auto& name : outcome.file_errors)
      std::cerr << "tarnhost: " << line.subroutine << ": file error: " << name << "\n";
    for (const auto& fault : outcome.memory_faults)
      std::cerr << "tarnhost: " << line.subroutine << ": memory fault: " << fault << "\n";
    if (out && !out->close()) return fail("cannot write " + *line.out_file);
    std::ostringstream json;
    json << "{\"call\":" << json_string(line.subroutine) << ",\"status\":" << outcome.status
         << ",\"errors\":" << json_array(outcome.errors)
         << ",\"numeric\":" << json_array(outcome.numeric)
         << ",\"handoffs\":" << outcome.handoff_count << ",\"int\":" << outcome.integer
         << ",\"int2\":" << outcome.integer2 << ",\"leaked\":" << outcome.leaked << "}";
    std::cout << json.str() << "\n" << std::flush;
  }
  return 0;
}
