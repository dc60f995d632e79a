// The transfer link of comwire.so through the substitute host, against a
// server in the test on port 443 of a loopback address of the test's own:
// whole sessions, the server's answers, and every way a call is refused.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

#include "host/fault_plan.h"
#include "host/host.h"
#include "port_443_test.h"
#include "tests/support/scratch_dir.h"
#include "transfer_server.h"

namespace {

using comwire_test::ServerOptions;
using comwire_test::TransferServer;
using host::ActiveCall;
using host::Bytes;

const std::string kIdentity = "AB1234";  // the test server's account
// Fourteen bytes: the identity, then eight places that the login overwrites with the marker, as
// kSentLogin shows; the 13- and 241-byte cases below are refused.
const std::string kLoginValue = kIdentity + "--------";
const std::string kSentLogin = kIdentity + "SRP-OPS ";  // with the marker written in

// The same seed gives the same bytes, so a test can rebuild expected contents instead of keeping a
// copy.
Bytes random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(random());
  return b;
}

// What the ready script does inside Torvi's block, one round per call:
// poll, step the send slots over the outbox, take complete chunks.
struct ScriptRounds {
  // Full paths, handed to every send slot under the list named list_name.
  std::vector<std::string> outbox;
  std::string list_name = "outbox";
  std::map<std::string, Bytes> inbox;
  // Bytes gathered so far for each receive slot, keyed by slot number 10 to 19.
  std::map<int, Bytes> parts;
  // -1 until the first round; finish() stops as soon as it reads 90.
  int state = -1;

  // Each round polls the state once, offers the outbox to send slots 0 to 9, then visits receive
  // slots 10 to 19, whose 32-character text says whether a chunk waits.
  void round(ActiveCall& c) {
    const auto stat = c.nested("TviStat").run();
    ASSERT_EQ(stat.numeric.size(), 1u);
    state = stat.numeric[0];
    for (int k = 0; k < 10; ++k)
      c.nested("TviSlot").argument_integer(k).list(list_name, outbox).run();
    for (int k = 10; k < 20; ++k) {
      const std::string text = c.nested("TviSlot").argument_integer(k).run().text.value_or("");
      ASSERT_EQ(text.size(), 32u);
      // Only a text starting with '3' has a chunk to take.
      if (text[0] != '3') continue;
      const Bytes chunk = c.nested("TviBuff").argument_integer(k).run().value;
      // '0' or '@' empties the slot's gathered part before appending, and '@' or 'A' stores it, so
      // '@' alone carries a whole file in a single chunk.
      if (text[2] == '0' || text[2] == '@') parts[k].clear();
      parts[k].insert(parts[k].end(), chunk.begin(), chunk.end());
      // Every chunk taken is acknowledged at once, and the acknowledgement must succeed.
      ASSERT_EQ(c.nested("TviAck").argument_integer(k).run().status, 0);
      if (text[2] == '@' || text[2] == 'A')
        inbox[text.substr(13, text.find('\0', 13) - 13)] = parts[k];
    }
  }
  // Until the session is finished; false when `rounds` were not enough.
  bool finish(ActiveCall& c, int rounds) {
    for (int i = 0; i < rounds && state != 90; ++i) {
      round(c);
      // A failed ASSERT inside round() only leaves round() itself, so the loop checks for it here
      // rather than polling on.
      if (::testing::Test::HasFatalFailure()) return false;
    }
    return state == 90;
  }
};

class Transfer : public comwire_test::Port443Test {
 protected:
  void SetUp() override {
    Port443Test::SetUp();
    if (!serving()) return;
    start(true);
  }
  // Each test must end with every host block released and no handle left open.
  void TearDown() override {
    if (!host_) return;
    EXPECT_EQ(host().ledger().outstanding_blocks(), 0u);
    EXPECT_TRUE(host().handle_objects().empty());
  }
  // A fresh host with comwire, and blockio32's cipher when asked for.
  void start(bool cipher, const std::string& password = "secret") {
    host_.reset();  // one host at a time
    host_.emplace(host::HostOptions{.poison = true});
    host().load(TW_LIB_DIR "/comwire.so");
    if (cipher) host().load(TW_LIB_DIR "/blockio32a.so");
    // The password is set before any connection; the login-failure cases set a wrong one here.
    host().call("TcpPasswd").value(password).run();
  }
  host::Host& host() { return *host_; }

  host::CallBuilder connect(const std::string& address) {
    return std::move(host().call("TcpConnect").value(address));
  }
  // A login inside a connection; `block` runs in Torvi's block.
  host::CallOutcome session(const std::string& address, const std::string& value,
                            const host::Block& block, host::CallOutcome* login = nullptr) {
    // Torvi runs inside TcpConnect's result callback, and Torvi's status becomes that callback's
    // return value; the full login outcome is copied out only when `login` is given.
    return connect(address)
        .on_result([&](ActiveCall& c) {
          const auto out = c.nested("Torvi").value(value).on_result(block).run();
          if (login != nullptr) *login = out;
          return out.status;
        })
        .run();
  }

  std::optional<host::Host> host_;
};

TEST_F(Transfer, FilesMoveBothWaysAndSentFilesAreRemoved) {
  if (!serving()) return;
  TransferServer server;
  // A backslash separates folders like a slash: the second file arrives as "b.txt", the first as
  // "alpha.bi".
  server.outbox.files = {{"srv/alpha.bin", random_bytes(70010, 1)},
                         {"srv\\b.txt", random_bytes(1000, 2)}};
  testsupport::ScratchDir outbox;
  const std::map<std::string, Bytes> files = {{"one.bin", random_bytes(70000, 3)},
                                              {"two.bin", random_bytes(65536, 4)},
                                              {"empty", {}},
                                              {"four.dat", random_bytes(300, 5)}};
  ScriptRounds script;
  for (const auto& [name, bytes] : files) {
    testsupport::write_file(outbox / name, bytes);
    script.outbox.push_back((outbox / name).string());
  }
  host::CallOutcome login, clock;
  const auto connect = session(
      server.address(), kLoginValue,
      [&](ActiveCall& c) {
        EXPECT_TRUE(script.finish(c, 3000)) << "state " << script.state;
        clock = c.nested("TviClk").run();
        return 0;
      },
      &login);
  server.stop();
  EXPECT_EQ(connect.status, 0);
  EXPECT_TRUE(connect.numeric.empty());
  EXPECT_EQ(login.status, 0);
  EXPECT_EQ(login.leaked, 0u);
  // The marker is written into the value, which goes out as the login frame.
  EXPECT_EQ(std::string(login.value.begin(), login.value.end()), kSentLogin);
  // The server's record must begin with the login frame built from the value after the marker was
  // written into it.
  const Bytes login_frame = linktest::frame(0x30, 0x10, Bytes(login.value));
  ASSERT_GE(server.received.size(), login_frame.size());
  EXPECT_TRUE(std::equal(login_frame.begin(), login_frame.end(), server.received.begin()));

  for (const auto& [name, bytes] : files) {
    EXPECT_FALSE(std::filesystem::exists(outbox / name)) << name;
    if (!bytes.empty()) {
      EXPECT_TRUE(server.inbox[name] == bytes) << name;
    }
  }
  EXPECT_EQ(server.inbox.size(), 3u);  // the empty file was removed unsent
  EXPECT_EQ(script.inbox.size(), 2u);
  EXPECT_TRUE(script.inbox["alpha.bi"] == server.outbox.files[0].data);
  EXPECT_TRUE(script.inbox["b.txt"] == server.outbox.files[1].data);
  // The server marks its file as gone once it has been delivered.
  EXPECT_FALSE(server.outbox.files[0].present);
  ASSERT_TRUE(clock.text);
  EXPECT_EQ(clock.text->substr(0, 3), "00:");
}

TEST_F(Transfer, FilesThatCannotBeReadStayAndAreTriedAgain) {
  if (!serving()) return;
  TransferServer server;
  testsupport::ScratchDir dir;
  const Bytes data = random_bytes(50000, 30);
  testsupport::write_file(dir / "late.bin", data);
  ScriptRounds script;
  // gone.bin is never created, so only late.bin can arrive.
  script.outbox = {(dir / "gone.bin").string(), (dir / "late.bin").string()};
  bool finished = false;
  session(server.address(), kLoginValue, [&](ActiveCall& c) {
    host().faults().fail_read_after = 0;  // every read of the host fails for now
    // Thirty rounds while every read fails: late.bin must stay, and it is sent once reads work
    // again.
    for (int i = 0; i < 30; ++i) script.round(c);
    EXPECT_TRUE(std::filesystem::exists(dir / "late.bin"));
    host().faults().fail_read_after.reset();
    finished = script.finish(c, 3000);
    return 0;
  });
  server.stop();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(std::filesystem::exists(dir / "late.bin"));
  EXPECT_EQ(server.inbox.size(), 1u);  // the listed file that is not there was skipped
  EXPECT_TRUE(server.inbox["late.bin"] == data);
}

TEST_F(Transfer, StateFollowsTheServersStatus) {
  if (!serving()) return;
  const struct {
    ServerOptions options;
    int state;
  } cases[] = {
      {{.letter = 'L', .value = 5, .run_link = false}, 50},
      {{.letter = 'L', .value = 10, .run_link = false}, 4},
      {{.letter = 'P', .run_link = false}, 10},
      {{.letter = 'U', .run_link = false}, 20},
      {{.letter = 'V', .run_link = false}, 30},
      {{.letter = 'S', .run_link = false}, 40},
      {{.letter = 'X', .value = 12, .run_link = false}, 0},
      {{.answer_login = false, .run_link = false}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.options.letter << c.options.value << c.options.answer_login);
    TransferServer server(c.options);
    int state = -1;
    // Some polls after the server answered (or three seconds when it never does).
    session(server.address(), kLoginValue, [&](ActiveCall& a) {
      // `after` grows by one for each poll made once the server has answered, so the loop ends 20
      // polls after the answer or at 300 polls.
      for (int i = 0, after = 0; i < 300 && after < 20; ++i) {
        state = a.nested("TviStat").run().numeric.at(0);
        after += server.answered;
      }
      return 0;
    });
    server.stop();
    EXPECT_EQ(state, c.state);
    if (!c.options.answer_login) {
      // Repeated about once a second until an answer comes.
      const Bytes login = linktest::frame(0x30, 0x10, Bytes(kSentLogin.begin(), kSentLogin.end()));
      std::size_t logins = 0;
      // The search restarts one past each match, so each copy of the login frame counts once.
      for (auto at = server.received.begin();
           (at = std::search(at, server.received.end(), login.begin(), login.end())) !=
           server.received.end();
           ++at)
        ++logins;
      // Two to four copies fit the three seconds of polling when the login is repeated about once
      // a second.
      EXPECT_GE(logins, 2u);
      EXPECT_LE(logins, 4u);
    }
  }
}

TEST_F(Transfer, SilentServerClockAndSendLimit) {
  if (!serving()) return;
  // The clock starts 1000 ms before the 32-bit count wraps, so every later step crosses the wrap,
  // and the expected texts hold only if elapsed time survives it.
  std::uint32_t clock = 0xFFFFFFFFu - 1000;  // the session crosses the wrap
  host().set_clock([&] { return clock; });
  TransferServer server({.run_link = false});
  int before = 0, after = 0;
  std::string at_start, at_125s, at_6000s;
  timeval send_limit{};
  session(server.address(), kLoginValue, [&](ActiveCall& c) {
    // The one connected socket of this process is the link's.
    DIR* d = ::opendir("/proc/self/fd");
    while (const dirent* e = ::readdir(d)) {
      // Entries such as "." give 0, and getpeername simply fails for a descriptor that is not a
      // connected socket.
      const int fd = std::atoi(e->d_name);
      sockaddr_in peer{};
      socklen_t n = sizeof peer;
      if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &n) == 0 &&
          ntohs(peer.sin_port) == 443) {
        n = sizeof send_limit;
        ::getsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, &n);
      }
    }
    ::closedir(d);
    // Polls until the state leaves 0, that is, until the server's status has arrived.
    for (int i = 0; i < 300 && before == 0; ++i) before = c.nested("TviStat").run().numeric.at(0);
    at_start = c.nested("TviClk").run().text.value_or("");
    // 25001 ms with nothing from the server is one past the silence limit, and the state turns to
    // 91.
    clock += 25001;
    after = c.nested("TviStat").run().numeric.at(0);
    // Brings the total to 125000 ms: 2 minutes 5 seconds, shown as "02:05".
    clock += 125000 - 25001;
    at_125s = c.nested("TviClk").run().text.value_or("");
    // 6125 seconds in all is more than 102 minutes, so the text stops at "99:59".
    clock += 6000000;
    at_6000s = c.nested("TviClk").run().text.value_or("");
    return 0;
  });
  EXPECT_EQ(before, 4);
  EXPECT_EQ(after, 91);
  EXPECT_EQ(at_start, "00:00");
  EXPECT_EQ(at_125s, "02:05");
  EXPECT_EQ(at_6000s, "99:59");
  EXPECT_EQ(send_limit.tv_sec, 25);  // a peer that stops reading ends as a silent one
}

TEST_F(Transfer, APeerThatStopsReadingEndsAsASilentOne) {
  if (!serving()) return;
  std::uint32_t clock = 1000;
  host().set_clock([&] { return clock; });
  TransferServer server({.run_link = false, .deaf = true});
  testsupport::ScratchDir dir;
  ScriptRounds script;
  // Ten 40000-byte files give more than a 4096-byte receive window and the client's buffers can
  // hold.
  for (int i = 0; i < 10; ++i) {
    const auto path = dir / ("f" + std::to_string(i));
    testsupport::write_file(path, random_bytes(40000, 20 + i));
    script.outbox.push_back(path.string());
  }
  int answered = 0, silent = 0;
  session(server.address(), kLoginValue, [&](ActiveCall& c) {
    for (int i = 0; i < 300 && script.state != 4; ++i) script.round(c);
    answered = script.state;
    // A millisecond before the peer counts as silent: once the buffers are
    // full every send waits that long at most, so the rounds go on.
    clock += 24999;
    for (int i = 0; i < 150; ++i) script.round(c);
    clock += 2;
    // Two more milliseconds make 25001 since the last sign of the peer, one past the limit.
    script.round(c);
    silent = script.state;
    return 0;
  });
  server.stop();
  EXPECT_EQ(answered, 4);
  EXPECT_EQ(silent, 91);
  // Nothing was received by the peer, so no file counts as sent and every one stays.
  for (const auto& path : script.outbox) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST_F(Transfer, LoginFailuresRunNoBlockAndSendNothing) {
  if (!serving()) return;
  const struct {
    const char* name;
    bool cipher;
    std::string password;
    std::string value;
    int code;
  } cases[] = {
      {"wrong password", true, "wrong", kLoginValue, 1},
      {"value of 13 bytes", true, "secret", kLoginValue.substr(0, 13), 8},
      {"value of 241 bytes", true, "secret", kLoginValue + std::string(227, 'x'), 8},
      {"no cipher loaded", false, "secret", kLoginValue, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.cipher, c.password);
    TransferServer server;
    bool ran = false;
    host::CallOutcome login;
    const auto out = session(
        server.address(), c.value, [&](ActiveCall&) { return ran = true, 0; }, &login);
    server.stop();
    EXPECT_FALSE(ran);
    // The login call itself succeeds and reports its failure as one number.
    EXPECT_EQ(login.numeric, (std::vector<std::int32_t>{c.code}));
    EXPECT_EQ(login.status, 0);
    EXPECT_EQ(out.status, 0);
    EXPECT_FALSE(server.logged_in);
    EXPECT_TRUE(server.received.empty());
    if (c.code >= 8) {  // refused before anything was written into the value
      EXPECT_EQ(std::string(login.value.begin(), login.value.end()), c.value);
    }
    EXPECT_EQ(host().ledger().outstanding_blocks(), 0u);
  }
}

TEST_F(Transfer, AllocationFailuresReleaseWhatWasTaken) {
  if (!serving()) return;
  // Use 1 is the context, 2-21 the chunk buffers.
  for (const int failing : {1, 2, 11, 21}) {
    SCOPED_TRACE(failing);
    start(true);
    host().faults().fail_allocation_at = failing;
    TransferServer server;
    bool ran = false;
    host::CallOutcome login;
    const auto out = session(
        server.address(), kLoginValue, [&](ActiveCall&) { return ran = true, 0; }, &login);
    server.stop();
    EXPECT_FALSE(ran);
    // A failure of the first use is reported in the connect outcome; failures of the chunk buffers
    // are reported in the login's.
    EXPECT_EQ((failing == 1 ? out : login).numeric, (std::vector<std::int32_t>{10055}));
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.leaked, 0u);
    EXPECT_FALSE(server.logged_in);
    EXPECT_EQ(host().ledger().outstanding_blocks(), 0u);
  }
}

// The calls of a session, each refused with 2 and no trace where no session runs.
void expect_all_refused(ActiveCall* c, host::Host& h, const std::string& where) {
  SCOPED_TRACE(where);
  const char* names[] = {"TviStat", "TviClk", "TviSlot", "TviBuff", "TviAck"};
  for (const char* name : names) {
    auto call = c != nullptr ? c->nested(name) : h.call(name);
    // Each call gets slot 10 and the value "v"; a refused call must hand "v" back unchanged and
    // set no number, error or text.
    const auto out = call.argument_integer(10).value("v").run();
    EXPECT_EQ(out.status, 2) << name;
    EXPECT_TRUE(out.numeric.empty()) << name;
    EXPECT_TRUE(out.errors.empty()) << name;
    EXPECT_FALSE(out.text) << name;
    EXPECT_EQ(std::string(out.value.begin(), out.value.end()), "v") << name;
  }
}

TEST_F(Transfer, OutsideASessionNothingHappens) {
  if (!serving()) return;
  TransferServer server({.run_link = false});
  expect_all_refused(nullptr, host(), "before any connection");
  // Torvi outside any connection is refused the same way.
  EXPECT_EQ(host().call("Torvi").value(kLoginValue).run().status, 2);
  host::CallOutcome second;
  connect(server.address())
      .on_result([&](ActiveCall& c) {
        expect_all_refused(&c, host(), "before Torvi");
        c.nested("Torvi")
            .value(kLoginValue)
            .on_result([&](ActiveCall& s) {
              // A Torvi nested inside Torvi's block is refused, and its block never runs.
              second = s.nested("Torvi")
                           .value(kLoginValue)
                           .on_result([](ActiveCall&) { return 7; })
                           .run();
              return 0;
            })
            .run();
        expect_all_refused(&c, host(), "after Torvi's block");
        return 0;
      })
      .run();
  expect_all_refused(nullptr, host(), "after the connection");
  server.stop();
  EXPECT_EQ(second.status, 2);
  EXPECT_TRUE(second.handoffs.empty());
  // The outer Torvi still logged in, so only the nested one was refused.
  EXPECT_TRUE(server.logged_in);
}

TEST_F(Transfer, BadCallsInsideASessionChangeNothing) {
  if (!serving()) return;
  TransferServer server({.run_link = false});
  std::map<std::string, host::CallOutcome> out;
  session(server.address(), kLoginValue, [&](ActiveCall& c) {
    // -1 and 20 lie outside slots 0 to 19.
    for (const int k : {-1, 20})
      out["TviSlot " + std::to_string(k)] = c.nested("TviSlot").argument_integer(k).run();
    // 9 is a send slot, so buffer and acknowledgement calls on it are refused like the slots out
    // of range.
    for (const int k : {-1, 9, 20}) {
      out["TviBuff " + std::to_string(k)] =
          c.nested("TviBuff").argument_integer(k).value("v").run();
      out["TviAck " + std::to_string(k)] = c.nested("TviAck").argument_integer(k).run();
    }
    // Slot 10 is a receive slot with nothing waiting.
    out["TviAck of an idle slot"] = c.nested("TviAck").argument_integer(10).run();
    // Unlike the acknowledgement, reading an idle slot's buffer succeeds and returns 32768 bytes.
    out["TviBuff of an idle slot"] = c.nested("TviBuff").argument_integer(10).run();
    host().faults().text_refused = true;
    out["TviSlot without text"] = c.nested("TviSlot").argument_integer(0).run();
    out["TviClk without text"] = c.nested("TviClk").run();
    host().faults().text_refused = false;
    out["TviSlot with no text at all"] = c.nested("TviSlot").argument_integer(3).no_text().run();
    host().faults().numeric_refused = true;
    out["TviStat refused"] = c.nested("TviStat").run();
    host().faults().numeric_refused = false;
    return 0;
  });
  for (auto& [name, o] : out) {
    SCOPED_TRACE(name);
    if (name == "TviBuff of an idle slot") {
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.value.size(), 32768u);
    } else if (name.find("without") != std::string::npos ||
               name.find("no text") != std::string::npos ||
               name.find("refused") != std::string::npos) {
      EXPECT_EQ(o.errors, (std::vector<std::int32_t>{11}));
      EXPECT_EQ(o.status, 2);
    } else {
      EXPECT_EQ(o.status, 2);
      EXPECT_TRUE(o.errors.empty());
      // Where a refused call returns text at all, it must be only NUL characters.
      EXPECT_FALSE(o.text && o.text->find_first_not_of('\0') != std::string::npos);
      if (name.rfind("TviBuff", 0) == 0) {
        EXPECT_EQ(std::string(o.value.begin(), o.value.end()), "v");
      }
    }
  }
}

TEST_F(Transfer, NestedSessionLeavesTheOuterKeyInPlace) {
  if (!serving()) return;
  TransferServer outer, inner;
  inner.outbox.files = {{"in/inner.bin", random_bytes(40000, 9)}};
  testsupport::ScratchDir dir;
  testsupport::write_file(dir / "first.bin", random_bytes(1000, 10));
  testsupport::write_file(dir / "second.bin", random_bytes(50000, 11));
  ScriptRounds outer_script, inner_script;
  outer_script.outbox = {(dir / "first.bin").string(), (dir / "second.bin").string()};
  // The inner rounds offer their slots a list under another name.
  inner_script.list_name = "nothing";
  bool inner_finished = false;
  session(outer.address(), kLoginValue, [&](ActiveCall& c) {
    // The small file is through while the large one still moves: the rest
    // of it travels after the inner session, under the outer key again.
    for (int i = 0; i < 3000 && std::filesystem::exists(dir / "first.bin"); ++i) {
      outer_script.round(c);
    }
    session(inner.address(), kLoginValue, [&](ActiveCall& n) {
      inner_finished = inner_script.finish(n, 3000);
      return 0;
    });
    EXPECT_TRUE(outer_script.finish(c, 3000));
    return 0;
  });
  outer.stop();
  inner.stop();
  EXPECT_TRUE(inner_finished);
  EXPECT_TRUE(inner_script.inbox["inner.bi"] == inner.outbox.files[0].data);
  // The files are compared against bytes rebuilt from the same seeds, their names cut to eight
  // characters.
  EXPECT_TRUE(outer.inbox["first.bi"] == random_bytes(1000, 10));
  EXPECT_TRUE(outer.inbox["second.b"] == random_bytes(50000, 11));
}

TEST_F(Transfer, ConnectionFailuresReportANumberAndRunNoBlock) {
  if (!serving()) return;
  const struct {
    const char* name;
    std::string address;
    int low, high;
  } cases[] = {
      {"nobody listens", comwire_test::private_loopback_address(), 10061, 10061},
      {"empty host name", "", 11001, 11001},
      {"unresolvable name", "x.invalid", 11001, 11004},
  };
  for (const auto& c : cases) {
    bool ran = false;
    const auto out = connect(c.address).on_result([&](ActiveCall&) { return ran = true, 7; }).run();
    EXPECT_EQ(out.status, 0) << c.name;
    EXPECT_FALSE(ran) << c.name;
    ASSERT_EQ(out.numeric.size(), 1u) << c.name;
    EXPECT_GE(out.numeric[0], c.low) << c.name;
    EXPECT_LE(out.numeric[0], c.high) << c.name;
  }
}

}  // namespace
