// The arithmetic of the analyses: every quantity is a float; each formula is
// evaluated in the x87 extended format from its float operands and exact
// counts, in the order written, and rounded once to float when stored.
#pragma once

namespace analysis::arith {

using ext = long double;

inline ext wide(float v) { return static_cast<ext>(v); }
inline ext count(int n) { return static_cast<ext>(n); }
inline float narrow(ext v) { return static_cast<float>(v); }

// Adds one unrounded term to a float running sum.
inline float add(float sum, ext term) { return narrow(wide(sum) + term); }

// A variance component from a difference of mean squares: negative or NaN
// counts as zero.
inline ext zero_rule(ext d) { return d >= 0 ? d : 0.0L; }

}  // namespace analysis::arith
