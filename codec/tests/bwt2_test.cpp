/*
 * Checks the block codec from end to end. encode_block writes a 24-bit length, a 24-bit primary
 * index, 258 five-bit code lengths and then canonical codes. read_block_length and decode_block,
 * called in that order, read them back through a ByteSource. StreamBuilder builds the expected
 * bits without using the codec. TrackingResource measures working memory, and PieceSource records
 * how far the decoder reads. The cases cover exact output bits, run digits, round trips, the
 * length limit, memory bounds, damaged or cut streams, and reading past the end.
 */
#include "codec/bwt2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "codec/run_digits.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Counts what is taken and given back, and the high-water mark.
class TrackingResource final : public std::pmr::memory_resource {
 public:
  // Highest value `outstanding` ever reached: the working memory a call needed at its busiest
  // moment.
  std::size_t peak = 0;
  // Bytes handed out and not yet returned; a call that gives back everything it took leaves this
  // at 0.
  std::size_t outstanding = 0;

 private:
  // Only counts; the storage itself comes from new_delete_resource, so alignment and failure
  // behave as they would without tracking.
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    outstanding += bytes;
    peak = std::max(peak, outstanding);
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    outstanding -= bytes;
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  // A tracker equals only itself, so memory taken from one tracker is never treated as returnable
  // through another.
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

// EXPECT_TRUE marks a failed encode as a test failure but still returns whatever the sink
// received, so the caller's comparison also reports it.
Bytes encode(const Bytes& block,
             std::pmr::memory_resource* memory = std::pmr::new_delete_resource()) {
  Bytes stream;
  codec::VectorSink sink(stream);
  EXPECT_TRUE(codec::encode_block(block, sink, memory));
  return stream;
}

struct Decoded {
  std::optional<std::uint32_t> length;
  codec::DecodeResult result = codec::DecodeResult::kDamaged;
  Bytes block;
  std::size_t consumed = 0;  // where the source stands afterwards
};

// Reads the length and then the block, the order the stream requires. If the length can't be read,
// the block stays empty and the result stays kDamaged. `consumed` is recorded on every path.
Decoded decode(const Bytes& stream,
               std::pmr::memory_resource* memory = std::pmr::new_delete_resource()) {
  codec::SpanSource source(stream);
  Decoded out;
  out.length = codec::read_block_length(source);
  if (out.length) {
    // Prefilled with 0xAA so that a byte the decoder skipped shows up as a mismatch instead of a
    // lucky zero.
    out.block.assign(*out.length, 0xAA);
    out.result = codec::decode_block(source, out.block, memory);
  }
  out.consumed = source.position();
  return out;
}

// Writes a stream by hand from its fields, with the canonical codes worked
// out here, so that the codec is checked against the format and not against
// itself.
class StreamBuilder {
 public:
  // Example: lengths {65:1, 256:1} give count[1] = 2, so at l = 1 symbol 65 gets code 0 and 256
  // gets code 1, in symbol order; then first = 2 * (0 + 2) = 4 for length 2.
  StreamBuilder(std::uint32_t n, std::uint32_t primary, std::map<int, int> lengths)
      : lengths_(std::move(lengths)) {
    put(n, 24);
    put(primary, 24);
    // All 258 symbols get a field; any symbol missing from the map is written as length 0, meaning
    // it has no code.
    for (int s = 0; s < 258; ++s) put(lengths_.count(s) ? lengths_[s] : 0, 5);
    std::map<int, std::uint64_t> count;
    for (const auto& [s, l] : lengths_) ++count[l];
    std::uint64_t first = 0;
    for (int l = 1; l <= 31; ++l) {
      std::uint64_t code = first;
      for (const auto& [s, length] : lengths_)
        if (length == l) codes_[s] = code++;
      // The next length's first code is the current first plus the codes just used, shifted left
      // one bit. For lengths {0:2, 97:2, 256:1}: 256 gets 0, then first = 2, so 0 gets 10 and 97
      // gets 11.
      first = 2 * (first + count[l]);
    }
  }
  StreamBuilder& symbols(std::initializer_list<int> list) {
    // at() throws for a symbol with no length, so a test cannot emit an uncoded symbol by mistake.
    for (int s : list) put(codes_.at(s), lengths_.at(s));
    return *this;
  }
  StreamBuilder& bits(std::uint64_t value, int count) {
    put(value, count);
    return *this;
  }
  Bytes finish() {
    while (bit_count_ % 8 != 0) put(0, 1);
    return bytes_;
  }

 private:
  // Writes `count` bits of `value`, most significant first, starting a fresh zero byte at each
  // byte boundary; bit k within a byte is the mask 0x80 >> k.
  void put(std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (bit_count_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (bit_count_ % 8));
      ++bit_count_;
    }
  }

  std::map<int, int> lengths_;
  std::map<int, std::uint64_t> codes_;
  Bytes bytes_;
  std::size_t bit_count_ = 0;
};

TEST(Bwt2Stream, OneByteBlockIsExactToTheBit) {
  // Rows: the whole block (a run of one) and the empty suffix, whose byte
  // 'A' sits at move-to-front position 65. Two symbols: one bit each.
  const Bytes expected = StreamBuilder(1, 0, {{65, 1}, {256, 1}}).symbols({256, 65}).finish();
  // Expected bits after the header: "1" for run digit 256, then "0" for symbol 65.
  EXPECT_EQ(encode(bytes_of("A")), expected);
  const Decoded back = decode(expected);
  EXPECT_EQ(back.result, codec::DecodeResult::kClean);
  EXPECT_EQ(back.block, bytes_of("A"));
}

TEST(Bwt2Stream, LastCodedSymbolMayBeZero) {
  // "aa": rows "aa" (the whole block), "a", empty. The last row's byte is at
  // the front of the list by then. Equal counts: leaves in symbol order.
  const Bytes expected =
      StreamBuilder(2, 0, {{0, 2}, {97, 2}, {256, 1}}).symbols({256, 97, 0}).finish();
  EXPECT_EQ(encode(bytes_of("aa")), expected);
  EXPECT_EQ(decode(expected).block, bytes_of("aa"));
}

// An empty block is only the three length bytes. The decoder must stop there, leaving the trailing
// 0x55 unread.
TEST(Bwt2Stream, EmptyBlockIsTheLengthAlone) {
  EXPECT_EQ(encode({}), (Bytes{0, 0, 0}));
  const Decoded back = decode({0, 0, 0, 0x55});
  EXPECT_EQ(back.length, 0u);
  EXPECT_EQ(back.consumed, 3u);
}

TEST(Bwt2Stream, RunsAreBijectiveBaseTwoLeastSignificantFirst) {
  // Digit 256 is worth 1 and 257 is worth 2 at the current place, places doubling, lowest first:
  // 14 = 2 + 2*2 + 4*2 gives 257 257 257; 5 = 1 + 2*2 gives 256 257.
  const std::map<std::uint32_t, std::vector<int>> cases = {{1, {256}},      {2, {257}},
                                                           {3, {256, 256}}, {4, {257, 256}},
                                                           {5, {256, 257}}, {14, {257, 257, 257}}};
  for (const auto& [run, digits] : cases) {
    std::vector<int> written;
    codec::for_each_run_digit(run, [&](int s) { written.push_back(s); });
    EXPECT_EQ(written, digits) << "run of " << run;
  }
}

// Byte values 0..alphabet-1; a small alphabet gives long repeats and runs.
Bytes random_block(std::mt19937& rng, std::size_t size, int alphabet) {
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng() % alphabet);
  return out;
}

TEST(Bwt2Stream, RoundTripsATableOfBlocks) {
  std::mt19937 rng(2006);
  Bytes all_values(256);
  for (int i = 0; i < 256; ++i) all_values[i] = static_cast<std::uint8_t>(255 - i);
  Bytes runs;  // zero runs of every length from 1 to 40 in the last column
  // Example: k = 3 appends "xxx" and then 'a' + 3 = 'd'.
  for (int k = 1; k <= 40; ++k) {
    runs.insert(runs.end(), k, 'x');
    runs.push_back(static_cast<std::uint8_t>('a' + k % 26));
  }
  Bytes text;
  while (text.size() < 50000)
    for (std::string_view w :
         {"the ", "quick ", "brown ", "fox ", "jumps\n", "over ", "a ", "lazy ", "dog. "})
      text.insert(text.end(), w.begin(), w.end());

  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"byte 00", {0x00}},
      {"byte FF", {0xFF}},
      {"two bytes", bytes_of("ab")},
      {"order example", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0xFF}},
      {"repeated byte", Bytes(10000, 0x00)},
      {"repeated FF", Bytes(777, 0xFF)},
      {"all byte values", all_values},
      {"zero runs 1 to 40", runs},
      {"text", text},
      {"random", random_block(rng, 65536, 256)},
      {"two symbols", random_block(rng, 30000, 2)},
      {"periodic",
       [] {
         Bytes b(20000);
         // Period six with two near-equal halves, so suffixes tie for long stretches.
         for (std::size_t i = 0; i < b.size(); ++i) b[i] = "abcabd"[i % 6];
         return b;
       }()},
  };
  for (const auto& [name, block] : cases) {
    Bytes stream = encode(block);
    const std::size_t stream_size = stream.size();
    stream.insert(stream.end(), {0xDE, 0xAD});  // whatever follows stays unread
    const Decoded back = decode(stream);
    EXPECT_EQ(back.result, codec::DecodeResult::kClean) << name;
    EXPECT_EQ(back.block, block) << name;
    // Decoding must stop exactly where the encoded stream ends, not inside the two appended bytes.
    EXPECT_EQ(back.consumed, stream_size) << name;
  }
}

TEST(Bwt2Stream, LargestBlockFitsTheLengthField) {
  const Bytes block(codec::kMaxBlockLength, 'z');
  const Bytes stream = encode(block);
  // The largest length is written as FF FF FF, the full 24-bit field.
  EXPECT_EQ((Bytes{stream[0], stream[1], stream[2]}), (Bytes{0xFF, 0xFF, 0xFF}));
  // The header alone is 6 bytes plus 258 * 5 = 1290 bits, about 168 bytes, so the symbols must fit
  // in the remaining 32 or so bytes.
  EXPECT_LT(stream.size(), 200u);  // a few run digits and one last symbol
  EXPECT_EQ(decode(stream).block, block);

  Bytes too_long_stream;
  codec::VectorSink sink(too_long_stream);
  const Bytes too_long(codec::kMaxBlockLength + 1, 'z');
  EXPECT_FALSE(codec::encode_block(too_long, sink, std::pmr::new_delete_resource()));
  // A rejected block leaves the sink untouched, with no partial header.
  EXPECT_TRUE(too_long_stream.empty());
}

TEST(Bwt2Stream, WorkingMemoryStaysWithinTwelveBytesPerByte) {
  std::mt19937 rng(5);
  for (const Bytes& block :
       {random_block(rng, 200000, 256), random_block(rng, 200000, 2), Bytes(200000, 'q')}) {
    TrackingResource memory;
    const Bytes stream = encode(block, &memory);
    // Encoding may use up to twelve bytes per block byte, and everything it takes must be
    // returned.
    EXPECT_LE(memory.peak, 12 * block.size());
    EXPECT_EQ(memory.outstanding, 0u);

    TrackingResource decode_memory;
    EXPECT_EQ(decode(stream, &decode_memory).block, block);
    // Decoding may use four bytes per row for the n + 1 rows.
    EXPECT_LE(decode_memory.peak, 4 * (block.size() + 1));
    EXPECT_EQ(decode_memory.outstanding, 0u);
  }
}

TEST(Bwt2Stream, DecodesTheLongestCodes) {
  // "AB": symbols run(1), 65, 66. A complete code with lengths 1, 2, 3, ...,
  // 28 and two of 29 bits puts run digit one at 29 bits.
  std::map<int, int> lengths = {{65, 1}, {66, 2}, {256, 29}, {257, 29}};
  // Lengths 3..28 for symbols 1..26. With 65 at 1 bit and 66 at 2 bits the Kraft sum is 1/2 + 1/4
  // + ... + 1/2^28 + 2/2^29 = 1, so the code is complete and 256 lands at the deepest, 29-bit
  // level.
  for (int s = 1; s <= 26; ++s) lengths[s] = s + 2;
  const Bytes stream = StreamBuilder(2, 0, lengths).symbols({256, 65, 66}).finish();
  const Decoded back = decode(stream);
  EXPECT_EQ(back.result, codec::DecodeResult::kClean);
  EXPECT_EQ(back.block, bytes_of("AB"));
  EXPECT_EQ(back.consumed, stream.size());
}

TEST(Bwt2Stream, DamagedStreamsFillTheBlockAndSayDamaged) {
  const std::map<int, int> lengths = {{65, 1}, {66, 2}, {256, 3}, {257, 3}};
  // In order: primary index 3 exceeds n = 2; digits 257 257 mean a run of 2 + 2*2 = 6 in a 2-byte
  // block; the stream ends after a run; all-ones bits match neither code 0 nor 10; the lengths
  // stop after one byte; and nothing follows the length.
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"primary index past n", StreamBuilder(2, 3, lengths).symbols({256, 65, 66}).finish()},
      {"run past the entries", StreamBuilder(2, 0, lengths).symbols({257, 257, 65}).finish()},
      {"run without its end", StreamBuilder(2, 0, lengths).symbols({256, 256}).finish()},
      {"no code within 29 bits",
       StreamBuilder(2, 0, {{65, 1}, {66, 2}}).symbols({65}).bits(0xFFFFFFFF, 32).finish()},
      {"ends in the code lengths", Bytes{0, 0, 9, 0, 0, 0, 0x08}},
      {"ends after the length", Bytes{0, 0, 9}},
  };
  for (const auto& [name, stream] : cases) {
    const Decoded back = decode(stream);
    EXPECT_EQ(back.result, codec::DecodeResult::kDamaged) << name;
    // Even when damaged, the output keeps the announced length, and reading never goes past the
    // input.
    EXPECT_EQ(back.block.size(), *back.length) << name;
    EXPECT_LE(back.consumed, stream.size()) << name;
  }
}

TEST(Bwt2Stream, TruncatedOrCorruptedStreamsStayInBounds) {
  std::mt19937 rng(31);
  Bytes block = random_block(rng, 3000, 8);
  block.insert(block.end(), 500, 'r');
  const Bytes stream = encode(block);
  // Cuts start at 3, so every cut still has a readable length and must report damage instead of a
  // short block.
  for (std::size_t cut = 3; cut < stream.size(); ++cut) {
    const Decoded back = decode(Bytes(stream.begin(), stream.begin() + cut));
    EXPECT_EQ(back.result, codec::DecodeResult::kDamaged) << "cut at " << cut;
    EXPECT_EQ(back.block.size(), block.size());
  }
  for (int round = 0; round < 300; ++round) {
    Bytes damaged = stream;
    for (int flips = 1 + round % 4; flips > 0; --flips)
      damaged[3 + rng() % (damaged.size() - 3)] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
    const Decoded back = decode(damaged);
    EXPECT_EQ(back.block.size(), block.size());
    EXPECT_LE(back.consumed, damaged.size());
  }
}

TEST(Bwt2Stream, WrongPrimaryIndexInABigBlockStillEnds) {
  // Every symbol reads well, but the rows no longer form one path from the
  // last row to the primary index: the walk must still end and fill the block.
  std::mt19937 rng(8);
  const Bytes block = random_block(rng, 100000, 16);
  const Bytes stream = encode(block);
  for (std::uint32_t primary : {0u, 1u, 4096u, 99999u, 100000u}) {
    Bytes damaged = stream;
    // Bytes 3..5 hold the primary index, most significant byte first.
    damaged[3] = static_cast<std::uint8_t>(primary >> 16);
    damaged[4] = static_cast<std::uint8_t>(primary >> 8);
    damaged[5] = static_cast<std::uint8_t>(primary);
    // Skips the value that happens to be the real primary index.
    if (damaged == stream) continue;
    const Decoded back = decode(damaged);
    EXPECT_EQ(back.block.size(), block.size());
    EXPECT_NE(back.block, block) << primary;
  }
}

TEST(Bwt2Stream, ReadBlockLengthNeedsThreeBytes) {
  for (const Bytes& input : {Bytes{}, Bytes{0x01}, Bytes{0x01, 0x02}}) {
    codec::SpanSource source(input);
    EXPECT_FALSE(codec::read_block_length(source));
    // A short input is consumed entirely, and no length is returned.
    EXPECT_EQ(source.position(), input.size());
  }
  const Bytes input = {0x12, 0x34, 0x56, 0x78};
  codec::SpanSource source(input);
  // The length is big-endian: 12 34 56 reads as 0x123456, leaving the fourth byte unread.
  EXPECT_EQ(codec::read_block_length(source), 0x123456u);
  EXPECT_EQ(source.position(), 3u);
}

// Hands the input out in pieces and counts how often it is asked for more
// after it has ended. Asking there is what waits at a console for the next
// disk, so a decoder asks only when it needs a bit, and never on its way out.
class PieceSource final : public codec::ByteSource {
 public:
  // Keeps a reference to `bytes`, which must outlive the source.
  PieceSource(const Bytes& bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  std::span<const std::uint8_t> peek() noexcept override {
    const std::size_t left = bytes_.size() - position_;
    // Each call made with nothing left counts as one ask past the end.
    if (left == 0) ++asked_past_end;
    return std::span(bytes_).subspan(position_, std::min(left, piece_));
  }
  void consume(std::size_t count) noexcept override { position_ += count; }
  std::size_t position() const { return position_; }
  int asked_past_end = 0;

 private:
  const Bytes& bytes_;
  std::size_t piece_;
  std::size_t position_ = 0;
};

TEST(Bwt2Stream, NeverAsksPastTheEndOfAStreamItDoesNotNeed) {
  std::mt19937 rng(5);
  const Bytes block = random_block(rng, 5000, 12);
  const Bytes stream = encode(block);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64}, stream.size()}) {
    PieceSource whole(stream, piece);
    const auto n = codec::read_block_length(whole);
    ASSERT_EQ(n, block.size());
    Bytes out(*n);
    EXPECT_EQ(codec::decode_block(whole, out, std::pmr::new_delete_resource()),
              codec::DecodeResult::kClean);
    EXPECT_EQ(out, block);
    // A whole stream is consumed exactly, with no further ask at the end.
    EXPECT_EQ(whole.position(), stream.size());
    EXPECT_EQ(whole.asked_past_end, 0) << "piece " << piece;

    // Cut anywhere, the stream is asked past its end once: the reader that
    // met the end gives back what it used without asking again.
    for (std::size_t cut = 0; cut < stream.size(); cut += 1 + cut / 4) {
      const Bytes part(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
      PieceSource cut_source(part, piece);
      // For cuts under three bytes the length read itself meets the end; that still counts as the
      // single ask.
      if (const auto length = codec::read_block_length(cut_source)) {
        Bytes damaged(*length);
        EXPECT_EQ(codec::decode_block(cut_source, damaged, std::pmr::new_delete_resource()),
                  codec::DecodeResult::kDamaged);
      }
      EXPECT_EQ(cut_source.asked_past_end, 1) << "piece " << piece << " cut " << cut;
      // Whatever bytes the cut stream had are all consumed, even though decoding failed.
      EXPECT_EQ(cut_source.position(), cut);
    }
  }
}

}  // namespace
