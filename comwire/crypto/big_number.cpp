/*
 * Fixed-width unsigned integers stored as kDigits 32-bit digits, most significant digit at index
 * 0, with arithmetic modulo kGroupPrime. multiply forms the full double-width product, reduce
 * divides it by the prime and keeps the remainder, and power_mod repeats that pair for
 * square-and-multiply exponentiation. add and subtract work on the digits directly without
 * reducing. from_wire and to_wire convert to and from a byte layout.
 */
#include "comwire/crypto/big_number.h"

namespace comwire {
namespace {

using Digit = std::uint32_t;
using Double = std::uint64_t;

}  // namespace

// Digits are listed most significant first; reduce depends on the top bit of the first digit being
// set.
const BigNumber kGroupPrime = {{
    0xEEAF0AB9, 0xADB38DD6, 0x9C33F80A, 0xFA8FC5E8, 0x60726187, 0x75FF3C0B, 0x9EA2314C, 0x9C256576,
    0xD674DF74, 0x96EA81D3, 0x383B4813, 0xD692C6E0, 0xE0D5D8E2, 0x50B98BE4, 0x8E495C1D, 0x6089DAD1,
    0x5DC7D7B4, 0x6154D6B6, 0xCE8EF4AD, 0x69B15D49, 0x82559B29, 0x7BCF1885, 0xC529F566, 0x660E57EC,
    0x68EDBC3C, 0x05726CC0, 0x2FD4CBF4, 0x976EAA9A, 0xFD5138FE, 0x8376435B, 0x9FC61D2F, 0xC0EB06E3,
}};

BigNumber BigNumber::from_wire(std::span<const std::uint8_t, kWireBytes> bytes) {
  BigNumber n;
  for (int i = 0; i < kDigits; ++i) {
    const std::uint8_t* p = bytes.data() + 4 * i;
    // Digit i comes from wire bytes 4i..4i+3, lowest byte first, while the digits themselves keep
    // the most significant digit first.
    n.digits[i] = Digit{p[0]} | Digit{p[1]} << 8 | Digit{p[2]} << 16 | Digit{p[3]} << 24;
  }
  return n;
}

BigNumber BigNumber::of(std::uint32_t small) {
  BigNumber n;
  // The small value sits in the least significant digit, at the end of the array.
  n.digits[kDigits - 1] = small;
  return n;
}

std::array<std::uint8_t, kWireBytes> BigNumber::to_wire() const {
  std::array<std::uint8_t, kWireBytes> bytes{};
  for (int i = 0; i < kDigits; ++i)
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(digits[i] >> (8 * b));
  return bytes;
}

bool BigNumber::is_zero() const {
  for (const Digit d : digits)
    if (d != 0) return false;
  return true;
}

// Schoolbook multiplication: each row adds ai * b into the product along with the running carry.
// Every partial sum fits in 64 bits, since (2^32 - 1)^2 + 2 * (2^32 - 1) = 2^64 - 1.
WideNumber multiply(const BigNumber& a, const BigNumber& b) {
  WideNumber product{};
  // Digit a[i] times b[j] lands at i + j + 1 (most significant first);
  // carries run towards index 0.
  for (int i = kDigits - 1; i >= 0; --i) {
    const Double ai = a.digits[i];
    // A zero digit of `a` adds nothing, so its row is skipped; product[i] is then left at its
    // initial zero.
    if (ai == 0) continue;
    Double carry = 0;
    for (int j = kDigits - 1; j >= 0; --j) {
      const Double t = ai * b.digits[j] + product[i + j + 1] + carry;
      product[i + j + 1] = static_cast<Digit>(t);
      carry = t >> 32;
    }
    // The row's final carry becomes the digit just above its highest position, which no earlier
    // row has written.
    product[i] = static_cast<Digit>(carry);
  }
  return product;
}

BigNumber reduce(const WideNumber& product) {
  // Long division (Knuth's algorithm D). The prime's top bit is set, so the
  // divisor needs no normalising shift. Work least significant digit first.
  constexpr int n = kDigits;
  // v is the divisor and u the dividend, both least significant first. u has one extra zero digit
  // so the first quotient step has a top digit to read.
  Digit v[n];
  for (int i = 0; i < n; ++i) v[i] = kGroupPrime.digits[n - 1 - i];
  Digit u[2 * n + 1];
  for (int i = 0; i < 2 * n; ++i) u[i] = product[2 * n - 1 - i];
  u[2 * n] = 0;

  // Produces n + 1 quotient digits, highest first. Each step clears the window u[j .. j+n]; the
  // quotient itself is discarded and only the remainder is kept.
  for (int j = n; j >= 0; --j) {
    const Double top = Double{u[j + n]} << 32 | u[j + n - 1];
    // The estimate comes from the remainder's top two digits divided by the divisor's top digit,
    // and may be slightly too large.
    Double qhat = top / v[n - 1];
    Double rhat = top % v[n - 1];
    // The check against the second divisor digit lowers qhat; once rhat no longer fits in one
    // digit, the test cannot fail again, so the loop stops.
    while (qhat > 0xFFFFFFFFu || qhat * v[n - 2] > (rhat << 32 | u[j + n - 2])) {
      --qhat;
      rhat += v[n - 1];
      if (rhat > 0xFFFFFFFFu) break;
    }
    // u[j .. j+n] -= qhat * v
    std::int64_t borrow = 0;
    Double carry = 0;
    for (int i = 0; i < n; ++i) {
      const Double p = qhat * v[i] + carry;
      carry = p >> 32;
      // t is signed: an arithmetic shift by 32 gives a borrow of 0 or -1 for the next digit.
      const std::int64_t t = std::int64_t{u[i + j]} - static_cast<Digit>(p) + borrow;
      u[i + j] = static_cast<Digit>(t);
      borrow = t >> 32;
    }
    // A negative top digit after the subtraction means the product exceeded the window.
    const std::int64_t t = std::int64_t{u[j + n]} - static_cast<std::int64_t>(carry) + borrow;
    u[j + n] = static_cast<Digit>(t);
    if (t < 0) {
      // qhat was one too large: add the divisor back.
      Double c = 0;
      for (int i = 0; i < n; ++i) {
        const Double s = Double{u[i + j]} + v[i] + c;
        u[i + j] = static_cast<Digit>(s);
        c = s >> 32;
      }
      u[j + n] = static_cast<Digit>(u[j + n] + c);
    }
  }
  BigNumber r;
  // The remainder left in u[0..n-1] is turned back to most significant first.
  for (int i = 0; i < n; ++i) r.digits[n - 1 - i] = u[i];
  return r;
}

BigNumber multiply_mod(const BigNumber& a, const BigNumber& b) { return reduce(multiply(a, b)); }

// Square-and-multiply from the lowest bit up: `square` runs through base^(2^k), and each set
// exponent bit multiplies it into `result`. Leading zero digits of the exponent are skipped, so an
// exponent of zero returns 1.
BigNumber power_mod(const BigNumber& base, const BigNumber& exponent) {
  BigNumber result = BigNumber::of(1);
  int first = 0;
  while (first < kDigits && exponent.digits[first] == 0) ++first;
  BigNumber square = base;
  for (int i = kDigits - 1; i >= first; --i) {
    const Digit d = exponent.digits[i];
    // Bits are read from bit 0 of the least significant digit upward, matching the doubling of
    // `square`.
    for (int bit = 0; bit < 32; ++bit) {
      if ((d >> bit) & 1) result = multiply_mod(result, square);
      square = multiply_mod(square, square);
    }
  }
  return result;
}

// Writes a - b, taken modulo 2^(32 * kDigits), into `difference`. Returns true when a borrow
// leaves the top digit, that is when a < b.
bool subtract(const BigNumber& a, const BigNumber& b, BigNumber& difference) {
  Double borrow = 0;
  for (int i = kDigits - 1; i >= 0; --i) {
    const Double t = Double{a.digits[i]} - b.digits[i] - borrow;
    difference.digits[i] = static_cast<Digit>(t);
    // Subtracting wraps Double around, so bit 32 of t is set exactly when this digit needed a
    // borrow.
    borrow = (t >> 32) & 1;
  }
  return borrow != 0;
}

// Adds digit by digit from the least significant end; any carry out of the top digit is not kept.
BigNumber add(const BigNumber& a, const BigNumber& b) {
  BigNumber sum;
  Double carry = 0;
  for (int i = kDigits - 1; i >= 0; --i) {
    const Double t = Double{a.digits[i]} + b.digits[i] + carry;
    sum.digits[i] = static_cast<Digit>(t);
    carry = t >> 32;
  }
  return sum;
}

}  // namespace comwire
