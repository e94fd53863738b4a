// The fast conversion of a number's text against the general one: the same
// float and the same flags for every text, on random decimals of every shape
// and on the edges of the fast path and of the float range.
#include "records/numbers.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "records/ending.hpp"

namespace {

using records::NumberError;

struct Outcome {
    NumberError error;
    std::uint32_t bits;
    int flags;
    std::string note;  // also shows the denormal-operand flag

    bool operator==(const Outcome&) const = default;
};

template <typename Read>
Outcome outcome(Read read, const std::string& text) {
    std::fesetenv(FE_DFL_ENV);
    float value = -7.0f;
    const NumberError error = read(text, value);
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    Outcome o{error, std::bit_cast<std::uint32_t>(value), flags, records::floating_point_note()};
    std::fesetenv(FE_DFL_ENV);
    return o;
}

std::string describe(const Outcome& o) {
    return "error " + std::to_string(static_cast<int>(o.error)) + " bits " + std::to_string(o.bits) +
           " flags " + std::to_string(o.flags) + " note [" + o.note + "]";
}

// Reads every text both ways and reports the first few that differ.
void expect_same(const std::vector<std::string>& texts) {
    int mismatches = 0;
    for (const std::string& text : texts) {
        const Outcome fast = outcome(records::read_number, text);
        const Outcome plain = outcome(records::read_number_plain, text);
        if (fast == plain) continue;
        if (++mismatches <= 10)
            ADD_FAILURE() << "[" << text << "] fast: " << describe(fast) << "; plain: " << describe(plain);
    }
    EXPECT_EQ(mismatches, 0) << "of " << texts.size();
}

// A decimal text of the given significant digits in any of the written
// forms: a sign or none, leading and trailing zeros, the point anywhere or
// nowhere, an exponent with any letter or with a sign alone, or none.
std::string shape(std::mt19937_64& rng, const std::string& digits, int exponent) {
    static const char* const signs[] = {"", "", "-", "+"};
    std::string text = signs[rng() % 4];
    std::string mantissa = std::string(rng() % 3, '0') + digits + std::string(rng() % 3, '0');
    const std::size_t point = rng() % (mantissa.size() + 2);
    if (point <= mantissa.size()) {
        text.append(mantissa, 0, point);
        text += '.';
        text.append(mantissa, point);
    } else {
        text += mantissa;
    }
    static const char* const letters[] = {"E", "e", "D", "d", "Q", "q", ""};
    const std::string letter = letters[rng() % 7];
    if (exponent != 0 || rng() % 3 == 0) {
        text += letter;
        if (letter.empty() || exponent < 0 || rng() % 2 == 0) text += exponent < 0 ? '-' : '+';
        text += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    return text;
}

std::string random_digits(std::mt19937_64& rng, int count) {
    std::string d(static_cast<std::size_t>(count), '0');
    for (auto& c : d) c = static_cast<char>('0' + rng() % 10);
    d[0] = static_cast<char>('1' + rng() % 9);
    return d;
}

TEST(ReadNumber, FastAndGeneralAgreeOnRandomDecimals) {
    std::mt19937_64 rng(20261213);
    std::vector<std::string> texts;
    for (int i = 0; i < 2000000; ++i) {
        // Mostly what the fast path takes (up to nine digits, scale within
        // 10^±22), also past each of its limits and across the whole range.
        const int count = 1 + static_cast<int>(rng() % (i % 8 == 0 ? 20 : 10));
        const int exponent = i % 4 == 0 ? static_cast<int>(rng() % 100) - 55
                                        : static_cast<int>(rng() % 52) - 26;
        texts.push_back(shape(rng, random_digits(rng, count), exponent));
    }
    expect_same(texts);
}

// The short decimals nearest to the midpoint between two floats, and the
// midpoints themselves where they are short: the decimal may lie on either
// side of the midpoint while its double lies on it.
TEST(ReadNumber, FastAndGeneralAgreeNearFloatMidpoints) {
    std::mt19937_64 rng(7);
    std::vector<std::string> texts;
    char buf[64];
    const auto nine_digit_neighbours = [&](double m) {
        const auto end = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::scientific, 8).ptr;
        std::string text(buf, end);
        texts.push_back(text);
        // The same with the last digit one up and one down.
        const std::size_t last = text.find('e') - 1;
        for (const int step : {-1, 1}) {
            std::string t = text;
            const int digit = t[last] - '0' + step;
            if (digit < 0 || digit > 9) continue;
            t[last] = static_cast<char>('0' + digit);
            texts.push_back(t);
        }
    };
    for (int i = 0; i < 300000; ++i) {
        // Floats between 10^-22 and 10^31, where the fast path works.
        const int e = static_cast<int>(rng() % 175) - 73;
        const float f = std::ldexp(static_cast<float>((rng() & 0x7FFFFF) | 0x800000), e - 23);
        const double midpoint = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2;
        nine_digit_neighbours(midpoint);
    }
    // Every decimal of at most nine digits times 10^-22 to 10^22 whose
    // correctly rounded double lies exactly on a float midpoint while the
    // decimal lies off it (found by a search over the residues of its
    // digits modulo the powers of two and five): converting that double to
    // float would round the wrong way half of the time.
    const std::vector<std::string> off_midpoint = {
        "652053782e11", "816824655e12", "163364931e13", "326729862e13", "721866475e13",
        "653459724e13", "585052973e13", "144373295e14", "288746590e14", "577493180e14",
        "509086429e14", "28874659e15", "57749318e15", "115498636e15", "230997272e15",
        "461994544e15", "923989088e15", "949766107e15", "374751039e16", "749502078e16",
        "316694311e18", "633388622e18", "804624287e18", "896981543e20", "530184534e-13",
        "265092267e-13", "955610858e-14", "477805429e-14", "682972221e-16", "939430711e-17",
        "544286477e-18", "967498269e-19", "992951164e-20", "702990899e-20", "496475582e-20",
        "248237791e-20",
    };
    for (const std::string& t : off_midpoint) {
        texts.push_back(t);
        // The same value written with a sign and the point in front.
        const std::string digits = t.substr(0, t.find('e'));
        const int exponent = std::stoi(t.substr(t.find('e') + 1));
        texts.push_back("-0." + digits + "E" + std::to_string(exponent + static_cast<int>(digits.size())));
    }
    // Integers that are midpoints: 2^24 + 1, 2^24 + 3, ..., written in full.
    for (std::uint64_t k = (1u << 24) + 1; k < (1u << 24) + 20000; k += 2) texts.push_back(std::to_string(k));
    for (std::uint64_t k = (1u << 28) + 8; k < (1u << 28) + 200000; k += 16) texts.push_back(std::to_string(k));
    // Halves and quarters at the edge of float precision.
    for (std::uint64_t k = (1u << 23) + 1; k < (1u << 23) + 4000; k += 2)
        texts.push_back(std::to_string(k / 2) + ".5");
    expect_same(texts);
}

TEST(ReadNumber, FastAndGeneralAgreeOnTheEdges) {
    std::vector<std::string> texts = {
        "0", "-0", "0.", ".0", "000.000e99", "-0e-99999999", "0.000000000e-400",
        "1", "-1", "9", "999999999", "1000000000", "9999999999", "123456789", "1234567891",
        "0.1", "0.100000001", "5.00000007E-02", "123456792.", "1.00000000E+09",
        "3.40282347E+38", "3.40282357E+38", "3.4028235677973366e38", "3.40282356779733661637539395458142568448e38",
        "1e38", "1e39", "-1e39", "1e45", "1e-38", "1.17549435E-38", "1.17549428E-38", "1.40129846E-45",
        "7.00649232E-46", "7.0064923E-46", "7.006492321624085e-46", "7e-46", "1e-45", "1e-46", "1e-50",
        "1e-40", "-1e-40", "1e-22", "1e-23", "1e22", "1e23", "999999999e22", "999999999e-22",
        "999999999e-23", "1e31", "16777216", "16777217", "16777218", "16777219", "33554435",
        "0.000000001e-13", "1000000000000000000000000000000000000000e-40",
        "1.5D2", "1.5+2", "1.5-3", "2+1", "1q3", "-.5", "+7.",
        "inf", "-Infinity", "nan", "NaN(abc1)", "1.2.3", "1.5e", "+", ".", "-.", "x",
        std::string(400, '1'), "0." + std::string(60, '0') + "1e60", std::string(50, '0') + "1",
        // 2^-126 - 2^-151, where tininess ends, and just below it.
        "1.17549431578982589984830976412900609557076227476553897459585741235171016220995010570504746283404529094696044921875e-38",
        "1.17549431578982589984830976412900609557076227476553897459585741235171016220995010570504746283404529094696044921874e-38",
    };
    // Every power of ten the float range holds and beyond, both signs, with
    // one, nine and ten significant digits, just below and above.
    for (int k = -50; k <= 45; ++k) {
        for (const char* m : {"1", "-1", "9.99999999", "1.00000001", "9.999999999", "1.000000001",
                              "5", "4.99999999", "5.00000001"})
            texts.push_back(std::string(m) + 'e' + std::to_string(k));
    }
    expect_same(texts);
}

}  // namespace
