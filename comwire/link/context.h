// The transfer context: everything one link session keeps, in one zeroed
// record the host allocates. Ten send slots, ten receive slots and the
// control frame follow each other, so slot k's record is send[k] for every
// k from 0 to kControlSlot. On a 32-bit build the records keep the sizes and offsets
// the rest of the system knows; pointer fields widen on 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "comwire/link/frame.h"
#include "comwire/link/receive_ring.h"

namespace comwire::link {

// An opaque host list entry; 0 = none.
using ListEntry = std::uintptr_t;

inline constexpr int kSlotsPerSide = 10;
// Send slots 0-9 and receive slots 10-19 each own a chunk buffer.
inline constexpr int kChunkBuffers = 2 * kSlotsPerSide;
inline constexpr int kControlSlot = kChunkBuffers;
inline constexpr int kRecordCount = kChunkBuffers + 1;

inline constexpr std::uint32_t kChunkBytes = 32768;
inline constexpr std::uint32_t kBlocksPerChunk = 128;
inline constexpr std::uint32_t kMapBytes = 16;
inline constexpr std::uint32_t kLargeFileUnit = 4194304;
// Sizes the chunk word can carry: 255 large-file units and below.
inline constexpr std::uint32_t kLargestFile = (1u << 30) - 1;

// The 32-bit word a chunk header carries (FORMAT.md): the file's size, and
// either the chunk number's low byte (small files) or the size in large-file
// units with a last-chunk flag (large files).
struct ChunkWord {
  static constexpr std::uint32_t kLastChunkBit = 1u << 14;
  static constexpr std::uint32_t kLargeFileBit = 1u << 15;

  std::uint32_t size = 0;
  std::uint32_t chunk_number = 0;  // what the word keeps of it: its low byte, small files only
  bool last = false;               // carried by large files only

  // The word for chunk `chunk_number` of a file of `size` bytes (at most kLargestFile).
  static std::uint32_t encode(std::uint32_t size, std::uint32_t chunk_number);
  // What a received word says; `last` only as the word itself says it.
  static ChunkWord decode(std::uint32_t word);
  static bool large(std::uint32_t word) { return (word & kLargeFileBit) != 0; }
};

enum SlotState : std::uint32_t { kIdle = 0, kChunkDue = 1, kBlocksMoving = 2, kWaiting = 3 };

// What a slot did last, as the second character of its status text.
enum class SlotStatus : char {
  kNone = 0,
  kOpened = 'I',  // a chunk began: its header announced or first seen
  kBlocks = 'B',  // blocks moving
  kRepair = 'R',  // blocks moving again after a map of missing ones
  kHeader = 'F',  // all blocks out and the header repeated / a header arrived
  // Send side, reported once: the file stays where it is, unsent or partly
  // sent, for the next session.
  kChanged = 'C',  // it changed while it was being sent
  kSkipped = 'S',  // it cannot be opened, or is too large for the chunk word
};
// The record's second status: a map of missing blocks was exchanged.
inline constexpr char kMapExchanged = 'M';

struct SlotRecord {
  std::uint8_t frame[kMaxFrame];  // the frame this slot sends next
  std::uint32_t block_position;   // chunk * 128 + the last block handled
  std::uint8_t* chunk;            // 32768 bytes while a session runs
  std::uint8_t map[kMapBytes];    // 1 = block still to send / still missing
  // Send side: 1 once a file was left half sent; the slot takes no other
  // in this session, as its receiver still holds the first part.
  std::uint8_t retired;
  std::uint8_t sequence;  // high nibble the sequence number, low nibble the slot index
  std::uint8_t reserved1[2];
  std::uint32_t file_time;  // send side: the file's modification time when chunk 0 was read
  ListEntry entry;          // the file being sent (send side)
  std::uint32_t size;
  std::uint32_t chunk_number;
  SlotStatus status;
  char second_status;  // kMapExchanged after a missing-blocks map, else 0
  std::uint8_t reserved2[2];
  std::uint32_t state;  // SlotState
  std::uint32_t header_word;
  char name[8];

  std::uint8_t sequence_number() const { return sequence >> 4; }
  std::uint8_t index() const { return sequence & 0x0F; }
  void set_sequence_number(unsigned n) {
    sequence = static_cast<std::uint8_t>(((n & 0x0F) << 4) | index());
  }
};

// Context flag bits.
inline constexpr std::uint32_t kAllSent = 1u << 0;
inline constexpr std::uint32_t kHold = 1u << 5;
inline constexpr std::uint32_t kFinished = 1u << 6;
inline constexpr std::uint32_t kConnected = 1u << 7;
// Set while a login's block runs, so the slot subroutines know the chunk
// buffers and records are live.
inline constexpr std::uint32_t kInSession = 1u << 8;

inline constexpr std::uint32_t kReceiveTimeoutMs = 25000;

struct ContextFields {
  RingIndices ring;
  std::uint32_t bytes_sent;     // of the frame in flight
  std::uint32_t bytes_to_send;  // 0 = nothing in flight
  std::uint32_t sending_slot;   // record of the frame in flight
  std::uint32_t flags;
  std::int32_t socket;
  // Protocol constants, set when the connection opens.
  std::uint32_t block_shift, block_size, block_mask, chunk_size, chunk_mask, large_file_unit,
      length_shift, length_rounding;
  const std::uint32_t* key_schedule;  // null = data frames travel in clear
  std::uint32_t round_robin;          // the send slot chosen last
  std::uint32_t files_in_progress;
  std::uint32_t receive_timeout_ms;
  std::uint32_t heartbeat_counter;
  ListEntry list_cursor;  // the list entry taken last
  SlotRecord* send_area;
  SlotRecord* receive_area;
  SlotRecord* control;
  // Milliseconds from the host clock; compared by difference, so they wrap.
  std::uint32_t last_valid_frame, session_start, now, heartbeat_deadline;
  std::uint32_t remote_status;  // 0 until the peer's first status
  // An answer or heartbeat that fell due while its slot's frame was still
  // going out: it replaces that frame once the last byte has gone.
  std::uint32_t deferred_slot;  // the slot + 1; 0 = none
  std::uint8_t deferred_frame[kHeaderBytes + kMapBytes + kCheckBytes];
};

static_assert(sizeof(void*) != 4 || sizeof(ContextFields) <= 184);
inline constexpr std::size_t kHeaderArea = sizeof(void*) == 4 ? 184 : sizeof(ContextFields) + 8;

struct Context {
  ContextFields session;
  std::uint8_t reserved[kHeaderArea - sizeof(ContextFields)];
  std::uint8_t ring[kRingBytes + kMirrorBytes];
  SlotRecord records[kRecordCount];  // send 0-9, receive 10-19, control 20
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(SlotRecord) == 328);
static_assert(offsetof(SlotRecord, block_position) == 264);
static_assert(offsetof(SlotRecord, chunk) == 268);
static_assert(offsetof(SlotRecord, map) == 272);
static_assert(offsetof(SlotRecord, sequence) == 289);
static_assert(offsetof(SlotRecord, file_time) == 292);
static_assert(offsetof(SlotRecord, entry) == 296);
static_assert(offsetof(SlotRecord, size) == 300);
static_assert(offsetof(SlotRecord, chunk_number) == 304);
static_assert(offsetof(SlotRecord, status) == 308);
static_assert(offsetof(SlotRecord, second_status) == 309);
static_assert(offsetof(SlotRecord, state) == 312);
static_assert(offsetof(SlotRecord, header_word) == 316);
static_assert(offsetof(SlotRecord, name) == 320);
static_assert(sizeof(Context) == 48304);
#endif

// Sets the constants and the receive timeout of a freshly zeroed context.
void prepare_context(Context& context, std::uint32_t now);

}  // namespace comwire::link
