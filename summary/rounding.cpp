#include "summary/rounding.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace summary {

namespace {

// The exact decimal expansion of every float has at most 112 significant
// digits (the smallest subnormals: 24 bits times 5^149); std::to_chars writes
// a double that holds a float exactly at this precision.
constexpr int exact_decimals = 111;

// Lays out digits[0..count) with the first digit in the place of
// 10^exponent: "ddd,ddd" or "0,000ddd".
int lay_out(char* out, const char* digits, int count, int exponent) {
    int len = 0;
    if (exponent < 0) {
        out[len++] = '0';
        out[len++] = ',';
        for (int k = -1; k > exponent; --k) out[len++] = '0';
        std::memcpy(out + len, digits, static_cast<std::size_t>(count));
        return len + count;
    }
    const int integer = exponent + 1;  // count >= integer: the rule keeps the integer part
    std::memcpy(out, digits, static_cast<std::size_t>(integer));
    len = integer;
    if (count > integer) {
        out[len++] = ',';
        std::memcpy(out + len, digits + integer, static_cast<std::size_t>(count - integer));
        len += count - integer;
    }
    return len;
}

// The digits of a magnitude and the place of the first one, from a text of
// std::to_chars in scientific form ("d.ddde+xx"), the point left out.
int split_scientific(const char* text, const char* end, char* digits, int& exponent) {
    int count = 0;
    const char* p = text;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    return count;
}

// |v| to `significant` digits, but at least its integer digits, half away
// from zero on its exact value.
int rounded(char* out, float v, int significant) {
    char text[exact_decimals + 16];  // d.ddd...de+xx
    const char* const end =
        std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(v)), std::chars_format::scientific,
                      exact_decimals)
            .ptr;
    const char* e = end;
    while (*--e != 'e') {
    }
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    int keep = significant > exponent + 1 ? significant : exponent + 1;
    // The digits kept and the first one dropped (a float has at most 39
    // integer digits, far fewer than the expansion's 112).
    char digits[48];
    digits[0] = text[0];
    std::memcpy(digits + 1, text + 2, static_cast<std::size_t>(keep));
    // Half away from zero: the first digit dropped decides, whatever follows it.
    if (digits[keep] >= '5') {
        int k = keep - 1;
        while (k >= 0 && digits[k] == '9') digits[k--] = '0';
        if (k >= 0) {
            ++digits[k];
        } else {  // 99.95 to 100,0: one place more, the same rule for the digits kept
            digits[0] = '1';
            ++exponent;
            if (keep < exponent + 1) keep = exponent + 1;
            for (int j = 1; j < keep; ++j) digits[j] = '0';
        }
    }
    return lay_out(out, digits, keep, exponent);
}

// The shortest decimal that reads back as |v|, by std::to_chars.
int shortest_decimal(char* out, float v) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, std::fabs(v), std::chars_format::scientific).ptr;
    char digits[48];
    int exponent = 0;
    const int count = split_scientific(text, end, digits, exponent);
    // Zeros up to the integer part of a large value, whose digits stop early.
    int all = count;
    while (all < exponent + 1) digits[all++] = '0';
    return lay_out(out, digits, all, exponent);
}

}  // namespace

int page_number(char* out, float v, int digits) {
    if (std::isnan(v)) {
        std::memcpy(out, "—", 3);
        return 3;
    }
    int len = 0;
    if (v < 0) out[len++] = '-';
    if (std::isinf(v)) {
        std::memcpy(out + len, "∞", 3);
        return len + 3;
    }
    if (v == 0) {
        out[0] = '0';
        return 1;
    }
    return len + (digits == shortest ? shortest_decimal(out + len, v) : rounded(out + len, v, digits));
}

std::string page_number(float v, int digits) {
    char text[page_number_capacity];
    return std::string(text, static_cast<std::size_t>(page_number(text, v, digits)));
}

std::string typed_decimal(double v) {
    // The largest double has 309 integer digits.
    char scientific[40], digits[330], out[340];
    const char* end = std::to_chars(scientific, scientific + sizeof scientific, std::abs(v),
                                    std::chars_format::scientific).ptr;
    int exponent = 0;
    int count = split_scientific(scientific, end, digits, exponent);
    while (count < exponent + 1) digits[count++] = '0';  // the integer part whole
    const int len = lay_out(out, digits, count, exponent);
    std::string text(v < 0 ? "-" : "");
    return text.append(out, static_cast<std::size_t>(len));
}

}  // namespace summary
