// The login's costs, ours beside OpenSSL's libcrypto: bench_srp ROUNDS
// Prints "<what> <side> <value>" lines: milliseconds for one 1024-bit
// exponentiation and for the client's arithmetic of one login, MB/s of
// SHA-256 over 16 KB chunks, and milliseconds for a whole login on loopback.
#include <arpa/inet.h>
#include <openssl/bn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <vector>

#include "comwire/crypto/big_number.h"
#include "comwire/crypto/montgomery.h"
#include "comwire/crypto/sha256.h"
#include "comwire/login/handshake.h"
#include "comwire/net/socket_channel.h"
#include "comwire/net/sockets.h"
#include "tests/transfer_peer/peer.h"

namespace {

using comwire::BigNumber;
using Clock = std::chrono::steady_clock;

// Runs f rounds times and keeps the fastest wall time in milliseconds. With rounds of zero or
// less, as atoi gives for a non-number, it returns 1e30 untouched.
template <typename F>
double best_ms(int rounds, F&& f) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

// Fills every word of n.digits from rng, so the fixed seed gives the same operands in each run and
// on each side.
BigNumber random_number(std::mt19937& rng) {
  BigNumber n;
  for (auto& d : n.digits) d = static_cast<std::uint32_t>(rng());
  return n;
}

// Lays the 32 words out as 128 big-endian bytes with digits[0] first, so it is read as the most
// significant word: a digits[0] of 0x01020304 becomes bytes 01 02 03 04 at the start.
BIGNUM* to_bn(const BigNumber& n) {
  std::uint8_t be[128];
  for (int i = 0; i < 32; ++i)
    for (int b = 0; b < 4; ++b)
      be[4 * i + b] = static_cast<std::uint8_t>(n.digits[i] >> (24 - 8 * b));
  return BN_bin2bn(be, 128, nullptr);
}

// Each timed lambda stores into this volatile, so the compiler cannot drop arithmetic whose result
// nothing else reads.
volatile std::uint32_t sink;

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  std::mt19937 rng(9);
  const BigNumber base = random_number(rng), exponent = random_number(rng);
  const BigNumber a = random_number(rng), x = random_number(rng), D = random_number(rng);
  // g and u are single-word values made by BigNumber::of; the other five fill every word.
  const BigNumber u = BigNumber::of(0x9E3779B9u), g = BigNumber::of(2);

  std::printf("modexp ours %.3f\n",
              best_ms(rounds, [&] { sink = comwire::power_mod(base, exponent).digits[0]; }));
  std::printf("modexp montgomery %.3f\n",
              best_ms(rounds, [&] { sink = comwire::power_mod_fast(base, exponent).digits[0]; }));
  BN_CTX* ctx = BN_CTX_new();
  // These are the same base and exponent as the two lines above, turned into BIGNUMs, with
  // kGroupPrime held in n as the modulus and r receiving each result.
  BIGNUM *bb = to_bn(base), *be = to_bn(exponent), *n = to_bn(comwire::kGroupPrime), *r = BN_new();
  std::printf("modexp openssl %.3f\n", best_ms(rounds, [&] { BN_mod_exp(r, bb, be, n, ctx); }));

  // The client's arithmetic: v, A, D^a, D^u, (D^u)^x and the product.
  std::printf("client ours %.3f\n", best_ms(rounds, [&] {
                const BigNumber v = comwire::power_mod(g, x);
                const BigNumber A = comwire::power_mod(g, a);
                const BigNumber Du = comwire::power_mod(D, u);
                // The openssl block below runs the same five exponentiations and one product as
                // this block, so the three client lines time equal work.
                const BigNumber S =
                    comwire::multiply_mod(comwire::power_mod(D, a), comwire::power_mod(Du, x));
                sink = v.digits[0] ^ A.digits[0] ^ S.digits[0];
              }));
  std::printf("client montgomery %.3f\n", best_ms(rounds, [&] {
                const BigNumber v = comwire::power_mod_fast(g, x);
                const BigNumber A = comwire::power_mod_fast(g, a);
                const BigNumber Du = comwire::power_mod_fast(D, u);
                const BigNumber S = comwire::multiply_mod(comwire::power_mod_fast(D, a),
                                                          comwire::power_mod_fast(Du, x));
                sink = v.digits[0] ^ A.digits[0] ^ S.digits[0];
              }));
  BIGNUM *bg = to_bn(g), *ba = to_bn(a), *bx = to_bn(x), *bD = to_bn(D), *bu = to_bn(u);
  BIGNUM *v = BN_new(), *A = BN_new(), *Da = BN_new(), *Du = BN_new(), *Dux = BN_new(),
         *S = BN_new();
  std::printf("client openssl %.3f\n", best_ms(rounds, [&] {
                BN_mod_exp(v, bg, bx, n, ctx);
                BN_mod_exp(A, bg, ba, n, ctx);
                BN_mod_exp(Da, bD, ba, n, ctx);
                BN_mod_exp(Du, bD, bu, n, ctx);
                BN_mod_exp(Dux, Du, bx, n, ctx);
                BN_mod_mul(S, Da, Dux, n, ctx);
              }));

  std::vector<std::uint8_t> chunk(16384);
  for (auto& b : chunk) b = static_cast<std::uint8_t>(rng());
  // 2000 chunks of 16384 bytes make 32.768 MB per round, so a best of 100 ms prints 327.7 MB/s.
  const int chunks = 2000;
  const double sha_ms = best_ms(rounds, [&] {
    comwire::Sha256 h;
    for (int i = 0; i < chunks; ++i) h.add(chunk);
    sink = h.finish()[0];
  });
  std::printf("sha256 ours %.1f\n", chunks * 16384.0 / 1e6 / (sha_ms / 1000));

  // A whole login against the peer on loopback.
  transfer_peer::Account account;
  // The account's identity and all-space password match id and the password the client sends, so
  // the peer finds the account.
  account.identity = {'B', 'E', 'N', 'C', 'H', '1'};
  account.password.fill(' ');
  const comwire::Identity id = {'B', 'E', 'N', 'C', 'H', '1'};
  const double login_ms = best_ms(rounds, [&] {
    // A new peer is made each round on port 0 and the client dials peer.port(), so the time
    // includes setting up the peer and the connection.
    transfer_peer::Peer peer("127.0.0.1", 0, {account}, {});
    // serve_one runs on its own thread because run_login below holds this one while the handshake
    // goes back and forth.
    auto served = std::async(std::launch::async, [&] { return peer.serve_one(); });
    in_addr address{};
    ::inet_pton(AF_INET, "127.0.0.1", &address);
    int s = -1;
    comwire::net::open_connection(address, peer.port(), s);
    comwire::SocketChannel channel(s);
    const auto result = comwire::run_login(channel, id, account.password, &comwire::system_random);
    ::close(s);
    // Waits for the peer before the round ends and rethrows anything serve_one threw. A failed
    // login is only reported, and its time still counts.
    served.get();
    if (result.code != 0) std::fprintf(stderr, "login failed: %d\n", result.code);
  });
  std::printf("login ours %.2f\n", login_ms);
  BN_CTX_free(ctx);
  return 0;
}
