// Two link cores back to back, each driven as the ready script drives it:
// every file sent one way arrives whole on the other side and is removed
// from its sender, through a connection that drops, corrupts, splits and
// delays bytes.
#include <gtest/gtest.h>

#include "link_script.h"

namespace {

using namespace linktest;

Bytes random_bytes(std::mt19937& random, std::size_t n) {
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(random());
  return b;
}

struct Session {
  std::mt19937 random;
  Environment env;
  Core a{env}, b{env};
  Pipe a_to_b, b_to_a;
  Script sa{[this] { return a.link(); }}, sb{[this] { return b.link(); }};

  explicit Session(unsigned seed) : random(seed) {
    a.identity = "AAAAAA";
    b.identity = "BBBBBB";
    a.channel.out = &a_to_b;
    a.channel.in = &b_to_a;
    b.channel.out = &b_to_a;
    b.channel.in = &a_to_b;
    env.clock = 0xFFFFFFFFu - 30000;  // the clock wraps during the session
  }
  void faults(double drop, double corrupt, double delay) {
    for (Pipe* p : {&a_to_b, &b_to_a}) {
      p->random = &random;
      p->drop = drop;
      p->corrupt = corrupt;
      p->delay = delay;
    }
    a.channel.split = b.channel.split = &random;
  }
  // Runs until both sides are finished; false when that never happens.
  bool run(int max_rounds) {
    a.begin();
    b.begin();
    // What a server says once the login is through.
    for (Pipe* p : {&a_to_b, &b_to_a}) {
      const Bytes status = status_frame('L', 10);
      p->bytes.insert(p->bytes.end(), status.begin(), status.end());
    }
    for (int i = 0; i < max_rounds; ++i) {
      sa.round();
      sb.round();
      if (::testing::Test::HasFatalFailure()) return false;
      if (sa.state == kStateFinished && sb.state == kStateFinished) return true;
    }
    return false;
  }
};

void expect_delivered(const Files& sent, const Script& receiver) {
  std::size_t expected = 0;
  for (const File& f : sent.files) {
    EXPECT_FALSE(f.present) << f.path << " not removed";
    const std::string name = f.path.substr(f.path.find_last_of("/\\") + 1).substr(0, 8);
    auto it = receiver.inbox.find(name);
    ASSERT_NE(it, receiver.inbox.end()) << name;
    EXPECT_TRUE(it->second == f.data)
        << name << ": " << it->second.size() << " of " << f.data.size();
    ++expected;
  }
  EXPECT_EQ(receiver.inbox.size(), expected);
}

TEST(LinkBackToBack, EveryFileArrivesThroughAFaultyConnection) {
  struct Case {
    const char* name;
    double drop, corrupt, delay;
  } cases[] = {
      {"clean", 0, 0, 0},
      {"drops", 0.0005, 0, 0},
      {"corruption", 0, 0.0005, 0},
      {"everything", 0.0003, 0.0003, 0.05},
  };
  unsigned seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(seed++);
    if (c.drop + c.corrupt + c.delay > 0) s.faults(c.drop, c.corrupt, c.delay);
    const std::size_t fixed[] = {0, 1, 255, 256, 32768, 65536, 70000, 70010};
    for (Core* core : {&s.a, &s.b}) {
      int n = 0;
      for (std::size_t size : fixed) {
        core->files.files.push_back(
            {"out/" + core->identity.substr(0, 1) + "f" + std::to_string(n++) + ".bin",
             random_bytes(s.random, size)});
      }
      for (int i = 0; i < 8; ++i) {
        core->files.files.push_back(
            {"out\\" + core->identity.substr(0, 1) + "r" + std::to_string(n++) + ".dat",
             random_bytes(s.random, s.random() % 120000)});
      }
    }
    const bool finished = s.run(200000);
    ASSERT_TRUE(finished) << "not finished: states " << s.sa.state << " " << s.sb.state;
    // The empty files were removed without being sent.
    Files a_sent = s.a.files, b_sent = s.b.files;
    for (Files* f : {&a_sent, &b_sent}) {
      f->files.erase(std::remove_if(f->files.begin(), f->files.end(),
                                    [](const File& x) { return x.data.empty(); }),
                     f->files.end());
    }
    EXPECT_FALSE(s.a.files.files[0].present);
    if (c.drop + c.corrupt > 0) {
      // Lost blocks were asked for again with a map.
      std::size_t maps = 0;
      for (const Core* core : {&s.a, &s.b}) {
        for (const Bytes& f : frames_in(core->channel.sent)) {
          maps += !is_data(f[2]) && frame_type(f[2]) == FrameType::kMap;
        }
      }
      EXPECT_GT(maps, 0u);
    }
    expect_delivered(a_sent, s.sb);
    expect_delivered(b_sent, s.sa);
  }
}

// The words of the chunk headers, one per chunk: on a clean connection a
// chunk's header repeats with the same sequence number, the next chunk's
// comes with the next one.
std::vector<std::uint32_t> header_words(const Bytes& sent) {
  std::vector<std::uint32_t> words;
  int last_sequence = -1;
  for (const Bytes& f : frames_in(sent)) {
    if (is_data(f[2]) || frame_type(f[2]) != FrameType::kHeader) continue;
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= std::uint32_t{f[4 + i]} << (8 * i);
    if (sequence_of(f[2]) != last_sequence) words.push_back(w);
    last_sequence = sequence_of(f[2]);
  }
  return words;
}

TEST(LinkBackToBack, ChunkHeadersAndLastBlocks) {
  struct Case {
    std::size_t size;
    std::vector<std::uint32_t> first_words;
    std::uint32_t last_word;
    std::size_t last_chunk_blocks;  // data frames after the last chunk's header
    std::size_t last_payload;       // bytes on the wire for the file's last block
  } cases[] = {
      {70000, {0x70000111, 0x70010111}, 0x70020111, 18, 112},
      {70010, {0x7A000111, 0x7A010111}, 0x7A020111, 18, 128},
      {65536, {0x00000100}, 0x00010100, 128, 256},
      {5 * 1024 * 1024, {0x00019000, 0x00019000}, 0x00019000 | ChunkWord::kLastChunkBit, 128, 256},
      {4194304 + 255 * 256 + 241, {0xF10180FF}, 0xF10180FF | ChunkWord::kLastChunkBit, 128, 256},
  };
  unsigned seed = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Session s(seed++);
    Bytes data = random_bytes(s.random, c.size);
    s.a.files.files.push_back({"x/file.bin", data});
    ASSERT_TRUE(s.run(400000));
    const auto words = header_words(s.a.channel.sent);
    ASSERT_EQ(words.size(), (c.size + kChunkBytes - 1) / kChunkBytes);
    for (std::size_t i = 0; i < c.first_words.size(); ++i) EXPECT_EQ(words[i], c.first_words[i]);
    EXPECT_EQ(words.back(), c.last_word);
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
      EXPECT_FALSE(words[i] & ChunkWord::kLastChunkBit);
    // The data frames of the last chunk: how many, and the last one's length.
    std::vector<Bytes> last_chunk;
    bool in_last = false;
    for (const Bytes& f : frames_in(s.a.channel.sent)) {
      if (is_data(f[2]) && in_last) last_chunk.push_back(f);
      if (!is_data(f[2]) && frame_type(f[2]) == FrameType::kHeader) {
        in_last =
            in_last || (f[4] | f[5] << 8 | f[6] << 16 | std::uint32_t{f[7]} << 24) == c.last_word;
      }
    }
    EXPECT_EQ(last_chunk.size(), c.last_chunk_blocks);
    ASSERT_FALSE(last_chunk.empty());
    EXPECT_EQ(last_chunk.back().size() - 8, c.last_payload);
    // Data travels enciphered.
    const auto frames = frames_in(s.a.channel.sent);
    const Bytes& first =
        *std::find_if(frames.begin(), frames.end(), [](const Bytes& f) { return is_data(f[2]); });
    EXPECT_FALSE(std::equal(first.begin() + 4, first.begin() + 20, data.begin()));
    EXPECT_EQ(s.sb.inbox["file.bin"], data);
    EXPECT_FALSE(s.a.files.files[0].present);
  }
}

}  // namespace
