// The number of a free-form value: its text converted to the nearest float,
// with the floating-point flags that the conversion raises.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

namespace records {

enum class NumberError {
    none,
    bad,        // the text breaks the number syntax
    no_digits,  // the mantissa has a point but no digit
};

// Converts the whole text of one number (an optional sign, digits with at
// most one point, an optional exponent; or Inf, Infinity, NaN) to the nearest
// float, ties to even; a magnitude beyond the float range gives an infinity.
// Raises the flags of the conversion: inexact when the result differs from
// the decimal value, overflow when it is an infinity, underflow when it is
// inexact and tiny (see read_number_plain). On an error value is unchanged.
//
// Decimals of at most nine significant digits and a small exponent take a
// fast path in double precision; all others, and the few that path cannot
// settle, go to read_number_plain.
NumberError read_number(std::string_view text, float& value);

// The same by the general path alone; the reference for read_number.
NumberError read_number_plain(std::string_view text, float& value);

// 10^0 to 10^19, all the powers of ten that 64-bit integers hold.
inline constexpr std::uint64_t integer_powers_of_ten[] = {
    1u,                 10u,                 100u,                 1000u,
    10000u,             100000u,             1000000u,             10000000u,
    100000000u,         1000000000u,         10000000000u,         100000000000u,
    1000000000000u,     10000000000000u,     100000000000000u,     1000000000000000u,
    10000000000000000u, 100000000000000000u, 1000000000000000000u, 10000000000000000000u};

// The powers of ten that are exact doubles.
inline constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int max_exact_power = 22;

// The float nearest to digits x 10^scale, for digits below 10^9 and |scale|
// at most max_exact_power, when one operation in double settles it: the
// digits are exact in double and so is the power of ten, so the one
// multiplication or division rounds correctly in double. That double rounds
// to the same float as the decimal unless it lies exactly on the midpoint
// between two floats (the decimal may lie off it, on either side): false
// then, and the general path decides. The values reached lie between
// 10^-22 and 10^31, well inside the normal float range, so the operations
// can raise inexact but never overflow or underflow, and they raise it
// exactly when the decimal is not the float.
inline bool convert_short(std::uint32_t digits, int scale, float& magnitude) {
    if (digits == 0) {
        magnitude = 0.0f;
        return true;
    }
    const double d = static_cast<double>(digits);
    const double near = scale >= 0 ? d * exact_powers_of_ten[scale] : d / exact_powers_of_ten[-scale];
    // The 29 low bits of the double's fraction are those a float drops; a
    // midpoint drops exactly a one followed by 28 zeros.
    if ((std::bit_cast<std::uint64_t>(near) & 0x1FFFFFFFu) == 0x10000000u) return false;
    magnitude = static_cast<float>(near);
    return true;
}

}  // namespace records
