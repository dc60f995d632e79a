/*
 * Maps the host's three allocation slots onto one allocate and release pair chosen by HostHeap,
 * and builds a polymorphic memory resource on top of it. host_allocate picks slot 27, 34 or 25 by
 * heap, then passes the result, null or not, with its size to platform::prefer_huge_pages.
 * host_release must be given the heap the block came from, so that the matching release slot gets
 * it.
 */
#include "addon/handler.h"

#include <cstddef>
#include <cstdint>

#include "platform/huge_pages.h"

namespace addon {

void* host_allocate(const ServiceVector& services, HostHeap heap, std::size_t size) noexcept {
  // The allocation slots take a 32-bit size, so a larger request returns null instead of asking
  // for a truncated size.
  if (size > UINT32_MAX) return nullptr;
  const auto n = static_cast<std::uint32_t>(size);
  void* block = nullptr;
  switch (heap) {
    case HostHeap::kWorking:
      block = services.call<slot::Allocate>(n);
      break;
    case HostHeap::kBlock:
      block = services.call<slot::AllocateBlock>(n);
      break;
    case HostHeap::kZeroed:
      block = services.call<slot::AllocateZeroed>(n);
      break;
  }
  // Our large blocks are the transform's arrays, walked at random.
  platform::prefer_huge_pages(block, size);
  return block;
}

void host_release(const ServiceVector& services, HostHeap heap, void* block,
                  std::size_t size) noexcept {
  // Blocks from slot 27 go to Free (23), which takes no size; blocks from 34 and 25 both go to the
  // sized Release (35).
  if (heap == HostHeap::kWorking)
    services.call<slot::Free>(block);
  else
    services.call<slot::Release>(block, static_cast<std::uint32_t>(size));
}

void* HostMemoryResource::do_allocate(std::size_t bytes, std::size_t alignment) {
  // The host's blocks are aligned like malloc's; nothing here needs more.
  if (alignment > alignof(std::max_align_t)) throw std::bad_alloc();
  // A zero-byte request still asks the host for one byte, and do_deallocate rounds the same way so
  // slot 35 gets back the size it handed out.
  void* block = host_allocate(services_, heap_, bytes == 0 ? 1 : bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void HostMemoryResource::do_deallocate(void* block, std::size_t bytes, std::size_t) {
  host_release(services_, heap_, block, bytes == 0 ? 1 : bytes);
}

}  // namespace addon
