// The passes of a robust level and the iteration that repeats them.
//
// plain_pass is the pass as written: every step in the x87 extended format,
// rounded once to float on store. fast_pass computes the same bits with SSE
// float and double arithmetic; the reasons it may do so are these:
//
// (a) A product of two floats has at most 48 significant bits, and a float's
//     exponent range squared lies well inside double's: the product is exact
//     in double, as in the extended format.
// (b) A sum or difference x of two values of 24 significant bits, rounded to
//     double (53 bits) or extended (64 bits) and then to float, gives the
//     float nearest x either way, as one float addition does. Double
//     rounding errs only when the first rounding lands exactly on a float
//     midpoint (or on the overflow threshold) that x is not. If the two
//     exponents differ by at most 28, x has at most 53 bits and is exact. If
//     they differ by more, the smaller operand is below 1/32 of the larger
//     one's float spacing, so x lies more than 1/8 of that spacing from every
//     float midpoint, far beyond the reach of a 53- or 64-bit rounding. In
//     the subnormal range x is a multiple of the operands' common grid and
//     is exact in both formats.
// (c) The running sum of the squares is squares::sum (squares.cpp).
// (d) Winsorising compares a residual r with the unrounded limit
//     L = clip * as1, exact in double by (a). Rounding is monotonic and +-L
//     is representable in both formats, so the double and the extended r
//     fall on the same side of +-L, except that the double r may equal +-L
//     where the extended one does not (the converse would put the double r
//     there too). Then one form stores float(+-L) and the other the float of
//     r, which by (b) is the float nearest the exact r; and the exact r is
//     either +-L itself or, by (b), farther from every float midpoint than a
//     double rounding moves it: the two floats agree. A NaN residual or
//     limit sends the pass to plain_pass (x87 and SSE pass on different NaN
//     payloads when two NaNs meet).
// (e) Dividing by a power of two is exact in double; then the new location
//     is a sum of two 24-bit values, (b). Other group sizes renew their
//     locations in the extended format.
// (f) A square that is zero leaves the running sum unchanged (the sum is
//     never -0), so only the nonzero squares enter the serial chain.
#include "analysis/robust.hpp"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "analysis/extended.hpp"
#include "analysis/squares.hpp"

namespace analysis::robust {

static_assert(FLT_EVAL_METHOD == 0,
              "float and double operations round to their own type (SSE arithmetic)");

namespace {

using namespace arith;

constexpr float tolerance = 1e-7f;  // relative change that settles a
                                    // tolerant level's scale

// r limited to [-limit, +limit]; a NaN residual yields +limit, and a NaN
// limit lets r through unchanged.
ext winsorise(ext r, ext limit) {
    if (std::isnan(r)) return limit;
    const ext x = (r > limit) ? limit : r;
    return (x < -limit) ? -limit : x;
}

float scale_of(float sum2, const Level& level) {
    return narrow(std::sqrt(wide(sum2) / level.divisor));
}

// Winsorises the residuals of one group at limit into w, as double
// arithmetic gives them, (d); false if some residual is NaN.
bool winsorise_group(const float* v, int per, float location, double limit, float* w) {
    const double b = location;
    bool nan = false;
    for (int k = 0; k < per; ++k) {
        const double r = static_cast<double>(v[k]) - b;
        nan |= r != r;
        const double x = (r > limit) ? limit : r;
        w[k] = static_cast<float>((x < -limit) ? -limit : x);
    }
    return !nan;
}

// location + wsum / per, (e).
float renewed(float location, float wsum, int per) {
    if (per > 0 && (per & (per - 1)) == 0) {
        return static_cast<float>(static_cast<double>(location) +
                                  static_cast<double>(wsum) / static_cast<double>(per));
    }
    return narrow(wide(location) + wide(wsum) / count(per));
}

// A pass over groups of two values, two groups at a time in SSE2 registers:
// the renewed locations go to `renewed_locations`, and the winsorised
// residuals to `kept`, except pairs of zeros, (f); returns how many values
// were kept, or -1 if some residual is NaN.
int pairs_pass(const float* v, int groups, const float* locations, double limit,
               float* renewed_locations, float* kept) {
    const __m128d upper = _mm_set1_pd(limit);
    const __m128d lower = _mm_set1_pd(-limit);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128 zero = _mm_setzero_ps();
    static constexpr int advance[4] = {0, 2, 2, 2};  // by a pair's nonzero mask
    __m128d nan = _mm_setzero_pd();
    int n = 0;
    int g = 0;
    for (; g + 2 <= groups; g += 2) {
        // Values v0 v1 of group g and v2 v3 of group g+1, taken as the
        // first values (v0, v2) and the second values (v1, v3) of the two.
        const __m128 x = _mm_loadu_ps(v + 2 * g);
        const __m128 by_rank = _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 1, 2, 0));
        // Two floats of any alignment (an unaligned 64-bit load).
        const __m128d b = _mm_cvtps_pd(
            _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(locations + g))));
        const __m128d r1 = _mm_sub_pd(_mm_cvtps_pd(by_rank), b);
        const __m128d r2 = _mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(by_rank, by_rank)), b);
        nan = _mm_or_pd(nan, _mm_cmpunord_pd(r1, r2));
        // min(upper, r) is (r > limit) ? limit : r, and max(lower, .) the
        // same with -limit, as winsorise writes them.
        const __m128 w1 = _mm_cvtpd_ps(_mm_max_pd(lower, _mm_min_pd(upper, r1)));
        const __m128 w2 = _mm_cvtpd_ps(_mm_max_pd(lower, _mm_min_pd(upper, r2)));
        const __m128 wsum = _mm_add_ps(_mm_add_ps(zero, w1), w2);
        const __m128d renewed = _mm_add_pd(b, _mm_mul_pd(_mm_cvtps_pd(wsum), half));
        _mm_storel_pi(reinterpret_cast<__m64*>(renewed_locations + g), _mm_cvtpd_ps(renewed));
        const __m128 w = _mm_unpacklo_ps(w1, w2);  // w0 w1 w2 w3
        const int nonzero = _mm_movemask_ps(_mm_cmpneq_ps(w, zero));
        _mm_storel_pi(reinterpret_cast<__m64*>(kept + n), w);
        n += advance[nonzero & 3];
        _mm_storeh_pi(reinterpret_cast<__m64*>(kept + n), w);
        n += advance[nonzero >> 2];
    }
    if (_mm_movemask_pd(nan) != 0) return -1;
    if (g < groups) {
        float w[2];
        if (!winsorise_group(v + 2 * g, 2, locations[g], limit, w)) return -1;
        renewed_locations[g] = renewed(locations[g], (0.0f + w[0]) + w[1], 2);
        kept[n] = w[0];
        kept[n + 1] = w[1];
        n += 2;
    }
    return n;
}

}  // namespace

namespace {

bool same_state(float as, const float* locations, float as2, const float* locations2,
                int groups) {
    return std::bit_cast<std::uint32_t>(as) == std::bit_cast<std::uint32_t>(as2) &&
           std::memcmp(locations, locations2, sizeof(float) * groups) == 0;
}

}  // namespace

float plain_pass(const Level& level, float as1, float* locations, Tables&) {
    const ext limit = wide(level.clip) * wide(as1);
    const float* v = level.values;
    float sum2 = 0.0f;
    for (int g = 0; g < level.groups; ++g) {
        float wsum = 0.0f;
        for (int k = 0; k < level.per; ++k) {
            const float w = narrow(winsorise(wide(*v++) - wide(locations[g]), limit));
            wsum = add(wsum, wide(w));
            sum2 = add(sum2, wide(w) * wide(w));
        }
        locations[g] = narrow(wide(locations[g]) + wide(wsum) / count(level.per));
    }
    return scale_of(sum2, level);
}

float fast_pass(const Level& level, float as1, float* locations, Tables& tables) {
    const double limit = static_cast<double>(level.clip) * static_cast<double>(as1);
    const int groups = level.groups;
    const int per = level.per;
    float* kept = tables.kept;
    if (std::isnan(limit)) return plain_pass(level, as1, locations, tables);

    int n = 0;
    if (per == 2) {
        n = pairs_pass(level.values, groups, locations, limit, tables.renewed, kept);
        if (n < 0) return plain_pass(level, as1, locations, tables);
        std::memcpy(locations, tables.renewed, sizeof(float) * groups);
    } else {
        // Winsorised residuals from the locations at the start of the pass,
        // then the new locations; each group's sum is a chain of float
        // additions, (b).
        float* w = tables.winsorised;
        for (int g = 0; g < groups; ++g) {
            if (!winsorise_group(level.values + g * per, per, locations[g], limit, w + g * per)) {
                return plain_pass(level, as1, locations, tables);
            }
        }
        for (int g = 0; g < groups; ++g) {
            float wsum = 0.0f;
            for (int k = 0; k < per; ++k) wsum += w[g * per + k];
            locations[g] = renewed(locations[g], wsum, per);
        }
        for (int i = 0; i < groups * per; ++i) {
            kept[n] = w[i];
            n += w[i] != 0;
        }
    }
    return scale_of(squares::sum(kept, n), level);
}

bool settles(const Level& level, float as1, float as) {
    if (as == as1) return true;
    return level.tolerant && std::fabs(wide(as) - wide(as1)) / wide(as) < wide(tolerance);
}

// The repeat check compares the scale with that of a checkpoint state and
// the locations only when the scales agree. The checkpoint moves to the
// current state after 1, 2, 4, 8, ... passes (Brent's cycle detection), so
// a repeating sequence of states meets it within a few cycle lengths of
// entering the cycle, at the cost of log2(passes) copies. A second walk
// from the start then finds the first repeated state.
Outcome iterate(const Level& level, float& as, float* locations, Tables& tables, Pass pass) {
    const int groups = level.groups;
    const std::size_t bytes = sizeof(float) * groups;
    const float as0 = as;
    std::memcpy(tables.start, locations, bytes);
    float checkpoint = as;
    std::memcpy(tables.checkpoint, locations, bytes);
    int cycle = 0;  // passes since the checkpoint
    for (int passes = 1, span = 1;; ++passes) {
        const float as1 = as;
        as = pass(level, as1, locations, tables);
        if (settles(level, as1, as)) return {passes, true};
        ++cycle;
        if (same_state(as, locations, checkpoint, tables.checkpoint, groups)) break;
        if (cycle == span) {
            checkpoint = as;
            std::memcpy(tables.checkpoint, locations, bytes);
            span *= 2;
            cycle = 0;
        }
    }
    // The states repeat with period `cycle`. Two walks from the start, one
    // `cycle` passes ahead, first meet at the first state that recurs; the
    // walk ahead has then made the pass that reached its first repeat. No
    // pass before that settles the scale: one within the cycle would recur
    // in every round of it, the first included, which the loop above made.
    float behind = as0;
    float* behind_locations = tables.start;
    float ahead = as0;
    float* ahead_locations = tables.checkpoint;
    std::memcpy(ahead_locations, behind_locations, bytes);
    for (int k = 0; k < cycle; ++k) ahead = pass(level, ahead, ahead_locations, tables);
    int passes = cycle;
    while (!same_state(behind, behind_locations, ahead, ahead_locations, groups)) {
        behind = pass(level, behind, behind_locations, tables);
        ahead = pass(level, ahead, ahead_locations, tables);
        ++passes;
    }
    as = ahead;
    std::memcpy(locations, ahead_locations, bytes);
    return {passes, false};
}

}  // namespace analysis::robust
