#include "analysis/logarithm.hpp"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace analysis {

namespace {

// The classes of a float, told apart from its bits: an ordered comparison
// with a NaN would raise the invalid flag, which a NaN data value must not.
enum class Kind { positive_finite, zero, negative, other };  // other: +inf, NaN

Kind kind(float x) {
    const std::uint32_t u = std::bit_cast<std::uint32_t>(x);
    const std::uint32_t magnitude = u & 0x7FFFFFFFu;
    if (magnitude == 0) return Kind::zero;
    if (magnitude >= 0x7F800000u) return (u >> 31) != 0 && magnitude == 0x7F800000u ? Kind::negative : Kind::other;
    return (u >> 31) != 0 ? Kind::negative : Kind::positive_finite;
}

// What the logarithm of zero and of a negative value give. The platforms'
// logl differ in the flags they raise there, so the flags are raised here:
// those of widening the value to the extended format (the denormal-operand
// flag for a subnormal, whatever its sign, as for a positive one) and those
// of its logarithm.
float ln_of_non_positive(float x, Kind k) {
    volatile long double widened = x;
    static_cast<void>(widened);
    if (k == Kind::zero) {
        std::feraiseexcept(FE_DIVBYZERO);
        return -std::numeric_limits<float>::infinity();
    }
    std::feraiseexcept(FE_INVALID);
    return std::bit_cast<float>(0xFFC00000u);
}

}  // namespace

float ln_extended(float x) {
    const Kind k = kind(x);
    if (k == Kind::zero || k == Kind::negative) return ln_of_non_positive(x, k);
    return static_cast<float>(static_cast<double>(std::log(static_cast<long double>(x))));
}

// For a positive finite float the logarithm lies between -104 and 89 and is
// never below 2^-25 in magnitude, so its float is a normal float and its
// double has 29 bits below the float's last place. The double logarithm is
// within a few units of its last place of the exact value, and so is the
// extended value rounded to double. Both round to the same float unless a
// float rounding midpoint (those 29 bits equal to 2^28) lies between them or
// on one of them; where the double lies within 64 units of its last place
// of a midpoint, the plain form decides.
float ln(float x) {
    if (kind(x) != Kind::positive_finite) return ln_extended(x);
    const double d = std::log(static_cast<double>(x));
    const std::uint64_t below_float = std::bit_cast<std::uint64_t>(d) & ((std::uint64_t{1} << 29) - 1);
    const std::uint64_t midpoint = std::uint64_t{1} << 28;
    const std::uint64_t distance = below_float > midpoint ? below_float - midpoint : midpoint - below_float;
    if (distance <= 64) return ln_extended(x);
    return static_cast<float>(d);
}

}  // namespace analysis
