// Running sums of squares: the block and serial forms against the plain
// extended loop, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/squares.hpp"

namespace {

namespace squares = analysis::squares;
using ext = long double;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The plain forms: each square in extended precision added to the float
// sum, rounded to float, in order.
float plain_sum(const std::vector<float>& w) {
    float sum2 = 0.0f;
    for (const float x : w) {
        sum2 = static_cast<float>(static_cast<ext>(sum2) + static_cast<ext>(x) * static_cast<ext>(x));
    }
    return sum2;
}

float plain_sum_of_differences(const std::vector<float>& x, const std::vector<float>& y) {
    float sum2 = 0.0f;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const ext r = static_cast<ext>(x[i]) - static_cast<ext>(y[i]);
        sum2 = static_cast<float>(static_cast<ext>(sum2) + r * r);
    }
    return sum2;
}

int size(const std::vector<float>& w) { return static_cast<int>(w.size()); }

void expect_sums(const std::vector<float>& w, const std::string& what) {
    const float plain = plain_sum(w);
    ASSERT_EQ(bits(squares::sum(w.data(), size(w))), bits(plain)) << what << ", block form";
    ASSERT_EQ(bits(squares::serial_sum(0.0f, w.data(), size(w))), bits(plain))
        << what << ", serial form";
    // As differences from zero, and from a location that keeps them exact.
    const std::vector<float> zeros(w.size(), 0.0f);
    ASSERT_EQ(bits(squares::sum_of_differences(w.data(), zeros.data(), size(w))), bits(plain))
        << what << ", differences from 0";
}

// Lists of squares of many shapes; `tie_prone` lists are squares of small
// multiples of a power of two, many of them exact float midpoints once the
// sum has grown.
class Lists {
public:
    explicit Lists(std::uint32_t seed) : rng_(seed) {}

    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    std::vector<float> list(int trial) {
        std::vector<float> w(static_cast<std::size_t>(
            1 + pick(trial % 50 == 0 ? 6000 : trial % 5 == 0 ? 300 : 40)));
        const int low = pick(300) - 150;
        const int spread = 1 + pick(60);
        const int shape = trial % 4;
        for (float& x : w) {
            switch (shape) {
                case 0:  // small multiples of a power of two: ties
                    x = std::ldexp(static_cast<float>(pick(64)), low / 2 + pick(spread) / 8);
                    break;
                case 1:  // a wide range of magnitudes
                    x = std::ldexp(1.0f + static_cast<float>(pick(1 << 23)) * 0x1p-23f,
                                   std::min(low + pick(spread), 127));
                    break;
                case 2:  // residuals of one magnitude, a few outliers and zeros
                    x = pick(50) == 0 ? 0.0f
                                      : std::ldexp(static_cast<float>(pick(1 << 24)),
                                                   low / 2 - 24 + (pick(30) == 0 ? 6 : 0));
                    break;
                default:  // any bit pattern but a NaN, and zeros
                    x = pick(8) == 0 ? 0.0f : std::bit_cast<float>(static_cast<std::uint32_t>(
                                                  rng_() & 0x7F7FFFFFu));
                    break;
            }
            if (pick(2)) x = -x;
        }
        return w;
    }

private:
    std::mt19937 rng_;
};

TEST(Squares, SumEqualsTheExtendedSumBitForBit) {
    // Exact float midpoints: 2^2a + 2^(2a-24) and its neighbours, ties to
    // even both ways, from the subnormal range to the top binade; the same
    // after a block's worth of squares that keeps the sum in its binade.
    for (int a = -74; a <= 63; ++a) {
        const float root = std::ldexp(1.0f, a);
        const float half = std::ldexp(1.0f, a - 12);
        const std::vector<float> lists[] = {
            {root, half},
            {root, half, half},
            {root, std::nextafter(half, inf)},
            {root, half, root, half, std::nextafter(root, inf)},
            {root, 0, 0, 0, 0, 0, 0, 0, half, half, half, half, half, half, half, half, half},
            {root, 0, 0, 0, 0, 0, 0, 0, half, half, half, 0, half, half, 0, half, root},
        };
        for (const auto& w : lists) expect_sums(w, "midpoints " + std::to_string(a));
    }
    // Non-finite squares, in the block and out of it.
    for (const float odd : {inf, -inf, nan, 3.0e38f}) {
        std::vector<float> w(40, 1.5f);
        for (const int at : {0, 3, 8, 20, 39}) {
            w[at] = odd;
            expect_sums(w, "odd value " + std::to_string(odd) + " at " + std::to_string(at));
        }
    }
    Lists lists(5u);
    for (int trial = 0; trial < 20000; ++trial) {
        expect_sums(lists.list(trial), "random " + std::to_string(trial));
    }
}

TEST(Squares, SumOfDifferencesEqualsTheExtendedSumBitForBit) {
    // Differences that are floats (close values), that are not (values far
    // apart, opposite signs), and non-finite ones (infinities, NaN, overflow).
    Lists lists(9u);
    std::mt19937 rng(17u);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int trial = 0; trial < 20000; ++trial) {
        const std::vector<float> w = lists.list(trial);
        std::vector<float> x(w.size());
        std::vector<float> y(w.size());
        const float location = std::ldexp(1.0f + static_cast<float>(pick(1 << 23)) * 0x1p-23f,
                                          pick(120) - 60) * (pick(2) ? 1.0f : -1.0f);
        for (std::size_t i = 0; i < w.size(); ++i) {
            y[i] = pick(4) == 0 ? location * static_cast<float>(1 + pick(3)) : location;
            switch (pick(trial % 3 == 0 ? 40 : 4000)) {
                case 0:
                    x[i] = -y[i];
                    break;
                case 1:
                    x[i] = pick(2) ? inf : -inf;
                    break;
                case 2:
                    x[i] = pick(4) == 0 ? nan : std::numeric_limits<float>::max();
                    break;
                case 3:
                    x[i] = y[i] * 0x1p40f;
                    break;
                case 4:
                    x[i] = y[i] = pick(2) ? inf : 0.0f;
                    break;
                default:
                    // A value near the location, or the location plus a
                    // square root of the list.
                    x[i] = trial % 2 ? std::nextafter(y[i], pick(2) ? inf : -inf)
                                     : static_cast<float>(static_cast<double>(y[i]) + w[i]);
                    break;
            }
        }
        const float plain = plain_sum_of_differences(x, y);
        ASSERT_EQ(bits(squares::sum_of_differences(x.data(), y.data(), size(x))), bits(plain))
            << "trial " << trial;
    }
}

TEST(Squares, SumOfEqualSquaresEqualsTheExtendedSum) {
    // Values of every kind: random mantissas over the whole range, few-bit
    // values whose squares are ties once the sum has grown, subnormals,
    // squares that round to nothing, huge values that overflow the sum.
    std::mt19937 rng(23u);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int trial = 0; trial < 4000; ++trial) {
        float w;
        switch (trial % 4) {
            case 0:
                w = std::ldexp(1.0f + static_cast<float>(pick(1 << 23)) * 0x1p-23f, pick(254) - 126);
                break;
            case 1:
                w = std::ldexp(static_cast<float>(1 + pick(64)), pick(200) - 100);
                break;
            case 2:
                w = std::bit_cast<float>(static_cast<std::uint32_t>(1 + pick(1 << 23)));
                break;
            default:
                w = std::ldexp(static_cast<float>(1 + 2 * pick(4096)), pick(20) - 80);
                break;
        }
        const int n = trial % 10 == 0 ? pick(7000) : pick(300);
        const std::vector<float> list(static_cast<std::size_t>(n), w);
        ASSERT_EQ(bits(squares::sum_of_equal(w, n)), bits(plain_sum(list)))
            << "trial " << trial << ", " << n << " squares of " << w;
    }
    const std::vector<float> none;
    EXPECT_EQ(bits(squares::sum_of_equal(0.0f, 5000)), bits(plain_sum(none)));
    EXPECT_EQ(bits(squares::sum_of_equal(3.0f, 0)), bits(plain_sum(none)));
    // The edges of the float range: squares that overflow the float sum at
    // once or after a few steps, infinities and not-a-number.
    const float inf = std::numeric_limits<float>::infinity();
    for (const float w : {inf, -inf, std::numeric_limits<float>::quiet_NaN(), 3.4028235e38f, 1.9e19f,
                          -1.3e19f, 0x1p-149f}) {
        for (const int n : {1, 2, 3, 1000}) {
            const std::vector<float> list(static_cast<std::size_t>(n), w);
            EXPECT_EQ(bits(squares::sum_of_equal(w, n)), bits(plain_sum(list))) << n << " squares of " << w;
        }
    }
}

TEST(Squares, NoSquareLiesJustOffAFloatMidpoint) {
    // The cases that the binade's double addition rules out: for D from 40
    // to 48, no integer M below 2^24 has a square within 2^(D-40), but not
    // at, an odd multiple c * 2^D. Near c * 2^D, consecutive squares lie
    // more than 2^21 apart, so only the two integers around its square root
    // can.
    for (int d = 40; d <= 48; ++d) {
        const std::int64_t reach = std::int64_t{1} << (d - 40);
        for (std::int64_t c = 1; c << d <= std::int64_t{1} << 48; c += 2) {
            const std::int64_t target = c << d;
            const auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(target)));
            for (std::int64_t m = root - 2; m <= root + 2; ++m) {
                if (m >= std::int64_t{1} << 24) continue;
                const std::int64_t off = m * m - target;
                EXPECT_FALSE(off != 0 && off >= -reach && off <= reach)
                    << "M " << m << ", D " << d << ", c " << c;
            }
        }
    }
}

}  // namespace
