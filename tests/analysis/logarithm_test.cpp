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
#include <string>

#include "analysis/logarithm.hpp"
#include "records/ending.hpp"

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

TEST(Logarithm, ZeroNegativeSubnormalAndNotANumber) {
    // The flags a value raises, as the note of an orderly stop names them:
    // widening a subnormal to the extended format raises the denormal-operand
    // flag, whatever its sign.
    const std::string invalid = "IEEE_INVALID_FLAG", divide = "IEEE_DIVIDE_BY_ZERO",
                      denormal = "IEEE_DENORMAL";
    const std::string signalling = "Note: The following floating-point exceptions are signalling: ";
    const float tiny = std::numeric_limits<float>::denorm_min();
    const struct Case {
        float x;
        std::uint32_t result;
        std::string flags;
    } cases[] = {
        {0.0f, 0xFF800000u, divide},
        {-0.0f, 0xFF800000u, divide},
        {-1.0f, 0xFFC00000u, invalid},
        {-tiny, 0xFFC00000u, invalid + " " + denormal},
        {-0x1.fffffcp-127f, 0xFFC00000u, invalid + " " + denormal},  // the largest subnormal
        {-std::numeric_limits<float>::min(), 0xFFC00000u, invalid},  // the smallest normal
        {-std::numeric_limits<float>::infinity(), 0xFFC00000u, invalid},
        {tiny, 0xC2CE8ED0u, denormal},  // -103.27893,
        {std::numeric_limits<float>::infinity(), 0x7F800000u, ""},
        {std::bit_cast<float>(0x7FC00000u), 0x7FC00000u, ""},
    };
    for (const Case& c : cases) {
        for (float (*ln)(float) : {analysis::ln, analysis::ln_extended}) {
            // Every flag cleared, the denormal one too, in both units.
            std::fesetenv(FE_DFL_ENV);
            std::feclearexcept(FE_ALL_EXCEPT);
            EXPECT_EQ(bits(ln(c.x)), c.result) << c.x;
            EXPECT_EQ(records::floating_point_note(), c.flags.empty() ? "" : signalling + c.flags + "\r\n")
                << c.x;
        }
    }
}

}  // namespace
