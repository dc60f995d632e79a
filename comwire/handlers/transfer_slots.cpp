// The subroutines a transfer block polls: TviStat pumps the link and reports
// the session state, TviClk the time since the connection opened, TviSlot
// steps and reports a slot (and leaves its name, or the path of a file it
// left unsent, as the value), TviBuff and TviAck take a received chunk. Each
// works only while a login's block runs; slot numbers outside their range
// change nothing.
#include "addon/handler.h"
#include "comwire/handlers/handlers.h"
#include "comwire/handlers/transfer_ports.h"

namespace comwire {
namespace {

using addon::CallRecord;
namespace slot = addon::slot;

// The host took no result (no text buffer, or slot 95 refused the state).
constexpr std::int32_t kResultRefused = 11;
constexpr int kFirstReceiveSlot = link::kSlotsPerSide;
constexpr int kLastSlot = 2 * link::kSlotsPerSide - 1;

// The slot number of slot 42, when it lies in [first, kLastSlot].
bool read_slot(CallRecord& r, int first, int& k) {
  const std::int32_t n = r.services->call<slot::ReadIntegerArgument>(&r);
  if (n < first || n > kLastSlot) return false;
  k = n;
  return true;
}

}  // namespace

std::int32_t TviStat(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    link::Context* context = active_session();
    if (context == nullptr) return addon::kFailed;
    const int state = BoundLink(r, *context)->poll();
    if (r.services->call<slot::SetNumericResult>(&r, state, r.integer) == 0)
      return addon::raise_error(r, kResultRefused);
    return addon::kCompleted;
  });
}

std::int32_t TviClk(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    link::Context* context = active_session();
    if (context == nullptr) return addon::kFailed;
    char* text = r.services->call<slot::AppendText>(&r, 5u, '0');
    if (text == nullptr) return addon::raise_error(r, kResultRefused);
    BoundLink(r, *context)->elapsed(text);
    return addon::kCompleted;
  });
}

std::int32_t TviSlot(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    link::Context* context = active_session();
    int k = 0;
    if (context == nullptr || !read_slot(r, 0, k)) return addon::kFailed;
    char* text = r.services->call<slot::SetTextResult>(&r, link::kStatusTextBytes, 0);
    if (text == nullptr) return addon::raise_error(r, kResultRefused);
    BoundLink link(r, *context);
    link->step_slot(k, text);
    // The value: the path of a file the call left where it is (its open put
    // it there), else the slot's 8 name bytes, which the status text holds
    // at a place that moves with the numbers before them.
    if (text[1] != static_cast<char>(link::SlotStatus::kChanged) &&
        text[1] != static_cast<char>(link::SlotStatus::kSkipped)) {
      const auto name = link->name_of(k);
      r.value = reinterpret_cast<std::uint8_t*>(const_cast<char*>(name.data()));
      r.value_length = static_cast<std::uint32_t>(name.size());
    }
    return addon::kCompleted;
  });
}

std::int32_t TviBuff(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    link::Context* context = active_session();
    int k = 0;
    if (context == nullptr || !read_slot(r, kFirstReceiveSlot, k)) return addon::kFailed;
    const auto chunk = BoundLink(r, *context)->chunk_of(k);
    r.value = const_cast<std::uint8_t*>(chunk.data());
    r.value_length = static_cast<std::uint32_t>(chunk.size());
    return addon::kCompleted;
  });
}

std::int32_t TviAck(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    link::Context* context = active_session();
    int k = 0;
    if (context == nullptr || !read_slot(r, kFirstReceiveSlot, k)) return addon::kFailed;
    // Only a complete chunk: the sender removes a file once it is accepted.
    return BoundLink(r, *context)->accept(k) ? addon::kCompleted : addon::kFailed;
  });
}

}  // namespace comwire
