// Random 1024-bit numbers for the arithmetic tests, with leading zero
// digits now and then (the exponentiation skips them).
#pragma once

#include <random>

#include "comwire/crypto/big_number.h"

namespace comwire_test {

inline comwire::BigNumber random_number(std::mt19937& rng) {
  comwire::BigNumber n;
  for (auto& d : n.digits) d = static_cast<std::uint32_t>(rng());
  const int lead = static_cast<int>(rng() % 40);
  for (int i = 0; i < lead && i < 32; ++i) n.digits[i] = 0;
  if (rng() % 3 == 0) n.digits[rng() % 32] = 0;
  return n;
}

}  // namespace comwire_test
