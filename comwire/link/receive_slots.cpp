// Receive slots: a chunk header opens or checks a chunk, data frames fill
// its buffer, and the header's repeats are answered with the map of what is
// still missing until the chunk is whole; the script then takes the chunk
// and accepts it. Also the slots' status texts.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "comwire/link/link.h"

namespace comwire::link {

void Link::on_chunk_header(SlotRecord& slot, std::uint8_t sequence, const std::uint8_t* payload,
                           std::size_t length) {
  if (length < 12) return;  // no room for the word and the name
  std::uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word |= std::uint32_t{payload[i]} << (8 * i);
  std::memcpy(slot.name, payload + 4, 8);
  const ChunkWord chunk = ChunkWord::decode(word);
  const std::uint32_t size = chunk.size;
  // Small files leave the last chunk to the receiver's own count.
  const bool last = ChunkWord::large(word)
                        ? chunk.last
                        : (std::uint64_t{slot.chunk_number} + 1) * kChunkBytes >= size;
  word = (word & ~ChunkWord::kLastChunkBit) | (last ? ChunkWord::kLastChunkBit : 0);
  slot.header_word = word;
  slot.size = size;
  const int k = index_of(slot);
  drop_answer(k);
  std::uint32_t scan = kMapBytes;
  const std::uint32_t rest = size % kChunkBytes;
  if ((word & ChunkWord::kLastChunkBit) && rest != 0) {
    const std::uint32_t blocks = rest / kBlockBytes + (size % kBlockBytes ? 1 : 0);
    for (std::uint32_t b = blocks; b < kBlocksPerChunk; ++b) {
      slot.map[b / 8] = static_cast<std::uint8_t>(slot.map[b / 8] & ~(0x80 >> (b % 8)));
    }
    scan = std::min(kMapBytes, blocks / 8 + 1);
  }
  slot.status = SlotStatus::kHeader;
  slot.second_status = 0;
  switch (slot.state) {
    case kIdle:
      if (sequence == slot.sequence_number()) {
        // Accepted before and the answer lost: accept again.
        answer(k, control_byte(FrameType::kAccepted, sequence), {});
        return;
      }
      slot.status = SlotStatus::kOpened;
      slot.set_sequence_number(sequence);
      slot.block_position = slot.chunk_number * kBlocksPerChunk;
      std::memset(slot.map, 0xFF, kMapBytes);
      slot.state = kBlocksMoving;
      return;
    case kBlocksMoving: {
      slot.set_sequence_number(sequence);
      int last = -1;
      for (std::uint32_t i = 0; i < scan; ++i) {
        if (slot.map[i] != 0) last = static_cast<int>(i);
      }
      if (last < 0) {
        slot.state = kWaiting;
        return;
      }
      answer(k, control_byte(FrameType::kMap, sequence),
             {slot.map, static_cast<std::size_t>(last) + 1});
      slot.second_status = kMapExchanged;
      return;
    }
    default:
      slot.set_sequence_number(sequence);
      return;
  }
}

void Link::answer(int k, std::uint8_t control, std::span<const std::uint8_t> map) {
  std::uint8_t* frame = frame_to_build(k);
  std::memset(frame, 0, kHeaderBytes + (map.empty() ? 0 : kMapBytes));
  frame[2] = control;
  frame[3] = static_cast<std::uint8_t>((map.empty() ? 0 : 0x10) | record(k).index());
  if (!map.empty()) std::memcpy(frame + kHeaderBytes, map.data(), map.size());
  finish_frame(frame, ports_.crc);
}

void Link::drop_answer(int k) {
  if (session_.bytes_to_send != 0 && session_.sending_slot == static_cast<std::uint32_t>(k)) {
    if (session_.deferred_slot == static_cast<std::uint32_t>(k) + 1) session_.deferred_slot = 0;
  } else {
    mark_sent(record(k).frame);
  }
}

void Link::on_data(SlotRecord& slot, const std::uint8_t* frame) {
  slot.status = slot.second_status ? SlotStatus::kRepair : SlotStatus::kBlocks;
  if (slot.state != kBlocksMoving) {
    std::memset(slot.map, 0xFF, kMapBytes);
    slot.state = kBlocksMoving;
    slot.status = SlotStatus::kOpened;
    slot.second_status = 0;
  }
  const std::uint32_t block = frame[2] & 0x7F;
  const std::size_t length = payload_length(frame[2], frame[3]);
  const std::uint8_t* from = frame + kHeaderBytes;
  std::uint8_t* to = slot.chunk + block * kBlockBytes;
  if (session_.key_schedule == nullptr) {
    std::memcpy(to, from, length);
  } else {
    for (std::size_t i = 0; i < length; i += 16)
      ports_.environment.decrypt(from + i, session_.key_schedule, to + i);
  }
  slot.map[block / 8] = static_cast<std::uint8_t>(slot.map[block / 8] & ~(0x80 >> (block % 8)));
  slot.block_position = slot.chunk_number * kBlocksPerChunk + block;
}

std::span<const std::uint8_t> Link::chunk_of(int k) const {
  const SlotRecord& slot = record(k);
  std::int64_t length = kChunkBytes;
  if (slot.header_word & ChunkWord::kLastChunkBit) {
    // A header that does not fit the chunk count could claim anything.
    length = std::int64_t{slot.size} - std::int64_t{slot.chunk_number} * kChunkBytes;
    length = std::clamp<std::int64_t>(length, 0, kChunkBytes);
  }
  return {slot.chunk, static_cast<std::size_t>(length)};
}

bool Link::accept(int k) {
  SlotRecord& slot = record(k);
  // Accepting an incomplete chunk would let the sender delete the file.
  if (slot.state != kWaiting) return false;
  slot.state = kIdle;
  if (slot.header_word & ChunkWord::kLastChunkBit) {
    slot.chunk_number = 0;
  } else {
    ++slot.chunk_number;
  }
  answer(k, control_byte(FrameType::kAccepted, slot.sequence_number()), {});
  if (session_.bytes_to_send == 0) queue(k);
  continue_sending();
  return true;
}

void Link::write_status(const SlotRecord& slot, char* text) const {
  text[0] = static_cast<char>('0' + slot.state);
  text[1] = static_cast<char>(slot.status);
  text[2] = static_cast<char>((slot.chunk_number != 0 ? '1' : '0') +
                              ((slot.header_word & ChunkWord::kLastChunkBit) ? 0x10 : 0));
  // Bounded by the text's 32 characters whatever the numbers grew to.
  char line[64];
  const int n =
      std::snprintf(line, sizeof line, "%.5d%.5d%.8s", static_cast<int>(slot.block_position),
                    static_cast<int>(slot.size / kBlockBytes), slot.name);
  const std::size_t copied =
      std::min<std::size_t>(n < 0 ? 0 : static_cast<std::size_t>(n), kStatusTextBytes - 3);
  std::memcpy(text + 3, line, copied);
}

}  // namespace comwire::link
