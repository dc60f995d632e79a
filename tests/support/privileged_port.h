// Servers of the transfer link listen on port 443, which only a privileged
// process may bind. Root (as in CI) needs nothing; any other user gets user
// and network namespaces of the process's own, in which it is root and the
// loopback interface is up. Programs the process starts afterwards share
// them, so they reach its servers.
#pragma once

#include <string>

namespace testsupport {

// Call while the process has a single thread (before any server thread).
// Empty when port 443 of loopback addresses can be bound now; else why not,
// for the test to report as its reason to skip.
std::string allow_port_443();

}  // namespace testsupport
