/*
 * Packs and unpacks the 32-bit word that announces each chunk, and keeps the per-chunk block
 * bitmaps. Bits 0-13 hold size/256 mod 16384 and bits 24-31 hold size mod 256. Files of 4 MiB or
 * more set bit 15, put the count of 4 MiB units in bits 16-23, and mark the last chunk with bit
 * 14; smaller files put the chunk number mod 256 in bits 16-23 instead. Maps are filled by map_of
 * and drained by take_first or clear.
 */
#include "tests/transfer_peer/chunks.h"

#include <algorithm>

namespace transfer_peer::chunks {

// Worked example, size 5000000: units 1, low bits 3147, top byte 64. size_of gives
// 3147*256+64+4194304 = 5000000. Chunk 152 is the last, because 153*32768 >= 5000000.
std::uint32_t header_word(std::uint64_t size, std::uint32_t chunk) {
  const auto units = static_cast<std::uint32_t>(size / kLargeUnit);
  std::uint32_t word = static_cast<std::uint32_t>((size / 256) % 16384) |
                       static_cast<std::uint32_t>(size % 256) << 24;
  if (units != 0) {
    word |= kLargeBit | (units & 0xFF) << 16;
    if ((std::uint64_t{chunk} + 1) * kChunk >= size) word |= kLastBit;
  } else {
    word |= (chunk % 256) << 16;
  }
  return word;
}

std::uint64_t size_of(std::uint32_t word) {
  std::uint64_t size = std::uint64_t{word & 0x3FFF} * 256 + (word >> 24);
  if (word & kLargeBit) size += std::uint64_t{(word >> 16) & 0xFF} * kLargeUnit;
  return size;
}

bool is_last(std::uint32_t word, std::uint32_t chunk) {
  if (word & kLargeBit) return (word & kLastBit) != 0;
  // Small files carry no last flag, so the end is worked out from the size. For size 40000, chunk
  // 1 is the last, since 2*32768 >= 40000.
  return (std::uint64_t{chunk} + 1) * kChunk >= size_of(word);
}

// Size 40000: chunk 1 holds 7232 bytes, and chunk 2 or any later one holds 0.
std::uint32_t bytes_in(std::uint64_t size, std::uint32_t chunk) {
  const std::uint64_t offset = std::uint64_t{chunk} * kChunk;
  if (size <= offset) return 0;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunk, size - offset));
}

Map map_of(std::uint32_t blocks) {
  Map map{};
  // Caps at 128 blocks. Three blocks give byte 0 = 0xE0.
  for (std::uint32_t b = 0; b < blocks && b < 128; ++b) map[b / 8] |= 0x80 >> (b % 8);
  return map;
}

bool empty(const Map& map) {
  return std::all_of(map.begin(), map.end(), [](std::uint8_t b) { return b == 0; });
}

// Scans from block 0 upward, so blocks go out in ascending order.
int take_first(Map& map) {
  for (int b = 0; b < 128; ++b) {
    if (map[b / 8] & (0x80 >> (b % 8))) {
      clear(map, b);
      return b;
    }
  }
  return -1;
}

void clear(Map& map, int block) {
  map[block / 8] = static_cast<std::uint8_t>(map[block / 8] & ~(0x80 >> (block % 8)));
}

Bytes header_payload(std::uint32_t word, const std::string& name) {
  Bytes p(16, 0);
  // The word is stored little-endian in bytes 0-3. The name is cut to 8 bytes and zero-padded, and
  // bytes 12-15 stay zero.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(word >> (8 * i));
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 8), p.begin() + 4);
  return p;
}

std::string name_in(const Bytes& payload) {
  std::string name;
  // Stops at the first zero or at byte 12, so a full 8-byte name needs no terminator.
  for (std::size_t i = 4; i < 12 && i < payload.size() && payload[i] != 0; ++i)
    name.push_back(static_cast<char>(payload[i]));
  return name;
}

}  // namespace transfer_peer::chunks
