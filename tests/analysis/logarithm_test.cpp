// The logarithm of the data values: the fast path gives the bits of the
// plain extended form, and zero and negative values give the same values
// and flags on every platform.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "analysis/logarithm.hpp"

namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(Logarithm, FastPathEqualsThePlainFormBitForBit) {
    std::mt19937 random(20261213);
    // Every exponent, uniformly over the bit patterns of positive floats,
    // and values close to 1, where the logarithm is smallest.
    std::uniform_int_distribution<std::uint32_t> positive(1, 0x7F7FFFFFu);
    std::uniform_int_distribution<std::uint32_t> near_one(0x3F700000u, 0x3F880000u);
    for (int n = 0; n < 2000000; ++n) {
        const float x = std::bit_cast<float>(n % 4 == 0 ? near_one(random) : positive(random));
        ASSERT_EQ(bits(analysis::ln(x)), bits(analysis::ln_extended(x))) << std::hexfloat << x;
    }
    for (const float x : {1.0f, 2.0f, 0.5f, 10.0f, std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                          std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f),
                          std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(bits(analysis::ln(x)), bits(analysis::ln_extended(x))) << x;
    }
}

TEST(Logarithm, ZeroNegativeAndNotANumber) {
    struct Case {
        float x;
        std::uint32_t result;
        int flag;  // raised by the call, 0: none of divide-by-zero and invalid
    };
    const Case cases[] = {
        {0.0f, 0xFF800000u, FE_DIVBYZERO},
        {-0.0f, 0xFF800000u, FE_DIVBYZERO},
        {-1.0f, 0xFFC00000u, FE_INVALID},
        {-std::numeric_limits<float>::denorm_min(), 0xFFC00000u, FE_INVALID},
        {-std::numeric_limits<float>::infinity(), 0xFFC00000u, FE_INVALID},
        {std::numeric_limits<float>::infinity(), 0x7F800000u, 0},
        {std::bit_cast<float>(0x7FC00000u), 0x7FC00000u, 0},
    };
    for (const Case& c : cases) {
        for (float (*ln)(float) : {analysis::ln, analysis::ln_extended}) {
            std::feclearexcept(FE_ALL_EXCEPT);
            EXPECT_EQ(bits(ln(c.x)), c.result) << c.x;
            EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), c.flag) << c.x;
        }
    }
}

}  // namespace
