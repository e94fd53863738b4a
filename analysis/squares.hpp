// Running float sums of squares, as the analyses form them: each square is
// added in the x87 extended format to a float sum that is rounded to float
// after every addition, in order. These give the same bits by SSE double
// arithmetic, a block of squares at a time where that is provably exact
// (squares.cpp).
#pragma once

#include <emmintrin.h>

namespace analysis::squares {

// sum over i of w[i]^2.
float sum(const float* w, int n);

// sum over i of (x[i] - y[i])^2, the difference and its square unrounded.
float sum_of_differences(const float* x, const float* y, int n);

// sum2 + the sum over i of w[i]^2, one square at a time (the form that the
// blocks fall back on).
float serial_sum(float sum2, const float* w, int n);

// A running sum that takes the squares of eight values at a time, while
// they keep the sum within its binade and hold no tie.
class Blocks {
public:
    explicit Blocks(float sum2);

    // Adds the squares of the values of r0 and then r1 if that is exact in
    // one step; false, with nothing added, if not.
    bool add(__m128 r0, __m128 r1) {
        __m128d ties = _mm_setzero_pd();
        const __m128d t0 = rounded_squares(r0, ties);
        const __m128d t1 = rounded_squares(_mm_movehl_ps(r0, r0), ties);
        const __m128d t2 = rounded_squares(r1, ties);
        const __m128d t3 = rounded_squares(_mm_movehl_ps(r1, r1), ties);
        const __m128d total = _mm_add_pd(_mm_add_pd(t0, t1), _mm_add_pd(t2, t3));
        const double next =
            carried_ + _mm_cvtsd_f64(_mm_add_sd(total, _mm_unpackhi_pd(total, total)));
        if (_mm_movemask_pd(ties) != 0 || !(next < top_)) return false;
        carried_ = next;
        return true;
    }

    // Adds the squares of w[0..n-1] one at a time.
    void add(const float* w, int n) { *this = Blocks(serial_sum(sum(), w, n)); }

    float sum() const { return static_cast<float>(carried_ - base_); }

private:
    // Two squares rounded to the float spacing of the binade; ties marks a
    // square halfway between two multiples of it.
    __m128d rounded_squares(__m128 roots, __m128d& ties) const {
        const __m128d r = _mm_cvtps_pd(roots);
        const __m128d q = _mm_mul_pd(r, r);
        const __m128d t = _mm_sub_pd(_mm_add_pd(bases_, q), bases_);
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
        ties = _mm_or_pd(ties, _mm_cmpeq_pd(_mm_and_pd(_mm_sub_pd(q, t), magnitude), half_));
        return t;
    }

    double base_;     // 2^(e+29) for a sum in [2^e, 2^(e+1)) (below 2^-125:
                      // e = -126); 0 if the sum is not carried
    double top_;      // base_ + 2^(e+1); -infinity if the sum is not carried
    double carried_;  // base_ + the sum
    __m128d bases_;
    __m128d half_;    // half the float spacing of the binade
};

// Blocks(sum2) with the squares of the values of r0 and then r1 added one
// at a time: for a block that Blocks::add refuses.
Blocks added_serially(float sum2, __m128 r0, __m128 r1);

}  // namespace analysis::squares
