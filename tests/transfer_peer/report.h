// What the server saw, written as JSON when it is done: per session the
// login's outcome, the frames that passed and failed their checks, and the
// files it received (size and SHA-256) and sent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/transfer_peer/file_receiver.h"
#include "tests/transfer_peer/file_sender.h"

namespace transfer_peer {

struct LinkReport {
  std::string login = "none";  // "accepted", "refused", "unanswered", "bad", "none"
  std::size_t good_frames = 0;
  std::size_t bad_frames = 0;
  std::size_t skipped_bytes = 0;
  std::size_t frames_sent = 0;
  bool finished = false;  // the finished frame went out
  std::string end;        // how the session ended
  std::vector<ReceivedFile> received;
  std::vector<SentFile> sent;
};

struct SessionReport {
  std::string handshake;  // "proof ok", or what went wrong
  LinkReport link;
};

std::string sha256_of_file(const std::filesystem::path& path);
std::string to_json(const std::vector<SessionReport>& sessions);

}  // namespace transfer_peer
