// Running float sums of squares, as the analyses form them: each square is
// added in the x87 extended format to a float sum that is rounded to float
// after every addition, in order. These give the same bits by SSE double
// arithmetic, a block of squares at a time where that is provably exact
// (squares.cpp).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include <emmintrin.h>

namespace analysis::squares {

// sum over i of w[i]^2.
float sum(const float* w, int n);

// sum over i of (x[i] - y[i])^2, the difference and its square unrounded.
float sum_of_differences(const float* x, const float* y, int n);

// The sum of n squares of w, equal to sum() of a list that holds w n times,
// with as few steps as the binades it passes through.
float sum_of_equal(float w, int n);

// sum2 + the sum over i of w[i]^2, one square at a time (the form that the
// blocks fall back on); the same for the eight values of r0 and then r1.
float serial_sum(float sum2, const float* w, int n);
float serial_sum(float sum2, __m128 r0, __m128 r1);

namespace binades {

// 2^k for a k of the normal double range.
inline double power_of_two(int k) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// Whether the sum lies in a binade that it is carried in: below the top
// binade (a sum is never negative; NaN and infinity are not carried).
inline bool carried(float sum) { return sum >= 0.0f && sum < 0x1p127f; }

// The binade [2^e, 2^(e+1)) of a carried sum; e = -126 below 2^-125.
inline int exponent(float sum) {
    return std::max(static_cast<int>(std::bit_cast<std::uint32_t>(sum) >> 23) - 127, -126);
}

}  // namespace binades

// A running sum that takes the squares of eight values at a time, while
// they keep the sum within its binade and hold no tie.
class Blocks {
public:
    explicit Blocks(float sum2) {
        using namespace binades;
        if (carried(sum2)) {
            const int e = exponent(sum2);
            base_ = power_of_two(e + 29);
            top_ = base_ + power_of_two(e + 1);
            half_ = _mm_set1_pd(power_of_two(e - 24));
        } else {
            base_ = 0;
            top_ = -std::numeric_limits<double>::infinity();
            half_ = _mm_setzero_pd();
        }
        bases_ = _mm_set1_pd(base_);
        carried_ = base_ + static_cast<double>(sum2);  // exact
    }

    // Adds the squares of the values of r0 and then r1 if that is exact in
    // one step; false, with nothing added, if not.
    bool add(__m128 r0, __m128 r1) {
        __m128d ties = _mm_setzero_pd();
        const __m128d total = rounded_total(r0, r1, ties);
        return add_total(total, ties);
    }

    // The same for the sixteen values of r0, r1, r2 and r3: a block of
    // sixteen squares is added in one step on the same terms as one of
    // eight (squares.cpp), and where it may be, so may its two halves, which
    // add the same.
    bool add(__m128 r0, __m128 r1, __m128 r2, __m128 r3) {
        __m128d ties = _mm_setzero_pd();
        const __m128d first = rounded_total(r0, r1, ties);
        const __m128d total = _mm_add_pd(first, rounded_total(r2, r3, ties));
        return add_total(total, ties);
    }

    // Adds the squares of w[0..n-1] one at a time.
    void add(const float* w, int n) { *this = Blocks(serial_sum(sum(), w, n)); }

    float sum() const { return static_cast<float>(carried_ - base_); }

private:
    // The rounded squares of the values of r0 and r1, added in two lanes.
    __m128d rounded_total(__m128 r0, __m128 r1, __m128d& ties) const {
        const __m128d t0 = rounded_squares(r0, ties);
        const __m128d t1 = rounded_squares(_mm_movehl_ps(r0, r0), ties);
        const __m128d t2 = rounded_squares(r1, ties);
        const __m128d t3 = rounded_squares(_mm_movehl_ps(r1, r1), ties);
        return _mm_add_pd(_mm_add_pd(t0, t1), _mm_add_pd(t2, t3));
    }

    // Adds the two lanes of total to the sum if no square was a tie and the
    // sum stays within its binade.
    bool add_total(__m128d total, __m128d ties) {
        const double next =
            carried_ + _mm_cvtsd_f64(_mm_add_sd(total, _mm_unpackhi_pd(total, total)));
        if (_mm_movemask_pd(ties) != 0 || !(next < top_)) return false;
        carried_ = next;
        return true;
    }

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

}  // namespace analysis::squares
