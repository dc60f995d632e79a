// Link cores in memory: a fake clock, a toy block cipher, files in memory
// and byte pipes that can drop, corrupt, split and delay what they carry.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "comwire/link/link.h"

namespace linktest {

using namespace comwire::link;
using Bytes = std::vector<std::uint8_t>;

// Bitwise CRC-32 register using the reflected polynomial 0xEDB88320, with no seeding or final
// inversion of its own: callers pass the starting register and invert the result, so with a count
// of zero the register comes back unchanged.
inline std::uint32_t crc_register(const std::uint8_t* bytes, std::uint32_t count,
                                  std::uint32_t reg) {
  for (std::uint32_t i = 0; i < count; ++i) {
    reg ^= bytes[i];
    // Eight shift rounds per byte, folding in the polynomial whenever the bit shifted out was set.
    for (int b = 0; b < 8; ++b) reg = (reg >> 1) ^ ((reg & 1) ? 0xEDB88320u : 0);
  }
  return reg;
}

// Not a cipher, but it changes every byte and needs the same schedule back.
struct Environment final : LinkEnvironment {
  // Time moves only through sleep or a test setting it directly, so runs are repeatable.
  std::uint32_t clock = 0;
  std::uint32_t now() override { return clock; }
  void sleep(std::uint32_t ms) override { clock += ms; }
  // Only the low byte of each of the first four schedule words matters after the cast. For
  // example, schedule[0] = 0x01020304 and in[0] = 0x10 give (0x10 ^ 0x04) + 0 = 0x14.
  void encrypt(const std::uint8_t* in, const std::uint32_t* schedule, std::uint8_t* out) override {
    for (int i = 0; i < 16; ++i) out[i] = static_cast<std::uint8_t>((in[i] ^ schedule[i % 4]) + i);
  }
  // Undoes encrypt in reverse order, subtracting before the xor. The same example traces back as
  // (0x14 - 0) ^ 0x04 = 0x10, and wraparound cancels modulo 256.
  void decrypt(const std::uint8_t* in, const std::uint32_t* schedule, std::uint8_t* out) override {
    for (int i = 0; i < 16; ++i) out[i] = static_cast<std::uint8_t>((in[i] - i) ^ schedule[i % 4]);
  }
};

// One direction of a connection.
struct Pipe {
  std::deque<std::uint8_t> bytes;
  // Pieces held back by put, oldest first, each with the tick at or after which it may join bytes.
  std::deque<std::pair<std::uint32_t, Bytes>> delayed;  // (due tick, bytes)
  // Probabilities applied per byte for drop and corrupt, and per put for delay. They have no
  // effect while random is null.
  double drop = 0, corrupt = 0, delay = 0;
  std::mt19937* random = nullptr;

  void put(const std::uint8_t* data, std::size_t count, std::uint32_t tick) {
    Bytes piece;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t b = data[i];
      if (random != nullptr) {
        std::uniform_real_distribution<double> u(0, 1);
        // A dropped byte is simply left out, so the stream shortens. A corrupted byte is xored
        // with a value from 1 to 255, so it always changes.
        if (u(*random) < drop) continue;
        if (u(*random) < corrupt) b ^= static_cast<std::uint8_t>(1 + (*random)() % 255);
      }
      piece.push_back(b);
    }
    std::uniform_real_distribution<double> u(0, 1);
    if (random != nullptr && u(*random) < delay) {
      // The whole piece is held back together, due 1 to 300 ticks after the current one.
      delayed.emplace_back(tick + 1 + (*random)() % 300, std::move(piece));
    } else {
      // Pieces already due are flushed first so they land ahead of this one.
      release(tick);
      bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
  }
  // Delayed pieces come out in order once due, so bytes are late, not reordered.
  void release(std::uint32_t tick) {
    // The signed difference keeps the due test correct when tick values wrap past the top of
    // uint32.
    while (!delayed.empty() && static_cast<std::int32_t>(tick - delayed.front().first) >= 0) {
      bytes.insert(bytes.end(), delayed.front().second.begin(), delayed.front().second.end());
      delayed.pop_front();
    }
  }
};

struct Channel final : comwire::Channel {
  Pipe* out = nullptr;
  Pipe* in = nullptr;
  Environment* env = nullptr;
  std::mt19937* split = nullptr;  // takes a random part of each send
  std::vector<long> scripted;     // results of the next sends, before anything else
  long at_most = 0;               // a slow reader: no send takes more (0: no limit)
  Bytes sent;                     // everything taken, as sent

  long send(std::span<const std::uint8_t> bytes) override {
    const std::uint8_t* data = bytes.data();
    const auto count = static_cast<std::uint32_t>(bytes.size());
    long take = count;
    // Scripted results are used before split. A negative one is returned as a failure without
    // recording or forwarding anything, and larger ones are capped at the request size.
    if (!scripted.empty()) {
      take = std::min<long>(scripted.front(), count);
      scripted.erase(scripted.begin());
      if (take < 0) return take;
    } else if (split != nullptr) {
      take = 1 + static_cast<long>((*split)() % count);
    }
    // The slow-reader cap applies after either rule above.
    if (at_most > 0) take = std::min(take, at_most);
    sent.insert(sent.end(), data, data + take);
    if (out != nullptr) out->put(data, static_cast<std::size_t>(take), env->clock);
    return take;
  }
  long waiting() override {
    if (in == nullptr) return 0;
    // Due delayed pieces are released first, so they count as waiting.
    in->release(env->clock);
    return static_cast<long>(in->bytes.size());
  }
  long receive(std::span<std::uint8_t> to, int) override {
    // Copies up to the destination size, and returns 0 when nothing is queued. The timeout
    // argument is ignored.
    const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(to.size()),
                                                    static_cast<std::uint32_t>(in->bytes.size()));
    std::copy_n(in->bytes.begin(), n, to.data());
    in->bytes.erase(in->bytes.begin(), in->bytes.begin() + n);
    return n;
  }
};

struct File {
  std::string path;
  Bytes data;
  bool present = true;
  bool unopenable = false;
  int failing_reads = 0;
  // When set, this value is used only by seek from the end, while read still stops at the real
  // data.
  std::uint32_t fake_size = 0;  // a size to report instead of the data's
  std::uint32_t time = 0;       // its modification time
};

struct Files final : FileSource {
  std::vector<File> files;
  int opens = 0, closes = 0;
  std::map<FileHandle, std::uint32_t> position;

  // Entries are numbered from 1, and 0 ends the list. With three files, 0 gives 1, 1 gives 2, 2
  // gives 3 and 3 gives 0.
  ListEntry next_entry(ListEntry previous) override {
    return previous < files.size() ? previous + 1 : 0;
  }
  std::string_view path(ListEntry entry) override { return files[entry - 1].path; }
  FileHandle open(ListEntry entry) override {
    File& f = files[entry - 1];
    // A handle of 0 reports that the file cannot be opened. Otherwise the handle equals the entry,
    // so position and files index the same way.
    if (!f.present || f.unopenable) return 0;
    ++opens;
    position[entry] = 0;
    return entry;
  }
  std::uint32_t seek(FileHandle file, std::int32_t offset, int origin) override {
    const File& f = files[file - 1];
    const std::uint32_t size =
        f.fake_size ? f.fake_size : static_cast<std::uint32_t>(f.data.size());
    // Origin 2 counts from the end. Any other origin is taken as an absolute offset.
    position[file] = origin == 2 ? size + static_cast<std::uint32_t>(offset)
                                 : static_cast<std::uint32_t>(offset);
    return position[file];
  }
  long read(FileHandle file, std::uint8_t* out, std::uint32_t count) override {
    File& f = files[file - 1];
    // Each pending failure yields -1 once before real reads resume.
    if (f.failing_reads > 0) {
      --f.failing_reads;
      return -1;
    }
    const std::uint32_t at = position[file];
    const std::uint32_t n =
        at >= f.data.size()
            ? 0
            : std::min<std::uint32_t>(count, static_cast<std::uint32_t>(f.data.size() - at));
    std::copy_n(f.data.begin() + at, n, out);
    position[file] += n;
    return n;
  }
  std::uint32_t modified(FileHandle file) override { return files[file - 1].time; }
  void close(FileHandle) override { ++closes; }
  // The record stays in place, so later entry numbers do not shift.
  void remove(ListEntry entry) override { files[entry - 1].present = false; }
};

// A core with its context, chunk buffers and ports, as the handlers hold them.
struct Core {
  Environment& env;
  Channel channel;
  Files files;
  std::unique_ptr<Context> context = std::make_unique<Context>();  // zeroed
  // Twenty chunk buffers are pre-filled with 0xCD, so bytes the core never writes stand out.
  std::vector<Bytes> buffers = std::vector<Bytes>(20, Bytes(kChunkBytes, 0xCD));
  // Only the first four words are set, and the remaining forty are zero.
  std::uint32_t schedule[44] = {0x01020304, 0xA5A5A5A5, 0x0F0F0F0F, 0x77777777};
  comwire::Channel* connection = &channel;  // a real socket instead, where a test wants one
  std::string identity = "ABCDEF";

  explicit Core(Environment& e) : env(e) {
    channel.env = &env;
    prepare_context(*context, env.clock);
  }
  // A fresh Link is built on every call over the same long-lived context and ports.
  Link link() { return Link(*context, LinkPorts{*connection, env, files, &crc_register}); }
  bool begin(bool encrypt = true, std::size_t extra = 0) {
    Bytes value(identity.begin(), identity.end());
    // The login value is the identity, then eight marker bytes, then any extra 'x' padding.
    // Passing false for encrypt hands the session a null schedule.
    value.insert(value.end(), kLoginMarker, kLoginMarker + 8);
    value.resize(value.size() + extra, 'x');
    std::uint8_t* chunks[20];
    for (int i = 0; i < 20; ++i) chunks[i] = buffers[i].data();
    return link().begin_session(value, chunks, encrypt ? schedule : nullptr);
  }
  SlotRecord& slot(int k) { return context->records[k]; }
  std::string status(int k) {
    char text[kStatusTextBytes] = {};
    link().step_slot(k, text);
    // The whole fixed-size buffer is returned, trailing zeros included.
    return std::string(text, sizeof text);
  }
};

// A finished frame with the given header and payload.
inline Bytes frame(std::uint8_t control, std::uint8_t lengths, const Bytes& payload = {}) {
  std::uint8_t buffer[kMaxFrame] = {};
  buffer[2] = control;
  buffer[3] = lengths;
  if (!payload.empty())
    std::memcpy(buffer + 4, payload.data(), std::min(payload.size(), kMaxFrame - 8));
  const std::size_t n = finish_frame(buffer, &crc_register);
  return Bytes(buffer, buffer + n);
}

inline Bytes status_frame(char letter, std::uint32_t value) {
  Bytes payload(16, 0);
  // The value goes in big-endian order, so 0x01020304 becomes bytes 01 02 03 04, followed by the
  // letter at byte 4. The header 0x30, 0x10 makes a 24-byte frame.
  for (int i = 0; i < 4; ++i) payload[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  payload[4] = static_cast<std::uint8_t>(letter);
  return frame(0x30, 0x10, payload);
}

// Splits a byte stream of whole frames (as a clean channel carries them).
inline std::vector<Bytes> frames_in(const Bytes& stream) {
  std::vector<Bytes> out;
  std::size_t at = 0;
  // Fewer than four leftover bytes are dropped, and a final frame that runs past the stream's end
  // is kept truncated.
  while (at + 4 <= stream.size()) {
    const std::size_t n = frame_length(stream[at + 2], stream[at + 3]);
    out.emplace_back(stream.begin() + at, stream.begin() + std::min(at + n, stream.size()));
    at += n;
  }
  return out;
}

}  // namespace linktest
