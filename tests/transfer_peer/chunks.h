// How a file is cut for the link: chunks of 32768 bytes, each in up to 128
// blocks of 256, announced by a header word that carries the file's size.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tests/transfer_peer/wire.h"

namespace transfer_peer::chunks {

inline constexpr std::uint32_t kChunk = 32768;
inline constexpr std::uint32_t kLargeUnit = 4194304;  // 4 MiB
inline constexpr std::uint32_t kLastBit = 1u << 14;
inline constexpr std::uint32_t kLargeBit = 1u << 15;
// Bits 16-23 count large-file units: this is the largest size a word holds.
inline constexpr std::uint64_t kLargest = (std::uint64_t{1} << 30) - 1;

// One bit per block, the most significant bit of byte 0 first.
using Map = std::array<std::uint8_t, 16>;

// The word announcing chunk `chunk` of a file of `size` bytes.
std::uint32_t header_word(std::uint64_t size, std::uint32_t chunk);
std::uint64_t size_of(std::uint32_t word);
// Whether `chunk` is the file's last, as a receiver that counts its chunks
// decides it.
bool is_last(std::uint32_t word, std::uint32_t chunk);

std::uint32_t bytes_in(std::uint64_t size, std::uint32_t chunk);
inline std::uint32_t blocks_in(std::uint32_t bytes) { return (bytes + 255) / 256; }
Map map_of(std::uint32_t blocks);
bool empty(const Map& map);
// The first block still set, cleared; -1 when none.
int take_first(Map& map);
void clear(Map& map, int block);

// The header frame's payload: the word, the name's 8 bytes, 4 spare bytes.
Bytes header_payload(std::uint32_t word, const std::string& name);
std::string name_in(const Bytes& payload);

}  // namespace transfer_peer::chunks
