// The window statements of tarnhost's script mode: they make host windows
// and controls, describe and render them, and click, hover, type and close
// on them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/script_parse.h"

namespace host {

// Runs one window statement with its words expanded: an error message, or
// nothing. An input statement (click, hover, type, close) sets `events` to
// the JSON array of what the host windows received meanwhile (inside a call
// block the call gets them too); describe prints its JSON line.
std::optional<std::string> run_window_statement(Host& host, script::Kind kind,
                                                const std::vector<std::string>& words,
                                                bool inside_call, std::string& events);

}  // namespace host
