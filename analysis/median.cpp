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
// and selects within it (std::nth_element on keys that encode value and
// reverse arrival), linear on average, where straight insertion is
// quadratic.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// The value of rank `rank` (0-based) of run[0..len-1], a NaN-free run, in
// ascending order with later arrivals first among equal values; with `next`,
// also the value of rank `rank` + 1 < len, the least key above the selected
// one.
float select_in_run(const float* run, int len, int rank, std::uint64_t* keys,
                    float* next = nullptr) {
    const auto last = static_cast<std::uint32_t>(len - 1);
    for (int t = 0; t < len; ++t) {
        keys[t] = (static_cast<std::uint64_t>(value_key(run[t])) << 32) |
                  (last - static_cast<std::uint32_t>(t));
    }
    std::nth_element(keys, keys + rank, keys + len);
    if (next != nullptr) {
        const std::uint64_t key = *std::min_element(keys + rank + 1, keys + len);
        *next = run[last - static_cast<std::uint32_t>(key)];
    }
    return run[last - static_cast<std::uint32_t>(keys[rank])];
}

// The values at positions `rank` and, with `next`, `rank` + 1 < n (0-based)
// of the insertion order of array[0..n-1].
float value_at(const float* array, int n, int rank, std::uint64_t* keys,
               float* next = nullptr) {
    int position = 0;  // first position of the run being looked at
    int end = n;       // one past the run being looked at
    for (int idx = n - 1;; --idx) {
        if (idx >= 0 && !std::isnan(array[idx])) continue;
        const int begin = idx + 1;  // the run is array[begin..end-1]
        const int len = end - begin;
        if (rank < position + len || idx < 0) {
            if (next != nullptr && rank + 1 >= position + len) {
                *next = value_at(array, n, rank + 1, keys);
                next = nullptr;
            }
            return select_in_run(array + begin, len, rank - position, keys, next);
        }
        position += len;
        if (rank == position) {  // the NaN that ends the run
            if (next != nullptr) *next = value_at(array, n, rank + 1, keys);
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
    const int n2 = n / 2;
    if (2 * n2 != n) return value_at(array, n, n2, work.median_keys);
    float upper;
    const float lower = value_at(array, n, n2 - 1, work.median_keys, &upper);
    return middle_mean(lower, upper);
}

}  // namespace analysis
