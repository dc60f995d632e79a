/*
 * Runs the receiving side of ten slots. on_data decrypts blocks straight into the slot's chunk
 * buffer and clears them from the missing map. on_header starts a chunk, re-accepts a header whose
 * acceptance was lost, answers with the blocks still missing, or accepts and stores the chunk.
 * store_chunk appends to a hidden .part file, and on the last chunk trims it to the announced size
 * and renames it to a name not yet taken.
 */
#include "tests/transfer_peer/file_receiver.h"

#include <algorithm>

#include "tests/transfer_peer/report.h"

namespace transfer_peer {

namespace {

Bytes answer(int type, int sequence, int slot, const chunks::Map* missing = nullptr) {
  // A null missing map gives a bare answer; otherwise the 16 map bytes ride as the payload.
  if (missing == nullptr)
    return wire::frame(wire::control_byte(type, sequence), wire::lengths_byte(0, slot));
  return wire::frame(wire::control_byte(type, sequence), wire::lengths_byte(1, slot),
                     Bytes(missing->begin(), missing->end()));
}

// Names come from the other side: nothing that could leave the folder.
bool safe_name(const std::string& name) {
  // Rejecting every name that begins with '.' covers "." and ".." too. A rejected name falls back
  // to slotN.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos && name[0] != '.';
}

}  // namespace

void FileReceiver::on_header(int index, int sequence, const Bytes& payload,
                             std::vector<Bytes>& answers) {
  // The word and the name need 12 bytes; anything shorter is ignored. index must be 0-9, since
  // slots_ is indexed unchecked.
  if (payload.size() < 12) return;
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  std::uint32_t word = 0;
  for (int i = 0; i < 4; ++i)
    word |= std::uint32_t{payload[static_cast<std::size_t>(i)]} << (8 * i);
  const std::uint32_t bytes = chunks::bytes_in(chunks::size_of(word), slot.chunk);
  if (!slot.receiving) {
    // While idle, a header with the sequence last answered means the acceptance was lost.
    if (sequence == slot.sequence) {
      // Accepted before and the answer lost on the way: accept again.
      answers.push_back(answer(wire::kAccepted, sequence, index));
      return;
    }
    slot.sequence = sequence;
    slot.receiving = true;
    // 7232 bytes give 29 blocks, since (7232+255)/256 = 29.
    slot.missing = chunks::map_of(chunks::blocks_in(bytes));
    return;
  }
  slot.sequence = sequence;
  // Blocks past the chunk's end never come.
  const chunks::Map wanted = chunks::map_of(chunks::blocks_in(bytes));
  // Needed when data came before any header: on_data then marked all 128 blocks as missing.
  for (std::size_t i = 0; i < slot.missing.size(); ++i) slot.missing[i] &= wanted[i];
  if (!chunks::empty(slot.missing)) {
    answers.push_back(answer(wire::kMap, sequence, index, &slot.missing));
    return;
  }
  // Runs with the count before this chunk is added.
  if (before_accept_) before_accept_(chunks_accepted_);
  store_chunk(index, slot, word, chunks::name_in(payload));
  answers.push_back(answer(wire::kAccepted, sequence, index));
}

void FileReceiver::on_data(int index, int block, const Bytes& payload) {
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  if (!slot.receiving) {
    // Its header was lost: collect the blocks, the next header says how many.
    slot.receiving = true;
    slot.missing = chunks::map_of(128);
  }
  // Rounded down to whole 16-byte blocks, because decrypt_blocks needs them. block must be below
  // 128 to stay inside buffer.
  const std::size_t n = payload.size() & ~std::size_t{15};
  decrypt_blocks(key_, payload.data(), slot.buffer.data() + block * wire::kBlock, n);
  chunks::clear(slot.missing, block);
}

void FileReceiver::store_chunk(int index, Slot& slot, std::uint32_t word, const std::string& name) {
  const std::uint64_t size = chunks::size_of(word);
  const bool last = chunks::is_last(word, slot.chunk);
  if (slot.chunk == 0) {
    // Opened with trunc on chunk 0, so a leftover .part from an earlier file is overwritten.
    slot.part = folder_ / (".slot" + std::to_string(index) + ".part");
    slot.out.open(slot.part, std::ios::binary | std::ios::trunc);
  }
  const std::uint32_t bytes = chunks::bytes_in(size, slot.chunk);
  // Chunks of zeros become holes: large sparse test files take no room.
  if (std::all_of(slot.buffer.begin(), slot.buffer.begin() + bytes,
                  [](std::uint8_t b) { return b == 0; })) {
    // Skipping leaves a hole. The file grows only when later bytes are written or at resize.
    slot.out.seekp(bytes, std::ios::cur);
  } else {
    slot.out.write(reinterpret_cast<const char*>(slot.buffer.data()), bytes);
  }
  slot.receiving = false;
  ++chunks_accepted_;
  if (!last) {
    ++slot.chunk;
    return;
  }
  slot.out.close();
  // Needed when the file ends in zeros: seekp alone does not lengthen the file.
  std::filesystem::resize_file(slot.part, size);  // a hole at the end, too
  const std::filesystem::path to =
      free_name(safe_name(name) ? name : "slot" + std::to_string(index));
  std::filesystem::rename(slot.part, to);
  files_.push_back({to.filename().string(), std::filesystem::file_size(to), sha256_of_file(to)});
  // Resetting chunk to 0 lets the slot's next file start from its first chunk.
  slot.chunk = 0;
}

std::filesystem::path FileReceiver::free_name(const std::string& wanted) const {
  std::filesystem::path to = folder_ / wanted;
  // If "a.txt" is taken, tries "a.txt.1", then "a.txt.2", and so on.
  for (int n = 1; std::filesystem::exists(to); ++n)
    to = folder_ / (wanted + "." + std::to_string(n));
  return to;
}

}  // namespace transfer_peer
