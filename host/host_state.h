// Inside the host: the state of the host and of each call being served, as
// the services see it. Only the host's own sources include this header.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addon/abi.h"
#include "addon/services.h"
#include "host/call.h"
#include "host/fault_plan.h"
#include "host/file_table.h"
#include "host/host.h"
#include "host/host_windows.h"
#include "host/memory_ledger.h"

namespace host {

struct HostState;

// One call while it runs: the record the handler holds and everything the
// record points at.
struct CallState {
  CallState(HostState& host, CallInputs& inputs, CallOutcome& outcome);
  CallState(const CallState&) = delete;
  CallState& operator=(const CallState&) = delete;

  // Slot 67: the next byte of the input stream, end of stream, or failure.
  // Inline with emit(): both run once per byte of a stream.
  std::int32_t next_stream_byte();
  void emit(std::uint8_t byte);
  // Records the buffer offset 128 describes as handed over.
  void hand_over();
  void flush_emitted();
  Bytes current_buffer() const;
  // The text result, stream block and handle objects the call left, into
  // the outcome; handle objects it did not release go now.
  void collect_results();

  // Emitted bytes reach a sink in pieces of this size.
  static constexpr std::size_t kEmittedPiece = std::size_t{1} << 20;

  HostState& host;
  CallInputs& inputs;
  CallOutcome& outcome;
  ActiveCall view{*this};  // what a block is given
  addon::CallRecord record{};
  std::size_t stream_position = 0;
  std::unique_ptr<addon::HostContext> context;
  addon::BufferDescriptor caller_buffer{};
  // The value and further argument with one writable byte after each.
  Bytes value_storage;
  Bytes buffer_storage;
  std::vector<char> further_storage;
  // What the call record points at besides the buffers.
  addon::TextResult text{};
  std::vector<char> text_storage;
  std::uint32_t text_capacity = 0;
  bool text_made = false;
  std::unique_ptr<addon::StreamBlock> stream_block;
  std::unique_ptr<addon::HostWindowRecord> window;
  std::array<std::uint8_t, 64> owner{};
  Bytes emitted_pending;  // emitted bytes not yet given to the sink
};

// Everything a Host owns; the services reach it through served().
struct HostState {
  HostState(Host& owner, const HostOptions& options);

  // The call a record belongs to; aborts for a record the host did not issue.
  CallState& call_of(const addon::CallRecord* record);
  // Counts one use of an allocation slot; true when the plan fails this one.
  bool allocation_refused();

  Host& owner;
  addon::ServiceVector services{};
  addon::HostData data{};
  std::uint8_t char_class[256]{};
  MemoryLedger ledger;
  FileTable files;
  FaultPlan faults;
  int reads_served = 0;
  int allocations_served = 0;
  std::function<std::uint32_t()> clock;
  std::map<std::uint32_t, HandleObject> handle_objects;
  std::uint32_t next_handle = 1;
  std::map<std::string, std::unique_ptr<HostListData>> lists;
  std::map<std::uint32_t, Subroutine> subroutines;
  std::map<std::string, std::uint32_t, std::less<>> numbers_by_name;
  // Every library's own subroutines by name, under the library's file name
  // without directory and ".so".
  std::map<std::string, std::map<std::string, Subroutine, std::less<>>, std::less<>> libraries;
  std::vector<CallState*> active;  // innermost last
  // The overwritten values of the calls that ended during the outermost
  // call: a pointer a library kept into one reads the overwrite, not freed
  // memory, until the outermost call ends.
  std::vector<Bytes> spent_values;
  std::vector<std::vector<char>> spent_further;
  HostWindows windows;
};

// The host whose services are installed (one at a time per process).
HostState& served();

// Fills every slot the add-on libraries call with the services of `state`,
// and takes them away again.
void install_services(HostState& state);
void uninstall_services(HostState& state);
// The services of slots 1, 3, 7, 28, 42, 45, 46, 47, 60, 61, 81, 83, 84, 90,
// 96, 98 and 99
// (call_services.cpp); install_services() installs them too.
void install_call_services(addon::ServiceVector& services);
// One number at a cursor (blanks, sign, decimal or 0x hexadecimal), as
// slot 46 reads it: wraps at 32 bits; without a digit it takes nothing and
// gives 0.
std::uint32_t read_cursor_number(addon::TextCursor& cursor);
// The hand-off function the host context at offset 96 carries.
std::int32_t hand_off(addon::CallRecord* record);

inline std::int32_t CallState::next_stream_byte() {
  if (inputs.stream_fails_after && stream_position >= *inputs.stream_fails_after) return -1;
  if (stream_position >= inputs.stream.size()) return addon::kEndOfStream;
  return inputs.stream[stream_position++];
}

inline void CallState::emit(std::uint8_t byte) {
  if (inputs.sink == nullptr) {
    outcome.emitted.push_back(byte);
    outcome.out.push_back(byte);
    return;
  }
  if (emitted_pending.capacity() == 0) emitted_pending.reserve(kEmittedPiece);
  emitted_pending.push_back(byte);
  if (emitted_pending.size() == kEmittedPiece) flush_emitted();
}

}  // namespace host
