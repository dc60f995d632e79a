// tarnhost: runs subroutines of an add-on library from a shell, through the
// substitute host, and prints what each call did as one JSON line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/call_io.h"
#include "host/host.h"
#include "host/script_run.h"
#include "host/tarnhost_options.h"

namespace {

bool read_file(const std::string& path, host::Bytes& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_file(const std::string& path, const host::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int fail(const std::string& message) {
  std::cerr << "tarnhost: " << message << "\n";
  return 2;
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
  if (command.script) return host::run_script(*command.script);

  host::Host host;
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
    for (const auto* input : {&line.value_file, &line.stream_file, &line.buffer_file})
      if (*input && !written_before.count(**input) && !std::ifstream(**input, std::ios::binary))
        return fail("cannot read " + **input);
    if (line.out_file) written_before.insert(*line.out_file);
  }

  for (const auto& line : command.calls) {
    host::CallInputs inputs;
    std::string error;
    if (!host::prepare_call(line, inputs, error, &read_file)) return fail(error);
    const host::CallOutcome outcome = host.run(*host.number_of(line.subroutine), std::move(inputs));
    for (const auto& name : outcome.file_errors)
      std::cerr << "tarnhost: " << line.subroutine << ": file error: " << name << "\n";
    for (const auto& fault : outcome.memory_faults)
      std::cerr << "tarnhost: " << line.subroutine << ": memory fault: " << fault << "\n";
    if (line.out_file && !write_file(*line.out_file, outcome.out))
      return fail("cannot write " + *line.out_file);
    if (!host::write_call_outputs(line, outcome, error)) return fail(error);
    std::ostringstream json;
    json << "{\"call\":" << host::json_string(line.subroutine) << ",\"status\":" << outcome.status
         << ",\"errors\":" << host::json_array(outcome.errors)
         << ",\"numeric\":" << host::json_array(outcome.numeric)
         << ",\"handoffs\":" << outcome.handoffs.size() << ",\"int\":" << outcome.integer
         << ",\"int2\":" << outcome.integer2 << ",\"leaked\":" << outcome.leaked
         << host::json_extras(outcome) << "}";
    std::cout << json.str() << "\n" << std::flush;
  }
  return 0;
}
