/*
 * Serves the folder's regular files, sorted, through ten send slots that next_frame visits in
 * turn. A slot takes the next file, loads one chunk, then sends its header, its blocks in order,
 * and the header again, and waits. on_answer either narrows the resend set to the client's map or,
 * on acceptance, moves to the next chunk or frees the slot. Answers must carry the slot's 4-bit
 * sequence, which advances by one mod 16 after each map or acceptance.
 */
#include "tests/transfer_peer/file_sender.h"

#include <algorithm>
#include <fstream>

namespace transfer_peer {

FileSender::FileSender(const std::filesystem::path& folder, const SessionKey& key,
                       bool repeat_header)
    : key_(key), repeat_header_(repeat_header) {
  // With no folder there are no paths, so all_accepted is true at once.
  if (folder.empty()) return;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.is_regular_file()) paths_.push_back(e.path());
  std::sort(paths_.begin(), paths_.end());
}

std::optional<Bytes> FileSender::next_frame(std::uint64_t now_ms) {
  // Starts after the slot served last and returns the first frame found, so one busy slot cannot
  // starve the others.
  for (int probe = 0; probe < 10; ++probe) {
    const int index = turn_;
    turn_ = (turn_ + 1) % 10;
    if (auto f = next_of(index, slots_[static_cast<std::size_t>(index)], now_ms)) return f;
  }
  return std::nullopt;
}

std::optional<Bytes> FileSender::next_of(int index, Slot& slot, std::uint64_t now_ms) {
  // A queued extra frame goes first, whatever the state.
  if (slot.extra) {
    Bytes f = std::move(*slot.extra);
    slot.extra.reset();
    return f;
  }
  switch (slot.state) {
    case State::kIdle:
      if (!start_file(slot)) return std::nullopt;
      // A slot that has just picked up a file sends that file's header in the same call.
      [[fallthrough]];
    case State::kBlocks: {
      if (slot.header_due) {
        slot.header_due = false;
        return header(index, slot);
      }
      const int b = chunks::take_first(slot.to_send);
      if (b >= 0) return block(index, slot, b);
      // With all blocks sent, the header goes out again and the slot waits for an answer.
      slot.state = State::kWaiting;
      slot.last_header_ms = now_ms;
      return header(index, slot);
    }
    case State::kWaiting:
      // Headers repeat at most once per 1000 ms.
      if (now_ms - slot.last_header_ms < 1000) return std::nullopt;
      slot.last_header_ms = now_ms;
      return header(index, slot);
  }
  return std::nullopt;
}

bool FileSender::start_file(Slot& slot) {
  while (next_path_ < paths_.size()) {
    const auto& path = paths_[next_path_++];
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    // An empty file has no chunk to announce; a header cannot describe 1 GiB.
    if (error || size == 0 || size > chunks::kLargest) continue;
    files_.push_back({path.filename().string(), size, false});
    slot.file = files_.size() - 1;
    slot.path = path;
    slot.chunk = 0;
    load_chunk(slot);
    return true;
  }
  return false;
}

void FileSender::load_chunk(Slot& slot) {
  const SentFile& file = files_[slot.file];
  const std::uint32_t bytes = chunks::bytes_in(file.size, slot.chunk);
  slot.buffer.fill(0);  // the last block goes out rounded up: zeros past the end
  std::ifstream in(slot.path, std::ios::binary);
  // Offset is chunk*32768. The read stops at bytes, and the zero fill covers the rest.
  in.seekg(static_cast<std::streamoff>(std::uint64_t{slot.chunk} * chunks::kChunk));
  in.read(reinterpret_cast<char*>(slot.buffer.data()), bytes);
  slot.to_send = chunks::map_of(chunks::blocks_in(bytes));
  slot.header_due = true;
  slot.state = State::kBlocks;
}

Bytes FileSender::header(int index, const Slot& slot) const {
  const SentFile& file = files_[slot.file];
  return wire::frame(wire::control_byte(wire::kHeader, slot.sequence), wire::lengths_byte(1, index),
                     chunks::header_payload(chunks::header_word(file.size, slot.chunk), file.name));
}

Bytes FileSender::block(int index, const Slot& slot, int b) const {
  const std::uint64_t size = files_[slot.file].size;
  std::size_t units = 0;  // a whole block
  // Only a block that runs past the file's end is short. Units are the tail bytes rounded up to
  // 16: a 44-byte tail gives 3. A size that is a multiple of 256 never enters here.
  if ((std::uint64_t{slot.chunk} * 128 + static_cast<std::uint64_t>(b) + 1) * wire::kBlock > size)
    units = ((size % wire::kBlock + 15) / 16) & 0x0F;  // 241-255 bytes: 16 units, carried as 0
  const auto control = static_cast<std::uint8_t>(wire::kData | b);
  // The length comes from the control and lengths bytes, and that many buffer bytes are encrypted.
  const std::size_t n = wire::payload_length(control, wire::lengths_byte(units, index));
  Bytes payload(n);
  encrypt_blocks(key_, slot.buffer.data() + static_cast<std::size_t>(b) * wire::kBlock,
                 payload.data(), n);
  return wire::frame(control, wire::lengths_byte(units, index), payload);
}

void FileSender::on_answer(int index, int type, int sequence, const Bytes& payload) {
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  // A stale sequence or an idle slot drops the answer. This is what discards decoys and repeats.
  if (sequence != slot.sequence || slot.state == State::kIdle) return;
  const std::uint32_t bytes = chunks::bytes_in(files_[slot.file].size, slot.chunk);
  if (type == wire::kMap) {
    if (payload.size() < 16) return;
    const chunks::Map real = chunks::map_of(chunks::blocks_in(bytes));
    // Masking with the chunk's real blocks keeps a map from asking for blocks past the chunk's
    // end.
    for (std::size_t i = 0; i < 16; ++i) slot.to_send[i] = payload[i] & real[i];
    slot.state = State::kBlocks;
    // The listed blocks go out first; the header follows once they are all sent.
    slot.header_due = false;
    slot.sequence = (slot.sequence + 1) % 16;
    return;
  }
  // Queued before the sequence moves on, so the repeat carries the sequence already accepted.
  if (repeat_header_) slot.extra = header(index, slot);
  slot.sequence = (slot.sequence + 1) % 16;
  // The same test the receiver's is_last makes from the size.
  if ((std::uint64_t{slot.chunk} + 1) * chunks::kChunk >= files_[slot.file].size) {
    files_[slot.file].accepted = true;
    slot.state = State::kIdle;
    return;
  }
  ++slot.chunk;
  load_chunk(slot);
}

bool FileSender::all_accepted() const {
  // Also requires that every path was taken, so files still waiting for a slot keep this false.
  return next_path_ == paths_.size() &&
         std::all_of(files_.begin(), files_.end(), [](const SentFile& f) { return f.accepted; });
}

}  // namespace transfer_peer
