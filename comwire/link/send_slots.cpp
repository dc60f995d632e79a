// Send slots: each takes the next file of the host list, reads it a chunk at
// a time, announces the chunk with a header, sends its blocks and repeats
// the header until the receiver accepts the chunk. A file is removed only
// after its last chunk was accepted.
#include <algorithm>
#include <cstring>

#include "comwire/link/link.h"

namespace comwire::link {

namespace {

// The first 8 bytes of the path's base name, NUL-padded.
void take_name(std::string_view path, char* name) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::memset(name, 0, 8);
  if (!path.empty()) std::memcpy(name, path.data(), std::min<std::size_t>(path.size(), 8));
}

std::uint32_t chunk_bytes(const SlotRecord& slot) {
  const std::uint32_t offset = slot.chunk_number * kChunkBytes;
  return slot.size - offset < kChunkBytes ? slot.size - offset : kChunkBytes;
}

}  // namespace

void Link::step_sender(SlotRecord& slot) {
  switch (slot.state) {
    case kIdle: {
      if (slot.retired != 0) break;
      FileHandle file = 0;
      if (start_next_file(slot, file)) load_chunk(slot, file);
      break;
    }
    case kChunkDue: {
      const FileHandle file = ports_.files.open(slot.entry);
      if (file != 0) {
        load_chunk(slot, file);
      } else {
        leave_file(slot, 0, SlotStatus::kChanged);  // removed or replaced by one we cannot read
      }
      break;
    }
    case kBlocksMoving: {
      const std::uint8_t* first =
          std::find_if(slot.map, slot.map + kMapBytes, [](std::uint8_t b) { return b != 0; });
      if (first == slot.map + kMapBytes) {
        slot.state = kWaiting;
        slot.status = SlotStatus::kHeader;
        build_chunk_header(slot);
      } else {
        send_block(slot, static_cast<int>(first - slot.map));
      }
      break;
    }
    case kWaiting:
      // Ask again about once a second until the receiver answers.
      if (session_.heartbeat_counter == 0) mark_pending(slot.frame);
      break;
    default:
      break;
  }
}

bool Link::start_next_file(SlotRecord& slot, FileHandle& file) {
  slot.entry = 0;
  slot.chunk_number = 0;
  const ListEntry next = ports_.files.next_entry(session_.list_cursor);
  if (next == 0) {
    if (session_.files_in_progress == 0 && !(session_.flags & kAllSent)) {
      session_.flags |= kAllSent;
      // Tell the server at the next poll, not up to a second later: its
      // "finished" waits for this heartbeat.
      session_.heartbeat_counter = 0;
    }
    return false;
  }
  session_.list_cursor = next;
  slot.entry = next;
  ++session_.files_in_progress;
  file = ports_.files.open(next);
  if (file == 0) {
    leave_file(slot, 0, SlotStatus::kSkipped);
    return false;
  }
  slot.state = kChunkDue;
  return true;
}

// Whether the reopened file is still the one whose chunk 0 was read.
bool Link::same_file(const SlotRecord& slot, FileHandle file) {
  return ports_.files.seek(file, 0, 2) == slot.size &&
         ports_.files.modified(file) == slot.file_time;
}

// Stops sending the slot's file in this session and leaves it where it is.
void Link::leave_file(SlotRecord& slot, FileHandle file, SlotStatus why) {
  if (file != 0) ports_.files.close(file);
  // Left in the middle: the receiver still holds the first chunks on this
  // slot and would take the next file's as their sequel.
  if (slot.chunk_number != 0 && slot.chunk_number * kChunkBytes < slot.size) slot.retired = 1;
  slot.state = kIdle;
  slot.status = why;
  --session_.files_in_progress;
}

void Link::load_chunk(SlotRecord& slot, FileHandle file) {
  const std::uint32_t offset = slot.chunk_number * kChunkBytes;
  if (offset == 0) {
    const std::uint32_t size = ports_.files.seek(file, 0, 2);
    if (size == kSeekFailed || size > kLargestFile || ports_.files.seek(file, 0, 0) != 0) {
      // The chunk header cannot describe it: leave it on disk.
      leave_file(slot, file, SlotStatus::kSkipped);
      return;
    }
    slot.size = size;
    slot.file_time = ports_.files.modified(file);
    take_name(ports_.files.path(slot.entry), slot.name);
  } else if (!same_file(slot, file)) {
    // Grown, shrunk, rewritten or replaced since chunk 0: what went out is
    // no whole copy of any version, so this one stays for the next session.
    leave_file(slot, file, SlotStatus::kChanged);
    return;
  } else if (offset < slot.size &&
             ports_.files.seek(file, static_cast<std::int32_t>(offset), 0) != offset) {
    ports_.files.close(file);
    return;  // state 1: tried again
  }
  if (slot.size <= offset) {
    ports_.files.close(file);
    ports_.files.remove(slot.entry);
    slot.state = kIdle;
    --session_.files_in_progress;
    return;
  }
  const std::uint32_t bytes = chunk_bytes(slot);
  const long got = ports_.files.read(file, slot.chunk, bytes);
  ports_.files.close(file);
  if (got != static_cast<long>(bytes)) return;  // state 1: a short read is never sent
  // The last block goes out rounded up to 16 bytes: no stale bytes past the end.
  std::memset(slot.chunk + bytes, 0, std::min<std::uint32_t>(15, kChunkBytes - bytes));
  prepare_chunk(slot);
}

void Link::prepare_chunk(SlotRecord& slot) {
  slot.header_word = ChunkWord::encode(slot.size, slot.chunk_number);
  fill_map(slot.map, (chunk_bytes(slot) + kBlockBytes - 1) / kBlockBytes);
  slot.block_position = slot.chunk_number * kBlocksPerChunk;
  slot.state = kBlocksMoving;
  slot.status = SlotStatus::kOpened;
  slot.second_status = 0;
  build_chunk_header(slot);
}

void Link::build_chunk_header(SlotRecord& slot) {
  std::memset(slot.frame, 0, kHeaderBytes + 16);
  slot.frame[2] = control_byte(FrameType::kHeader, slot.sequence_number());
  slot.frame[3] = static_cast<std::uint8_t>(0x10 | slot.index());
  for (int i = 0; i < 4; ++i)
    slot.frame[4 + i] = static_cast<std::uint8_t>(slot.header_word >> (8 * i));
  std::memcpy(slot.frame + 8, slot.name, 8);
  finish_frame(slot.frame, ports_.crc);
}

void Link::send_block(SlotRecord& slot, int map_byte) {
  std::memset(slot.frame, 0, 8);
  slot.frame[3] = slot.index();
  slot.status = slot.second_status ? SlotStatus::kRepair : SlotStatus::kBlocks;
  const std::uint8_t bits = slot.map[map_byte];
  int bit = 0;
  while (!(bits & (0x80 >> bit))) ++bit;
  slot.map[map_byte] = static_cast<std::uint8_t>(bits & ~(0x80 >> bit));
  const std::uint32_t block = static_cast<std::uint32_t>(map_byte * 8 + bit);
  slot.state = kBlocksMoving;
  slot.frame[2] = static_cast<std::uint8_t>(kDataBit | block);
  slot.block_position = slot.chunk_number * kBlocksPerChunk + block;
  if ((slot.block_position + 1) * kBlockBytes > slot.size) {
    // 241-255 bytes round up to 16 units, which the nibble carries as 0: 256.
    const unsigned units = (slot.size % kBlockBytes + 15) / 16;
    slot.frame[3] = static_cast<std::uint8_t>(slot.frame[3] | (units << 4));
  }
  const std::size_t length = payload_length(slot.frame[2], slot.frame[3]);
  const std::uint8_t* from = slot.chunk + block * kBlockBytes;
  std::uint8_t* to = slot.frame + kHeaderBytes;
  if (session_.key_schedule == nullptr) {
    std::memcpy(to, from, length);
  } else {
    for (std::size_t i = 0; i < length; i += 16) {
      ports_.environment.encrypt(from + i, session_.key_schedule, to + i);
    }
  }
  finish_frame(slot.frame, ports_.crc);
}

void Link::on_answer(SlotRecord& slot, FrameType type, std::uint8_t sequence,
                     const std::uint8_t* payload, std::size_t length) {
  // Only an answer to the header now out counts; a slot with no chunk out
  // would otherwise send stale blocks or skip a chunk.
  if (sequence != slot.sequence_number()) return;
  if (slot.state != kBlocksMoving && slot.state != kWaiting) return;
  if (type == FrameType::kMap) {
    if (length < kMapBytes) return;
    // Blocks past the chunk's end are not the receiver's to ask for.
    std::uint8_t blocks[kMapBytes];
    fill_map(blocks, (chunk_bytes(slot) + kBlockBytes - 1) / kBlockBytes);
    for (std::uint32_t i = 0; i < kMapBytes; ++i) slot.map[i] = payload[i] & blocks[i];
    slot.second_status = kMapExchanged;
    slot.state = kBlocksMoving;
  } else {
    slot.state = kChunkDue;
    ++slot.chunk_number;
  }
  slot.set_sequence_number(slot.sequence_number() + 1u);
}

}  // namespace comwire::link
