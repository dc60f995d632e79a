// The server's send slots: the files of a folder, up to ten at a time, each
// chunk announced by a header, its blocks sent encrypted, the header repeated
// about once a second until the client accepts the chunk or asks for the
// blocks it misses. The folder's files stay where they are.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/transfer_peer/chunks.h"
#include "tests/transfer_peer/cipher.h"
#include "tests/transfer_peer/wire.h"

namespace transfer_peer {

struct SentFile {
  std::string name;
  std::uint64_t size = 0;
  bool accepted = false;  // its last chunk was accepted
};

class FileSender {
 public:
  // `repeat_header`: after each acceptance the accepted chunk's header goes
  // out once more, as a lost answer would make a sender do.
  FileSender(const std::filesystem::path& folder, const SessionKey& key, bool repeat_header);

  // The next frame to send, taking the slots in turn; none while every
  // slot waits for an answer (or all is done).
  std::optional<Bytes> next_frame(std::uint64_t now_ms);
  // A map (type 0) or acceptance (type 2) for send slot `slot`.
  void on_answer(int slot, int type, int sequence, const Bytes& payload);

  // Every file that can travel was accepted whole.
  bool all_accepted() const;
  const std::vector<SentFile>& files() const { return files_; }

 private:
  enum class State { kIdle, kBlocks, kWaiting };
  struct Slot {
    State state = State::kIdle;
    int sequence = 1;      // the client's receive slots start at 0
    std::size_t file = 0;  // index into files_
    std::filesystem::path path;
    std::uint32_t chunk = 0;
    bool header_due = false;
    std::uint64_t last_header_ms = 0;
    chunks::Map to_send{};
    std::array<std::uint8_t, chunks::kChunk + 16> buffer{};
    std::optional<Bytes> extra;  // a frame to send before anything else
  };

  std::optional<Bytes> next_of(int index, Slot& slot, std::uint64_t now_ms);
  bool start_file(Slot& slot);
  void load_chunk(Slot& slot);
  Bytes header(int index, const Slot& slot) const;
  Bytes block(int index, const Slot& slot, int block) const;

  SessionKey key_;
  bool repeat_header_;
  std::vector<std::filesystem::path> paths_;
  std::vector<SentFile> files_;
  std::size_t next_path_ = 0;
  std::array<Slot, 10> slots_;
  int turn_ = 0;
};

}  // namespace transfer_peer
