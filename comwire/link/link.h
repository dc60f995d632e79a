// The transfer link over injected ports: the login frame and heartbeats,
// the send scheduler, and the send and receive slots that move files in
// checked, numbered chunks. All state lives in the Context, so a Link is a
// short-lived view that each call builds over it.
#pragma once

#include <cstdint>
#include <span>

#include "comwire/link/context.h"
#include "comwire/link/ports.h"

namespace comwire::link {

// Login values the control frame can carry.
inline constexpr std::size_t kMinLoginValue = 14;
inline constexpr std::size_t kMaxLoginValue = 240;
inline constexpr std::size_t kIdentityBytes = 6;
inline constexpr char kLoginMarker[] = "SRP-OPS ";  // bytes 6-13 of the login value

// Session states the poll reports besides remote status × 10.
inline constexpr int kStateHeld = 2;
inline constexpr int kStateAllSent = 3;
inline constexpr int kStateWorking = 4;
inline constexpr int kStateFinished = 90;
inline constexpr int kStateSilent = 91;

inline constexpr std::size_t kStatusTextBytes = 32;

class Link {
 public:
  Link(Context& context, const LinkPorts& ports)
      : context_(context), session_(context.session), ports_(ports) {}

  // Starts a session: fresh records with their chunk buffers (send slots
  // 0-9, then receive slots 0-9), the login frame built from `value` (its
  // bytes 6-13 must already hold the marker), counters cleared. A value
  // outside 14-240 bytes does not fit the login frame: false, nothing changed.
  bool begin_session(std::span<const std::uint8_t> value,
                     std::uint8_t* const (&buffers)[kChunkBuffers],
                     const std::uint32_t* key_schedule);
  // Ends it: the chunk buffers are handed back through `buffers` for
  // release and no record points at them any more.
  void end_session(std::uint8_t* (&buffers)[kChunkBuffers]);

  // One poll: receive, parse, heartbeat, send. Returns the session state.
  int poll();
  // Steps send slot k (0-9) once, reports any slot k (0-19) into `text`
  // (kStatusTextBytes), and keeps frames moving.
  void step_slot(int k, char* text);
  // The 8 name bytes slot k carries (NUL-padded): its file's on a send
  // slot, the announced one on a receive slot.
  std::span<const char, 8> name_of(int k) const;
  // The completed chunk of receive slot k (10-19).
  std::span<const std::uint8_t> chunk_of(int k) const;
  // Accepts the completed chunk of receive slot k (10-19); false when the
  // slot holds no complete chunk.
  bool accept(int k);
  // The time since the connection opened as "MM:SS" into five characters.
  void elapsed(char* out);

  // What the parser hands on; public for the receive side's dispatcher.
  void on_frame(const std::uint8_t* frame);

 private:
  SlotRecord& record(int k) { return context_.records[k]; }
  const SlotRecord& record(int k) const { return context_.records[k]; }

  // Scheduler.
  // True when bytes are still waiting that the ring had no room for.
  bool receive();
  void parse();
  void queue(int k);
  void continue_sending();
  void choose_next(bool all_slots);

  // Control frames.
  void on_control(std::uint8_t code, const std::uint8_t* payload, std::size_t length);
  void build_heartbeat();
  int session_state() const;

  // Send slots.
  void step_sender(SlotRecord& slot);
  bool start_next_file(SlotRecord& slot, FileHandle& file);
  void load_chunk(SlotRecord& slot, FileHandle file);
  void prepare_chunk(SlotRecord& slot);
  void build_chunk_header(SlotRecord& slot);
  void send_block(SlotRecord& slot, int map_byte);
  void on_answer(SlotRecord& slot, FrameType type, std::uint8_t sequence,
                 const std::uint8_t* payload, std::size_t length);
  bool same_file(const SlotRecord& slot, FileHandle file);
  void leave_file(SlotRecord& slot, FileHandle file, SlotStatus why);

  // Receive slots.
  void on_chunk_header(SlotRecord& slot, std::uint8_t sequence, const std::uint8_t* payload,
                       std::size_t length);
  void on_data(SlotRecord& slot, const std::uint8_t* frame);
  // Slot k's answer (no payload, or a map) built where frame_to_build says;
  // drop_answer withdraws one not yet on its way.
  void answer(int k, std::uint8_t control, std::span<const std::uint8_t> map);
  void drop_answer(int k);

  void write_status(const SlotRecord& slot, char* text) const;

  // Where slot k's next frame is built: its own buffer, or while that is
  // still going out, the deferred frame that follows it.
  std::uint8_t* frame_to_build(int k);
  int index_of(const SlotRecord& slot) const { return static_cast<int>(&slot - context_.records); }

  Context& context_;
  ContextFields& session_;
  const LinkPorts ports_;
};

// The blocks of a chunk of `bytes` as a map: the first `blocks` bits set.
void fill_map(std::uint8_t* map, std::uint32_t blocks);

}  // namespace comwire::link
