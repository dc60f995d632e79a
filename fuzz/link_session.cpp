// The first byte places the ring's start; then each byte sets the size of
// the next slice of peer bytes, and a round of the script follows it.
#include <cstdint>

#include "comwire/tests/link_harness.h"
#include "fuzz_support.h"

using namespace linktest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Environment env;
  Core core(env);
  Pipe in;
  core.channel.in = &in;
  core.files.files = {{"a/one", Bytes(40000, 1)}, {"two", Bytes(700, 2)}};
  core.begin(data[0] & 1);
  Context& c = *core.context;
  c.session.ring.read = c.session.ring.write = kRingBytes - 1 - data[0];
  std::size_t at = 1;
  while (at < size) {
    const std::size_t slice = 1 + data[at++] % 128;
    const std::size_t n = std::min(slice, size - at);
    in.bytes.insert(in.bytes.end(), data + at, data + at + n);
    at += n;
    core.link().poll();
    for (int k = 0; k < 20; ++k) {
      core.status(k);
      if (k >= 10 && core.slot(k).state == kWaiting) {
        fuzzsupport::require(core.link().chunk_of(k).size() <= kChunkBytes);
        core.link().accept(k);
      }
    }
    fuzzsupport::require(c.session.ring.read < kRingBytes && c.session.ring.write < kRingBytes);
    fuzzsupport::require(c.session.ring.needed <= kMaxFrame);
    fuzzsupport::require(c.session.bytes_to_send <= kMaxFrame &&
                         c.session.sending_slot <= kControlSlot);
    fuzzsupport::require(c.session.files_in_progress <= 2);
    for (int k = 0; k < 10; ++k) fuzzsupport::require(core.slot(k).state <= kWaiting);
  }
  return 0;
}
