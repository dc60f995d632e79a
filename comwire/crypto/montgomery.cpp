/*
 * Raises a number to a power modulo the group prime with Montgomery multiplication on sixteen
 * 64-bit words. Inputs are repacked from BigNumber digits, taken into Montgomery form with the
 * cached R^2 mod N, multiplied along the exponent's bits, and brought back by a final
 * multiplication by 1. group() builds the prime's constants once, on first use. Without a 128-bit
 * integer type, only a forward to power_mod is compiled.
 */
#include "comwire/crypto/montgomery.h"

#if defined(__SIZEOF_INT128__)

#include <array>
#include <cstdint>

namespace comwire {
namespace {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;
constexpr int kWords = 16;
using Words = std::array<u64, kWords>;  // least significant first

// Word k holds digit 31-2k as its low half and digit 30-2k as its high half; the value 2^32, with
// digit 30 set, becomes w[0] = 1 << 32.
Words to_words(const BigNumber& n) {
  Words w;
  for (int k = 0; k < kWords; ++k)
    w[k] = u64{n.digits[31 - 2 * k]} | u64{n.digits[30 - 2 * k]} << 32;
  return w;
}

BigNumber from_words(const Words& w) {
  BigNumber n;
  for (int k = 0; k < kWords; ++k) {
    n.digits[31 - 2 * k] = static_cast<std::uint32_t>(w[k]);
    n.digits[30 - 2 * k] = static_cast<std::uint32_t>(w[k] >> 32);
  }
  return n;
}

struct Group {
  Words n;
  u64 n0_inverse;  // -N^-1 mod 2^64
  Words r2;        // R^2 mod N, R = 2^1024
};

const Group& group() {
  static const Group g = [] {
    Group g;
    g.n = to_words(kGroupPrime);
    u64 inverse = 1;  // Newton's iteration doubles the correct bits each step
    // The start value 1 is correct modulo 2 because the prime is odd; six doublings reach 64
    // correct bits, and negating then gives -N^-1.
    for (int i = 0; i < 6; ++i) inverse *= 2 - g.n[0] * inverse;
    g.n0_inverse = 0 - inverse;
    WideNumber r{};
    // Digit 31 of 64 most-significant-first digits is 32 digits from the bottom, 32 * 32 = 1024
    // bits up.
    r[kDigits - 1] = 1;  // 2^1024
    const BigNumber r_mod = reduce(r);
    g.r2 = to_words(multiply_mod(r_mod, r_mod));
    return g;
  }();
  return g;
}

bool at_least(const Words& a, const Words& b) {
  for (int i = kWords - 1; i >= 0; --i)
    if (a[i] != b[i]) return a[i] > b[i];
  return true;
}

void subtract_in_place(Words& a, const Words& b) {
  u64 borrow = 0;
  for (int i = 0; i < kWords; ++i) {
    // When b[i] plus the borrow exceeds a[i], the 128-bit difference wraps, so bit 64 is set and
    // becomes the next borrow; a borrow out of the top word is dropped.
    const u128 t = u128{a[i]} - b[i] - borrow;
    a[i] = static_cast<u64>(t);
    borrow = static_cast<u64>(t >> 64) & 1;
  }
}

// a * b / R mod N for a, b below N (coarsely integrated operand scanning).
Words montgomery_multiply(const Words& a, const Words& b) {
  const Group& g = group();
  u64 t[kWords + 2] = {};
  for (int i = 0; i < kWords; ++i) {
    u64 carry = 0;
    for (int j = 0; j < kWords; ++j) {
      const u128 s = u128{a[j]} * b[i] + t[j] + carry;
      t[j] = static_cast<u64>(s);
      carry = static_cast<u64>(s >> 64);
    }
    u128 s = u128{t[kWords]} + carry;
    t[kWords] = static_cast<u64>(s);
    t[kWords + 1] = static_cast<u64>(s >> 64);

    // m makes t + m*N divisible by 2^64, so the low word is discarded below and t shifts down one
    // word per round.
    const u64 m = t[0] * g.n0_inverse;
    s = u128{m} * g.n[0] + t[0];
    carry = static_cast<u64>(s >> 64);
    for (int j = 1; j < kWords; ++j) {
      s = u128{m} * g.n[j] + t[j] + carry;
      t[j - 1] = static_cast<u64>(s);
      carry = static_cast<u64>(s >> 64);
    }
    s = u128{t[kWords]} + carry;
    t[kWords - 1] = static_cast<u64>(s);
    t[kWords] = t[kWords + 1] + static_cast<u64>(s >> 64);
  }
  Words r;
  for (int i = 0; i < kWords; ++i) r[i] = t[i];
  // With both inputs below N, t ends below 2N, so one subtraction suffices; a nonzero overflow
  // word means t is at least 2^1024 and so above N.
  if (t[kWords] != 0 || at_least(r, g.n)) subtract_in_place(r, g.n);
  return r;
}

}  // namespace

BigNumber power_mod_fast(const BigNumber& base, const BigNumber& exponent) {
  const Group& g = group();
  Words b = to_words(base);
  // Every 1024-bit number is below 2N: one subtraction reduces it.
  if (at_least(b, g.n)) subtract_in_place(b, g.n);
  Words one{};
  one[0] = 1;
  Words result = montgomery_multiply(one, g.r2);  // R mod N: 1 in Montgomery form
  Words square = montgomery_multiply(b, g.r2);
  // Zero digits at the most significant end are skipped; exponent 0 runs no steps and leaves
  // result at R mod N, which converts back to 1.
  int first = 0;
  while (first < kDigits && exponent.digits[first] == 0) ++first;
  for (int i = kDigits - 1; i >= first; --i) {
    const std::uint32_t d = exponent.digits[i];
    for (int bit = 0; bit < 32; ++bit) {
      if ((d >> bit) & 1) result = montgomery_multiply(result, square);
      square = montgomery_multiply(square, square);
    }
  }
  return from_words(montgomery_multiply(result, one));
}

}  // namespace comwire

#else

namespace comwire {

BigNumber power_mod_fast(const BigNumber& base, const BigNumber& exponent) {
  return power_mod(base, exponent);
}

}  // namespace comwire

#endif
