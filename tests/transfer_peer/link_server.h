// The server's side of one link session, after the login handshake: it
// waits for the login frame, answers it and every heartbeat with a status,
// takes in the client's files, sends its own, and says "finished" once both
// directions are done. Runs until the client closes or a fault ends it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "tests/transfer_peer/cipher.h"
#include "tests/transfer_peer/faults.h"
#include "tests/transfer_peer/report.h"

namespace transfer_peer {

struct LinkOptions {
  char status_letter = 'L';
  std::uint32_t status_value = 10;
  bool status_once = false;           // answer the login only, not the heartbeats
  std::filesystem::path send_dir;     // empty: nothing to send
  std::filesystem::path receive_dir;  // must exist
  Faults faults;
  int idle_seconds = 120;  // a client silent this long is given up
  // Before accepting the N-th chunk received (from 1; 0 never) the server
  // writes `hold_dir`/held and waits, deaf and mute, until `hold_dir`/go
  // exists (at most a minute): a test changes files meanwhile.
  long hold_answer = 0;
  std::filesystem::path hold_dir;
};

// Serves the link on connected socket `fd` for the client that logged in
// as `identity` with session key `key`.
LinkReport serve_link(int fd, const std::array<std::uint8_t, 6>& identity, const SessionKey& key,
                      const LinkOptions& options);

}  // namespace transfer_peer
