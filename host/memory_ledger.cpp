/*
 * Serves host memory from the C heap and keeps a ledger: each block is recorded with its heap and
 * requested size, and outstanding_ sums the sizes not yet released. release() checks a block
 * against the ledger and appends a message to faults_ for an unknown block, a slot that does not
 * release its heap, or a differing size, rather than stopping. A pending failure count makes the
 * next allocations return null, and the destructor frees whatever is left.
 */
#include "host/memory_ledger.h"

#include <cstdlib>
#include <cstring>

#include "platform/huge_pages.h"

namespace host {
namespace {

// Slot 23 frees working blocks, slot 35 frees block and zeroed ones, and slot 148 frees result
// blocks.
bool slot_releases(ReleaseSlot slot, Heap heap) {
  switch (slot) {
    case ReleaseSlot::kFree:
      return heap == Heap::kWorking;
    case ReleaseSlot::kRelease:
      return heap == Heap::kBlock || heap == Heap::kZeroed;
    case ReleaseSlot::kReleaseResult:
      return heap == Heap::kResult;
  }
  return false;
}

const char* slot_name(ReleaseSlot slot) {
  switch (slot) {
    case ReleaseSlot::kFree:
      return "slot 23";
    case ReleaseSlot::kRelease:
      return "slot 35";
    case ReleaseSlot::kReleaseResult:
      return "slot 148";
  }
  return "?";
}

}  // namespace

const char* heap_name(Heap heap) {
  switch (heap) {
    case Heap::kWorking:
      return "slot 27";
    case Heap::kBlock:
      return "slot 34";
    case Heap::kZeroed:
      return "slot 25";
    case Heap::kResult:
      return "slot 147";
  }
  return "?";
}

MemoryLedger::~MemoryLedger() {
  for (auto& [block, entry] : blocks_) std::free(block);
}

void* MemoryLedger::allocate(Heap heap, std::size_t size) {
  if (failures_pending_ > 0) {
    --failures_pending_;
    return nullptr;
  }
  // A zero-byte request still gets a distinct one-byte block, but the ledger records size 0, so
  // outstanding_ does not change.
  const std::size_t bytes = size == 0 ? 1 : size;
  // calloc takes large blocks straight from fresh, already zero pages.
  const bool zeroed = heap == Heap::kZeroed || heap == Heap::kResult;
  void* block = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
  if (block == nullptr) return nullptr;
  platform::prefer_huge_pages(block, bytes);
  // Only blocks with undefined contents are filled; zeroed and result blocks must read as zero.
  if (!zeroed && poison_) std::memset(block, 0xA5, bytes);
  blocks_[block] = {heap, size};
  outstanding_ += size;
  return block;
}

void MemoryLedger::release(void* block, ReleaseSlot slot, std::optional<std::size_t> size) {
  if (block == nullptr) return;
  const auto it = blocks_.find(block);
  // An unknown block is reported and not freed.
  if (it == blocks_.end()) {
    faults_.push_back(std::string(slot_name(slot)) + " released a block the host never gave out");
    return;
  }
  const Entry entry = it->second;
  // A wrong slot or size is reported, but the block is still freed and leaves the ledger.
  if (!slot_releases(slot, entry.heap))
    faults_.push_back(std::string(slot_name(slot)) + " released a block from " +
                      heap_name(entry.heap));
  if (size && *size != entry.size)
    faults_.push_back(std::string(slot_name(slot)) + " released " + std::to_string(*size) +
                      " bytes of a block of " + std::to_string(entry.size));
  outstanding_ -= entry.size;
  blocks_.erase(it);
  std::free(block);
}

}  // namespace host
