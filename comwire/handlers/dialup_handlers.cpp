// RasPhBook and RasConnect: the call record and the host services around
// the dial-up core.
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "addon/handler.h"
#include "comwire/dialup/dialup.h"
#include "comwire/handlers/handlers.h"
#include "comwire/handlers/state.h"

namespace comwire {
namespace {

using addon::CallRecord;
namespace slot = addon::slot;

// Bytes within their length, up to the first NUL.
std::string_view bounded(const void* data, std::uint32_t length) {
  // Null gives an empty view; otherwise the view ends at the first NUL or after length bytes.
  if (data == nullptr) return {};
  const auto* p = static_cast<const char*>(data);
  return std::string_view(p, strnlen(p, length));
}

dialup::Memory host_memory(const CallRecord& r) {
  // Both calls copy the services pointer, so it must stay valid for as long as the Memory is used.
  const addon::ServiceVector* s = r.services;
  return {[s](std::uint32_t n) { return s->call<slot::Allocate>(n); },
          [s](void* block) { s->call<slot::Free>(block); }};
}

dialup::Timing system_timing() {
  return {[] {
            timespec t{};
            ::clock_gettime(CLOCK_MONOTONIC, &t);
            // Milliseconds cut to 32 bits wrap after about 49.7 days; connect compares differences
            // only.
            return static_cast<std::uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
          },
          [](std::uint32_t ms) {
            timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
            // When interrupted, nanosleep leaves the unslept time in t, so the loop sleeps only
            // what remains.
            while (::nanosleep(&t, &t) != 0) {
            }
          }};
}

}  // namespace

std::int32_t RasPhBook(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    const std::string_view number = bounded(r.value, r.value_length);
    const std::string_view area = bounded(r.further_pointer, r.further_length);
    // value holds the local number and further_pointer the area code; only a nonzero failure
    // becomes the numeric result, and the call completes either way.
    if (const std::uint32_t failure = dialup::write_entry(number, area, host_memory(r)))
      r.services->call<slot::SetNumericResult>(&r, static_cast<std::int32_t>(failure), 0);
    return addon::kCompleted;
  });
}

std::int32_t RasConnect(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    dialup::ConnectCalls calls;
    if (r.window_context != nullptr) calls.owner_window = r.window_context->window;
    // Captures r by reference, which holds because connect returns before the guarded call does.
    calls.run_block = [&r] {
      r.services->call<slot::RunWithResult>(&r);
      return r.status;
    };
    // At most capacity - 1 characters and their NUL; nothing without room.
    calls.failure_text = [&r](std::string_view text) {
      r.status = 0;
      if (r.text == nullptr || r.text->text == nullptr) return;
      const std::uint32_t capacity = r.services->call<slot::TextCapacity>(&r);
      if (capacity == 0) return;
      // Capacity 1 leaves only the NUL; capacity 5 with a 40-character text keeps 4.
      const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
      std::memcpy(r.text->text, text.data(), n);
      r.text->text[n] = '\0';
      r.text->length = static_cast<std::uint32_t>(n);
    };
    return dialup::connect(calls, system_timing(), host_memory(r));
  });
}

}  // namespace comwire
