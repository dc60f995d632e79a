// Large working arrays are read and written at random; with ordinary pages
// every such access over many megabytes misses the address-translation
// cache as well as the data cache. Asking for huge pages behind a block
// (where the system offers them) saves most of those misses, and most of
// the page faults when the block is first touched.
#pragma once

#include <cstddef>

namespace platform {

// Blocks smaller than this gain nothing: a huge page covers 2 MiB.
inline constexpr std::size_t kHugePageWorthwhile = std::size_t{2} << 20;

// Asks for huge pages behind the whole pages of [block, block + size) when
// the block is large enough; best effort, nothing changes for the caller.
// Call it before the block is first written.
void prefer_huge_pages(void* block, std::size_t size) noexcept;

}  // namespace platform
