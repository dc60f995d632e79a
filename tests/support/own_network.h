// Tests that serve on a privileged port (443) of a loopback address of their
// own need root's rights over the network. As root they run where they are;
// otherwise the test is run again inside a user and network namespace of
// its own (`unshare --user --map-root-user --net`), where it is root over a
// private loopback.
#pragma once

#include <string>

#include "tests/support/process.h"

namespace testsupport {

enum class OwnNetwork {
  kHere,         // run the test in this process
  kRanInside,    // it ran in a namespace; `inside` holds that run
  kUnavailable,  // neither works; `reason` says why
};

// `test_filter` selects the running test for the rerun (a --gtest_filter).
OwnNetwork own_network(const std::string& test_filter, ProcessResult& inside, std::string& reason);

}  // namespace testsupport
