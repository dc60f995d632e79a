// The group exponentiation with Montgomery multiplication on 64-bit words:
// the same results as power_mod (the same right-to-left walk over the
// exponent's bits), without a long division per step. Where the compiler
// has no 128-bit product it is power_mod itself.
#pragma once

#include "comwire/crypto/big_number.h"

namespace comwire {

BigNumber power_mod_fast(const BigNumber& base, const BigNumber& exponent);

}  // namespace comwire
