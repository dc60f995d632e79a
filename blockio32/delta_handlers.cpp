// CpioGen and CpioApply: file deltas between a reference and a target.
#include <cerrno>

#include "addon/handler.h"
#include "blockio32/emitted_bytes.h"
#include "blockio32/file_delta.h"
#include "blockio32/handlers.h"

namespace blockio {
namespace {

using addon::CallRecord;

// The delta comes in byte by byte through slot 67.
class ArgumentBytes final : public DeltaSource {
 public:
  // Holds a reference to the record, so an ArgumentBytes must not outlive the call it reads from.
  explicit ArgumentBytes(CallRecord& record) : record_(record) {}
  // Passes on the slot's result unchanged: apply_delta reads 0 to 255 as a delta byte, anything
  // above 255 as the delta's end and a negative value as a failed stream.
  std::int32_t next_byte() override {
    return record_.services->call<addon::slot::NextArgumentByte>(&record_);
  }

 private:
  CallRecord& record_;
};

// A descriptor with no data gives an empty span, so either delta function sees a zero-length file;
// otherwise the span covers `length` bytes from the start of `data`, whatever `position` holds.
std::span<const std::uint8_t> described_bytes(const addon::BufferDescriptor& buffer) {
  if (buffer.data == nullptr) return {};
  return {buffer.data, buffer.length};
}

// Only called for a status other than kComplete; kComplete falls through to 0.
std::int32_t error_code(DeltaStatus status) {
  switch (status) {
    case DeltaStatus::kComplete:
      break;
    case DeltaStatus::kStreamFailed:
      return addon::error::kStreamFailed;
    case DeltaStatus::kBeforeReference:
      return addon::error::kBeforeReference;
    case DeltaStatus::kBeyondBounds:
      return addon::error::kBeyondBounds;
  }
  return 0;
}

// CpioApply reports its failures with slot 92 and leaves the script a
// status of 0.
std::int32_t apply_failed(CallRecord& record, std::int32_t code) {
  // The error goes out through the report, not the return value, which is why the status is forced
  // to 0 afterwards.
  addon::report_error(record, code);
  record.status = 0;
  return record.status;
}

}  // namespace

// The value is the reference and the current buffer the target; the delta leaves byte by byte
// through EmittedBytes while it is generated, and working memory comes from the host's zeroed
// heap.
std::int32_t CpioGen(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    if (r.buffer == nullptr) return addon::raise_error(r, addon::error::kNoBuffer);
    const auto reference = addon::value_bytes(r);
    // With an empty reference no copy operation could be produced, so the call is refused before
    // any memory is taken.
    if (reference.empty()) return addon::raise_error(r, addon::error::kValueEmpty);
    addon::HostMemoryResource memory(*r.services, addon::HostHeap::kZeroed);
    EmittedBytes sink(r);
    generate_delta(reference, described_bytes(*r.buffer), sink, &memory);
    return addon::kCompleted;
  });
}

std::int32_t CpioApply(CallRecord* record) {
  return addon::guarded(record, [](CallRecord& r) {
    if (r.buffer == nullptr) return addon::raise_error(r, addon::error::kNoBuffer);
    // The integer is read as unsigned: -1 would ask for 4,294,967,295 bytes and then fail the
    // allocation below rather than the zero check.
    const auto size = static_cast<std::uint32_t>(r.integer);
    if (size == 0) return apply_failed(r, addon::error::kNoOutputSize);
    const addon::HostBlock output(*r.services, addon::HostHeap::kWorking, size);
    if (!output) return apply_failed(r, addon::error::kSystemBase + ENOMEM);

    addon::BufferDescriptor& reference = *r.buffer;
    // The reference position is carried in the buffer's `position` and written back on every path,
    // so a failed delta leaves it wherever its last operation moved it.
    std::uint32_t position = reference.position;
    ArgumentBytes delta(r);
    const DeltaApplied applied =
        apply_delta(described_bytes(reference), position, delta, {output.data(), size});
    reference.position = position;
    // A failed delta's partial output never reaches the script.
    if (applied.status != DeltaStatus::kComplete)
      return apply_failed(r, error_code(applied.status));

    // Describes the output block, reporting only the bytes the delta actually produced as its
    // length, which may be fewer than `size`.
    addon::BufferDescriptor produced{output.data(), size, 0,
                                     static_cast<std::uint32_t>(applied.produced)};
    // Declared after `output`, so the scope is destroyed first and the script's view of the block
    // ends before the block is released.
    addon::CurrentBufferScope scope(r, produced);
    return scope.run_with_result();
  });
}

}  // namespace blockio
