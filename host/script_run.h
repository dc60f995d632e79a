// Runs a script for `tarnhost --script`; returns the exit status.
#pragma once

#include "host/tarnhost_options.h"

namespace host {

int run_script(const ScriptCommand& command);

}  // namespace host
