// The natural logarithm of a data value as the measurement tables hold it:
// evaluated in the x87 extended format, rounded to double and then to float.
#pragma once

namespace analysis {

// Zero gives minus infinity and raises divide-by-zero; a negative value gives
// a not-a-number (the x87 default one, sign bit set) and raises invalid, and
// a negative subnormal also the denormal-operand flag that widening it
// raises; the same bits and flags on every platform. A positive value takes a fast path
// through the double logarithm wherever that provably rounds to the same
// float, and ln_extended otherwise.
float ln(float x);

// The plain form: logl of the widened value, rounded to double, then to float.
float ln_extended(float x);

}  // namespace analysis
