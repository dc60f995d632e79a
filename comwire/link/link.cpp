// The session side of the link: login and heartbeat frames, the poll, the
// send scheduler and what the parser hands on.
#include "comwire/link/link.h"

#include <algorithm>
#include <cstring>

namespace comwire::link {

void prepare_context(Context& context, std::uint32_t now) {
  ContextFields& f = context.session;
  f.block_shift = 8;
  f.block_size = kBlockBytes;
  f.block_mask = kBlockBytes - 1;
  f.chunk_size = kChunkBytes;
  f.chunk_mask = kChunkBytes - 1;
  f.large_file_unit = kLargeFileUnit;
  f.length_shift = 4;
  f.length_rounding = 15;
  f.receive_timeout_ms = kReceiveTimeoutMs;
  f.session_start = now;
  f.now = now;
}

// Bits 0-13 hold whole blocks mod 16384 and bits 24-31 the bytes past them: 1000 bytes, below
// kLargeFileUnit, gives 3 | 232 << 24, plus the chunk number in bits 16-23.
std::uint32_t ChunkWord::encode(std::uint32_t size, std::uint32_t chunk_number) {
  const std::uint32_t units = size / kLargeFileUnit;
  std::uint32_t word = (size / kBlockBytes) % 16384 | (size % kBlockBytes) << 24;
  if (units == 0) return word | (chunk_number % 256) << 16;
  // Large files carry the unit count in bits 16-23 instead and mark their last chunk themselves.
  word |= kLargeFileBit | units << 16;
  // Widened so (chunk_number + 1) * kChunkBytes cannot wrap in 32 bits.
  if ((std::uint64_t{chunk_number} + 1) * kChunkBytes >= size) word |= kLastChunkBit;
  return word;
}

ChunkWord ChunkWord::decode(std::uint32_t word) {
  ChunkWord chunk;
  chunk.size = (word & 0x3FFF) * kBlockBytes + (word >> 24);
  if (large(word)) {
    chunk.size += ((word >> 16) & 0xFF) * kLargeFileUnit;
    chunk.last = (word & kLastChunkBit) != 0;
  } else {
    chunk.chunk_number = (word >> 16) & 0xFF;
  }
  return chunk;
}

// Bits run from the high bit of each byte, as on_data clears them: 13 blocks give FF F8 and zeros
// after. blocks must not exceed 8 * kMapBytes.
void fill_map(std::uint8_t* map, std::uint32_t blocks) {
  std::memset(map, 0, kMapBytes);
  std::memset(map, 0xFF, blocks / 8);
  if (blocks % 8 != 0) map[blocks / 8] = static_cast<std::uint8_t>(0xFF00u >> (blocks % 8));
}

bool Link::begin_session(std::span<const std::uint8_t> value,
                         std::uint8_t* const (&buffers)[kChunkBuffers],
                         const std::uint32_t* key_schedule) {
  // 14 bytes hold the identity and the marker; 240 rounds up to 15 length units, the most the
  // 4-bit nibble holds.
  if (value.size() < kMinLoginValue || value.size() > kMaxLoginValue) return false;
  // Zeroed records leave no frame pending and the login padding zero.
  std::memset(context_.records, 0, sizeof context_.records);
  session_.send_area = &context_.records[0];
  session_.receive_area = &context_.records[kSlotsPerSide];
  session_.control = &context_.records[kControlSlot];
  for (int i = kSlotsPerSide - 1; i >= 0; --i) {
    SlotRecord& sender = context_.records[i];
    SlotRecord& receiver = context_.records[kSlotsPerSide + i];
    sender.sequence = static_cast<std::uint8_t>(0x10 | i);
    receiver.sequence = static_cast<std::uint8_t>(i);
    sender.chunk = buffers[i];
    receiver.chunk = buffers[kSlotsPerSide + i];
  }
  SlotRecord& login = *session_.control;
  login.frame[2] = control_byte(FrameType::kControl, 0);
  // Length in 16-byte units rounded up: a 20-byte value gives 2 units, a 32-byte payload.
  login.frame[3] = static_cast<std::uint8_t>(((value.size() + 15) / 16) << 4 | kLoginCode);
  std::memcpy(login.frame + kHeaderBytes, value.data(), value.size());
  finish_frame(login.frame, ports_.crc);

  session_.now = ports_.environment.now();
  session_.last_valid_frame = session_.now;  // silence is measured from the login on
  session_.remote_status = 0;
  session_.heartbeat_counter = 0;
  session_.ring = {};
  session_.bytes_sent = session_.bytes_to_send = session_.sending_slot = 0;
  session_.deferred_slot = 0;
  session_.flags = kConnected | kInSession;
  session_.files_in_progress = 0;
  session_.list_cursor = 0;
  session_.round_robin = 0;
  session_.key_schedule = key_schedule;
  return true;
}

// Clearing bytes_to_send abandons a frame part-way out.
void Link::end_session(std::uint8_t* (&buffers)[kChunkBuffers]) {
  for (int k = 0; k < kChunkBuffers; ++k) {
    buffers[k] = context_.records[k].chunk;
    context_.records[k].chunk = nullptr;
  }
  session_.key_schedule = nullptr;
  session_.bytes_to_send = 0;
  session_.deferred_slot = 0;
  session_.flags &= ~kInSession;
}

namespace {

// Hands parser callbacks on: frames to Link::on_frame, hold signals into kHold of the session
// flags, which session_state reports as kStateHeld.
struct Dispatch final : FrameHandler {
  Link& link;
  std::uint32_t& flags;
  Dispatch(Link& l, std::uint32_t& f) : link(l), flags(f) {}
  void on_frame(const std::uint8_t* frame) override { link.on_frame(frame); }
  void on_hold(bool held) override {
    if (held) {
      flags |= kHold;
    } else {
      flags &= ~kHold;
    }
  }
};

}  // namespace

bool Link::receive() {
  long waiting = ports_.channel.waiting();
  // Fewer bytes than the parser needs would stop it at the same place, so they wait in the
  // channel.
  if (waiting <= 0 || static_cast<unsigned long>(waiting) < session_.ring.needed) return false;
  // Up to the ring's end, then on from its start.
  for (int part = 0; part < 2 && waiting > 0; ++part) {
    const std::uint32_t space = contiguous_free(session_.ring);
    if (space == 0) break;
    const auto count = static_cast<std::uint32_t>(std::min<unsigned long>(space, waiting));
    const long got = ports_.channel.receive({context_.ring + session_.ring.write, count}, 0);
    if (got < 0) {
      session_.flags &= ~kConnected;
      return false;
    }
    const auto taken = static_cast<std::uint32_t>(std::min<long>(got, count));
    commit_received(session_.ring, taken);
    // A short read means the channel had less than it reported; the rest waits for the next poll.
    if (taken < count) return false;
    waiting -= static_cast<long>(taken);
  }
  return waiting > 0;
}

void Link::parse() {
  Dispatch dispatch(*this, session_.flags);
  link::parse(session_.ring, context_.ring, ports_.crc, dispatch);
}

void Link::on_frame(const std::uint8_t* frame) {
  const std::uint8_t control = frame[2];
  const std::uint8_t slot = slot_of(frame[3]);
  const std::uint8_t* payload = frame + kHeaderBytes;
  const std::size_t length = payload_length(frame[2], frame[3]);
  // Data and headers go to receive record kSlotsPerSide + n; map and accepted frames answer send
  // record n.
  if (is_data(control)) {
    on_data(record(kSlotsPerSide + slot), frame);
  } else {
    switch (frame_type(control)) {
      case FrameType::kMap:
      case FrameType::kAccepted:
        on_answer(record(slot), frame_type(control), sequence_of(control), payload, length);
        break;
      case FrameType::kHeader:
        on_chunk_header(record(kSlotsPerSide + slot), sequence_of(control), payload, length);
        break;
      case FrameType::kControl:
        on_control(slot, payload, length);
        break;
      default:
        break;  // types 4-7 name nothing
    }
  }
  // Every checked frame, even of types 4-7, resets the silence that session_state measures.
  session_.last_valid_frame = session_.now;
}

void Link::on_control(std::uint8_t code, const std::uint8_t* payload, std::size_t length) {
  if (code == kFinishedCode) {
    // A finish counts only after this side has declared all sent; earlier it is dropped.
    if (session_.flags & kAllSent) session_.flags |= kFinished;
    return;
  }
  if (code != kStatusCode || length < 5) return;  // a status needs its value and letter
  const std::uint32_t value = std::uint32_t{payload[0]} << 24 | std::uint32_t{payload[1]} << 16 |
                              std::uint32_t{payload[2]} << 8 | payload[3];
  // Bytes 0-3 are a big-endian value; 'L' stores it, P, U, V and S store 1 to 4, and other letters
  // leave the status as it was.
  switch (payload[4]) {
    case 'L':
      session_.remote_status = value;
      break;
    case 'P':
      session_.remote_status = 1;
      break;
    case 'U':
      session_.remote_status = 2;
      break;
    case 'V':
      session_.remote_status = 3;
      break;
    case 'S':
      session_.remote_status = 4;
      break;
    default:
      break;
  }
}

void Link::queue(int k) {
  const SlotRecord& slot = record(k);
  // Restarts the count at byte 0, so callers queue only while bytes_to_send is 0.
  session_.bytes_sent = 0;
  session_.bytes_to_send = static_cast<std::uint32_t>(frame_length(slot.frame[2], slot.frame[3]));
  session_.sending_slot = static_cast<std::uint32_t>(k);
}

void Link::continue_sending() {
  if (session_.bytes_to_send == 0) return;
  SlotRecord& slot = record(static_cast<int>(session_.sending_slot));
  const long sent = ports_.channel.send({slot.frame + session_.bytes_sent, session_.bytes_to_send});
  if (sent <= 0) return;  // tried again on the next call
  const auto taken = static_cast<std::uint32_t>(std::min<long>(sent, session_.bytes_to_send));
  session_.bytes_sent += taken;
  session_.bytes_to_send -= taken;
  if (session_.bytes_to_send != 0) return;
  const std::uint32_t k = session_.sending_slot;
  // deferred_slot holds k + 1 so 0 can mean none; slot 3 deferring stores 4.
  if (session_.deferred_slot == k + 1) {
    // What fell due meanwhile: a finished frame, pending again.
    std::memcpy(slot.frame, session_.deferred_frame, sizeof session_.deferred_frame);
    session_.deferred_slot = 0;
  } else {
    // Clearing 0E 16 frees the slot: choose_next skips it and step_slot may step its sender again.
    mark_sent(slot.frame);
  }
}

std::uint8_t* Link::frame_to_build(int k) {
  // Only one slot sends at a time, so one deferred frame serves all; building twice before the
  // send ends keeps the later frame.
  if (session_.bytes_to_send != 0 && session_.sending_slot == static_cast<std::uint32_t>(k)) {
    session_.deferred_slot = static_cast<std::uint32_t>(k) + 1;
    return session_.deferred_frame;
  }
  return record(k).frame;
}

// Order: the control frame, then receive records in index order, then send records round robin
// from the one after the last chosen.
void Link::choose_next(bool all_slots) {
  if (session_.bytes_to_send != 0) return;
  if (frame_pending(session_.control->frame)) {
    queue(kControlSlot);
    return;
  }
  // From poll only the control frame starts; answers and data wait for step_slot.
  if (!all_slots) return;
  for (int k = kSlotsPerSide; k < kChunkBuffers; ++k) {
    if (frame_pending(record(k).frame)) {
      queue(k);
      return;
    }
  }
  std::uint32_t k = session_.round_robin;
  // kSlotsPerSide + 1 probes: with ten send slots and round_robin 3 they visit 4..9, 0..3 and 4
  // again.
  for (int probe = 0; probe <= kSlotsPerSide; ++probe) {
    k = (k + 1) % kSlotsPerSide;
    if (frame_pending(record(static_cast<int>(k)).frame)) {
      session_.round_robin = k;
      queue(static_cast<int>(k));
      return;
    }
  }
}

void Link::build_heartbeat() {
  std::uint8_t* frame = frame_to_build(kControlSlot);
  std::memset(frame, 0, kHeaderBytes);
  frame[2] = control_byte(FrameType::kControl, 0);
  // No length units and no data bit: an 8-byte frame whose slot nibble holds the sub-code.
  frame[3] = (session_.flags & kAllSent) ? kHeartbeatAllSent : kHeartbeatWorking;
  finish_frame(frame, ports_.crc);
}

int Link::poll() {
  ports_.environment.sleep(10);
  session_.now = ports_.environment.now();
  // A ring that filled up is parsed and read again once: a poll takes up
  // to twice the ring from a fast peer.
  if (receive()) {
    parse();
    receive();
  }
  parse();
  if (session_.heartbeat_counter == 0) {
    // A hold lasts only to the next heartbeat period unless the peer repeats it.
    session_.flags &= ~kHold;
    if (session_.remote_status == 0) {
      mark_pending(session_.control->frame);  // the login again, about once a second
    } else {
      build_heartbeat();
    }
  }
  // The first poll of a period sets a deadline a second on; once it passes, the counter resets so
  // the next poll sends.
  if (session_.heartbeat_counter++ == 0) {
    session_.heartbeat_deadline = session_.now + 1000;
  } else if (static_cast<std::int32_t>(session_.now - session_.heartbeat_deadline) > 0) {
    session_.heartbeat_counter = 0;
  }
  choose_next(false);
  continue_sending();
  return session_state();
}

int Link::session_state() const {
  // Remote statuses below 10 are reported times ten, e.g. U gives 20; the local states need an L
  // value of 10 or more.
  if (session_.remote_status < 10) return static_cast<int>(session_.remote_status) * 10;
  if (session_.flags & kFinished) return kStateFinished;
  if (session_.now - session_.last_valid_frame > session_.receive_timeout_ms) return kStateSilent;
  if (session_.flags & kHold) return kStateHeld;
  if (session_.flags & kAllSent) return kStateAllSent;
  return kStateWorking;
}

void Link::step_slot(int k, char* text) {
  // needed stays at least 1 after a parse until commit_received brings what was asked for, so an
  // earlier parse would stop at the same place.
  if (session_.ring.needed == 0) parse();
  if (session_.flags & kFinished) return;
  SlotRecord& slot = record(k);
  if (k < kSlotsPerSide && !frame_pending(slot.frame)) step_sender(slot);
  write_status(slot, text);
  // A file left where it is is reported by the one call that left it.
  if (slot.status == SlotStatus::kChanged || slot.status == SlotStatus::kSkipped)
    slot.status = SlotStatus::kNone;
  continue_sending();
  choose_next(true);
  continue_sending();
}

std::span<const char, 8> Link::name_of(int k) const {
  return std::span<const char, 8>(record(k).name);
}

void Link::elapsed(char* out) {
  // Unsigned difference stays right across the clock's wrap; e.g. 3725 s gives 62 minutes 5
  // seconds, "62:05".
  std::uint32_t seconds = (ports_.environment.now() - session_.session_start) / 1000;
  std::uint32_t minutes = seconds / 60;
  seconds %= 60;
  if (minutes > 99) {  // two digits is all the display has
    minutes = 99;
    seconds = 59;
  }
  // Digits are ORed in, so a position holding 0 or a space (0x20, a bit every digit character has)
  // ends up as the plain digit.
  out[0] = static_cast<char>(out[0] | ('0' + minutes / 10));
  out[1] = static_cast<char>(out[1] | ('0' + minutes % 10));
  out[2] = ':';
  out[3] = static_cast<char>(out[3] | ('0' + seconds / 10));
  out[4] = static_cast<char>(out[4] | ('0' + seconds % 10));
}

}  // namespace comwire::link
