// Median in the order that straight insertion gives.
//
// Straight insertion scans the ordered prefix from the front and places each
// arriving value before the first stored value that it does not exceed. So:
// - without NaNs the order is ascending and, among equal values (+0 and -0
//   included), the later arrival comes first;
// - a NaN stops every scan that meets it: an arriving NaN goes to the front,
//   and nothing that arrives later gets past it.
// Splitting the input at its NaNs into runs S0 N1 S1 N2 ... Nm Sm, the final
// order is therefore Sm' Nm S(m-1)' ... N1 S0', where Sk' is run Sk in the
// NaN-free order above. median finds the run that holds each middle position
// and selects within it (a count of the values in buckets, then
// std::nth_element on the keys that encode value and reverse arrival of the
// few in the middle buckets), linear on average, where straight insertion is
// quadratic.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <emmintrin.h>

#include "analysis/anova.hpp"

namespace analysis {

namespace {

using ext = long double;

// Mean of the two middle values: sum and product in the extended format,
// rounded once (two values near the float maximum do not overflow).
float middle_mean(float lower, float upper) {
    return static_cast<float>(
        (static_cast<ext>(lower) + static_cast<ext>(upper)) * 0.5L);
}

// Unsigned key ascending with the value of a non-NaN float; +0 and -0 share
// one key because they compare equal.
std::uint32_t value_key(float v) {
    std::uint32_t u = std::bit_cast<std::uint32_t>(v);
    if (v == 0.0f) u = 0;
    const auto negative = static_cast<std::uint32_t>(static_cast<std::int32_t>(u) >> 31);
    return u ^ (negative | 0x80000000u);
}

// Runs shorter than this are selected among all their keys.
constexpr int short_run = 64;

// Keys of four non-NaN values, as value_key gives them.
__m128i value_keys(__m128 v) {
    const __m128i u = _mm_andnot_si128(_mm_castps_si128(_mm_cmpeq_ps(v, _mm_setzero_ps())),
                                       _mm_castps_si128(v));
    const __m128i negative = _mm_srai_epi32(u, 31);
    return _mm_xor_si128(u, _mm_or_si128(negative, _mm_set1_epi32(INT32_MIN)));
}

// The value of rank `rank` (0-based) of run[0..len-1], a NaN-free run, in
// ascending order with later arrivals first among equal values; with `next`,
// also the value of rank `rank` + 1 < len.
//
// Each value has the key (value, reverse arrival), the order above. The
// keys are first counted in buckets of equal width between the least and
// the greatest value's key; the buckets that hold ranks `rank` and `rank` +
// 1 give the few keys among which to select, the same selection as among
// all of them, since every key of an earlier bucket is smaller and every key
// of a later one greater.
float select_in_run(const float* run, int len, int rank, Work& work, float* next = nullptr) {
    std::uint64_t* keys = work.median_keys;
    const auto last = static_cast<std::uint32_t>(len - 1);
    auto key = [last](std::uint32_t value, int t) {
        return (static_cast<std::uint64_t>(value) << 32) | (last - static_cast<std::uint32_t>(t));
    };
    int first = 0;  // rank of the first key selected among
    int m = 0;      // keys selected among
    if (len < short_run) {
        for (int t = 0; t < len; ++t) keys[t] = key(value_key(run[t]), t);
        m = len;
    } else {
        // The value keys, and the least and greatest value.
        std::uint32_t* values = work.median_values;
        __m128 least = _mm_set1_ps(run[0]);
        __m128 greatest = least;
        int t = 0;
        for (; t + 4 <= len; t += 4) {
            const __m128 v = _mm_loadu_ps(run + t);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(values + t), value_keys(v));
            least = _mm_min_ps(least, v);
            greatest = _mm_max_ps(greatest, v);
        }
        for (; t < len; ++t) {
            values[t] = value_key(run[t]);
            least = _mm_min_ss(least, _mm_set_ss(run[t]));
            greatest = _mm_max_ss(greatest, _mm_set_ss(run[t]));
        }
        float l[4];
        float h[4];
        _mm_storeu_ps(l, least);
        _mm_storeu_ps(h, greatest);
        const std::uint32_t low =
            value_key(std::min(std::min(l[0], l[1]), std::min(l[2], l[3])));
        const std::uint32_t span =
            value_key(std::max(std::max(h[0], h[1]), std::max(h[2], h[3]))) - low;
        int shift = 0;
        while ((span >> shift) >= median_buckets) ++shift;

        std::uint32_t* counts = work.median_counts;
        std::fill(counts, counts + median_buckets, 0u);
        for (t = 0; t < len; ++t) ++counts[(values[t] - low) >> shift];
        // The buckets from b to b2 hold ranks `rank` and, with `next`,
        // `rank` + 1.
        std::uint32_t b = 0;
        while (first + static_cast<int>(counts[b]) <= rank) first += static_cast<int>(counts[b++]);
        std::uint32_t b2 = b;
        int through = first + static_cast<int>(counts[b]);
        if (next != nullptr) {
            while (through <= rank + 1) through += static_cast<int>(counts[++b2]);
        }
        // Their keys: the value keys from `from` to `from` + `width`.
        const std::uint32_t from = low + (b << shift);
        const auto width = static_cast<std::uint32_t>(
            std::min<std::uint64_t>((std::uint64_t{b2 - b} + 1) << shift, 0x100000000u) - 1);
        const __m128i flip = _mm_set1_epi32(INT32_MIN);
        const __m128i start = _mm_set1_epi32(static_cast<std::int32_t>(from));
        const __m128i beyond = _mm_set1_epi32(static_cast<std::int32_t>(width ^ 0x80000000u));
        for (t = 0; t + 4 <= len; t += 4) {
            const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + t));
            // (k - from) > width, unsigned, lane by lane.
            const __m128i out =
                _mm_cmpgt_epi32(_mm_xor_si128(_mm_sub_epi32(k, start), flip), beyond);
            int in = ~_mm_movemask_ps(_mm_castsi128_ps(out)) & 0xF;
            while (in != 0) {
                const int lane = std::countr_zero(static_cast<unsigned>(in));
                keys[m++] = key(values[t + lane], t + lane);
                in &= in - 1;
            }
        }
        for (; t < len; ++t) {
            if (values[t] - from <= width) keys[m++] = key(values[t], t);
        }
    }
    const int at = rank - first;
    std::nth_element(keys, keys + at, keys + m);
    if (next != nullptr) {
        const std::uint64_t k = *std::min_element(keys + at + 1, keys + m);
        *next = run[last - static_cast<std::uint32_t>(k)];
    }
    return run[last - static_cast<std::uint32_t>(keys[at])];
}

bool has_nan(const float* array, int n) {
    __m128 nan = _mm_setzero_ps();
    int t = 0;
    for (; t + 4 <= n; t += 4) {
        const __m128 v = _mm_loadu_ps(array + t);
        nan = _mm_or_ps(nan, _mm_cmpunord_ps(v, v));
    }
    bool found = _mm_movemask_ps(nan) != 0;
    for (; t < n; ++t) found |= std::isnan(array[t]);
    return found;
}

// The values at positions `rank` and, with `next`, `rank` + 1 < n (0-based)
// of the insertion order of array[0..n-1].
float value_at(const float* array, int n, int rank, Work& work, float* next = nullptr) {
    if (!has_nan(array, n)) return select_in_run(array, n, rank, work, next);
    int position = 0;  // first position of the run being looked at
    int end = n;       // one past the run being looked at
    for (int idx = n - 1;; --idx) {
        if (idx >= 0 && !std::isnan(array[idx])) continue;
        const int begin = idx + 1;  // the run is array[begin..end-1]
        const int len = end - begin;
        if (rank < position + len || idx < 0) {
            if (next != nullptr && rank + 1 >= position + len) {
                *next = value_at(array, n, rank + 1, work);
                next = nullptr;
            }
            return select_in_run(array + begin, len, rank - position, work, next);
        }
        position += len;
        if (rank == position) {  // the NaN that ends the run
            if (next != nullptr) *next = value_at(array, n, rank + 1, work);
            return array[idx];
        }
        ++position;
        end = idx;
    }
}

}  // namespace

float median(const float* array, int n, Work& work) {
    if (n < 1 || n > median_capacity) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (n == 2 && !std::isnan(array[0]) && !std::isnan(array[1])) {
        // Insertion puts the second value first unless it is greater; the
        // extended sum of the two does not depend on their order.
        return middle_mean(array[0], array[1]);
    }
    const int n2 = n / 2;
    if (2 * n2 != n) return value_at(array, n, n2, work);
    float upper;
    const float lower = value_at(array, n, n2 - 1, work, &upper);
    return middle_mean(lower, upper);
}

}  // namespace analysis
