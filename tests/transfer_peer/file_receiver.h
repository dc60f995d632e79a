// The server's receive slots: each takes the chunks of one file at a time
// from the client's send slot of the same number, answers a repeated header
// with the blocks still missing or with acceptance, and writes accepted
// chunks into a folder.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/transfer_peer/chunks.h"
#include "tests/transfer_peer/cipher.h"
#include "tests/transfer_peer/wire.h"

namespace transfer_peer {

struct ReceivedFile {
  std::string name;  // as stored in the folder
  std::uint64_t size = 0;
  std::string sha256;
};

class FileReceiver {
 public:
  // `before_accept` runs before each chunk is accepted, with the number of
  // chunks accepted so far.
  FileReceiver(std::filesystem::path folder, const SessionKey& key,
               std::function<void(std::size_t)> before_accept = {})
      : folder_(std::move(folder)), key_(key), before_accept_(std::move(before_accept)) {}

  // A chunk header for slot `slot`; the answer to send, if any, goes to `answers`.
  void on_header(int slot, int sequence, const Bytes& payload, std::vector<Bytes>& answers);
  // A data frame, still encrypted.
  void on_data(int slot, int block, const Bytes& payload);

  const std::vector<ReceivedFile>& files() const { return files_; }
  // Chunks accepted in all, for the report.
  std::size_t chunks_accepted() const { return chunks_accepted_; }

 private:
  struct Slot {
    bool receiving = false;
    int sequence = 0;  // of the header answered last; a new file's first header differs
    std::uint32_t chunk = 0;
    chunks::Map missing{};
    std::array<std::uint8_t, chunks::kChunk> buffer{};
    std::ofstream out;  // the file being received, under a scratch name
    std::filesystem::path part;
  };

  void store_chunk(int index, Slot& slot, std::uint32_t word, const std::string& name);
  std::filesystem::path free_name(const std::string& wanted) const;

  std::filesystem::path folder_;
  SessionKey key_;
  std::function<void(std::size_t)> before_accept_;
  std::array<Slot, 10> slots_;
  std::vector<ReceivedFile> files_;
  std::size_t chunks_accepted_ = 0;
};

}  // namespace transfer_peer
