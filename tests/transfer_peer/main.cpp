// transfer_peer ADDRESS PORT IDENTITY PASSWORD [SESSIONS]
// Serves logins for one account (the password as the client's store: the
// text padded with spaces to 16 bytes) and prints one line per session.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/transfer_peer/peer.h"

int main(int argc, char** argv) {
  if (argc < 5 || std::strlen(argv[3]) != 6) {
    std::fprintf(stderr,
                 "usage: transfer_peer ADDRESS PORT IDENTITY(6 bytes) PASSWORD [SESSIONS]\n");
    return 2;
  }
  transfer_peer::Account account;
  std::memcpy(account.identity.data(), argv[3], 6);
  account.password.fill(' ');
  std::memcpy(account.password.data(), argv[4], std::min<std::size_t>(std::strlen(argv[4]), 16));
  account.salt = {0x5A, 0x17, 0x00, 0xC3};
  const int sessions = argc > 5 ? std::atoi(argv[5]) : 1;
  try {
    transfer_peer::Peer peer(argv[1], std::atoi(argv[2]), {account}, {});
    std::printf("port %d\n", peer.port());
    std::fflush(stdout);
    for (int i = 0; i < sessions; ++i) {
      const auto s = peer.serve_one();
      std::printf("session %d: %s%s\n", i + 1, s.proof_ok ? "proof ok" : "refused",
                  s.error.empty() ? "" : (" (" + s.error + ")").c_str());
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
