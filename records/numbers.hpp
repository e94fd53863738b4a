// The number of a free-form value: its text converted to the nearest float,
// with the floating-point flags that the conversion raises.
#pragma once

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

}  // namespace records
