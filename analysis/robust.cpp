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
// (d) Winsorising is done in float arithmetic. The plain form takes the
//     extended residual r and the unrounded limit L = clip * as1 (exact in
//     double, (a); never negative, as1 being a square root or a median of
//     absolute values), forms x = (r > L) ? L : r and y = (x < -L) ? -L : x,
//     and rounds y to float. The float form makes the same two choices on
//     float(r), the float difference (b), and float(L). Rounding to float is
//     monotonic (overflow included) and odd, so each choice of the float
//     form is the rounded choice of the plain one, or, where rounding has
//     made the two values compared equal, the other of two equal floats. Two
//     equal floats differ in their bits only as +0 and -0, and that cannot
//     happen here: a residual that rounds to zero is an exact zero, and it
//     neither exceeds L nor lies below -L. A NaN residual or limit sends the
//     pass to plain_pass (x87 and SSE pass on different NaN payloads when
//     two NaNs meet).
// (e) Dividing by a power of two is exact in double; then the new location
//     is a sum of two 24-bit values, (b). So is halving in float, unless the
//     value is below 2^-125: where doubling the float half gives back the
//     sum, the float addition of the half is the new location. Groups of
//     other sizes renew their locations in the extended format, or by (g).
// (f) Each group's sum of winsorised residuals is a chain of float
//     additions, (b).
// (g) Groups of 3 to 15 values, in a level of many such groups, renew their
//     locations in double arithmetic where that is checked to give the
//     extended result. The exact new location is x = b + wsum / per. The
//     double q = wsum * (1 / per), its two factors rounded, errs from
//     wsum / per by at most 2^-52 |q| to first order, and the double sum t =
//     b + q by another 2^-53 |t|; the extended form, rounded twice to 64
//     bits, lies within 2^-63 (|q| + |t|) of x. So both lie inside
//     [t - e, t + e], e = 2^-50 (|q| + |t|), with room to spare for the
//     rounding of the two ends to double (2^-53 (|t| + e) each). Rounding to
//     float is monotonic (the subnormal grid and overflow included), so where
//     both ends round to the very float of t, bit for bit (a zero's sign
//     included), every value between does, the extended one among them.
//     Otherwise (x within about 2^-49 of its size from a float midpoint, as
//     a sum that is exactly a midpoint is; or a result that is not a finite
//     float) the extended form is computed.
#include "analysis/robust.hpp"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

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

// r limited to [-limit, +limit] as the SSE minimum and maximum select.
float limited(float r, float limit) {
    const float x = (limit < r) ? limit : r;
    return (-limit > x) ? -limit : x;
}

// Winsorises the residuals of one group at limit into w, (d); false if some
// residual is NaN.
bool winsorise_group(const float* v, int per, float location, float limit, float* w) {
    bool nan = false;
    for (int k = 0; k < per; ++k) {
        const float r = v[k] - location;
        nan |= r != r;
        w[k] = limited(r, limit);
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

// Four locations b + wsum / per renewed by (g), reciprocal holding
// 1.0 / per twice: the double results, with the lanes whose check fails
// marked in `unchecked` (bits 0 to 3).
// Inlined: called once per four groups, its latency hides best among
// their other work.
[[gnu::always_inline]] inline __m128 renewed_checked(__m128 b, __m128 wsum, __m128d reciprocal,
                                                    int& unchecked) {
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d margin = _mm_set1_pd(0x1p-50);
    __m128 x[2], lower[2], upper[2];
    for (int h = 0; h < 2; ++h) {
        const __m128 bh = h == 0 ? b : _mm_movehl_ps(b, b);
        const __m128 wh = h == 0 ? wsum : _mm_movehl_ps(wsum, wsum);
        const __m128d q = _mm_mul_pd(_mm_cvtps_pd(wh), reciprocal);
        const __m128d t = _mm_add_pd(_mm_cvtps_pd(bh), q);
        const __m128d e =
            _mm_mul_pd(_mm_add_pd(_mm_and_pd(q, magnitude), _mm_and_pd(t, magnitude)), margin);
        x[h] = _mm_cvtpd_ps(t);
        lower[h] = _mm_cvtpd_ps(_mm_sub_pd(t, e));
        upper[h] = _mm_cvtpd_ps(_mm_add_pd(t, e));
    }
    const __m128i xs = _mm_castps_si128(_mm_movelh_ps(x[0], x[1]));
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    const __m128i checked = _mm_andnot_si128(
        _mm_cmpeq_epi32(_mm_and_si128(xs, exponent), exponent),
        _mm_and_si128(_mm_cmpeq_epi32(_mm_castps_si128(_mm_movelh_ps(lower[0], lower[1])), xs),
                      _mm_cmpeq_epi32(_mm_castps_si128(_mm_movelh_ps(upper[0], upper[1])), xs)));
    unchecked = ~_mm_movemask_ps(_mm_castsi128_ps(checked)) & 0xF;
    return _mm_castsi128_ps(xs);
}

// Renews four locations from the sums of their groups' winsorised
// residuals: b + wsum / 2, (e).
__m128 renewed_pairs(__m128 b, __m128 wsum) {
    const __m128 h = _mm_mul_ps(wsum, _mm_set1_ps(0.5f));
    if (_mm_movemask_ps(_mm_cmpneq_ps(_mm_add_ps(h, h), wsum)) == 0) return _mm_add_ps(b, h);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d low = _mm_add_pd(_mm_cvtps_pd(b), _mm_mul_pd(_mm_cvtps_pd(wsum), half));
    const __m128d high = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(b, b)),
                                    _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(wsum, wsum)), half));
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

// Four residuals from one location, limited to [lower, upper] as limited
// does; nan marks a NaN residual.
__m128 limited(__m128 v, __m128 location, __m128 lower, __m128 upper, __m128& nan) {
    const __m128 r = _mm_sub_ps(v, location);
    nan = _mm_or_ps(nan, _mm_cmpunord_ps(r, r));
    // min(upper, r) is (limit < r) ? limit : r, and max(lower, .) the same
    // with -limit.
    return _mm_max_ps(lower, _mm_min_ps(upper, r));
}

// A pass over groups of any size: each group's values eight at a time in
// SSE registers, the squares of their winsorised residuals added to the
// running sum in blocks, the residuals to the group's sum one at a time.
// The renewed locations go to `renewed_locations` and the sum of the squares
// to `sum_of_squares`; false if some residual is NaN.
bool groups_pass(const float* v, int groups, int per, const float* locations, float limit,
                 float* renewed_locations, float& sum_of_squares) {
    squares::Blocks sum2(0.0f);
    const __m128 upper = _mm_set1_ps(limit);
    const __m128 lower = _mm_set1_ps(-limit);
    __m128 nan = _mm_setzero_ps();
    float w[8];
    for (int g = 0; g < groups; ++g, v += per) {
        const __m128 b = _mm_set1_ps(locations[g]);
        float wsum = 0.0f;
        int k = 0;
        for (; k + 8 <= per; k += 8) {
            const __m128 w0 = limited(_mm_loadu_ps(v + k), b, lower, upper, nan);
            const __m128 w1 = limited(_mm_loadu_ps(v + k + 4), b, lower, upper, nan);
            if (!sum2.add(w0, w1)) sum2 = squares::Blocks(squares::serial_sum(sum2.sum(), w0, w1));
            _mm_storeu_ps(w, w0);
            _mm_storeu_ps(w + 4, w1);
            for (const float x : w) wsum += x;
        }
        if (k < per) {
            if (!winsorise_group(v + k, per - k, locations[g], limit, w)) return false;
            sum2.add(w, per - k);
            for (int t = 0; t < per - k; ++t) wsum += w[t];
        }
        renewed_locations[g] = renewed(locations[g], wsum, per);
    }
    if (_mm_movemask_ps(nan) != 0) return false;
    sum_of_squares = sum2.sum();
    return true;
}

// The sum of one group's winsorised residuals, (d) and (f); the residuals
// go to w.
float winsorised_sum(const float* v, int per, float b, float limit, float* w) {
    float sum = 0.0f;
    for (int k = 0; k < per; ++k) {
        w[k] = limited(v[k] - b, limit);
        sum += w[k];
    }
    return sum;
}

// Four groups of PER values, stored group after group, winsorised four
// values at a time into w, (d): lane l of the r-th four is value 4r + l, of
// group (4r + l) / PER, whose location a shuffle of the four in b gives.
// Their four sums, each a chain of float additions, (f).
template <int PER>
__m128 winsorised_sums(const float* v, __m128 b, __m128 lower, __m128 upper, float* w) {
    __m128 nan = _mm_setzero_ps();  // a NaN shows in the sum of the squares
    [&]<int... R>(std::integer_sequence<int, R...>) {
        (_mm_storeu_ps(w + 4 * R,
                       limited(_mm_loadu_ps(v + 4 * R),
                               _mm_shuffle_ps(b, b,
                                              _MM_SHUFFLE((4 * R + 3) / PER, (4 * R + 2) / PER,
                                                          (4 * R + 1) / PER, (4 * R) / PER)),
                               lower, upper, nan)),
         ...);
    }(std::make_integer_sequence<int, PER>{});
    float sums[4];
    for (int i = 0; i < 4; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < PER; ++k) sum += w[i * PER + k];
        sums[i] = sum;
    }
    return _mm_setr_ps(sums[0], sums[1], sums[2], sums[3]);
}

// A pass over many groups of a few values (3 to 15: the analyses of a
// sample, or the samples of a site, beyond two): each group's residuals
// winsorised and kept in `winsorised` (four groups' four at a time where the
// size PER is known when compiled, 0 where not), their sum a chain of float
// additions; the locations renewed four at a time by (g); then the running
// sum of all the squares by blocks, (c). A NaN residual, winsorised, stays
// NaN and makes that sum NaN, which no other square can (none is negative),
// so the sum tells whether there was one. The renewed locations go to
// `renewed_locations` and the sum of the squares to `sum_of_squares`; false
// if some residual is NaN.
template <int PER>
bool small_groups_pass(const float* v, int groups, int per, const float* locations, float limit,
                       float* winsorised, float* renewed_locations, float& sum_of_squares) {
    if (PER != 0) per = PER;
    const __m128d reciprocal = _mm_set1_pd(1.0 / per);
    const __m128 upper = _mm_set1_ps(limit);
    const __m128 lower = _mm_set1_ps(-limit);
    float* w = winsorised;
    for (int g = 0; g < groups; g += 4) {
        // Four groups, their sums kept in registers; or the last few, with
        // zeros in the lanes of no group.
        const int in_block = std::min(4, groups - g);
        __m128 b, wsum;
        if (in_block == 4) {
            b = _mm_loadu_ps(locations + g);
            if constexpr (PER != 0) {
                wsum = winsorised_sums<PER>(v, b, lower, upper, w);
            } else {
                const float s0 = winsorised_sum(v, per, locations[g], limit, w);
                const float s1 = winsorised_sum(v + per, per, locations[g + 1], limit, w + per);
                const float s2 = winsorised_sum(v + 2 * per, per, locations[g + 2], limit, w + 2 * per);
                const float s3 = winsorised_sum(v + 3 * per, per, locations[g + 3], limit, w + 3 * per);
                wsum = _mm_setr_ps(s0, s1, s2, s3);
            }
        } else {
            alignas(16) float bs[4] = {};
            alignas(16) float sums[4] = {};
            for (int i = 0; i < in_block; ++i) {
                bs[i] = locations[g + i];
                sums[i] = winsorised_sum(v + i * per, per, bs[i], limit, w + i * per);
            }
            b = _mm_load_ps(bs);
            wsum = _mm_load_ps(sums);
        }
        v += in_block * per;
        w += in_block * per;
        int unchecked;
        const __m128 renewed = renewed_checked(b, wsum, reciprocal, unchecked);
        if (in_block == 4 && unchecked == 0) {
            _mm_storeu_ps(renewed_locations + g, renewed);
            continue;
        }
        alignas(16) float rs[4];
        alignas(16) float sums[4];
        _mm_store_ps(rs, renewed);
        _mm_store_ps(sums, wsum);
        for (int i = 0; i < in_block; ++i) {
            renewed_locations[g + i] =
                (unchecked >> i & 1) != 0
                    ? narrow(wide(locations[g + i]) + wide(sums[i]) / count(per))
                    : rs[i];
        }
    }
    sum_of_squares = squares::sum(winsorised, groups * per);
    return !std::isnan(sum_of_squares);
}

// small_groups_pass with the size known when compiled for the analyses of a
// sample (3 to 5).
bool small_groups_pass(const float* v, int groups, int per, const float* locations, float limit,
                       float* winsorised, float* renewed_locations, float& sum_of_squares) {
    switch (per) {
        case 3:
            return small_groups_pass<3>(v, groups, per, locations, limit, winsorised, renewed_locations,
                                        sum_of_squares);
        case 4:
            return small_groups_pass<4>(v, groups, per, locations, limit, winsorised, renewed_locations,
                                        sum_of_squares);
        case 5:
            return small_groups_pass<5>(v, groups, per, locations, limit, winsorised, renewed_locations,
                                        sum_of_squares);
        default:
            return small_groups_pass<0>(v, groups, per, locations, limit, winsorised, renewed_locations,
                                        sum_of_squares);
    }
}

// A pass over groups of two values, four groups at a time in SSE registers:
// the renewed locations go to `renewed_locations` and the sum of the squares
// of the winsorised residuals to `sum_of_squares`; false if some residual is
// NaN.
bool pairs_pass(const float* v, int groups, const float* locations, float limit,
                float* renewed_locations, float& sum_of_squares) {
    squares::Blocks sum2(0.0f);
    const __m128 upper = _mm_set1_ps(limit);
    const __m128 lower = _mm_set1_ps(-limit);
    const __m128 zero = _mm_setzero_ps();
    __m128 nan = _mm_setzero_ps();
    // Values v0 v1 of group g, ..., v6 v7 of group g+3, winsorised into w0
    // and w1, each residual from its group's location; the four locations
    // renewed.
    const auto four_groups = [&](int g, __m128& w0, __m128& w1) {
        const __m128 b = _mm_loadu_ps(locations + g);
        w0 = limited(_mm_loadu_ps(v + 2 * g), _mm_unpacklo_ps(b, b), lower, upper, nan);
        w1 = limited(_mm_loadu_ps(v + 2 * g + 4), _mm_unpackhi_ps(b, b), lower, upper, nan);
        const __m128 first = _mm_shuffle_ps(w0, w1, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 second = _mm_shuffle_ps(w0, w1, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 wsum = _mm_add_ps(_mm_add_ps(zero, first), second);
        _mm_storeu_ps(renewed_locations + g, renewed_pairs(b, wsum));
    };
    const auto add_eight = [&sum2](__m128 w0, __m128 w1) {
        if (!sum2.add(w0, w1)) sum2 = squares::Blocks(squares::serial_sum(sum2.sum(), w0, w1));
    };
    int g = 0;
    // In a level of many groups, eight groups at a time, their sixteen
    // squares added in one step where that may be, else eight at a time:
    // measured, that gains some 7 % at 2000 sites and costs some 5 % at 100,
    // where four groups at a time remain.
    for (; groups >= 1000 && g + 8 <= groups; g += 8) {
        __m128 w0, w1, w2, w3;
        four_groups(g, w0, w1);
        four_groups(g + 4, w2, w3);
        if (!sum2.add(w0, w1, w2, w3)) {
            add_eight(w0, w1);
            add_eight(w2, w3);
        }
    }
    for (; g + 4 <= groups; g += 4) {
        __m128 w0, w1;
        four_groups(g, w0, w1);
        add_eight(w0, w1);
    }
    if (_mm_movemask_ps(nan) != 0) return false;
    for (; g < groups; ++g) {
        float w[2];
        if (!winsorise_group(v + 2 * g, 2, locations[g], limit, w)) return false;
        renewed_locations[g] = renewed(locations[g], (0.0f + w[0]) + w[1], 2);
        sum2.add(w, 2);
    }
    sum_of_squares = sum2.sum();
    return true;
}

// The float limit of a pass from scale as1: the unrounded limit clip * as1
// is exact in double, (a), and rounded once; NaN if that is NaN.
float limit_of(const Level& level, float as1) {
    return static_cast<float>(static_cast<double>(level.clip) * static_cast<double>(as1));
}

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
    const float limit = limit_of(level, as1);
    if (std::isnan(limit)) return plain_pass(level, as1, locations, tables);
    const int groups = level.groups;
    const int per = level.per;

    float sum2;
    bool ok;
    if (per == 2) {
        ok = pairs_pass(level.values, groups, locations, limit, tables.renewed, sum2);
    } else if (groups > 1 && per < 16) {
        ok = small_groups_pass(level.values, groups, per, locations, limit, tables.winsorised,
                               tables.renewed, sum2);
    } else {
        ok = groups_pass(level.values, groups, per, locations, limit, tables.renewed, sum2);
    }
    if (!ok) return plain_pass(level, as1, locations, tables);
    std::memcpy(locations, tables.renewed, sizeof(float) * groups);
    return scale_of(sum2, level);
}

bool settles(const Level& level, float as1, float as) {
    if (as == as1) return true;
    return level.tolerant && std::fabs(wide(as) - wide(as1)) / wide(as) < wide(tolerance);
}

namespace {

// A level of groups of two values whose locations stay where they are while
// every nonzero residual is winsorised: each group holds two values on
// opposite sides of its location, or two equal to it, and no location is
// -0. Each pass then winsorises every nonzero residual to +-float(L) (d), so
// that each group's sum is (0 + -float(L)) + float(L) = +0, or a sum of
// zeros, +0 as well, and each location b + 0 is b again (e); and its sum of
// squares is that of `squares` equal squares of float(L), the zero squares
// leaving it unchanged. The pass is that of fast_pass, with no value
// looked at, as long as float(L) stays below the least nonzero residual.
struct Frozen {
    int squares;  // nonzero residuals
    float least;  // the least magnitude of a nonzero residual
};

// Whether the level is frozen at `locations` for a pass at `limit`, and its
// figures if so.
bool frozen_at(const Level& level, const float* locations, float limit, Frozen& frozen) {
    if (level.per != 2) return false;
    frozen = {0, std::numeric_limits<float>::infinity()};
    const float* v = level.values;
    for (int g = 0; g < level.groups; ++g) {
        const float b = locations[g];
        if (std::bit_cast<std::uint32_t>(b) == 0x80000000u) return false;
        const float r1 = v[2 * g] - b;
        const float r2 = v[2 * g + 1] - b;
        if (r1 == 0 && r2 == 0) continue;
        // Opposite signs, and both beyond the limit (NaN fails).
        if (!((r1 < 0 && r2 > 0) || (r1 > 0 && r2 < 0))) return false;
        const float least = std::min(std::fabs(r1), std::fabs(r2));
        if (!(limit < least)) return false;
        frozen.squares += 2;
        frozen.least = std::min(frozen.least, least);
    }
    return true;
}

// The scale after a pass from as1 of a level frozen as `frozen` says; false
// if the pass is not frozen.
bool frozen_pass(const Level& level, const Frozen& frozen, float as1, float& as) {
    const float limit = limit_of(level, as1);
    if (!(limit < frozen.least)) return false;
    as = scale_of(squares::sum_of_equal(limit, frozen.squares), level);
    return true;
}

}  // namespace

// The repeat check compares the scale with that of a checkpoint state and
// the locations only when the scales agree. The checkpoint moves to the
// current state after 1, 2, 4, 8, ... passes (Brent's cycle detection), so
// a repeating sequence of states meets it within a few cycle lengths of
// entering the cycle, at the cost of log2(passes) copies. A second walk
// from the start then finds the first repeated state.
Outcome iterate(const Level& level, float& as, float* locations, Tables& tables, Pass pass,
                Start* last) {
    const int groups = level.groups;
    const std::size_t bytes = sizeof(float) * groups;
    const float as0 = as;
    std::memcpy(tables.start, locations, bytes);
    float checkpoint = as;
    std::memcpy(tables.checkpoint, locations, bytes);
    int cycle = 0;  // passes since the checkpoint
    // Whether the level is frozen, looked at when the passes reach
    // `look_at`, which doubles after each look that finds it is not.
    Frozen frozen{};
    bool is_frozen = false;
    int look_at = 1;
    // A frozen pass leaves the locations as they are: after one, the record
    // of the locations already holds those the next pass starts from.
    bool recorded_frozen = false;
    for (int passes = 1, span = 1;; ++passes) {
        const float as1 = as;
        const bool frozen_now = is_frozen && frozen_pass(level, frozen, as1, as);
        if (last != nullptr) {
            last->scale = as1;
            if (!(frozen_now && recorded_frozen)) std::memcpy(last->locations, locations, bytes);
            recorded_frozen = frozen_now;
        }
        if (!frozen_now) {
            as = pass(level, as1, locations, tables);
            is_frozen = false;
            if (pass == fast_pass && passes >= look_at) {
                is_frozen = frozen_at(level, locations, limit_of(level, as), frozen);
                if (!is_frozen) look_at = 2 * passes;
            }
        }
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
    const auto ahead_pass = [&] {
        if (last != nullptr) {
            last->scale = ahead;
            std::memcpy(last->locations, ahead_locations, bytes);
        }
        ahead = pass(level, ahead, ahead_locations, tables);
    };
    for (int k = 0; k < cycle; ++k) ahead_pass();
    int passes = cycle;
    while (!same_state(behind, behind_locations, ahead, ahead_locations, groups)) {
        behind = pass(level, behind, behind_locations, tables);
        ahead_pass();
        ++passes;
    }
    as = ahead;
    std::memcpy(locations, ahead_locations, bytes);
    return {passes, false};
}

}  // namespace analysis::robust
