// One subroutine call through the substitute host: what goes into it, what
// came out of it, the call while it is being served, and the builder that
// puts a call together.
//
//   auto out = host.call("Bwt2Pack").value(bytes).run();
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addon/abi.h"

namespace host {

using Bytes = std::vector<std::uint8_t>;

class Host;
class ActiveCall;
class CallBuilder;
struct CallState;

// Takes a call's results as they come instead of the outcome keeping copies:
// emitted bytes in large pieces, each handed-over buffer whole, in the order
// produced (what CallOutcome::out would hold).
class ResultSink {
 public:
  virtual ~ResultSink() = default;
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

// A message a host window received (host/host_windows.h).
struct WindowEvent {
  std::string window;   // the host window's name
  std::string message;  // "WM_COMMAND", "WM_SYSCOMMAND" or "WM_NOTIFY"
  std::uint64_t wparam = 0;
  std::int64_t lparam = 0;
  std::uint32_t code = 0;  // WM_NOTIFY: the notification code
  std::uint32_t from = 0;  // and the sender
};

// What one call did, as the host saw it.
struct CallOutcome {
  std::int32_t status = 0;
  std::vector<std::int32_t> errors;      // codes passed to slots 41 and 92, in order
  std::vector<std::string> file_errors;  // names passed to slot 40, in order
  std::vector<bool> file_error_null;     // for each: the name was null
  std::vector<std::int32_t> numeric;     // values passed to slot 95, in order
  std::vector<Bytes> handoffs;           // buffers handed over (slot 143, hand-off function)
  std::size_t handoff_count = 0;         // how many, also when a sink took them
  Bytes emitted;                         // bytes emitted through slot 68
  Bytes out;                    // emitted bytes and handed-over buffers, in the order produced
  std::int32_t integer = 0;     // offset 40 after the call
  std::int32_t integer2 = 0;    // offset 44 after the call
  Bytes value;                  // the current value after the call (handlers may rewrite it)
  bool value_replaced = false;  // the handler pointed the record at a value of its own
  std::optional<addon::BufferDescriptor> buffer_after;  // the caller's buffer descriptor
  Bytes buffer_bytes;                                   // and its bytes after the call
  std::size_t leaked = 0;                  // bytes taken during the call and not given back
  std::vector<std::string> memory_faults;  // releases with the wrong slot or size, unknown blocks
  std::optional<std::string> text;         // the text result, when one was given or made
  std::vector<std::uint32_t> handles;      // handle objects the call created, in order
  std::optional<std::array<std::int32_t, 4>> stream;  // stream-block fields 0, 4, 16, 48 if written
  std::vector<std::int32_t> selectors;                // slot 95's selectors, beside `numeric`
  std::vector<std::pair<std::int32_t, std::int32_t>> stored;  // slot 99: (value, integer), in order
  std::vector<WindowEvent> events;  // what the host windows received during the call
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
  Block on_hand_off;                   // the hand-off function of the host context (offset 96)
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
  // A host window record instead of the call's own (a script's window).
  addon::HostWindowRecord* host_window = nullptr;
  bool no_window = false;
  bool no_stream_block = false;
  // Where the results go as they come; the outcome then keeps no emitted
  // bytes, out, handoffs (only their count) or value.
  ResultSink* sink = nullptr;
  // With a sink: keep a copy of the value after the call all the same (for a
  // caller that writes it out).
  bool keep_value = false;
  // The handler to run instead of the one the number names now (a call by
  // qualified name, "framewin.SbOpen").
  addon::Handler handler = nullptr;
};

// The call being served, as a block sees it: a block run by slot 143 or the
// hand-off function receives it and may call further subroutines (nested,
// same thread).
class ActiveCall {
 public:
  explicit ActiveCall(CallState& state) : state_(state) {}
  ActiveCall(const ActiveCall&) = delete;
  ActiveCall& operator=(const ActiveCall&) = delete;

  addon::CallRecord& record();
  Host& host();
  const CallInputs& inputs() const;
  CallOutcome& outcome();
  // The buffer offset 128 describes at this moment (empty when null).
  Bytes current_buffer() const;
  // A nested call of any loaded library's subroutine.
  CallBuilder nested(std::string_view name);

 private:
  CallState& state_;
};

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
  CallBuilder& handler(addon::Handler handler);
  CallOutcome run();

 private:
  Host& host_;
  std::uint32_t number_;
  CallInputs inputs_;
};

}  // namespace host
