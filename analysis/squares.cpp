// Running float sums of squares by SSE double arithmetic, equal bit for bit
// to the extended form: sum2 = float(extended(sum2) + extended square), one
// square at a time, in order.
//
// (a) A product of two floats has at most 48 significant bits, and a float's
//     exponent range squared lies well inside double's: the square of a
//     float is exact in double, as in the extended format.
// (b) A sum or difference of two floats rounded to double or extended and
//     then to float is the float nearest the exact value (the first rounding
//     cannot land on a float midpoint that the exact value is not on).
// (c) Adding a square q to a float sum: rounded to double it gives t; if t
//     is not a float midpoint, then neither is the extended sum (a 64-bit
//     rounding that lands on a midpoint, which double holds exactly, would
//     put the 53-bit rounding there too), and both round to the float on the
//     same side as the exact sum. So (float)t is taken unless t is a
//     midpoint or below the normal float range (subnormal grid), where the
//     extended sum is computed instead.
// (d) A square that is zero leaves the sum unchanged: the sum starts at +0
//     and never becomes -0.
//
// The binade. The sum never decreases. While it stays within one binade
// [2^e, 2^(e+1)) of floats (for e = -126, the zero, the subnormals and the
// lowest binade together, [0, 2^-125)), its floats are the multiples of
// g = 2^(e-23) there, which are exactly the doubles of [2^(e+29), 2^(e+30)):
// so the sum is carried as base + sum, base = 2^(e+29), and one double
// addition of a square rounds it to the nearest float, ties to even (the
// even doubles there are the even floats). The extended sum x, rounded to 64
// bits and then to float, gives the same unless its 64-bit rounding lands on
// a float midpoint m that x is not on: 0 < |x - m| <= 2^(e-64). Since the
// sum is a multiple of 2^(e-23), that needs the square of w = M * 2^f (M
// odd, below 2^24) to lie that close to, but not at, an odd multiple of
// 2^(e-24). If 2f > e - 64 the square is a multiple of 2^2f, too coarse for
// that. Otherwise it needs M^2 within 2^(D-40) of an odd multiple of 2^D,
// D = e - 24 - 2f >= 40, and as M^2 < 2^48, D <= 48: no M below 2^24 comes
// that close (the tests enumerate those cases). So every step within the
// binade is one double addition; a step that would leave it, and every step
// from a sum in the top binade, is made by (c).
//
// Blocks. Within the binade, the double addition of a square q to
// base + sum gives base + sum + round_g(q), round_g rounding to a multiple
// of g, ties to even: the sum is itself a multiple of g, so only where q is
// exactly halfway between two multiples of g (a tie) does the parity of the
// sum decide the rounding. round_g(q) is (base + q) - base, the subtraction
// exact, and q is a tie when q - round_g(q), the error of that rounded
// addition and exact, is +-g/2. So for a block of squares without a tie, the
// serial steps add up to base + sum + the sum of the rounded squares, as long
// as that stays below the binade's top: the rounded squares are not
// negative, so every partial sum stays in the binade too, and being
// multiples of g below 2^(e+30) the block's additions are exact. (Once a
// partial sum of the block reaches 2^(e+30), rounding being monotonic, every
// later one stays at or above it, and the block goes beyond the top.) A
// block with a tie, one that would reach the top, and any with an infinite
// or NaN square (which fail the comparisons) are added square by square, as
// is every block while the sum lies in the top binade.
//
// Equal squares. From a sum in the binade, k steps that add the same square
// q, not a tie, stay in it as long as sum + k * round_g(q) does, and add
// k * round_g(q); so the steps are counted, not made, up to the one that
// leaves the binade (in multiples of g, all counts and quotients below 2^25
// and exact). A square that rounds to 0 leaves the sum as it is for good.
//
// Differences. The square of x - y enters the same way when the difference
// is a float: Knuth's two-sum in float arithmetic, r = x - y rounded and its
// error recovered in five more operations, is exact with gradual underflow
// and no overflow, so an error of zero means r = x - y exactly; an overflow
// makes the error infinite or NaN, never zero. A block with a difference
// that is not a float is added in the extended format, difference by
// difference.
#include "analysis/squares.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <emmintrin.h>

#include "analysis/extended.hpp"

namespace analysis::squares {

namespace {

using namespace arith;
using namespace binades;

constexpr int block = 8;  // squares added at a time

double square(float w) { return static_cast<double>(w) * static_cast<double>(w); }

// Out of line, so that the running sum stays in a register on the usual path.
[[gnu::noinline]] float extended_sum(float sum, double square) {
    return narrow(wide(sum) + static_cast<ext>(square));
}

// sum + square rounded as the extended format does, by way of double, (c):
// a double sum t that is a float midpoint (the 29 bits below float
// precision are 1 followed by zeros) or below the normal float range is
// done again in the extended format.
float add_square(float sum, double square) {
    if (square == 0) return sum;  // (d)
    const double t = static_cast<double>(sum) + square;
    const auto bits = std::bit_cast<std::uint64_t>(t);
    if (!(t >= 0x1p-126) || (bits & 0x1FFFFFFFu) == 0x10000000u) {
        return extended_sum(sum, square);
    }
    return static_cast<float>(t);
}

// The roots of the block of squares at i: the values themselves.
struct Values {
    const float* w;
    bool operator()(int i, __m128& r0, __m128& r1) const {
        r0 = _mm_loadu_ps(w + i);
        r1 = _mm_loadu_ps(w + i + 4);
        return true;
    }
};

// r = x - y, and whether r is exact, by two-sum.
__m128 difference(__m128 x, __m128 y, __m128& inexact) {
    const __m128 r = _mm_sub_ps(x, y);
    const __m128 yr = _mm_sub_ps(r, x);   // the part of r that stands for -y
    const __m128 xr = _mm_sub_ps(r, yr);  // the part that stands for x
    const __m128 error = _mm_sub_ps(_mm_sub_ps(x, xr), _mm_add_ps(y, yr));
    inexact = _mm_or_ps(inexact, _mm_cmpneq_ps(error, _mm_setzero_ps()));
    return r;
}

// The roots of the block of squares at i: the differences, if all are
// floats.
struct Differences {
    const float* x;
    const float* y;
    bool operator()(int i, __m128& r0, __m128& r1) const {
        __m128 inexact = _mm_setzero_ps();
        r0 = difference(_mm_loadu_ps(x + i), _mm_loadu_ps(y + i), inexact);
        r1 = difference(_mm_loadu_ps(x + i + 4), _mm_loadu_ps(y + i + 4), inexact);
        return _mm_movemask_ps(inexact) == 0;
    }
};

// Adds whole blocks from i on while they may be added in one step; leaves
// i at the first block not added.
template <class Roots>
void add_blocks(Blocks& blocks, int& i, int n, const Roots& roots) {
    for (; i + block <= n; i += block) {
        __m128 r0, r1;
        if (!roots(i, r0, r1) || !blocks.add(r0, r1)) break;
    }
}

// Blocks where they may be added whole, `serial` for the rest.
template <class Roots, class Serial>
float running_sum(int n, const Roots& roots, const Serial& serial) {
    float sum2 = 0.0f;
    int i = 0;
    while (i < n) {
        if (carried(sum2)) {
            Blocks blocks(sum2);
            add_blocks(blocks, i, n, roots);
            sum2 = blocks.sum();
        }
        const int end = std::min(n, i + block);
        sum2 = serial(sum2, i, end);
        i = end;
    }
    return sum2;
}

}  // namespace

float serial_sum(float sum2, __m128 r0, __m128 r1) {
    float w[block];
    _mm_storeu_ps(w, r0);
    _mm_storeu_ps(w + 4, r1);
    return serial_sum(sum2, w, block);
}

float serial_sum(float sum2, const float* w, int n) {
    int i = 0;
    while (i < n) {
        if (carried(sum2)) {
            const int e = exponent(sum2);
            const double base = power_of_two(e + 29);
            const double top = base + power_of_two(e + 1);
            double carried_sum = base + static_cast<double>(sum2);
            for (; i < n; ++i) {
                const double next = carried_sum + square(w[i]);
                if (!(next < top)) break;
                carried_sum = next;
            }
            sum2 = static_cast<float>(carried_sum - base);  // exact
            if (i == n) break;
        }
        sum2 = add_square(sum2, square(w[i]));
        ++i;
    }
    return sum2;
}

float sum_of_equal(float w, int n) {
    const double q = square(w);
    float sum2 = 0.0f;
    while (n > 0) {
        if (carried(sum2)) {
            const int e = exponent(sum2);
            const double base = power_of_two(e + 29);
            const double t = (base + q) - base;  // exact
            if (std::fabs(q - t) != power_of_two(e - 24)) {
                if (t == 0) break;  // every step leaves the sum as it is
                // The steps that stay within the binade: j with
                // sum + j * t < 2^(e+1), in multiples of g = 2^(e-23).
                const double per_g = power_of_two(23 - e);
                const double room = (power_of_two(e + 1) - static_cast<double>(sum2)) * per_g;
                const double size = t * per_g;
                const double steps = size < room ? std::floor((room - 1) / size) : 0;
                const int m = steps < n ? static_cast<int>(steps) : n;
                // No step fits when a single square leaves the binade: an
                // infinite square then takes the serial step below, which
                // gives infinity, where 0 * t would give a not-a-number.
                if (m > 0) {
                    sum2 = static_cast<float>(static_cast<double>(sum2) + m * t);  // exact
                    n -= m;
                    if (n == 0) break;
                }
            }
        }
        sum2 = add_square(sum2, q);
        --n;
    }
    return sum2;
}

float sum(const float* w, int n) {
    return running_sum(n, Values{w}, [w](float sum2, int i, int end) {
        return serial_sum(sum2, w + i, end - i);
    });
}

float sum_of_differences(const float* x, const float* y, int n) {
    return running_sum(n, Differences{x, y}, [x, y](float sum2, int i, int end) {
        for (; i < end; ++i) {
            if (x[i] - y[i] == 0.0f) continue;  // exactly zero: a zero square, (d)
            const ext r = wide(x[i]) - wide(y[i]);
            sum2 = add(sum2, r * r);
        }
        return sum2;
    });
}

}  // namespace analysis::squares
