// The numbers of the results page: one rounding rule for every figure it
// shows, so that a chemist reads sensible digits and the page's script, which
// formats its figures by the same rule (pageNumber in page_script.cpp), shows
// the same text for the same float.
//
// A figure keeps a number of significant digits (3 for uncertainties,
// intervals and shares, 4 for means), but never fewer than the digits of its
// integer part: 14.25 is 14,3, 12345.6 is 12346, 0.0703125 is 0,0703, 2 is
// 2,00. It is rounded half away from zero on the exact value of the stored
// float (not on a shorter decimal that merely prints like it), and written
// with a decimal comma and no thousands grouping; a negative figure starts
// with '-', zero of either sign is 0, NaN is —, and the infinities are ∞ and
// -∞. A typed setting (the coverage factor, the confidence level) is written
// instead as the shortest decimal that reads back as the same float: 2, 1,96,
// 95.
#pragma once

#include <string>

namespace summary {

// The significant digits of the page's figures, and the form of its typed
// settings.
inline constexpr int uncertainty_digits = 3;
inline constexpr int mean_digits = 4;
inline constexpr int shortest = 0;

// Room for every text page_number writes: 39 integer digits of the largest
// float, or 44 zeros after the comma before the digits of the smallest, and a
// sign.
inline constexpr int page_number_capacity = 64;

// Writes v by the page's rule with `digits` significant digits (1 to 9), or
// as the shortest decimal that reads back as v (digits == shortest), UTF-8.
// Returns the length.
int page_number(char* out, float v, int digits);
std::string page_number(float v, int digits);

// A typed decimal kept as a double (a target): the shortest decimal that
// reads back as the same double, written out without an exponent and with a
// decimal comma (the page's script: targetText).
std::string typed_decimal(double v);

}  // namespace summary
