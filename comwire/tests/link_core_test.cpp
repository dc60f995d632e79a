// One link core against frames written by the test: the session states and
// heartbeats on a fake clock, the send order, and the slots' answers.
#include <gtest/gtest.h>

#include "link_harness.h"

namespace {

using namespace linktest;

struct Alone {
  Environment env;
  Core core{env};
  Pipe in;

  explicit Alone(std::uint32_t clock = 1000) {
    env.clock = clock;
    core.context->session.session_start = clock;
    core.channel.in = &in;
  }
  void feed(const Bytes& bytes) { in.bytes.insert(in.bytes.end(), bytes.begin(), bytes.end()); }
  // Frames sent since the last call.
  std::vector<Bytes> taken() {
    auto frames = frames_in(core.channel.sent);
    core.channel.sent.clear();
    return frames;
  }
  int poll() { return core.link().poll(); }
};

bool is_login(const Bytes& f) { return f.size() == 24 && f[2] == 0x30 && f[3] == 0x10; }

TEST(LinkSession, LoginRepeatsUntilAStatusThenHeartbeats) {
  Alone a(0xFFFFFFFFu - 1500);  // the clock wraps on the way
  a.core.begin();
  int logins = 0;
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(a.poll(), 0);
    for (const Bytes& f : a.taken()) logins += is_login(f);
  }
  EXPECT_GE(logins, 2);  // about once a second over three seconds
  EXPECT_LE(logins, 3);
  const Bytes login = frames_in(Bytes(a.core.slot(20).frame, a.core.slot(20).frame + 24))[0];
  EXPECT_EQ(std::string(login.begin() + 4, login.begin() + 18), "ABCDEFSRP-OPS ");

  a.feed(status_frame('L', 10));
  std::vector<Bytes> sent;
  for (int i = 0; i < 250; ++i) {
    EXPECT_EQ(a.poll(), kStateWorking);
    for (Bytes& f : a.taken()) sent.push_back(f);
  }
  ASSERT_GE(sent.size(), 2u);
  for (const Bytes& f : sent) EXPECT_EQ(f, frame(0x30, kHeartbeatWorking));
  // No files: the list is done at the first step.
  a.core.status(0);
  for (int i = 0; i < 150; ++i) a.poll();
  EXPECT_EQ(a.taken().back(), frame(0x30, kHeartbeatAllSent));
  EXPECT_EQ(a.poll(), kStateAllSent);
}

Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LinkSession, LoginValuesThatDoNotFitTheFrame) {
  struct Case {
    const char* identity;
    std::size_t extra;
  } cases[] = {{"ABCDE", 0}, {"ABCDEF", 227}};  // 13 and 241 bytes
  for (const auto& c : cases) {
    Alone a;
    a.core.identity = c.identity;
    EXPECT_FALSE(a.core.begin(false, c.extra));
    EXPECT_EQ(a.core.context->session.flags, 0u);
    EXPECT_EQ(a.core.slot(20).frame[0], 0);
  }
  Alone a;
  EXPECT_TRUE(a.core.begin(false, 226));  // 240 bytes: 15 units
  EXPECT_EQ(a.core.slot(20).frame[3], 0xF0);
}

TEST(LinkSession, StateValues) {
  Alone a;
  a.core.begin();
  a.poll();
  struct Step {
    Bytes input;
    int state;
  } steps[] = {
      {status_frame('L', 5), 50},
      {status_frame('P', 0), 10},
      {status_frame('U', 0), 20},
      {status_frame('V', 0), 30},
      {status_frame('S', 0), 40},
      {status_frame('X', 77), 40},  // other letters change nothing
      {frame(0x30, 0x00), 40},      // a status without its value and letter
      {status_frame('L', 10), kStateWorking},
      // A signal is read with the bytes after it, as the ring reads at least
      // what a frame needs.
      {cat({0x0E, 0x11}, status_frame('L', 10)), kStateHeld},
      {cat({0x0E, 0x13}, status_frame('L', 10)), kStateWorking},
      {frame(0x30, kFinishedCode), kStateWorking},  // files still to go
  };
  for (const auto& s : steps) {
    // The hold flag is cleared at each heartbeat; keep away from one.
    while (a.core.context->session.heartbeat_counter == 0) a.poll();
    a.feed(s.input);
    EXPECT_EQ(a.poll(), s.state);
  }
  a.core.status(0);  // nothing to send: all sent
  EXPECT_EQ(a.poll(), kStateAllSent);
  a.feed(frame(0x30, kFinishedCode));
  EXPECT_EQ(a.poll(), kStateFinished);
}

TEST(LinkSession, SilenceAfterTheTimeout) {
  Alone a(0xFFFFFFFFu - 20000);
  a.core.begin();
  a.feed(status_frame('L', 10));
  a.poll();
  const std::uint32_t heard = a.env.clock;
  while (a.env.clock - heard <= kReceiveTimeoutMs - 20) EXPECT_EQ(a.poll(), kStateWorking);
  a.env.clock += 20;
  EXPECT_EQ(a.poll(), kStateSilent);
  a.feed(status_frame('L', 10));
  EXPECT_EQ(a.poll(), kStateWorking);
}

TEST(LinkSession, ElapsedTime) {
  struct Case {
    std::uint32_t seconds;
    const char* text;
  } cases[] = {{0, "00:00"}, {125, "02:05"}, {5999, "99:59"}, {6000, "99:59"}, {360000, "99:59"}};
  for (const auto& c : cases) {
    Alone a(0xFFFFFF00u);
    a.env.clock += c.seconds * 1000 + 999;
    char text[6] = "00000";
    a.core.link().elapsed(text);
    EXPECT_STREQ(text, c.text) << c.seconds;
  }
}

// Marks a record's frame pending with a frame of its own.
void place(Core& core, int k, const Bytes& f) {
  std::memcpy(core.slot(k).frame, f.data(), f.size());
}

TEST(LinkScheduler, ControlThenReceiveSlotsThenSendSlotsRoundRobin) {
  Alone a;
  a.core.begin();
  mark_sent(a.core.slot(20).frame);
  // Send slots are stepped only when their frame is not pending, and every
  // one here is, so what goes out is exactly what the test placed.
  std::vector<std::pair<int, Bytes>> placed = {
      {3, frame(0x13, 0x13, Bytes(16, 3))},
      {7, frame(0x17, 0x17, Bytes(16, 7))},
      {12, frame(0x02, 0x02)},
      {15, frame(0x25, 0x05)},
      {20, frame(0x30, kHeartbeatWorking)},
      {8, frame(0x88, 0x18, Bytes(16, 8))},
  };
  for (auto& [k, f] : placed) place(a.core, k, f);
  a.core.context->session.round_robin = 7;
  // Partial sends resume where they stopped; an error sends nothing.
  a.core.channel.scripted = {5, -1, 3, 0, 1000};
  for (int i = 0; i < 12; ++i) a.core.status(3);
  const std::vector<Bytes> expected = {placed[4].second, placed[2].second, placed[3].second,
                                       placed[5].second, placed[0].second, placed[1].second};
  Bytes all;
  for (const Bytes& f : expected) all.insert(all.end(), f.begin(), f.end());
  EXPECT_EQ(a.core.channel.sent, all);
  for (auto& [k, f] : placed) EXPECT_FALSE(frame_pending(a.core.slot(k).frame)) << k;
}

TEST(LinkScheduler, AFrameInFlightKeepsItsPendingMarkUntilItHasGone) {
  Alone a;
  a.core.begin();
  a.core.channel.scripted = {10, -1};
  a.poll();
  EXPECT_EQ(a.core.channel.sent.size(), 10u);
  EXPECT_TRUE(frame_pending(a.core.slot(20).frame));
  a.poll();
  EXPECT_EQ(a.core.channel.sent.size(), 10u);
  a.poll();
  EXPECT_EQ(a.core.channel.sent.size(), 24u);
  EXPECT_FALSE(frame_pending(a.core.slot(20).frame));
}

// A sender with its files, stepped by the test, answered by the test.
struct Sender : Alone {
  explicit Sender(std::vector<File> files) {
    core.files.files = std::move(files);
    core.begin(false);
    feed(status_frame('L', 10));
    poll();
    taken();
  }
  // Answers are read by the poll, as the script's loop does.
  void answer(const Bytes& f) {
    feed(f);
    poll();
  }
  // Steps slot 0 until it waits for an answer; the frames it sent.
  std::vector<Bytes> run_chunk() {
    for (int i = 0; i < 400 && core.slot(0).state != kWaiting; ++i) core.status(0);
    core.status(0);
    return taken();
  }
};

TEST(LinkSender, AnswersMoveTheSlotOnlyWithTheRightSequence) {
  Sender s({{"in/a.bin", Bytes(40000, 0x61)}});
  auto sent = s.run_chunk();
  ASSERT_EQ(sent.size(), 1u + 128u + 1u);  // header, blocks, header again
  EXPECT_EQ(sent.front()[2], 0x11);        // type 1, sequence 1
  SlotRecord& slot = s.core.slot(0);
  // A wrong sequence, and a map that asks for blocks 3, 9 and a block past
  // what the chunk has (none is: 128 blocks; so use the bit of block 127).
  Bytes map(16, 0);
  map[0] = 0x10;  // block 3
  map[1] = 0x40;  // block 9
  s.answer(frame(0x22, 0x00));
  EXPECT_EQ(slot.state, kWaiting);
  s.answer(frame(0x01, 0x10, map));
  EXPECT_EQ(slot.second_status, kMapExchanged);
  EXPECT_EQ(slot.sequence_number(), 2);
  sent = s.run_chunk();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0][2], 0x80 + 3);
  EXPECT_EQ(sent[1][2], 0x80 + 9);
  EXPECT_EQ(sent[2][2], 0x12);
  EXPECT_EQ(slot.status, SlotStatus::kHeader);
  // Accepted: the next chunk, 40000 - 32768 = 7232 bytes in 29 blocks.
  s.answer(frame(0x22, 0x00));
  sent = s.run_chunk();
  ASSERT_EQ(sent.size(), 1u + 29u + 1u);
  EXPECT_EQ(sent[29].size() - 8, 7232u % 256);
  EXPECT_TRUE(s.core.files.files[0].present);
  s.answer(frame(0x23, 0x00));
  s.core.status(0);  // finds the file done
  EXPECT_FALSE(s.core.files.files[0].present);
  EXPECT_EQ(slot.state, kIdle);
  EXPECT_EQ(s.core.context->session.files_in_progress, 0u);
}

TEST(LinkSender, MapsFromTheReceiverCannotAskPastTheChunk) {
  Sender s({{"a", Bytes(300, 1)}});  // two blocks
  s.run_chunk();
  s.answer(frame(0x01, 0x10, Bytes(16, 0xFF)));
  const auto sent = s.run_chunk();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0][2], 0x80);
  EXPECT_EQ(sent[1][2], 0x81);
  EXPECT_EQ(sent[1].size() - 8, 48u);  // 44 bytes, to 16, zero past the end
  EXPECT_EQ(Bytes(sent[1].begin() + 4 + 44, sent[1].begin() + 4 + 48), Bytes(4, 0));
}

TEST(LinkSender, FilesThatCannotBeSentAreLeftAlone) {
  File unopenable{"u", Bytes(10, 1)};
  unopenable.unopenable = true;
  File failing{"f", Bytes(1000, 2)};
  failing.failing_reads = 3;
  File huge{"h", Bytes(10, 3)};
  huge.fake_size = 1u << 30;
  File empty{"e", {}};
  Sender s({unopenable, huge, empty, failing});
  auto& files = s.core.files.files;
  EXPECT_EQ(s.core.status(0).substr(0, 2), "0S");  // unopenable: skipped, the slot idle
  EXPECT_EQ(s.core.slot(0).state, kIdle);
  EXPECT_EQ(s.core.status(0).substr(0, 2), "0S");  // too large for the header: left on disk
  EXPECT_TRUE(files[1].present);
  EXPECT_EQ(s.core.slot(0).state, kIdle);
  s.core.status(0);  // empty: done at once, removed without a frame
  EXPECT_FALSE(files[2].present);
  EXPECT_TRUE(s.taken().empty());
  for (int i = 0; i < 3; ++i) {
    s.core.status(0);  // a failed read sends nothing and tries again
    EXPECT_EQ(s.core.slot(0).state, kChunkDue);
    EXPECT_TRUE(s.taken().empty());
  }
  s.core.status(0);
  EXPECT_EQ(s.core.slot(0).state, kBlocksMoving);
  EXPECT_EQ(s.core.context->session.files_in_progress, 1u);
  EXPECT_EQ(s.core.files.opens, s.core.files.closes);
  EXPECT_TRUE(files[0].present);
}

// Grown, shrunk, rewritten, replaced or removed between two chunks, or after
// the last one: the file stays as it now is, the slot says so, and a slot
// that left a file half sent takes no other (its receiver holds the half).
TEST(LinkSender, AFileThatChangesWhileItIsSentStays) {
  struct Case {
    const char* name;
    std::size_t size;
    void (*change)(File&);
  } cases[] = {
      {"grown", 40000, [](File& f) { f.data.resize(45000, 7); }},
      {"shrunk", 40000, [](File& f) { f.data.resize(30000); }},
      {"rewritten in place", 40000, [](File& f) { f.time += 2; }},
      {"replaced", 40000,
       [](File& f) {
         f.data.assign(f.data.size(), 9);
         f.time += 1;
       }},
      {"removed", 40000, [](File& f) { f.present = false; }},
      {"grown after its last chunk", 300, [](File& f) { f.data.resize(301, 7); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sender s({{"a", Bytes(c.size, 1), true, false, 0, 0, 1000}, {"b", Bytes(100, 2)}});
    auto& files = s.core.files.files;
    s.run_chunk();
    s.answer(frame(0x21, 0x00));
    c.change(files[0]);
    const File changed = files[0];
    EXPECT_EQ(s.core.status(0).substr(0, 3), "0C1");
    EXPECT_EQ(files[0].present, changed.present);
    EXPECT_TRUE(files[0].data == changed.data);
    EXPECT_TRUE(s.taken().empty());
    EXPECT_EQ(s.core.context->session.files_in_progress, 0u);
    EXPECT_EQ(s.core.files.opens, s.core.files.closes);
    s.core.status(0);
    const bool half_sent = c.size > kChunkBytes;
    EXPECT_EQ(s.core.slot(0).state, half_sent ? kIdle : kBlocksMoving);
    EXPECT_EQ(s.core.context->session.list_cursor, half_sent ? 1u : 2u);
  }
}

// Frames for receive slot 2 as a sender would send them.
Bytes header(std::uint8_t sequence, std::uint32_t word, const char* name = "name.txt") {
  Bytes payload(16, 0);
  for (int i = 0; i < 4; ++i) payload[i] = static_cast<std::uint8_t>(word >> (8 * i));
  std::memcpy(payload.data() + 4, name, std::min<std::size_t>(8, std::strlen(name)));
  return frame(static_cast<std::uint8_t>(0x10 | sequence), 0x12, payload);
}
Bytes block(std::uint8_t number, std::size_t bytes = 256, std::uint8_t fill = 0x42) {
  return frame(static_cast<std::uint8_t>(0x80 | number),
               static_cast<std::uint8_t>(((bytes / 16) & 0x0F) << 4 | 2), Bytes(bytes, fill));
}

// The receive slots' answers go out when the script steps a slot.
Bytes answer_of(Alone& a) {
  a.poll();
  a.core.status(12);
  for (const Bytes& f : a.taken()) {
    if (!is_data(f[2]) && frame_type(f[2]) != FrameType::kControl) return f;
  }
  return {};
}

TEST(LinkReceiver, ChunkMapsAcceptanceAndRepeats) {
  Alone a;
  a.core.begin(false);
  SlotRecord& slot = a.core.slot(12);
  std::string text = a.core.status(12);
  EXPECT_EQ(text.substr(0, 13), std::string("0\0"
                                            "000000000000",
                                            13));
  // 600 bytes: one chunk of three blocks, the last 88 bytes (sent as 96).
  const std::uint32_t word = 600 / 256 | (600 % 256) << 24;
  a.feed(block(1));  // data before its header
  a.feed(header(5, word));
  a.feed(header(5, word));  // blocks 0 and 2 still missing
  const Bytes map = answer_of(a);
  ASSERT_EQ(slot.state, kBlocksMoving);
  ASSERT_EQ(map.size(), 24u);
  EXPECT_EQ(map[2], 0x05);
  EXPECT_EQ(map[3], 0x12);
  EXPECT_EQ(map[4], 0xA0);                 // blocks 0 and 2
  EXPECT_FALSE(a.core.link().accept(12));  // not complete
  a.feed(block(0));
  a.feed(block(2, 96, 0x43));
  a.feed(header(5, word));
  EXPECT_TRUE(answer_of(a).empty());
  EXPECT_EQ(slot.state, kWaiting);
  text = a.core.status(12);
  EXPECT_EQ(text.substr(0, 21), std::string("3F@0000200002name.txt"));
  const auto chunk = a.core.link().chunk_of(12);
  ASSERT_EQ(chunk.size(), 600u);
  EXPECT_EQ(Bytes(chunk.begin() + 512, chunk.end()), Bytes(88, 0x43));
  EXPECT_TRUE(a.core.link().accept(12));
  EXPECT_EQ(answer_of(a), frame(0x25, 0x02));
  // The acceptance was lost: the header again is accepted again.
  a.feed(header(5, word));
  EXPECT_EQ(answer_of(a), frame(0x25, 0x02));
  // The next file's first header opens a new chunk.
  a.feed(header(6, word, "b"));
  a.poll();
  EXPECT_EQ(slot.state, kBlocksMoving);
  EXPECT_EQ(slot.status, SlotStatus::kOpened);
}

TEST(LinkReceiver, ChunkLengths) {
  struct Case {
    std::uint32_t chunk_number, word, length;
  } cases[] = {
      {0, 0x00000100, 32768},  // 64 KiB: chunk 0 of 2
      {1, 0x00010100, 32768},  // its last chunk, whole
      {2, 0x70020111, 4464},   // 70,000 bytes: the last chunk
      {0, 0x00018001 | ChunkWord::kLastChunkBit,
       32768},                                        // 4 MiB claimed in the first chunk: clamped
      {5, 0x00000001 | ChunkWord::kLastChunkBit, 0},  // past the size: nothing
  };
  for (const auto& c : cases) {
    Alone a;
    a.core.begin(false);
    SlotRecord& slot = a.core.slot(13);
    slot.chunk_number = c.chunk_number;
    a.feed(frame(0x11, 0x13, [&] {
      Bytes p(16, 0);
      for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(c.word >> (8 * i));
      return p;
    }()));
    a.poll();
    const auto chunk = a.core.link().chunk_of(13);
    EXPECT_EQ(chunk.size(), c.length) << std::hex << c.word;
  }
}

bool all_pass_their_check(const std::vector<Bytes>& frames) {
  for (const Bytes& f : frames)
    if (f.size() < 8 || !frame_checks(f.data(), &crc_register)) return false;
  return true;
}

// A heartbeat that falls due while the last one is still going out, and a
// slot's acceptance while its map is: each follows the frame before it,
// which the peer gets whole.
TEST(LinkScheduler, FramesDueMidFrameFollowIt) {
  Alone a;
  a.core.begin(false);
  a.feed(status_frame('L', 10));
  a.poll();
  while (a.core.context->session.heartbeat_counter != 0) a.poll();
  a.taken();
  a.core.channel.scripted.assign(150, 0);
  a.core.channel.scripted.front() = 5;
  a.poll();          // a heartbeat: five bytes go, then the reader stalls
  a.core.status(0);  // no files: every heartbeat from now on says all sent
  for (int i = 0; i < 200; ++i) a.poll();
  auto sent = a.taken();
  EXPECT_TRUE(all_pass_their_check(sent));
  EXPECT_EQ(sent,
            (std::vector<Bytes>{frame(0x30, kHeartbeatWorking), frame(0x30, kHeartbeatAllSent)}));

  a.core.channel.at_most = 3;
  const std::uint32_t word = 600 / 256 | (600 % 256) << 24;
  a.feed(cat(header(5, word), cat(block(0), header(5, word))));
  a.poll();
  a.core.status(12);  // the map of blocks 1 and 2 starts going out
  ASSERT_EQ(a.core.context->session.sending_slot, 12u);
  a.feed(cat(block(1), cat(block(2, 96), header(5, word))));
  a.poll();
  ASSERT_EQ(a.core.slot(12).state, kWaiting);
  EXPECT_TRUE(a.core.link().accept(12));
  for (int i = 0; i < 40; ++i) a.core.status(12);
  sent = a.taken();
  EXPECT_TRUE(all_pass_their_check(sent));
  Bytes map(16, 0);
  map[0] = 0x60;
  std::vector<Bytes> answers;
  for (const Bytes& f : sent)
    if (!is_data(f[2]) && frame_type(f[2]) != FrameType::kControl) answers.push_back(f);
  EXPECT_EQ(answers, (std::vector<Bytes>{frame(0x05, 0x12, map), frame(0x25, 0x02)}));
}

}  // namespace
