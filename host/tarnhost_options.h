// The command line of tarnhost:
//   tarnhost [--poison] [--with LIBRARY ...] LIBRARY CALL [--then CALL ...]
//   tarnhost [--poison] --script FILE [--set NAME=VALUE ...] [--trace]
// (the call options are listed in kTarnhostUsage)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace host {

// The most a value may hold, in a script's variable, an expansion or an
// input file (far above anything an add-on takes); also the largest text
// and buffer capacity a call line may ask for, as the host allocates them.
inline constexpr std::size_t kMaxValueSize = std::size_t{256} << 20;

struct CallLine {
  std::string subroutine;
  std::optional<std::string> value;
  std::optional<std::string> value_file;
  std::int32_t integer = 0;
  std::optional<std::string> stream_file;
  std::optional<std::string> buffer_file;
  std::optional<std::uint32_t> buffer_capacity;
  std::optional<std::string> further;
  std::optional<std::string> out_file;
  // Options of the communication add-ons.
  std::optional<std::string> text;
  std::optional<std::uint32_t> text_capacity;
  bool no_text = false;
  std::int32_t argument_integer = 0;
  std::uint32_t second = 0;
  std::optional<std::string> list_file;
  std::optional<std::string> list_dir;
  std::uint32_t window = 0;
  bool own_window = false;                 // --window given: a record of the call's own
  std::optional<std::string> host_window;  // a script's host window by name
  bool no_stream_block = false;
  std::optional<std::string> buffer_out;
  std::optional<std::string> value_out;
  std::optional<std::string> value_append;
};

struct ScriptCommand {
  std::string file;
  std::vector<std::pair<std::string, std::string>> sets;
  bool trace = false;
  bool poison = false;  // as on the command line
};

struct CommandLine {
  bool help = false;
  bool poison = false;  // fill blocks with undefined contents with a pattern
  std::string library;
  std::vector<std::string> with;  // loaded before `library`, in order
  std::vector<CallLine> calls;
  std::optional<ScriptCommand> script;
};

extern const char* const kTarnhostUsage;

// One call option at args[i] (with its value), advancing i; an error message
// or nothing. Shared by the command line and the script mode.
std::optional<std::string> parse_call_option(const std::vector<std::string>& args, std::size_t& i,
                                             CallLine& call);

// A usage error comes back as its message.
std::variant<CommandLine, std::string> parse_command_line(const std::vector<std::string>& args);

}  // namespace host
