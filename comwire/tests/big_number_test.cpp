// The 1024-bit arithmetic against a slow, obviously correct reference that
// works bit by bit, and the wire form.
#include "comwire/crypto/big_number.h"

#include <gtest/gtest.h>

#include <random>

#include "comwire/crypto/montgomery.h"
#include "comwire/tests/random_number.h"

namespace {

using comwire::BigNumber;
using comwire::kGroupPrime;

// The reference: numbers as 33 digits, least significant first, so that a
// doubling never loses its top bit.
using Ref = std::array<std::uint64_t, 33>;

Ref to_ref(const BigNumber& n) {
  Ref r{};
  for (int i = 0; i < 32; ++i) r[i] = n.digits[31 - i];
  return r;
}
BigNumber from_ref(const Ref& r) {
  BigNumber n;
  for (int i = 0; i < 32; ++i) n.digits[31 - i] = static_cast<std::uint32_t>(r[i]);
  return n;
}
bool at_least(const Ref& a, const Ref& b) {
  for (int i = 32; i >= 0; --i)
    if (a[i] != b[i]) return a[i] > b[i];
  return true;
}
void sub_in_place(Ref& a, const Ref& b) {
  std::uint64_t borrow = 0;
  for (int i = 0; i < 33; ++i) {
    const std::uint64_t t = a[i] - b[i] - borrow;
    borrow = (t >> 63) & 1;
    a[i] = t & 0xFFFFFFFFu;
  }
}
void add_in_place(Ref& a, const Ref& b) {
  std::uint64_t carry = 0;
  for (int i = 0; i < 33; ++i) {
    const std::uint64_t t = a[i] + b[i] + carry;
    a[i] = t & 0xFFFFFFFFu;
    carry = t >> 32;
  }
}
// Reduces a value below 2N (every 1024-bit number is) into [0, N).
Ref ref_mod(Ref a) {
  const Ref n = to_ref(kGroupPrime);
  while (at_least(a, n)) sub_in_place(a, n);
  return a;
}
// Double-and-add, one bit of `a` at a time.
Ref ref_mul_mod(const BigNumber& a, const BigNumber& b) {
  const Ref bm = ref_mod(to_ref(b));
  Ref r{};
  for (int i = 0; i < 32; ++i)
    for (int bit = 31; bit >= 0; --bit) {
      add_in_place(r, r);
      r = ref_mod(r);
      if ((a.digits[i] >> bit) & 1) {
        add_in_place(r, bm);
        r = ref_mod(r);
      }
    }
  return r;
}

using comwire_test::random_number;

BigNumber prime_minus(std::uint32_t k) {
  BigNumber d;
  comwire::subtract(kGroupPrime, BigNumber::of(k), d);
  return d;
}

TEST(BigNumber, WireFormAndConstants) {
  const auto one = BigNumber::of(1).to_wire();
  for (int i = 0; i < 124; ++i) EXPECT_EQ(one[i], 0) << i;
  EXPECT_EQ(one[124], 1);
  EXPECT_EQ(BigNumber::from_wire(one), BigNumber::of(1));
  EXPECT_EQ(kGroupPrime.digits[0], 0xEEAF0AB9u);
  EXPECT_EQ(kGroupPrime.digits[31], 0xC0EB06E3u);
  // Digit order and byte order together: bytes 0-3 are the top digit.
  std::array<std::uint8_t, 128> w{};
  w[0] = 0x78, w[1] = 0x56, w[2] = 0x34, w[3] = 0x12, w[127] = 0xAB;
  const BigNumber n = BigNumber::from_wire(w);
  EXPECT_EQ(n.digits[0], 0x12345678u);
  EXPECT_EQ(n.digits[31], 0xAB000000u);
  EXPECT_EQ(n.to_wire(), w);
  EXPECT_TRUE(BigNumber{}.is_zero());
  EXPECT_FALSE(n.is_zero());
}

TEST(BigNumber, SubtractWithAndWithoutBorrow) {
  BigNumber d;
  EXPECT_FALSE(comwire::subtract(BigNumber::of(5), BigNumber::of(3), d));
  EXPECT_EQ(d, BigNumber::of(2));
  EXPECT_TRUE(comwire::subtract(BigNumber::of(3), BigNumber::of(5), d));
  for (int i = 0; i < 31; ++i) EXPECT_EQ(d.digits[i], 0xFFFFFFFFu);
  EXPECT_EQ(d.digits[31], 0xFFFFFFFEu);
  // Adding N back after a borrow gives (a - b) mod N.
  EXPECT_EQ(comwire::add(d, kGroupPrime), prime_minus(2));
}

TEST(BigNumber, MultiplyModMatchesTheReference) {
  std::mt19937 rng(7);
  std::vector<BigNumber> edge_values = {BigNumber{},
                                        BigNumber::of(1),
                                        prime_minus(1),
                                        kGroupPrime,
                                        comwire::add(kGroupPrime, BigNumber::of(9)),
                                        BigNumber::of(2)};
  BigNumber all_ones;
  all_ones.digits.fill(0xFFFFFFFFu);
  edge_values.push_back(all_ones);
  for (const auto& a : edge_values)
    for (const auto& b : edge_values)
      EXPECT_EQ(comwire::multiply_mod(a, b), from_ref(ref_mul_mod(a, b)));
  for (int i = 0; i < 200; ++i) {
    const BigNumber a = random_number(rng), b = random_number(rng);
    ASSERT_EQ(comwire::multiply_mod(a, b), from_ref(ref_mul_mod(a, b))) << i;
  }
}

TEST(BigNumber, PowerModMatchesRepeatedMultiplication) {
  std::mt19937 rng(11);
  // Exponent 0 gives 1 for any base, 1 gives the reduced base.
  const BigNumber big = comwire::add(kGroupPrime, BigNumber::of(5));
  EXPECT_EQ(comwire::power_mod(big, BigNumber{}), BigNumber::of(1));
  EXPECT_EQ(comwire::power_mod(BigNumber{}, BigNumber{}), BigNumber::of(1));
  EXPECT_EQ(comwire::power_mod(big, BigNumber::of(1)), BigNumber::of(5));
  EXPECT_EQ(comwire::power_mod(BigNumber{}, BigNumber::of(3)), BigNumber{});
  // (N-1)^2 = 1, and Fermat: a^(N-1) = 1 for a prime N.
  EXPECT_EQ(comwire::power_mod(prime_minus(1), BigNumber::of(2)), BigNumber::of(1));
  EXPECT_EQ(comwire::power_mod(BigNumber::of(2), prime_minus(1)), BigNumber::of(1));
  // Small exponents against a chain of reference multiplications.
  for (int i = 0; i < 20; ++i) {
    const BigNumber base = random_number(rng);
    const std::uint32_t e = rng() % 70;
    Ref expected = ref_mod(to_ref(BigNumber::of(1)));
    for (std::uint32_t k = 0; k < e; ++k) expected = ref_mul_mod(from_ref(expected), base);
    EXPECT_EQ(comwire::power_mod(base, BigNumber::of(e)), from_ref(expected)) << e;
  }
  // Exponent laws over full-size exponents: b^(e1) * b^(e2) = b^(e1+e2).
  for (int i = 0; i < 5; ++i) {
    const BigNumber b = random_number(rng);
    BigNumber e1 = random_number(rng), e2 = random_number(rng);
    e1.digits[0] >>= 1;
    e2.digits[0] >>= 1;
    EXPECT_EQ(comwire::multiply_mod(comwire::power_mod(b, e1), comwire::power_mod(b, e2)),
              comwire::power_mod(b, comwire::add(e1, e2)));
  }
}

}  // namespace

namespace {

// The Montgomery exponentiation gives what the plain one gives.
TEST(BigNumber, FastPowerModAgreesWithThePlainOne) {
  std::mt19937 rng(21);
  BigNumber all_ones, n_minus_1;
  all_ones.digits.fill(0xFFFFFFFFu);
  comwire::subtract(kGroupPrime, BigNumber::of(1), n_minus_1);
  const std::vector<BigNumber> edge_values = {BigNumber{}, BigNumber::of(1), BigNumber::of(2),
                                              n_minus_1,   kGroupPrime,      all_ones};
  for (const auto& b : edge_values)
    for (const auto& e : edge_values)
      EXPECT_EQ(comwire::power_mod_fast(b, e), comwire::power_mod(b, e));
  for (int i = 0; i < 30; ++i) {
    const BigNumber b = comwire_test::random_number(rng), e = comwire_test::random_number(rng);
    ASSERT_EQ(comwire::power_mod_fast(b, e), comwire::power_mod(b, e)) << i;
  }
}

}  // namespace
