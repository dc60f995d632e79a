// The command line of the transfer_peer program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/transfer_peer/link_server.h"
#include "tests/transfer_peer/peer.h"

namespace transfer_peer {

struct Options {
  std::string address;
  int port = 0;
  Account account;
  std::string report;  // empty: no report
  int sessions = 1;
  Behaviour handshake;
  LinkOptions link;
};

extern const char* const kUsage;

// The options, or nothing with the reason in `error`.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

}  // namespace transfer_peer
