// The substitute host runtime: loads add-on libraries the way the product's
// host does and serves the host-services vector for real (POSIX files, a
// memory ledger, the call's byte streams, nested script blocks).
//
//   host::Host host;
//   host.load("build/lib/blockio32a.so");
//   auto out = host.call("Bwt2Pack").value(bytes).run();
//
// One Host at a time per process: the services are plain functions and find
// their host through a process-wide pointer, as the real host's do.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "addon/abi.h"
#include "addon/linkage.h"
#include "addon/services.h"
#include "host/file_table.h"
#include "host/memory_ledger.h"

namespace host {

using Bytes = std::vector<std::uint8_t>;

class Host;
class ActiveCall;
class CallBuilder;
struct CallInputs;
struct CallOutcome;
void collect_call_results(ActiveCall& call, CallOutcome& outcome);

// Takes a call's results as they come instead of the outcome keeping copies:
// emitted bytes in large pieces, each handed-over buffer whole, in the order
// produced (what CallOutcome::out would hold).
class ResultSink {
 public:
  virtual ~ResultSink() = default;
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

// What one call did, as the host saw it.
struct CallOutcome {
  std::int32_t status = 0;
  std::vector<std::int32_t> errors;      // codes passed to slots 41 and 92, in order
  std::vector<std::string> file_errors;  // names passed to slot 40, in order
  std::vector<std::int32_t> numeric;     // values passed to slot 95, in order
  std::vector<Bytes> handoffs;           // buffers handed over (slot 143, hand-off function)
  std::size_t handoff_count = 0;         // how many, also when a sink took them
  Bytes emitted;                         // bytes emitted through slot 68
  Bytes out;                  // emitted bytes and handed-over buffers, in the order produced
  std::int32_t integer = 0;   // offset 40 after the call
  std::int32_t integer2 = 0;  // offset 44 after the call
  Bytes value;                // the current value after the call (handlers may rewrite it)
  std::optional<addon::BufferDescriptor> buffer_after;  // the caller's buffer descriptor
  Bytes buffer_bytes;                                   // and its bytes after the call
  std::size_t leaked = 0;                  // bytes taken during the call and not given back
  std::vector<std::string> memory_faults;  // releases with the wrong slot or size, unknown blocks
  std::optional<std::string> text;         // the text result, when one was given or made
  std::vector<std::uint32_t> handles;      // handle objects the call created, in order
  std::optional<std::array<std::int32_t, 4>> stream;  // stream-block fields 0, 4, 16, 48 if written
};

// The call being served; a block run by slot 143 or the hand-off function
// receives it and may call further subroutines (nested, same thread).
class ActiveCall {
 public:
  ActiveCall(Host& host, CallInputs& inputs, CallOutcome& outcome);
  ActiveCall(const ActiveCall&) = delete;
  ActiveCall& operator=(const ActiveCall&) = delete;

  addon::CallRecord& record() { return record_; }
  Host& host() { return host_; }
  const CallInputs& inputs() const { return inputs_; }
  CallOutcome& outcome() { return outcome_; }
  // The buffer offset 128 describes at this moment (empty when null).
  Bytes current_buffer() const;
  // Slot 67: the next byte of the input stream, end of stream, or failure.
  // Inline with emit(): both run once per byte of a stream.
  std::int32_t next_stream_byte();
  // A nested call of any loaded library's subroutine.
  CallBuilder nested(std::string_view name);

 private:
  friend class Host;
  friend struct ServiceAccess;
  friend struct CallServiceAccess;
  friend void collect_call_results(ActiveCall&, CallOutcome&);

  void emit(std::uint8_t byte);
  // Emitted bytes reach a sink in pieces of this size.
  static constexpr std::size_t kEmittedPiece = std::size_t{1} << 20;
  // Records the buffer offset 128 describes as handed over.
  void hand_over();
  void flush_emitted();

  addon::CallRecord record_{};
  Host& host_;
  CallInputs& inputs_;
  CallOutcome& outcome_;
  std::size_t stream_position_ = 0;
  std::unique_ptr<addon::HostContext> context_;
  addon::BufferDescriptor caller_buffer_{};
  Bytes value_storage_;
  Bytes buffer_storage_;
  std::string further_storage_;
  // What the call record points at besides the buffers.
  addon::TextResult text_{};
  std::vector<char> text_storage_;
  std::uint32_t text_capacity_ = 0;
  bool text_made_ = false;
  std::unique_ptr<addon::StreamBlock> stream_block_;
  std::unique_ptr<addon::HostWindowRecord> window_;
  std::array<std::uint8_t, 64> owner_{};
  Bytes emitted_pending_;  // emitted bytes not yet given to the sink
};

// Runs during slot 143 or the hand-off function; returns the status the host
// leaves at offset 32. The default records the buffer and returns 0.
using Block = std::function<std::int32_t(ActiveCall&)>;

struct CallInputs {
  std::optional<Bytes> value;                     // current value; absent: length 0, null pointer
  std::int32_t integer = 0;                       // offset 40
  Bytes stream;                                   // input stream of slot 67, then end of stream
  std::optional<std::size_t> stream_fails_after;  // slot 67 fails after this many bytes
  std::optional<Bytes> buffer;                    // current buffer (offset 128)
  std::uint32_t buffer_capacity = 0;              // at least the buffer's size
  std::uint32_t buffer_position = 0;
  std::optional<std::string> further;  // offsets 24/28
  Block on_result;                     // slot 143
  Block on_hand_off;                   // hand-off function at offset 4164 of the offset-96 object
  // The text result at offset 8: its initial text and capacity, or none.
  std::optional<std::string> text;
  std::uint32_t text_capacity = 256;
  bool no_text = false;
  std::int32_t argument_integer = 0;  // what slot 42 reads
  std::uint32_t second = 0;           // offset 16 (a handle for TcpSpec)
  // The host list at offset 60: a name the host keeps it under for the
  // whole run, and its entries the first time the name is used.
  std::optional<std::string> list;
  std::vector<std::string> list_entries;
  std::uintptr_t window = 0;  // the window handle in the window record
  bool no_window = false;
  bool no_stream_block = false;
  // Where the results go as they come; the outcome then keeps no emitted
  // bytes, out, handoffs (only their count) or value.
  ResultSink* sink = nullptr;
  // With a sink: keep a copy of the value after the call all the same (for a
  // caller that writes it out).
  bool keep_value = false;
};

inline std::int32_t ActiveCall::next_stream_byte() {
  if (inputs_.stream_fails_after && stream_position_ >= *inputs_.stream_fails_after) return -1;
  if (stream_position_ >= inputs_.stream.size()) return addon::kEndOfStream;
  return inputs_.stream[stream_position_++];
}

inline void ActiveCall::emit(std::uint8_t byte) {
  if (inputs_.sink == nullptr) {
    outcome_.emitted.push_back(byte);
    outcome_.out.push_back(byte);
    return;
  }
  if (emitted_pending_.capacity() == 0) emitted_pending_.reserve(kEmittedPiece);
  emitted_pending_.push_back(byte);
  if (emitted_pending_.size() == kEmittedPiece) flush_emitted();
}

class CallBuilder {
 public:
  CallBuilder(Host& host, std::uint32_t number) : host_(host), number_(number) {}
  CallBuilder& value(Bytes bytes);
  CallBuilder& value(std::string_view text);
  CallBuilder& integer(std::int32_t n);
  CallBuilder& stream(Bytes bytes);
  CallBuilder& stream_fails_after(std::size_t bytes);
  CallBuilder& buffer(Bytes bytes, std::uint32_t capacity = 0);
  CallBuilder& empty_buffer(std::uint32_t capacity);
  CallBuilder& buffer_position(std::uint32_t position);
  CallBuilder& further(std::string text);
  CallBuilder& on_result(Block block);
  CallBuilder& on_hand_off(Block block);
  CallBuilder& text(std::string initial, std::uint32_t capacity = 256);
  CallBuilder& text_capacity(std::uint32_t capacity);
  CallBuilder& no_text();
  CallBuilder& argument_integer(std::int32_t n);
  CallBuilder& second(std::uint32_t handle);
  CallBuilder& list(std::string name, std::vector<std::string> entries);
  CallBuilder& window(std::uintptr_t handle);
  CallBuilder& no_stream_block();
  CallBuilder& sink(ResultSink& sink);
  CallOutcome run();

 private:
  Host& host_;
  std::uint32_t number_;
  CallInputs inputs_;
};

class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Subroutine {
  std::string name;
  std::uint32_t number;
  addon::Handler handler;
  std::string library;
};

// Service faults a test can ask for.
struct FaultPlan {
  std::optional<int> fail_read_after;     // slot 13 fails once this many reads succeeded
  std::optional<int> fail_allocation_at;  // the n-th use (from 1) of slots 25/27/34/147 fails
  bool text_refused = false;              // slots 90 and 96 give null
  bool numeric_refused = false;           // slot 95 takes nothing and gives 0
};

// A handle object of slots 81, 83 and 84.
struct HandleObject {
  std::int32_t kind = 0;
  std::vector<std::uint8_t> payload;
  const void* creator = nullptr;  // the ActiveCall that made it
};

// A host list of slots 60 and 61; entries keep their addresses.
struct HostListData {
  std::vector<std::unique_ptr<std::string>> entries;
};

struct HostOptions {
  // Fill blocks with undefined contents with a pattern (see MemoryLedger):
  // tests and fuzz targets ask for it, a plain run does not pay for it.
  bool poison = false;
};

class Host {
 public:
  explicit Host(HostOptions options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Loads an add-on library; throws LoadError with a message that names the
  // path and the fault.
  void load(const std::string& path);

  bool offers(std::string_view name) const;
  std::optional<std::uint32_t> number_of(std::string_view name) const;
  const std::map<std::uint32_t, Subroutine>& subroutines() const { return subroutines_; }

  CallBuilder call(std::string_view name);  // throws std::out_of_range for an unknown name
  CallBuilder call(std::uint32_t number) { return CallBuilder(*this, number); }
  CallOutcome run(std::uint32_t number, CallInputs inputs);

  const addon::ServiceVector& services() const { return services_; }
  addon::HostData& data() { return data_; }
  MemoryLedger& ledger() { return ledger_; }
  FileTable& files() { return files_; }
  FaultPlan& faults() { return faults_; }
  // Slot 3's clock: wrapping milliseconds; tests may replace it.
  void set_clock(std::function<std::uint32_t()> clock) { clock_ = std::move(clock); }
  std::uint32_t now_ms() const { return clock_(); }
  // Handle objects alive now, by handle.
  std::map<std::uint32_t, HandleObject>& handle_objects() { return handle_objects_; }
  // The list kept under `name`, created with `entries` the first time.
  HostListData& list(const std::string& name, const std::vector<std::string>& entries);
  bool knows_list(const HostListData* list) const;

 private:
  friend struct ServiceAccess;
  friend struct CallServiceAccess;
  friend class ActiveCall;
  friend void collect_call_results(ActiveCall&, CallOutcome&);

  addon::ServiceVector services_{};
  addon::HostData data_{};
  std::uint8_t char_class_[256]{};
  MemoryLedger ledger_;
  FileTable files_;
  FaultPlan faults_;
  int reads_served_ = 0;
  int allocations_served_ = 0;
  std::function<std::uint32_t()> clock_;
  std::map<std::uint32_t, HandleObject> handle_objects_;
  std::uint32_t next_handle_ = 1;
  std::map<std::string, std::unique_ptr<HostListData>> lists_;
  std::map<std::uint32_t, Subroutine> subroutines_;
  std::map<std::string, std::uint32_t, std::less<>> numbers_by_name_;
  std::vector<ActiveCall*> active_;
};

}  // namespace host
