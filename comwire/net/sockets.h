// POSIX sockets under the names and error numbers scripts know: failures
// reach scripts through slot 95 in the Winsock numbering, so that is the
// numbering every function here reports.
#pragma once

#include <netdb.h>
#include <netinet/in.h>

#include <cstdint>
#include <span>
#include <string>

namespace comwire::net {

// "No socket". Descriptor 0 is a real descriptor (the host's standard input)
// and is never taken for a socket.
inline constexpr int kNoSocket = -1;

namespace wsa {
inline constexpr int kAccess = 10013;
inline constexpr int kTooManySockets = 10024;
inline constexpr int kAddressNotAvailable = 10049;
inline constexpr int kNetworkUnreachable = 10051;
inline constexpr int kNoBufferSpace = 10055;
inline constexpr int kTimedOut = 10060;
inline constexpr int kRefused = 10061;
inline constexpr int kHostUnreachable = 10065;
inline constexpr int kHostNotFound = 11001;
inline constexpr int kTryAgain = 11002;
inline constexpr int kNoRecovery = 11003;
inline constexpr int kNoAddress = 11004;
}  // namespace wsa

// The paired start and clean-up of every connection. Nothing needs starting
// here; the pair stays so each connection keeps its shape.
int WSAStartup(std::uint16_t version);
void WSACleanup();
inline constexpr std::uint16_t kVersion20 = 0x0002;
inline constexpr std::uint16_t kVersion11 = 0x0101;

int winsock_error_from_errno(int error);
int winsock_error_from_resolver(int gai_error);

using AddressLookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

// The first IPv4 address of `host`; 0 or a Winsock number. An empty name is
// "host not found".
int resolve_ipv4(const std::string& host, in_addr& address, AddressLookup lookup = &::getaddrinfo);

// A connected stream socket with the options every connection gets; 0 or a
// Winsock number. Ports outside 1-65535 are "address not available".
int open_connection(const in_addr& address, long port, int& socket);

// One send (a peer that went away must not raise SIGPIPE); -1 on an error.
long send_once(int socket, std::span<const std::uint8_t> bytes);
// One receive; -1 on an error, 0 when the peer closed.
long receive_once(int socket, std::span<std::uint8_t> bytes);
void close_socket(int socket);

}  // namespace comwire::net
