// Little-endian reads that check their bounds: the only way this library
// looks at file bytes; and the writes the update side uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace peres::detail {

using Bytes = std::span<const std::uint8_t>;

// Sizes and marks of the structures both the reader and the writer use.
inline constexpr std::size_t kSectionHeaderSize = 40;
inline constexpr std::size_t kDirectoryHeaderSize = 16;  // a resource directory before its entries
inline constexpr std::size_t kDirectoryEntrySize = 8;
inline constexpr std::size_t kDataEntrySize = 16;
// In a directory entry: a name (not an id), or a directory (not a leaf).
inline constexpr std::uint32_t kHighBit = 0x80000000u;

// Names match with ASCII letters in either case, and sort upper-cased.
inline char16_t ascii_upper(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

// [offset, offset + size) lies inside `bytes` (no overflow in the sum).
inline bool fits(Bytes bytes, std::uint64_t offset, std::uint64_t size) {
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

inline std::optional<Bytes> slice(Bytes bytes, std::uint64_t offset, std::uint64_t size) {
  if (!fits(bytes, offset, size)) return std::nullopt;
  return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

// Unchecked: callers have checked with fits() first.
inline std::uint16_t u16_at(Bytes bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
inline std::uint32_t u32_at(Bytes bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

inline std::optional<std::uint16_t> u16(Bytes bytes, std::uint64_t offset) {
  if (!fits(bytes, offset, 2)) return std::nullopt;
  return u16_at(bytes, static_cast<std::size_t>(offset));
}
inline std::optional<std::uint32_t> u32(Bytes bytes, std::uint64_t offset) {
  if (!fits(bytes, offset, 4)) return std::nullopt;
  return u32_at(bytes, static_cast<std::size_t>(offset));
}

// Unchecked writes, for the update side, which sizes its buffers first.
inline void put_u16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}
inline void put_u32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace peres::detail
