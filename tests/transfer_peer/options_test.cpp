// The peer's command line: what it needs, and values it cannot serve.
#include "tests/transfer_peer/options.h"

#include <gtest/gtest.h>

namespace {

// The options every run needs; each case adds its own to these.
const std::vector<std::string> kNeeded = {
    "--listen", "127.0.0.1:0", "--identity", "ABCDEF",        "--password",
    "pw",       "--send-dir",  "s",          "--receive-dir", "r"};

std::vector<std::string> with(std::vector<std::string> more) {
  std::vector<std::string> args = kNeeded;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(PeerOptions, FaultsAndStatus) {
  std::string error;
  const auto o = transfer_peer::parse_options(
      with({"--status", "L5", "--stall", "40:forever", "--drop-data-every", "9", "--handshake",
            "bad-b", "--receive-buffer", "4096", "--wrong-sequence"}),
      error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->port, 0);
  EXPECT_EQ(o->link.status_letter, 'L');
  EXPECT_EQ(o->link.status_value, 5u);
  EXPECT_EQ(o->link.faults.stall_after, 40);
  // The test expects "forever" as a stall length to be held as 0 seconds.
  EXPECT_EQ(o->link.faults.stall_seconds, 0);
  EXPECT_EQ(o->link.faults.drop_data_every, 9);
  EXPECT_TRUE(o->link.faults.wrong_sequence);
  EXPECT_EQ(o->handshake.injection, transfer_peer::Injection::kBadCheck);
  // "bad-b" is expected to map to a corrupted check on server reply 1, which is B.
  EXPECT_EQ(o->handshake.message, 1);
  EXPECT_EQ(o->handshake.receive_buffer, 4096);
  // The password as the client keeps it: 16 bytes, padded with spaces.
  EXPECT_EQ(std::string(o->account.password.begin(), o->account.password.end()),
            "pw              ");
}

// Every case must be refused and must say why in error; "10:0" is refused even though "forever" is
// stored as 0.
TEST(PeerOptions, Refused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--listen", "127.0.0.1"},  // no port
      with({"--identity", "ABC"}),     with({"--stall", "0:3"}),      with({"--stall", "10:0"}),
      with({"--corrupt-every", "-2"}), with({"--handshake", "late"}), with({"--sessions"}),
      with({"--frobnicate"}),
  };
  for (const auto& args : cases) {
    std::string error;
    // args.back() names the failing case in the test output.
    EXPECT_FALSE(transfer_peer::parse_options(args, error)) << args.back();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
