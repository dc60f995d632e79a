// A transfer server for tests, the demo and the benchmark: the login, then
// the link with files both ways, misbehaving on request. Prints "port N"
// once it listens and one line per session; writes the JSON report after
// each session.
#include <cstdio>
#include <fstream>

#include "tests/transfer_peer/options.h"

namespace {

void write_report(const std::string& path, const std::vector<transfer_peer::SessionReport>& all) {
  if (path.empty()) return;
  const std::string tmp = path + ".tmp";
  std::ofstream(tmp) << transfer_peer::to_json(all);
  std::rename(tmp.c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = transfer_peer::parse_options({argv + 1, argv + argc}, error);
  if (!options) {
    std::fprintf(stderr, "transfer_peer: %s\n%s", error.c_str(), transfer_peer::kUsage);
    return 2;
  }
  const auto& o = *options;
  try {
    transfer_peer::Peer peer(o.address, o.port, {o.account}, o.handshake);
    std::printf("port %d\n", peer.port());
    std::fflush(stdout);
    std::vector<transfer_peer::SessionReport> reports;
    for (int i = 0; i < o.sessions; ++i) {
      transfer_peer::SessionReport report;
      const auto s = peer.serve_one([&](int fd, const transfer_peer::Session& login) {
        report.link = transfer_peer::serve_link(fd, o.account.identity, *login.key, o.link);
      });
      report.handshake = s.proof_ok ? "proof ok" : (s.error.empty() ? "refused" : s.error);
      reports.push_back(report);
      write_report(o.report, reports);
      std::printf("session %d: %s, login %s, %zu received, %zu sent%s%s\n", i + 1,
                  report.handshake.c_str(), report.link.login.c_str(), report.link.received.size(),
                  report.link.sent.size(), report.link.end.empty() ? "" : ", ",
                  report.link.end.c_str());
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
