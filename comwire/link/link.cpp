// The session side of the link: login and heartbeat frames, the poll, the
// send scheduler and what the parser hands on.
#include "comwire/link/link.h"

#include <algorithm>
#include <cstring>

namespace comwire::link {

void prepare_context(Context& context, std::uint32_t now) {
  ContextFields& f = context.f;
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

void fill_map(std::uint8_t* map, std::uint32_t blocks) {
  std::memset(map, 0, kMapBytes);
  std::memset(map, 0xFF, blocks / 8);
  if (blocks % 8 != 0) map[blocks / 8] = static_cast<std::uint8_t>(0xFF00u >> (blocks % 8));
}

bool Link::begin_session(std::span<const std::uint8_t> value, std::uint8_t* const (&buffers)[20],
                         const std::uint32_t* key_schedule) {
  if (value.size() < kMinLoginValue || value.size() > kMaxLoginValue) return false;
  std::memset(c_.records, 0, sizeof c_.records);
  f_.send_area = &c_.records[0];
  f_.receive_area = &c_.records[kSlotsPerSide];
  f_.control = &c_.records[kControlSlot];
  for (int i = kSlotsPerSide - 1; i >= 0; --i) {
    SlotRecord& sender = c_.records[i];
    SlotRecord& receiver = c_.records[kSlotsPerSide + i];
    sender.sequence = static_cast<std::uint8_t>(0x10 | i);
    receiver.sequence = static_cast<std::uint8_t>(i);
    sender.chunk = buffers[i];
    receiver.chunk = buffers[kSlotsPerSide + i];
  }
  SlotRecord& login = *f_.control;
  login.frame[2] = control_byte(FrameType::Control, 0);
  login.frame[3] = static_cast<std::uint8_t>(((value.size() + 15) / 16) << 4 | kLoginCode);
  std::memcpy(login.frame + kHeaderBytes, value.data(), value.size());
  finish_frame(login.frame, p_.crc);

  f_.now = p_.environment.now();
  f_.last_valid_frame = f_.now;  // silence is measured from the login on
  f_.remote_status = 0;
  f_.heartbeat_counter = 0;
  f_.ring = {};
  f_.bytes_sent = f_.bytes_to_send = f_.sending_slot = 0;
  f_.flags = kConnected | kInSession;
  f_.files_in_progress = 0;
  f_.list_cursor = 0;
  f_.round_robin = 0;
  f_.key_schedule = key_schedule;
  return true;
}

void Link::end_session(std::uint8_t* (&buffers)[20]) {
  for (int k = 0; k < 2 * kSlotsPerSide; ++k) {
    buffers[k] = c_.records[k].chunk;
    c_.records[k].chunk = nullptr;
  }
  f_.key_schedule = nullptr;
  f_.bytes_to_send = 0;
  f_.flags &= ~kInSession;
}

namespace {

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

void Link::receive() {
  const std::uint32_t space = contiguous_free(f_.ring);
  const long waiting = p_.channel.waiting();
  if (waiting <= 0 || static_cast<unsigned long>(waiting) < f_.ring.needed || space == 0) return;
  const auto count = static_cast<std::uint32_t>(std::min<unsigned long>(space, waiting));
  const long got = p_.channel.receive(c_.ring + f_.ring.write, count);
  if (got < 0) {
    f_.flags &= ~kConnected;
    return;
  }
  commit_received(f_.ring, static_cast<std::uint32_t>(std::min<long>(got, count)));
}

void Link::parse() {
  Dispatch dispatch(*this, f_.flags);
  link::parse(f_.ring, c_.ring, p_.crc, dispatch);
}

void Link::on_frame(const std::uint8_t* frame) {
  const std::uint8_t control = frame[2];
  const std::uint8_t slot = slot_of(frame[3]);
  const std::uint8_t* payload = frame + kHeaderBytes;
  const std::size_t length = payload_length(frame[2], frame[3]);
  if (is_data(control)) {
    on_data(record(kSlotsPerSide + slot), frame);
  } else {
    switch (frame_type(control)) {
      case FrameType::Map:
      case FrameType::Accepted:
        on_answer(record(slot), frame_type(control), sequence_of(control), payload, length);
        break;
      case FrameType::Header:
        on_chunk_header(record(kSlotsPerSide + slot), sequence_of(control), payload, length);
        break;
      case FrameType::Control:
        on_control(slot, payload, length);
        break;
      default:
        break;  // types 4-7 name nothing
    }
  }
  f_.last_valid_frame = f_.now;
}

void Link::on_control(std::uint8_t code, const std::uint8_t* payload, std::size_t length) {
  if (code == kFinishedCode) {
    if (f_.flags & kAllSent) f_.flags |= kFinished;
    return;
  }
  if (code != kStatusCode || length < 5) return;  // a status needs its value and letter
  const std::uint32_t value = std::uint32_t{payload[0]} << 24 | std::uint32_t{payload[1]} << 16 |
                              std::uint32_t{payload[2]} << 8 | payload[3];
  switch (payload[4]) {
    case 'L':
      f_.remote_status = value;
      break;
    case 'P':
      f_.remote_status = 1;
      break;
    case 'U':
      f_.remote_status = 2;
      break;
    case 'V':
      f_.remote_status = 3;
      break;
    case 'S':
      f_.remote_status = 4;
      break;
    default:
      break;
  }
}

void Link::queue(int k) {
  const SlotRecord& slot = record(k);
  f_.bytes_sent = 0;
  f_.bytes_to_send = static_cast<std::uint32_t>(frame_length(slot.frame[2], slot.frame[3]));
  f_.sending_slot = static_cast<std::uint32_t>(k);
}

void Link::continue_sending() {
  if (f_.bytes_to_send == 0) return;
  SlotRecord& slot = record(static_cast<int>(f_.sending_slot));
  const long sent = p_.channel.send(slot.frame + f_.bytes_sent, f_.bytes_to_send);
  if (sent <= 0) return;  // tried again on the next call
  const auto taken = static_cast<std::uint32_t>(std::min<long>(sent, f_.bytes_to_send));
  f_.bytes_sent += taken;
  f_.bytes_to_send -= taken;
  if (f_.bytes_to_send == 0) mark_sent(slot.frame);
}

void Link::choose_next(bool all_slots) {
  if (f_.bytes_to_send != 0) return;
  if (frame_pending(f_.control->frame)) {
    queue(kControlSlot);
    return;
  }
  if (!all_slots) return;
  for (int k = kSlotsPerSide; k < 2 * kSlotsPerSide; ++k) {
    if (frame_pending(record(k).frame)) {
      queue(k);
      return;
    }
  }
  std::uint32_t k = f_.round_robin;
  for (int probe = 0; probe <= kSlotsPerSide; ++probe) {
    k = (k + 1) % kSlotsPerSide;
    if (frame_pending(record(static_cast<int>(k)).frame)) {
      f_.round_robin = k;
      queue(static_cast<int>(k));
      return;
    }
  }
}

void Link::build_heartbeat() {
  std::uint8_t* frame = f_.control->frame;
  std::memset(frame, 0, kHeaderBytes);
  frame[2] = control_byte(FrameType::Control, 0);
  frame[3] = (f_.flags & kAllSent) ? kHeartbeatAllSent : kHeartbeatWorking;
  finish_frame(frame, p_.crc);
}

int Link::poll() {
  p_.environment.sleep(10);
  f_.now = p_.environment.now();
  receive();
  parse();
  if (f_.heartbeat_counter == 0) {
    f_.flags &= ~kHold;
    if (f_.remote_status == 0) {
      mark_pending(f_.control->frame);  // the login again, about once a second
    } else {
      build_heartbeat();
    }
  }
  if (f_.heartbeat_counter++ == 0) {
    f_.heartbeat_deadline = f_.now + 1000;
  } else if (static_cast<std::int32_t>(f_.now - f_.heartbeat_deadline) > 0) {
    f_.heartbeat_counter = 0;
  }
  choose_next(false);
  continue_sending();
  return session_state();
}

int Link::session_state() const {
  if (f_.remote_status < 10) return static_cast<int>(f_.remote_status) * 10;
  if (f_.flags & kFinished) return kStateFinished;
  if (f_.now - f_.last_valid_frame > f_.receive_timeout_ms) return kStateSilent;
  if (f_.flags & kHold) return kStateHeld;
  if (f_.flags & kAllSent) return kStateAllSent;
  return kStateWorking;
}

void Link::step_slot(int k, char* text) {
  if (f_.ring.needed == 0) parse();
  if (f_.flags & kFinished) return;
  if (k < kSlotsPerSide && !frame_pending(record(k).frame)) step_sender(record(k));
  write_status(record(k), text);
  continue_sending();
  choose_next(true);
  continue_sending();
}

void Link::elapsed(char* out) {
  std::uint32_t seconds = (p_.environment.now() - f_.session_start) / 1000;
  std::uint32_t minutes = seconds / 60;
  seconds %= 60;
  if (minutes > 99) {  // two digits is all the display has
    minutes = 99;
    seconds = 59;
  }
  out[0] = static_cast<char>(out[0] | ('0' + minutes / 10));
  out[1] = static_cast<char>(out[1] | ('0' + minutes % 10));
  out[2] = ':';
  out[3] = static_cast<char>(out[3] | ('0' + seconds / 10));
  out[4] = static_cast<char>(out[4] | ('0' + seconds % 10));
}

}  // namespace comwire::link
