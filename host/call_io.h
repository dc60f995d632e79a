// Between a call line (tarnhost's command line or a script statement) and
// the host: its inputs from files and options, its JSON line, and the files
// it writes afterwards.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>

#include "host/host.h"
#include "host/tarnhost_options.h"

namespace host {

enum class ReadResult { kRead, kFailed, kTooLarge };

// Reads a whole file, or up to `limit` bytes of it: a longer one, or a
// device or pipe without end, is kTooLarge.
ReadResult read_whole_file(const std::string& path, Bytes& bytes,
                           std::size_t limit = kMaxValueSize);
// An input file of a call or a script, whole: nothing, or "cannot read
// PATH", or "PATH: larger than N bytes" ("WHAT larger than N bytes in PATH"
// when `what` names it).
std::optional<std::string> read_input_file(const std::string& path, Bytes& bytes,
                                           const char* what = nullptr);
// Writes (or appends) all the bytes; false when any did not reach the file.
bool write_whole_file(const std::string& path, const Bytes& bytes, bool append = false);

std::string json_string(const std::string& text);
std::string json_array(const std::vector<std::int32_t>& values);

// The options of the communication add-ons (text, lists, handles, window,
// stream block); false with a message when a list cannot be read. Lists
// named in `known` are not read again: the host keeps a name's first contents.
bool prepare_call_extras(const CallLine& line, CallInputs& inputs, std::string& error,
                         const std::set<std::string>* known = nullptr);
// Every option, the input files read whole.
bool prepare_call(const CallLine& line, CallInputs& inputs, std::string& error,
                  const std::set<std::string>* known = nullptr);

// The keys after "leaked", each only when the call has something for it.
std::string json_extras(const CallOutcome& outcome);
// Window events as a JSON array.
std::string events_json(const std::vector<WindowEvent>& events);
// The whole JSON line; `depth` for script traces.
std::string call_json(const std::string& subroutine, const CallOutcome& outcome,
                      std::optional<int> depth = std::nullopt);

// --buffer-out, --value-out, --value-append (and --out for scripts).
bool write_call_outputs(const CallLine& line, const CallOutcome& outcome, std::string& error);

}  // namespace host
