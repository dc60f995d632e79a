// tarnhost: runs subroutines of an add-on library from a shell, through the
// substitute host, and prints what each call did as one JSON line.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "host/call_io.h"
#include "host/host.h"
#include "host/script_run.h"
#include "host/tarnhost_options.h"
#include "platform/file_io.h"

namespace {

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
    while (!bytes.empty() && !failed_) {
      const auto piece = bytes.first(std::min(bytes.size(), kWritePiece));
      failed_ =
          !platform::write_all(fd_, {reinterpret_cast<const char*>(piece.data()), piece.size()});
      bytes = bytes.subspan(piece.size());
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

int fail(const std::string& message) {
  std::cerr << "tarnhost: " << message << "\n";
  return 2;
}

int run(int argc, char** argv) {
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
  if (command.script) return host::run_script(*command.script);

  host::Host host(host::HostOptions{.poison = command.poison});
  try {
    for (const auto& library : command.with) host.load(library);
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
    if (line.host_window) return fail("--host-window names a window a script made");
    for (const auto* input : {&line.value_file, &line.stream_file, &line.buffer_file})
      if (*input && !written_before.count(**input) && !std::ifstream(**input, std::ios::binary))
        return fail("cannot read " + **input);
    if (line.out_file) written_before.insert(*line.out_file);
  }

  for (const auto& line : command.calls) {
    host::CallInputs inputs;
    std::string error;
    if (!host::prepare_call(line, inputs, error)) return fail(error);
    Discard discard;
    std::optional<OutFile> out;
    if (line.out_file) out.emplace(*line.out_file);
    inputs.sink = out ? static_cast<host::ResultSink*>(&*out) : &discard;
    inputs.keep_value = line.value_out || line.value_append;
    const host::Subroutine& subroutine = *host.find(line.subroutine);
    inputs.handler = subroutine.handler;  // a qualified name's own library
    const host::CallOutcome outcome = host.run(subroutine.number, std::move(inputs));
    for (const auto& name : outcome.file_errors)
      std::cerr << "tarnhost: " << line.subroutine << ": file error: " << name << "\n";
    for (const auto& fault : outcome.memory_faults)
      std::cerr << "tarnhost: " << line.subroutine << ": memory fault: " << fault << "\n";
    if (out && !out->close()) return fail("cannot write " + *line.out_file);
    if (!host::write_call_outputs(line, outcome, error)) return fail(error);
    const std::string json = host::call_json(line.subroutine, outcome, std::nullopt);
    std::cout << json << "\n" << std::flush;
  }
  return 0;
}

}  // namespace

// Memory running out in tarnhost's own work (a script's parse, a call's
// inputs) is a message and exit 2, never an abort.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
}
