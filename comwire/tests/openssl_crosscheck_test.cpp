// SHA-256, the group arithmetic and the client's shared secret set beside
// OpenSSL's libcrypto.
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/evp.h>

#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "codec/crc32.h"
#include "comwire/crypto/big_number.h"
#include "comwire/crypto/sha256.h"
#include "comwire/login/handshake.h"
#include "comwire/tests/random_number.h"

namespace {

using comwire::BigNumber;

// Deleter so a unique_ptr frees the BIGNUM with BN_free when it goes out of scope.
struct BnFree {
  void operator()(BIGNUM* n) const { BN_free(n); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
struct CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};

// Our wire form is digits most significant first, each little-endian.
Bn to_bn(const BigNumber& n) {
  // Each 32-bit digit is written high byte first, so the 128 bytes form one big-endian number for
  // BN_bin2bn. For example, digits[31] == 1 gives be[127] == 1 and the value 1.
  std::uint8_t be[128];
  for (int i = 0; i < 32; ++i)
    for (int b = 0; b < 4; ++b)
      be[4 * i + b] = static_cast<std::uint8_t>(n.digits[i] >> (24 - 8 * b));
  return Bn(BN_bin2bn(be, 128, nullptr));
}
BigNumber from_bn(const BIGNUM* n) {
  std::uint8_t be[128];
  // BN_bn2binpad left-pads with zeros and returns 128 only if the value fits in 128 bytes. The
  // loop then rebuilds each digit from four bytes, high byte first.
  EXPECT_EQ(BN_bn2binpad(n, be, 128), 128);
  BigNumber r;
  for (int i = 0; i < 32; ++i)
    r.digits[i] = std::uint32_t{be[4 * i]} << 24 | std::uint32_t{be[4 * i + 1]} << 16 |
                  std::uint32_t{be[4 * i + 2]} << 8 | be[4 * i + 3];
  return r;
}

using comwire_test::random_number;

// Lengths 0 through 200 cross the padding edges: 55 bytes still fit the length in one 64-byte
// block, 56 need a second block, and 64, 128 and 192 end exactly on a block.
TEST(OpenSslCrossCheck, Sha256EveryLengthUpTo200) {
  std::vector<std::uint8_t> data(200);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13 + 1);
  for (std::size_t n = 0; n <= data.size(); ++n) {
    std::uint8_t expected[32];
    unsigned len = 0;
    ASSERT_EQ(EVP_Digest(data.data(), n, expected, &len, EVP_sha256(), nullptr), 1);
    const auto ours = comwire::Sha256::of({data.data(), n});
    EXPECT_EQ(std::memcmp(ours.data(), expected, 32), 0) << n;
  }
}

// Checks that N is 1024 bits and prime, and that (N - 1) / 2 is prime too. The right shift by one
// gives that half because a prime this large is odd.
TEST(OpenSslCrossCheck, GroupPrimeIsASafePrime) {
  std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
  const Bn n = to_bn(comwire::kGroupPrime);
  EXPECT_EQ(BN_num_bits(n.get()), 1024);
  EXPECT_EQ(BN_check_prime(n.get(), ctx.get(), nullptr), 1);
  Bn q(BN_dup(n.get()));
  BN_rshift1(q.get(), q.get());
  EXPECT_EQ(BN_check_prime(q.get(), ctx.get(), nullptr), 1);
}

TEST(OpenSslCrossCheck, MultiplyAndPowerMod) {
  std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
  const Bn n = to_bn(comwire::kGroupPrime);
  std::mt19937 rng(3);
  BigNumber n_minus_1, all_ones;
  comwire::subtract(comwire::kGroupPrime, BigNumber::of(1), n_minus_1);
  all_ones.digits.fill(0xFFFFFFFFu);
  // The bases are zero, one, N - 1, N itself and 2^1024 - 1, which exceeds N, so the arithmetic
  // must also reduce inputs that are not below the modulus.
  const std::vector<BigNumber> bases = {BigNumber{}, BigNumber::of(1), n_minus_1,
                                        comwire::kGroupPrime, all_ones};
  const std::vector<BigNumber> exponents = {BigNumber{}, BigNumber::of(1), all_ones, n_minus_1};
  // One lambda checks each pair two ways: as the two factors of a modular product, and as base and
  // exponent.
  auto check = [&](const BigNumber& a, const BigNumber& e) {
    Bn r(BN_new());
    const Bn ba = to_bn(a), be = to_bn(e);
    ASSERT_EQ(BN_mod_mul(r.get(), ba.get(), be.get(), n.get(), ctx.get()), 1);
    EXPECT_EQ(comwire::multiply_mod(a, e), from_bn(r.get()));
    ASSERT_EQ(BN_mod_exp(r.get(), ba.get(), be.get(), n.get(), ctx.get()), 1);
    EXPECT_EQ(comwire::power_mod(a, e), from_bn(r.get()));
  };
  for (const auto& a : bases)
    for (const auto& e : exponents) check(a, e);
  // Forty random pairs from a fixed seed, some with leading zero digits.
  for (int i = 0; i < 40; ++i) check(random_number(rng), random_number(rng));
}

// A server that sends a B of the test's choosing and checks the client's
// proof against S = (B - v)^(a + u*x) computed by OpenSSL from the known a.
struct ReferenceServer final : comwire::Channel {
  std::array<std::uint8_t, 128> B{};
  std::vector<std::vector<std::uint8_t>> received;
  std::deque<std::uint8_t> pending;
  std::array<std::uint8_t, 32> M2{};
  bool reply_to_proof = false;

  // Appends the payload and then its CRC-32, low byte first, which is the framing the client
  // checks on each reply.
  void queue(std::span<const std::uint8_t> payload) {
    pending.insert(pending.end(), payload.begin(), payload.end());
    const std::uint32_t crc = codec::crc32(payload);
    for (int i = 0; i < 4; ++i) pending.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  }
  // Replies according to how many sends have arrived. The identity gets the salt 5,6,7,8, A gets
  // B, and the proof gets M2 only when reply_to_proof is set. Each send reports all its bytes as
  // taken.
  long send(std::span<const std::uint8_t> bytes) override {
    received.emplace_back(bytes.begin(), bytes.end());
    if (received.size() == 1) queue(std::array<std::uint8_t, 4>{5, 6, 7, 8});
    if (received.size() == 2) queue(B);
    if (received.size() == 3 && reply_to_proof) queue(M2);
    return static_cast<long>(bytes.size());
  }
  long waiting() override { return static_cast<long>(pending.size()); }
  // Hands out queued bytes in order, at most out.size(), and returns fewer when less is queued;
  // the second argument is not used.
  long receive(std::span<std::uint8_t> out, int) override {
    std::size_t n = 0;
    while (n < out.size() && !pending.empty()) out[n++] = pending.front(), pending.pop_front();
    return static_cast<long>(n);
  }
};

// SHA-256 of the joined parts through libcrypto, so the expected values do not come from comwire's
// own hasher.
std::array<std::uint8_t, 32> sha(std::initializer_list<std::span<const std::uint8_t>> parts) {
  EVP_MD_CTX* c = EVP_MD_CTX_new();
  EVP_DigestInit_ex(c, EVP_sha256(), nullptr);
  for (auto p : parts) EVP_DigestUpdate(c, p.data(), p.size());
  std::array<std::uint8_t, 32> d{};
  unsigned len = 0;
  EVP_DigestFinal_ex(c, d.data(), &len);
  EVP_MD_CTX_free(c);
  return d;
}

TEST(OpenSslCrossCheck, ClientSecretWithUFromEitherDigit) {
  std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
  const comwire::Identity id = {'T', 'E', 'S', 'T', '0', '1'};
  comwire::PasswordStore pw;
  pw.fill(' ');
  std::memcpy(pw.data(), "pass", 4);
  std::array<std::uint8_t, 128> a_bytes;
  for (std::size_t i = 0; i < a_bytes.size(); ++i) a_bytes[i] = static_cast<std::uint8_t>(255 - i);
  // Supplies a_bytes as the client's 128 random bytes, so the test knows the client's secret a.
  auto random = [&](std::span<std::uint8_t, 128> out) {
    std::memcpy(out.data(), a_bytes.data(), 128);
    return true;
  };
  const Bn n = to_bn(comwire::kGroupPrime);
  const Bn a = to_bn(BigNumber::from_wire(a_bytes));

  // x from the salt, password and identity, as the top 8 digits.
  const std::array<std::uint8_t, 4> salt = {5, 6, 7, 8};
  // Placed in the first 32 wire bytes, x is the digest times 2^768, not the digest itself.
  const auto xd = sha({salt, pw, id});
  std::array<std::uint8_t, 128> x_wire{};
  std::memcpy(x_wire.data(), xd.data(), 32);
  const Bn x = to_bn(BigNumber::from_wire(x_wire));
  Bn g(BN_new()), v(BN_new());
  BN_set_word(g.get(), 2);
  BN_mod_exp(v.get(), g.get(), x.get(), n.get(), ctx.get());

  std::mt19937 rng(5);
  // u comes from B's most significant digit, or from its least significant digit when the first is
  // zero; both branches are run.
  for (const bool top_digit_zero : {false, true}) {
    BigNumber Bn_ = random_number(rng);
    Bn_.digits[0] = top_digit_zero ? 0 : 0x01020304u;
    // Setting the low bit keeps digit 31 nonzero, so u is never zero in the second case.
    Bn_.digits[31] |= 1;
    ReferenceServer server;
    server.B = Bn_.to_wire();
    const std::uint32_t u = top_digit_zero ? Bn_.digits[31] : Bn_.digits[0];

    // S = (B - v mod N)^(a + u x) mod N with the exponent in full.
    Bn D(BN_new()), e(BN_new()), ux(BN_new()), S(BN_new()), ub(BN_new());
    // B - v is taken mod N, so a B below v still gives a value in range.
    BN_mod_sub(D.get(), to_bn(Bn_).get(), v.get(), n.get(), ctx.get());
    BN_set_word(ub.get(), u);
    // u * x and a + u * x are kept in full, not reduced, so the client must raise to the whole
    // exponent.
    BN_mul(ux.get(), ub.get(), x.get(), ctx.get());
    BN_add(e.get(), a.get(), ux.get());
    BN_mod_exp(S.get(), D.get(), e.get(), n.get(), ctx.get());
    const auto S_wire = from_bn(S.get()).to_wire();
    const auto K = sha({S_wire});
    Bn A(BN_new());
    BN_mod_exp(A.get(), g.get(), a.get(), n.get(), ctx.get());
    const auto A_wire = from_bn(A.get()).to_wire();
    // M1 = H(A, B, K) and M2 = H(A, M1, K).
    const auto M1 = sha({A_wire, server.B, K});
    server.M2 = sha({A_wire, M1, K});
    server.reply_to_proof = true;

    const auto result = comwire::run_login(server, id, pw, random);
    ASSERT_EQ(result.code, 0) << top_digit_zero;
    // The three sends are the identity, A and M1, one send each.
    ASSERT_EQ(server.received.size(), 3u);
    // std::equal compares only the first 128 bytes of the send, so the CRC that follows A does not
    // matter.
    EXPECT_TRUE(std::equal(A_wire.begin(), A_wire.end(), server.received[1].begin()));
    EXPECT_TRUE(std::equal(M1.begin(), M1.end(), server.received[2].begin()));
    // The 16-byte key folds K by XOR of neighbouring bytes: key[0] = K[0] ^ K[1] and key[15] =
    // K[30] ^ K[31].
    for (int i = 0; i < 16; ++i) EXPECT_EQ(result.key[i], K[2 * i] ^ K[2 * i + 1]);
  }

  // Both of B's end digits zero: refused before the proof.
  ReferenceServer server;
  BigNumber Bz = random_number(rng);
  // Digit 7 stays set so that B itself is not zero; only its two end digits are, which leaves no
  // digit to take u from.
  Bz.digits[0] = Bz.digits[31] = 0;
  Bz.digits[7] = 1;
  server.B = Bz.to_wire();
  EXPECT_EQ(comwire::run_login(server, id, pw, random).code, comwire::login::kRefused);
  // Only the identity and A were sent, so no proof followed the refusal.
  EXPECT_EQ(server.received.size(), 2u);
}

}  // namespace
