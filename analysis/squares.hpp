// Running float sums of squares, as the analyses form them: each square is
// added in the x87 extended format to a float sum that is rounded to float
// after every addition, in order. These give the same bits by SSE double
// arithmetic, a block of squares at a time where that is provably exact.
#pragma once

namespace analysis::squares {

// sum over i of w[i]^2.
float sum(const float* w, int n);

// sum over i of (x[i] - y[i])^2, the difference and its square unrounded.
float sum_of_differences(const float* x, const float* y, int n);

// The same sums one square at a time (the previous form of sum, and the
// form that sum falls back on); the tests compare the block forms with them
// and with the plain extended loops.
float serial_sum(float sum2, const float* w, int n);

}  // namespace analysis::squares
