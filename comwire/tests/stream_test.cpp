// The stream subroutines of comwire.so through the substitute host, against
// real loopback servers.
#include <dirent.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <atomic>
#include <map>
#include <string>

#include "comwire/net/sockets.h"
#include "comwire/tests/loopback_server.h"
#include "host/host.h"

namespace {

using comwire_test::LoopbackServer;
using host::ActiveCall;
using host::Bytes;

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Counts the entries in /proc/self/fd. The count includes the dot entries and the directory's own
// descriptor, but those are the same every time, so the difference between two counts is exact.
int open_descriptors() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  while (::readdir(d) != nullptr) ++n;
  ::closedir(d);
  return n;
}

class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    host.load(TW_LIB_DIR "/comwire.so");
    // Counted after loading the library, so the teardown compares only what the case itself
    // opened.
    descriptors_before = open_descriptors();
  }
  // Runs after every case in this fixture, so each case must close its connections and release its
  // handles and memory before it returns.
  void TearDown() override {
    // Nothing left behind by any case: sockets, handle objects, memory.
    EXPECT_EQ(open_descriptors(), descriptors_before);
    EXPECT_TRUE(host.handle_objects().empty());
    EXPECT_EQ(host.ledger().outstanding_blocks(), 0u);
  }
  // Builds a Connect call with the host name as text and the port as an integer argument. Callers
  // add a block with on_result and then run it.
  host::CallBuilder connect(int port, const std::string& name = "127.0.0.1") {
    return std::move(host.call("Connect").text(name).argument_integer(port));
  }
  host::Host host{{.poison = true}};
  int descriptors_before = 0;
};

TEST_F(Streams, WriteReadAndShutdown) {
  std::string received;
  // read_to_end returns only when the client stops sending, so the reply goes out after the
  // shutdown in the block.
  LoopbackServer server([&](int fd) {
    received = comwire_test::read_to_end(fd);
    comwire_test::send_text(fd, "got:" + received);
  });
  host::CallOutcome empty, write, shut, read;
  const auto out = connect(server.port())
                       .on_result([&](ActiveCall& c) {
                         // An empty write succeeds too.
                         empty = c.nested("TcpWrt").value("").run();
                         write = c.nested("TcpWrt").value("hello").run();
                         // The server replies only after the client's sending side ends, so the
                         // read below depends on this shutdown with 1 coming first.
                         shut = c.nested("TcpShutdown").integer(1).run();
                         read = c.nested("TcpRead").empty_buffer(64).run();
                         return 5;
                       })
                       .run();
  // Joined before checking received, which the server thread writes.
  server.join();
  EXPECT_EQ(out.status, 5);  // the block's status
  EXPECT_TRUE(out.numeric.empty());
  EXPECT_EQ(out.handles.size(), 1u);
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(write.status, 0);
  EXPECT_EQ(shut.status, 0);
  EXPECT_EQ(received, "hello");
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(str(read.buffer_bytes), "got:hello");
  EXPECT_EQ(read.buffer_after->position, 0u);
}

TEST_F(Streams, ReadStopsAtAFullBufferAndLeavesTheRest) {
  LoopbackServer server([](int fd) { comwire_test::send_text(fd, "0123456789"); });
  host::CallOutcome first, second, third;
  connect(server.port())
      .on_result([&](ActiveCall& c) {
        // A 4-byte buffer takes only the first four of the ten bytes; the other six stay for the
        // next read.
        first = c.nested("TcpRead").empty_buffer(4).run();
        second = c.nested("TcpRead").empty_buffer(100).run();
        third = c.nested("TcpRead").empty_buffer(100).run();
        return 0;
      })
      .run();
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(str(first.buffer_bytes), "0123");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(str(second.buffer_bytes), "456789");
  EXPECT_EQ(third.status, 2);  // closed, nothing more
  EXPECT_EQ(third.buffer_after->length, 0u);
}

TEST_F(Streams, MissingBufferOrStreamBlock) {
  LoopbackServer server([](int) {});
  host::CallOutcome read, buff, strm, strm_none;
  connect(server.port())
      .on_result([&](ActiveCall& c) {
        // Without a buffer, TcpRead reports error 35 and status 2, and TcpBuff reports error 35 as
        // well.
        read = c.nested("TcpRead").run();
        buff = c.nested("TcpBuff").run();
        strm = c.nested("TcpStrm").run();
        strm_none = c.nested("TcpStrm").no_stream_block().run();
        return 0;
      })
      .run();
  EXPECT_EQ(read.errors, (std::vector<std::int32_t>{35}));
  EXPECT_EQ(buff.errors, (std::vector<std::int32_t>{35}));
  EXPECT_EQ(read.status, 2);
  ASSERT_TRUE(strm.stream);
  EXPECT_GT((*strm.stream)[0], 2);  // the connection's descriptor
  EXPECT_EQ((*strm.stream)[1], 0);
  EXPECT_EQ((*strm.stream)[2], 0);
  // The last field is 2147483647, the largest signed 32-bit value.
  EXPECT_EQ((*strm.stream)[3], 2147483647);
  // Without a stream block to fill, TcpStrm reports error 12.
  EXPECT_EQ(strm_none.errors, (std::vector<std::int32_t>{12}));
}

TEST_F(Streams, NestedConnectionsAndTcpSpec) {
  std::string outer_got, inner_got;
  LoopbackServer outer([&](int fd) { outer_got = comwire_test::read_to_end(fd); });
  LoopbackServer inner([&](int fd) { inner_got = comwire_test::read_to_end(fd); });
  host::CallOutcome unknown_handle, zero_handle, buff;
  const auto out = connect(outer.port())
                       .on_result([&](ActiveCall& outer_call) {
                         // The outer Connect's handle is the last one its outcome records. TcpSpec
                         // uses it below to act on the outer connection from inside the inner
                         // block.
                         const std::uint32_t outer_handle = outer_call.outcome().handles.back();
                         connect(inner.port())
                             .on_result([&](ActiveCall& c) {
                               c.nested("TcpWrt").value("in1,").run();
                               c.nested("TcpSpec")
                                   .second(outer_handle)
                                   .on_result([](ActiveCall& s) {
                                     // Inside TcpSpec the write goes to the outer connection, so
                                     // out1 lands in outer's stream even though it runs between
                                     // the inner writes.
                                     s.nested("TcpWrt").value("out1,").run();
                                     return 0;
                                   })
                                   .run();
                               c.nested("TcpWrt").value("in2").run();
                               return 0;
                             })
                             .run();
                         outer_call.nested("TcpWrt").value("out2").run();
                         // TcpBuff writes the given buffer's bytes, which end up after out2.
                         buff = outer_call.nested("TcpBuff").buffer(Bytes{'!', '?'}).run();
                         bool ran = false;
                         // An unknown handle still returns status 0, but its block never runs and
                         // nothing is handed off.
                         unknown_handle = outer_call.nested("TcpSpec")
                                              .second(999)
                                              .on_result([&](ActiveCall&) { return ran = true, 0; })
                                              .run();
                         // Handle 0 is refused with error 15.
                         zero_handle = outer_call.nested("TcpSpec").second(0).run();
                         EXPECT_FALSE(ran);
                         return 0;
                       })
                       .run();
  outer.join();
  inner.join();
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(inner_got, "in1,in2");
  EXPECT_EQ(outer_got, "out1,out2!?");
  EXPECT_EQ(buff.status, 0);
  EXPECT_EQ(unknown_handle.status, 0);
  EXPECT_TRUE(unknown_handle.handoffs.empty());
  EXPECT_EQ(zero_handle.errors, (std::vector<std::int32_t>{15}));
  EXPECT_EQ(zero_handle.status, 2);  // slot 41's answer, not a success
}

TEST_F(Streams, FailedConnectionsReportANumberAndRunNoBlock) {
  // A port that was bound and then closed, so connecting to it is refused.
  const int closed = comwire_test::closed_port();
  const struct {
    const char* name;
    std::string host;
    int port;
    // low and high bound the accepted error number. A name under .invalid may come back as any
    // resolver failure, so that case allows 11001 to 11004.
    int low, high;
  } cases[] = {
      {"refused", "127.0.0.1", closed, 10061, 10061},
      {"port past 16 bits", "127.0.0.1", 70000, 10049, 10049},
      {"port 0", "127.0.0.1", 0, 10049, 10049},
      {"empty host name", "", 80, 11001, 11001},
      {"unresolvable name", "x.invalid", 80, 11001, 11004},
  };
  // In every case the Connect call returns status 0, its block does not run, and its one numeric
  // result carries the error number.
  for (const auto& c : cases) {
    bool ran = false;
    const auto out =
        connect(c.port, c.host).on_result([&](ActiveCall&) { return ran = true, 7; }).run();
    EXPECT_EQ(out.status, 0) << c.name;
    EXPECT_FALSE(ran) << c.name;
    ASSERT_EQ(out.numeric.size(), 1u) << c.name;
    EXPECT_GE(out.numeric[0], c.low) << c.name;
    EXPECT_LE(out.numeric[0], c.high) << c.name;
  }
  // No text descriptor at all reads as an empty name.
  const auto out = host.call("Connect").no_text().argument_integer(80).run();
  // The result is the same 11001 as in the empty-name case.
  EXPECT_EQ(out.numeric, (std::vector<std::int32_t>{11001}));
}

TEST_F(Streams, OutsideABlockNothingTouchesDescriptorZero) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // Descriptor 0 is swapped for one end of a socket pair holding two bytes and restored after the
  // calls, so any use of descriptor 0 outside a Connect block would show.
  const int saved = ::dup(0);
  ::dup2(pair[0], 0);
  ::close(pair[0]);
  ::send(pair[1], "in", 2, 0);
  const auto write = host.call("TcpWrt").value("x").run();
  const auto read = host.call("TcpRead").empty_buffer(8).run();
  const auto shut = host.call("TcpShutdown").integer(2).run();
  const auto strm = host.call("TcpStrm").run();
  char got[8];
  // With MSG_DONTWAIT, an empty socket returns -1 at once instead of waiting.
  const ssize_t pending = ::recv(pair[1], got, sizeof got, MSG_DONTWAIT);
  char left[8];
  const ssize_t unread = ::recv(0, left, sizeof left, MSG_DONTWAIT);
  ::dup2(saved, 0);
  ::close(saved);
  ::close(pair[1]);
  // With no connection, write and read answer status 2, shutdown answers 0, and the stream block's
  // descriptor is -1.
  EXPECT_EQ(write.status, 2);
  EXPECT_EQ(read.status, 2);
  EXPECT_EQ(shut.status, 0);
  EXPECT_EQ((*strm.stream)[0], -1);
  EXPECT_EQ(pending, -1);  // nothing was written to it
  EXPECT_EQ(unread, 2);    // and nothing read from it
}

// The resolver's failures in the numbering scripts see.
TEST(SocketNumbers, ResolverAndSystemErrors) {
  // Static so that the lambda, which captures nothing, can read the code each case sets.
  static int answer = 0;
  auto fake = [](const char*, const char*, const addrinfo*, addrinfo**) { return answer; };
  const struct {
    int gai;
    int winsock;
  } cases[] = {{EAI_NONAME, 11001}, {EAI_AGAIN, 11002},      {EAI_FAIL, 11003},
               {EAI_NODATA, 11004}, {EAI_ADDRFAMILY, 11004}, {EAI_MEMORY, 11003}};
  // Each getaddrinfo failure code must come back as the number in the table. EAI_NODATA and
  // EAI_ADDRFAMILY share 11004, and EAI_FAIL and EAI_MEMORY share 11003.
  for (const auto& c : cases) {
    answer = c.gai;
    in_addr a{};
    EXPECT_EQ(comwire::net::resolve_ipv4("name", a, fake), c.winsock) << c.gai;
  }
  // System errors map to Winsock numbers, such as 10061 for a refused connection.
  EXPECT_EQ(comwire::net::winsock_error_from_errno(ECONNREFUSED), 10061);
  EXPECT_EQ(comwire::net::winsock_error_from_errno(ETIMEDOUT), 10060);
  EXPECT_EQ(comwire::net::winsock_error_from_errno(ENETUNREACH), 10051);
  EXPECT_EQ(comwire::net::winsock_error_from_errno(EHOSTUNREACH), 10065);
  EXPECT_EQ(comwire::net::winsock_error_from_errno(EMFILE), 10024);
  EXPECT_EQ(comwire::net::winsock_error_from_errno(EACCES), 10013);
}

}  // namespace

namespace {

// What the host registers from comwire's tables: the session, transfer and
// stream subroutines under their numbers.
TEST(ComwireLinkage, SubroutinesAndNumbers) {
  // This test builds its own host because it sits outside the Streams fixture.
  host::Host host{{.poison = true}};
  host.load(TW_LIB_DIR "/comwire.so");
  const std::map<std::string, std::uint32_t> expected = {
      {"TcpConnect", 0x206}, {"TcpPasswd", 0x207}, {"RasConnect", 0x208}, {"RasPhBook", 0x209},
      {"Torvi", 0x334},      {"TviAck", 0x335},    {"TviClk", 0x336},     {"TviBuff", 0x338},
      {"TviSlot", 0x33a},    {"TviStat", 0x33b},   {"Connect", 0x387},    {"TcpStrm", 0x388},
      {"TcpWrt", 0x389},     {"TcpRead", 0x38a},   {"TcpBuff", 0x38b},    {"TcpShutdown", 0x393},
      {"TcpSpec", 0x394}};
  std::map<std::string, std::uint32_t> offered;
  // Inverts the host's map from number to subroutine into one from name to number. The equality
  // below then requires exactly these 17 names at these numbers and no others.
  for (const auto& [number, s] : host.subroutines()) offered[s.name] = number;
  EXPECT_EQ(offered, expected);
}

}  // namespace
