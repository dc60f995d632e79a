// Large working arrays are read and written at random; with ordinary pages
// every such access over many megabytes misses the address-translation
// cache as well as the data cache. Asking for huge pages behind a block
// (where the system offers them) saves most of those misses, and most of
// the page faults when the block is first touched.
#pragma once

#include <cstddef>
#include <memory_resource>

namespace platform {

// Blocks smaller than this gain nothing: a huge page covers 2 MiB.
inline constexpr std::size_t kHugePageWorthwhile = std::size_t{2} << 20;

// Asks for huge pages behind the whole pages of [block, block + size) when
// the block is large enough; best effort, nothing changes for the caller.
// Call it before the block is first written.
void prefer_huge_pages(void* block, std::size_t size) noexcept;

// Ordinary heap memory with huge pages behind its large blocks, for a
// program's own working arrays.
class HugePageMemory final : public std::pmr::memory_resource {
 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    void* block = std::pmr::new_delete_resource()->allocate(bytes, alignment);
    prefer_huge_pages(block, bytes);
    return block;
  }
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
    std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

}  // namespace platform
