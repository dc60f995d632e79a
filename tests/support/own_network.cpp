/*
 * Decides where a test that needs its own network should run. As root it runs in place, and on a
 * rerun it first brings the namespace's loopback up. A non-root process without the marker
 * variable runs its own executable again under unshare, with the marker set and a gtest filter
 * selecting the one test. A rerun that still lacks root reports itself unavailable, so the rerun
 * can never recurse.
 */
#include "tests/support/own_network.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace testsupport {
namespace {

constexpr char kMarker[] = "TW_OWN_NETWORK";

// A fresh network namespace starts with its loopback down.
bool bring_loopback_up() {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // The current flags are read first, so setting IFF_UP keeps every other flag of the interface as
  // it was.
  bool ok = ::ioctl(s, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  ok = ok && ::ioctl(s, SIOCSIFFLAGS, &request) == 0;
  ::close(s);
  return ok;
}

}  // namespace

OwnNetwork own_network(const std::string& test_filter, ProcessResult& inside, std::string& reason) {
  const bool rerun = std::getenv(kMarker) != nullptr;
  if (::geteuid() == 0) {
    if (rerun && !bring_loopback_up()) {
      reason = "the namespace's loopback would not come up";
      return OwnNetwork::kUnavailable;
    }
    return OwnNetwork::kHere;
  }
  if (rerun) {
    reason = "not root inside the namespace";
    return OwnNetwork::kUnavailable;
  }
  // The rerun starts the same test binary, found through /proc/self/exe, so only the filtered test
  // runs inside the namespace.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  inside = run_process({"/usr/bin/env", "unshare", "--user", "--map-root-user", "--net", "env",
                        std::string(kMarker) + "=1", self, "--gtest_filter=" + test_filter});
  // A nonzero exit still counts as a rerun when gtest printed "[ RUN": the test started inside, so
  // its failure belongs to the test and not to namespace setup.
  if (inside.exit_code != 0 && inside.out.find("[ RUN") == std::string::npos) {
    reason = "not root, and no user namespace for a rerun: " + inside.err;
    return OwnNetwork::kUnavailable;
  }
  return OwnNetwork::kRanInside;
}

}  // namespace testsupport
