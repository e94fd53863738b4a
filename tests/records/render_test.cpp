#include "records/render.hpp"

#include "records/exact_decimal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Renders into a buffer with guard bytes after the field and checks that
// exactly the field's bytes were written.
std::string fixed(float v, int w, int d) {
    constexpr int guard = 8;
    std::string buf(w + guard, '#');
    records::render_fixed(buf.data(), v, w, d);
    EXPECT_EQ(buf.substr(w), std::string(guard, '#')) << "written past w = " << w;
    return buf.substr(0, w);
}

std::string free_real(float v) {
    constexpr int w = records::free_real_width;
    constexpr int guard = 8;
    std::string buf(w + guard, '#');
    records::render_free_real(buf.data(), v);
    EXPECT_EQ(buf.substr(w), std::string(guard, '#')) << "written past the item";
    return buf.substr(0, w);
}

std::string pad_left(const std::string& s, int w) {
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return std::string(w - s.size(), ' ') + s;
}

// Reference fields, built from the exact decimal expansion.

std::string expected_special(float v, int w) {
    if (std::isnan(v)) return pad_left("NaN", w);
    if (v > 0) return pad_left(w >= 8 ? "Infinity" : "Inf", w);
    return pad_left(w >= 9 ? "-Infinity" : "-Inf", w);
}

std::string expected_fixed(float v, const exact_decimal::Decimal& x, int w, int d, bool& tie) {
    tie = false;
    if (!std::isfinite(v)) return expected_special(v, w);
    const auto r = exact_decimal::round_decimals(x, d);
    tie = r.tie;
    const std::string sign = std::signbit(v) ? "-" : "";
    const int needed = static_cast<int>(sign.size() + r.int_digits.size()) + 1 + d;
    if (needed > w) return std::string(w, '*');
    const bool zero = r.int_digits.empty() && needed < w;
    return pad_left(sign + (zero ? "0" : "") + r.int_digits + "." + r.decimals, w);
}

std::string expected_free(float v, const exact_decimal::Decimal& x, bool& tie) {
    tie = false;
    if (!std::isfinite(v)) return expected_special(v, 16);
    const int n = static_cast<int>(x.int_digits.size());
    if (x.int_digits.empty() && x.frac_digits.empty())
        return expected_fixed(v, x, 12, 8, tie) + "    ";
    if (std::fabs(v) >= 0.1f && n <= 9) return expected_fixed(v, x, 12, 9 - n, tie) + "    ";
    const auto s = exact_decimal::round_significant(x, 9);
    tie = s.tie;
    const int e = std::abs(s.exponent);
    std::string text = std::signbit(v) ? "-" : "";
    text += s.digits.substr(0, 1) + "." + s.digits.substr(1) + "E";
    text += s.exponent < 0 ? '-' : '+';
    text += static_cast<char>('0' + e / 10);
    text += static_cast<char>('0' + e % 10);
    return pad_left(text, 16);
}

// Values that probe every exponent, subnormals, the decimal ties of every
// rounding position in use, the field limits, the carries into a new power of
// ten, and random bit patterns over the whole range and over the range that
// the report fields show.
std::vector<float> sample_values() {
    std::vector<float> values = {0.0f, -0.0f, inf, -inf, nan, -nan,
                                 from_bits(0x7F800001), from_bits(0xFFC12345)};
    std::mt19937 rng(20240601);
    const auto both_signs = [&](float f) {
        values.push_back(f);
        values.push_back(-f);
    };
    const auto around = [&](float f, int ulps) {
        both_signs(f);
        float up = f, down = f;
        for (int i = 0; i < ulps; ++i) {
            up = std::nextafter(up, inf);
            down = std::nextafter(down, 0.0f);
            both_signs(up);
            both_signs(down);
        }
    };

    // Every exponent, subnormals included.
    for (std::uint32_t e = 0; e < 255; ++e)
        for (std::uint32_t m : {0u, 1u, 2u, 3u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu,
                                static_cast<std::uint32_t>(rng()) & 0x7FFFFF})
            both_signs(from_bits(e << 23 | m));

    // Exact ties at d decimals are the floats q / 2^(d+1) with q odd; d from 0
    // to 9 covers the fixed layouts and the fixed form of the free-form item.
    for (int d = 0; d <= 9; ++d) {
        const float scale = std::ldexp(1.0f, -(d + 1));
        for (std::uint32_t q = 1; q < 4000; q += 2) around(static_cast<float>(q) * scale, 1);
        for (int i = 0; i < 4000; ++i)
            around(static_cast<float>((rng() & 0xFFFFFF) | 1) * scale, 1);
    }
    // Ties at nine significant digits below 0.1: q * 2^-k whose exact value
    // q * 5^k / 10^k has ten significant digits, the last one a 5.
    for (int k = 10; k <= 40; ++k) {
        const double five_k = std::pow(5.0, k);
        for (double q = std::ceil(1e9 / five_k); q < 1e10 / five_k && q < 0x1p24; ++q)
            if (std::fmod(q, 2.0) == 1.0 && std::ldexp(q, -k) < 0.1)
                around(static_cast<float>(std::ldexp(q, -k)), 1);
    }

    // Powers of ten (field limits, the bounds of the free-form forms, carries
    // into the next power), and the rounding edges of the layouts in use.
    for (int k = -45; k <= 38; ++k)
        around(std::strtof(("1e" + std::to_string(k)).c_str(), nullptr), 8);
    for (float f : {0.1f, 9.995f, 99.995f, 99.9999995f, 9999999.9999995f, 1e9f, 0.0000005f,
                     0.00000005f, 0.005f, 0.015f, 12.345678f, 1234.5678f})
        around(f, 16);

    // Random bit patterns: the whole range, and magnitudes from 2^-27 to 2^33.
    for (int i = 0; i < 200000; ++i) values.push_back(from_bits(static_cast<std::uint32_t>(rng())));
    for (int i = 0; i < 200000; ++i) {
        const auto bits = static_cast<std::uint32_t>(rng());
        const std::uint32_t exponent = 100 + (bits >> 23) % 60;
        values.push_back(from_bits((bits & 0x807FFFFF) | exponent << 23));
    }
    return values;
}

struct FixedCase {
    float v;
    int w, d;
    int blanks;
    std::string then;
};

void check_fixed_cases(const std::vector<FixedCase>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(fixed(c.v, c.w, c.d), std::string(c.blanks, ' ') + c.then)
            << "value " << c.v << " in fixed " << c.w << "." << c.d;
}

TEST(RenderFixed, EdgeCases) {
    check_fixed_cases({
        {2.0f, 4, 2, 0, "2.00"},
        {0.5f, 4, 2, 0, "0.50"},
        {-0.5f, 4, 2, 0, "-.50"},
        {-1.0f, 4, 2, 0, "****"},
        {9.996f, 4, 2, 0, "****"},
        {0.125f, 4, 2, 0, "0.12"},
        {0.375f, 4, 2, 0, "0.38"},
        {-0.001f, 4, 2, 0, "-.00"},
        {95.0f, 5, 2, 0, "95.00"},
        {100.0f, 5, 2, 0, "*****"},
        {nan, 5, 2, 2, "NaN"},
        {100.0f, 9, 6, 0, "*********"},
        {12.345678f, 9, 6, 0, "12.345678"},
        {inf, 9, 6, 1, "Infinity"},
        {-inf, 9, 6, 0, "-Infinity"},
        {1234.5678f, 15, 6, 4, "1234.567749"},
        {99999992.0f, 15, 6, 0, "99999992.000000"},
        {100000000.0f, 15, 6, 0, "***************"},
        {-9999999.0f, 15, 6, 0, "-9999999.000000"},
        {-10000000.0f, 15, 6, 0, "***************"},
        {0.0078125f, 15, 6, 7, "0.007812"},
        {-0.0f, 15, 6, 6, "-0.000000"},
        {nan, 15, 6, 12, "NaN"},
        {-inf, 15, 6, 6, "-Infinity"},
        {0.00390625f, 15, 7, 6, "0.0039062"},
    });
}

// The width thresholds of the special forms, no decimals, the 0 before the
// point given up for lack of room, a carry into a new integer digit, and
// decimals beyond the last one a float can hold.
TEST(RenderFixed, WidthThresholdsAndUnusualLayouts) {
    check_fixed_cases({
        {nan, 2, 0, 0, "**"},
        {nan, 3, 1, 0, "NaN"},
        {-nan, 4, 1, 1, "NaN"},
        {inf, 2, 0, 0, "**"},
        {inf, 3, 1, 0, "Inf"},
        {inf, 7, 2, 4, "Inf"},
        {inf, 8, 2, 0, "Infinity"},
        {-inf, 3, 1, 0, "***"},
        {-inf, 4, 1, 0, "-Inf"},
        {-inf, 8, 2, 4, "-Inf"},
        {-inf, 9, 2, 0, "-Infinity"},
        {2.5f, 3, 0, 1, "2."},
        {3.5f, 3, 0, 1, "4."},
        {0.5f, 2, 0, 0, "0."},
        {0.5f, 1, 0, 0, "."},
        {-0.0f, 1, 0, 0, "*"},
        {0.5f, 3, 2, 0, ".50"},
        {0.5f, 2, 2, 0, "**"},
        {9.996f, 5, 2, 0, "10.00"},
        {-0.0f, 4, 2, 0, "-.00"},
        {0.999f, 4, 2, 0, "1.00"},
        {-0.996f, 4, 2, 0, "****"},
        {std::numeric_limits<float>::max(), 41, 1, 0,
         "340282346638528859811704183484516925440.0"},
        {std::numeric_limits<float>::denorm_min(), 12, 11, 0, ".00000000000"},
        {std::numeric_limits<float>::denorm_min(), 200, 196, 2,
         "0." + std::string(44, '0') +
             "140129846432481707092372958328991613128026194187651577175706828388979108268586060148"
             "663818836212158203125" +
             std::string(196 - 149, '0')},
    });
}

TEST(RenderFreeReal, EdgeCases) {
    struct Case {
        float v;
        int before;
        const char* then;
        int after;
    };
    const Case cases[] = {
        {1.0f, 2, "1.00000000", 4},
        {-1.5f, 1, "-1.50000000", 4},
        {0.1f, 1, "0.100000001", 4},
        {0.0f, 2, "0.00000000", 4},
        {-0.0f, 1, "-0.00000000", 4},
        {12.345678f, 2, "12.3456783", 4},
        {123456789.0f, 2, "123456792.", 4},
        {0.05f, 2, "5.00000007E-02", 0},
        {-0.05f, 1, "-5.00000007E-02", 0},
        {1000000000.0f, 2, "1.00000000E+09", 0},
        {nan, 13, "NaN", 0},
        {-inf, 7, "-Infinity", 0},
        // The bounds of the fixed form, the extremes of the range, a tie at
        // nine significant digits (2^-14 = 6.103515625E-05) and a carry of the
        // rounding into the next power of ten.
        {std::nextafter(0.1f, 0.0f), 2, "9.99999940E-02", 0},
        {std::nextafter(1e9f, 0.0f), 2, "999999936.", 4},
        {std::numeric_limits<float>::max(), 2, "3.40282347E+38", 0},
        {std::numeric_limits<float>::denorm_min(), 2, "1.40129846E-45", 0},
        {std::ldexp(1.0f, -14), 2, "6.10351562E-05", 0},
        {inf, 8, "Infinity", 0},
        {from_bits(0x19416D9A), 2, "1.00000000E-23", 0},  // 9.9999999981...E-24
    };
    for (const auto& c : cases)
        EXPECT_EQ(free_real(c.v), std::string(c.before, ' ') + c.then + std::string(c.after, ' '))
            << "value " << c.v;
}

TEST(Render, AgreesWithExactDecimalExpansion) {
    struct Layout {
        int w, d;
    };
    constexpr Layout layouts[] = {{4, 2}, {5, 2}, {9, 6}, {15, 6}, {15, 7}, {60, 55}};
    constexpr int n_layouts = std::size(layouts);
    int ties[n_layouts + 1] = {};
    int mismatches = 0;
    std::string examples;
    const auto compare = [&](const std::string& got, const std::string& want, float v,
                             const std::string& what) {
        if (got == want) return;
        if (++mismatches <= 10)
            examples += what + " of float bits " +
                        std::to_string(std::bit_cast<std::uint32_t>(v)) + ": got [" + got +
                        "] want [" + want + "]\n";
    };

    char buf[64];
    bool tie = false;
    for (const float v : sample_values()) {
        const auto x = std::isfinite(v) ? exact_decimal::expand(v) : exact_decimal::Decimal{};
        for (int i = 0; i < n_layouts; ++i) {
            const auto [w, d] = layouts[i];
            records::render_fixed(buf, v, w, d);
            compare(std::string(buf, w), expected_fixed(v, x, w, d, tie), v,
                    "fixed " + std::to_string(w) + "." + std::to_string(d));
            ties[i] += tie;
        }
        records::render_free_real(buf, v);
        compare(std::string(buf, 16), expected_free(v, x, tie), v, "free-form");
        ties[n_layouts] += tie;
    }
    EXPECT_EQ(mismatches, 0) << examples;
    // The sample must hold exact ties for every layout where a float can
    // have one (none exist at 55 decimals: that needs a 2^-56 step).
    for (int i = 0; i < n_layouts - 1; ++i) EXPECT_GT(ties[i], 100) << "layout " << i;
    EXPECT_GT(ties[n_layouts], 100) << "free-form";
}

// The fast forms against the general ones, byte for byte: the sample above,
// millions of random bit patterns, and floats next to the rounding boundary
// at which each field overflows, for both signs.
TEST(Render, FastFormsAgreeWithTheGeneralForms) {
    struct Layout {
        int w, d;
    };
    std::vector<Layout> layouts = {{4, 2}, {5, 2}, {9, 6}, {15, 6}, {15, 7}, {1, 0}, {2, 0},
                                   {3, 2}, {19, 0}, {20, 0}, {20, 9}, {21, 9}, {20, 10}};
    for (int d = 0; d <= 9; ++d) layouts.push_back({12, d});

    std::vector<float> values = sample_values();
    std::mt19937 rng(99);
    for (int i = 0; i < 2000000; ++i) values.push_back(from_bits(static_cast<std::uint32_t>(rng())));
    const auto around = [&](double x) {
        float f = static_cast<float>(x);
        for (int i = 0; i < 16; ++i) f = std::nextafter(f, 0.0f);
        for (int i = 0; i < 32; ++i, f = std::nextafter(f, inf)) {
            values.push_back(f);
            values.push_back(-f);
        }
    };
    // 10^(w-d-1) - 0.5 x 10^-d: the least magnitude that rounds to one
    // integer digit too many; one digit fewer for a negative value.
    for (const Layout& l : layouts)
        for (int digits : {l.w - l.d - 1, l.w - l.d - 2})
            if (digits >= 0 && digits <= 38) around(std::pow(10.0, digits) - 0.5 * std::pow(10.0, -l.d));
    around(1e-23);  // where the fast exponent form ends
    around(1e19);

    int mismatches = 0;
    char fast[64], plain[64];
    for (const float v : values) {
        for (const Layout& l : layouts) {
            records::render_fixed(fast, v, l.w, l.d);
            records::render_fixed_plain(plain, v, l.w, l.d);
            if (std::string_view(fast, l.w) != std::string_view(plain, l.w) && ++mismatches <= 10)
                ADD_FAILURE() << "fixed " << l.w << "." << l.d << " of float bits "
                              << std::bit_cast<std::uint32_t>(v) << ": [" << std::string_view(fast, l.w)
                              << "] but generally [" << std::string_view(plain, l.w) << "]";
        }
        records::render_free_real(fast, v);
        records::render_free_real_plain(plain, v);
        if (std::string_view(fast, 16) != std::string_view(plain, 16) && ++mismatches <= 10)
            ADD_FAILURE() << "free-form of float bits " << std::bit_cast<std::uint32_t>(v) << ": ["
                          << std::string_view(fast, 16) << "] but generally ["
                          << std::string_view(plain, 16) << "]";
    }
    EXPECT_EQ(mismatches, 0) << "of " << values.size() << " values";
}

// Every one of the 2^32 floats in the layouts in use and as a free-form
// item. Takes about half an hour, so it is run by hand, with the options
// --gtest_also_run_disabled_tests --gtest_filter='*EveryFloat*'.
TEST(Render, DISABLED_EveryFloatAlikeByFastAndGeneralForms) {
    struct Layout {
        int w, d;
    };
    constexpr Layout layouts[] = {{4, 2}, {5, 2}, {9, 6}, {15, 6}, {15, 7}};
    std::uint64_t mismatches = 0;
    char fast[16], plain[16];
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; ++bits) {
        if ((bits & 0xFFFFFFF) == 0)
            std::fprintf(stderr, "from bits %#010llx on, %llu mismatches so far\n",
                         static_cast<unsigned long long>(bits), static_cast<unsigned long long>(mismatches));
        const float v = from_bits(static_cast<std::uint32_t>(bits));
        for (const Layout& l : layouts) {
            records::render_fixed(fast, v, l.w, l.d);
            records::render_fixed_plain(plain, v, l.w, l.d);
            if (std::string_view(fast, l.w) != std::string_view(plain, l.w) && ++mismatches <= 10)
                ADD_FAILURE() << "fixed " << l.w << "." << l.d << " of float bits " << bits;
        }
        records::render_free_real(fast, v);
        records::render_free_real_plain(plain, v);
        if (std::string_view(fast, 16) != std::string_view(plain, 16) && ++mismatches <= 10)
            ADD_FAILURE() << "free-form of float bits " << bits;
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(RenderFreeReal, ReadsBackToTheSameBits) {
    int mismatches = 0;
    char item[17] = {};
    for (const float v : sample_values()) {
        records::render_free_real(item, v);
        const float back = std::strtof(item, nullptr);
        const bool same = std::isnan(v) ? std::isnan(back)
                                        : std::bit_cast<std::uint32_t>(back) ==
                                              std::bit_cast<std::uint32_t>(v);
        if (!same && ++mismatches <= 10) ADD_FAILURE() << "[" << item << "] reads back differently";
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
