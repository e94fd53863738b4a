// median: the straight-insertion order and its fast selection.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "analysis/anova.hpp"

namespace {

using analysis::median;
using analysis::median_capacity;
using analysis::Work;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The median by straight insertion into ws[0..n-1], which then holds the
// ordered values: the plain quadratic form that median must agree with.
float median_by_insertion(const float* array, int n, float* ws) {
    if (n < 1 || n > median_capacity) return nan;
    ws[0] = array[0];
    for (int i = 1; i < n; ++i) {
        const float tmp = array[i];
        int j = 0;
        while (j < i && tmp > ws[j]) ++j;
        for (int k = i; k > j; --k) ws[k] = ws[k - 1];
        ws[j] = tmp;
    }
    const int n2 = n / 2;
    // The mean of the two middle values in extended precision, rounded once.
    if (2 * n2 == n) {
        return static_cast<float>(
            (static_cast<long double>(ws[n2 - 1]) + static_cast<long double>(ws[n2])) * 0.5L);
    }
    return ws[n2];
}

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

struct MedianTest : ::testing::Test {
    std::unique_ptr<Work> work = std::make_unique<Work>();
    std::vector<float> ws = std::vector<float>(median_capacity);

    // Both forms must give the expected bits, and leave the list alone.
    void expect_median(std::vector<float> values, float expected) {
        const std::vector<float> before = values;
        const int n = static_cast<int>(values.size());
        const float fast = median(values.data(), n, *work);
        const float plain = median_by_insertion(values.data(), n, ws.data());
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(fast));
            EXPECT_TRUE(std::isnan(plain));
        } else {
            EXPECT_EQ(bits(fast), bits(expected)) << fast;
            EXPECT_EQ(bits(plain), bits(expected)) << plain;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(bits(values[i]), bits(before[i])) << "caller's value " << i;
        }
    }
};

TEST_F(MedianTest, SmallLists) {
    const struct {
        std::vector<float> values;
        float expected;
    } cases[] = {
        {{7.25f}, 7.25f},
        {{4, 1}, 2.5f},
        {{3, 1, 2}, 2},
        {{4, 1, 3, 2}, 2.5f},
        {{5, 5, 5, 5}, 5},
        // The sum of the middle values exceeds the float range, not the
        // extended one.
        {{3.0e38f, 3.0e38f}, 3.0e38f},
        // Of two equal values the later one is placed first.
        {{+0.0f, -0.0f, 7}, +0.0f},
        {{-0.0f, +0.0f, 7}, -0.0f},
        {{7, -0.0f, 5, +0.0f, 9}, 5},
        {{-0.0f, +0.0f}, 0.0f},
        {{}, nan},
    };
    for (const auto& c : cases) expect_median(c.values, c.expected);
}

TEST_F(MedianTest, NanStopsEveryScanThatMeetsIt) {
    // 3, NaN, 1, 2, 0 are ordered 0, 1, 2, NaN, 3: later values never pass
    // the stored NaN.
    expect_median({3, nan, 1, 2, 0}, 2);
    // 1, 2, 3, NaN, 5 are ordered 5, NaN, 1, 2, 3: the arriving NaN goes to
    // the front, and 5 stops at it.
    expect_median({1, 2, 3, nan, 5}, 1);
    // NaN, 4, 1 are ordered 1, 4, NaN; 4, 1, NaN are ordered NaN, 1, 4.
    expect_median({nan, 4, 1}, 4);
    expect_median({4, 1, nan}, 1);

    const std::vector<float> values = {3, nan, 1, 2, 0};
    median_by_insertion(values.data(), 5, ws.data());
    EXPECT_EQ(ws[0], 0);
    EXPECT_EQ(ws[1], 1);
    EXPECT_EQ(ws[2], 2);
    EXPECT_TRUE(std::isnan(ws[3]));
    EXPECT_EQ(ws[4], 3);
}

// Random lists drawn from value pools that stress the ordering: many
// duplicates, +0/-0 mixtures, subnormals, infinities, huge values, arbitrary
// bit patterns and, in some lists, NaNs of both signs.
class Sampler {
public:
    explicit Sampler(std::uint32_t seed) : rng_(seed) {}

    std::vector<float> list(int n, int pools, double nan_rate) {
        std::vector<float> v(static_cast<std::size_t>(n));
        std::bernoulli_distribution is_nan(nan_rate);
        std::uniform_int_distribution<int> pick(0, 31);
        for (float& x : v) {
            if (is_nan(rng_)) {
                x = pick(rng_) % 2 ? nan : -nan;
                continue;
            }
            int pool;
            do pool = pick(rng_) % 6;
            while (!(pools & (1 << pool)));
            x = draw(pool);
        }
        return v;
    }

private:
    float draw(int pool) {
        std::uniform_int_distribution<int> small(-3, 3);
        std::uniform_int_distribution<std::uint32_t> any;
        switch (pool) {
            case 0:  // small integers: many duplicates
                return static_cast<float>(small(rng_));
            case 1:  // signed zeros and their neighbours
                return std::array<float, 4>{+0.0f, -0.0f, 1.0f, -1.0f}[any(rng_) % 4];
            case 2:  // subnormals of both signs
                return std::bit_cast<float>((any(rng_) & 0x8000000Fu) | (any(rng_) % 3));
            case 3:  // infinities and the largest finite values
                return std::array<float, 4>{inf, -inf, 3.0e38f, -3.4028235e38f}[any(rng_) % 4];
            case 4: {  // any non-NaN bit pattern
                float x;
                do x = std::bit_cast<float>(any(rng_));
                while (std::isnan(x));
                return x;
            }
            default:  // a few distinct ordinary values
                return 0.25f * static_cast<float>(small(rng_) + 10);
        }
    }

    std::mt19937 rng_;
};

TEST_F(MedianTest, SelectionEqualsInsertionBitForBit) {
    Sampler sampler(20240611u);
    std::uniform_int_distribution<int> pools(1, 63);
    std::mt19937 rng(7u);
    // Many short lists of every length, odd and even.
    for (int trial = 0; trial < 40000; ++trial) {
        const int n = 1 + trial % 40;
        const double nan_rate = trial % 4 == 0 ? 0.1 : 0.0;
        const auto v = sampler.list(n, pools(rng), nan_rate);
        const float fast = median(v.data(), n, *work);
        const float plain = median_by_insertion(v.data(), n, ws.data());
        ASSERT_EQ(bits(fast), bits(plain)) << "trial " << trial << ", n " << n;
    }
    // Long lists up to the capacity, selected among the values of a few
    // buckets: from the shortest that are counted in buckets on.
    const int lengths[] = {64, 65, 127, 999, 1000, 1500, 3000, 6000, 7999, median_capacity};
    for (int trial = 0; trial < 200; ++trial) {
        const int n = lengths[trial % 10];
        const double nan_rate = trial % 3 == 0 ? 0.0005 : 0.0;
        const auto v = sampler.list(n, pools(rng), nan_rate);
        const float fast = median(v.data(), n, *work);
        const float plain = median_by_insertion(v.data(), n, ws.data());
        ASSERT_EQ(bits(fast), bits(plain)) << "long trial " << trial << ", n " << n;
    }
}

TEST_F(MedianTest, SignedZerosDecideTheSignOfAZeroResult) {
    // Every list of lengths 1 to 8 made of +0, -0 and 1: a zero result takes
    // the sign that the arrival order decides.
    const float pool[] = {+0.0f, -0.0f, 1.0f};
    for (int n = 1; n <= 8; ++n) {
        int lists = 1;
        for (int i = 0; i < n; ++i) lists *= 3;
        for (int code = 0; code < lists; ++code) {
            std::vector<float> v(static_cast<std::size_t>(n));
            for (int i = 0, c = code; i < n; ++i, c /= 3) v[i] = pool[c % 3];
            const float fast = median(v.data(), n, *work);
            const float plain = median_by_insertion(v.data(), n, ws.data());
            ASSERT_EQ(bits(fast), bits(plain)) << "n " << n << ", list " << code;
        }
    }
}

TEST_F(MedianTest, CountOutsideCapacityGivesNan) {
    std::vector<float> v(median_capacity + 1, 1.0f);
    EXPECT_TRUE(std::isnan(median(v.data(), median_capacity + 1, *work)));
    EXPECT_TRUE(std::isnan(median(v.data(), -1, *work)));
    EXPECT_EQ(median(v.data(), median_capacity, *work), 1.0f);
}

}  // namespace
