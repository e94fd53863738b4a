#include "records/numbers.hpp"

#include <bit>
#include <cfenv>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "records/ascii.hpp"

namespace records {

namespace {

using ascii::equal_ignoring_case;
using ascii::is_digit;
using ascii::lower;

// "NaN" optionally followed by a parenthesised run of letters and digits.
bool is_nan_word(std::string_view s) {
    if (s.size() < 3 || !equal_ignoring_case(s.substr(0, 3), "nan")) return false;
    s.remove_prefix(3);
    if (s.empty()) return true;
    if (s.front() != '(' || s.back() != ')') return false;
    for (const char c : s.substr(1, s.size() - 2)) {
        const char l = lower(c);
        if (!is_digit(c) && !(l >= 'a' && l <= 'z')) return false;
    }
    return true;
}

// The parts of a number's text.
struct Decimal {
    bool negative = false;
    std::string_view mantissa;   // digits with at most one point
    long long exponent = 0;      // the written exponent, saturated far beyond the float range
    long long integer_digits = 0;  // digits before the point
    long long first_nonzero = -1;  // index of the first nonzero digit among all digits
    long long significant = 0;   // digits from the first nonzero one on
    long long decimals = 0;      // digits after the point
    std::uint32_t leading = 0;   // the first nine significant digits, as an integer

    // The power of ten of the first significant digit (for a nonzero value).
    long long magnitude() const { return integer_digits - 1 - first_nonzero + exponent; }
};

enum class Kind { number, infinity, nan, bad, no_digits };

// Takes a number's text apart by the number syntax.
Kind scan(std::string_view s, Decimal& x) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) x.negative = s[i++] == '-';
    if (i < s.size() && (lower(s[i]) == 'i' || lower(s[i]) == 'n')) {
        const std::string_view word = s.substr(i);
        if (equal_ignoring_case(word, "inf") || equal_ignoring_case(word, "infinity")) return Kind::infinity;
        if (is_nan_word(word)) return Kind::nan;
        return Kind::bad;
    }

    // Mantissa: digits with at most one point.
    const auto digits_end = [&s](std::size_t k) {
        while (k < s.size() && is_digit(s[k])) ++k;
        return k;
    };
    const std::size_t mantissa_begin = i;
    const std::size_t integer_end = digits_end(i);
    i = integer_end;
    const bool point = i < s.size() && s[i] == '.';
    if (point) i = digits_end(i + 1);
    x.mantissa = s.substr(mantissa_begin, i - mantissa_begin);
    x.integer_digits = static_cast<long long>(integer_end - mantissa_begin);
    x.decimals = point ? static_cast<long long>(i - integer_end - 1) : 0;
    if (x.integer_digits + x.decimals == 0) return point ? Kind::no_digits : Kind::bad;

    // The significant digits: from the first nonzero one on, the first nine
    // of them also as an integer.
    std::size_t k = 0;
    long long zeros = 0;
    for (; k < x.mantissa.size() && (x.mantissa[k] == '0' || x.mantissa[k] == '.'); ++k)
        if (x.mantissa[k] == '0') ++zeros;
    if (k < x.mantissa.size()) {
        x.first_nonzero = zeros;
        x.significant = x.integer_digits + x.decimals - zeros;
        for (int taken = 0; taken < 9 && k < x.mantissa.size(); ++k) {
            if (x.mantissa[k] == '.') continue;
            x.leading = x.leading * 10 + static_cast<std::uint32_t>(x.mantissa[k] - '0');
            ++taken;
        }
    }

    // Exponent: a letter E, D or Q with an optional sign, or a sign alone,
    // then at least one digit.
    if (i < s.size()) {
        const char l = lower(s[i]);
        if (l == 'e' || l == 'd' || l == 'q') ++i;
        else if (s[i] != '+' && s[i] != '-') return Kind::bad;
        bool exponent_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
        if (i == s.size()) return Kind::bad;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) return Kind::bad;
            // Saturates far beyond any float magnitude.
            if (x.exponent < 1000000) x.exponent = x.exponent * 10 + (s[i] - '0');
        }
        if (exponent_negative) x.exponent = -x.exponent;
    }
    return Kind::number;
}

// The exact value of a float magnitude (given by its bits) as a double,
// built from the bits alone: widening a subnormal float by an arithmetic
// conversion would raise the denormal-operand flag.
double exact_double(std::uint32_t bits) {
    std::uint64_t m = bits & 0x7FFFFFu;
    int e = static_cast<int>(bits >> 23 & 0xFFu);
    if (e == 0) {
        if (m == 0) return 0.0;
        e = 1;
        while ((m & 0x800000u) == 0) {
            m <<= 1;
            --e;
        }
    }
    // Float exponent bias 127, double 1023.
    return std::bit_cast<double>(static_cast<std::uint64_t>(e - 127 + 1023) << 52 |
                                 (m & 0x7FFFFFu) << 29);
}

// Compares the decimal value of x (its magnitude) with y >= 0, a double that
// holds a float value or the tininess bound: -1, 0 or 1. Digit by digit on
// the exact decimal expansion of y, which has at most 114 significant digits
// for every such value; std::to_chars writes it exactly at that precision.
int compare_exactly(const Decimal& x, double y) {
    if (x.significant == 0) return y == 0.0 ? 0 : -1;
    if (y == 0.0) return 1;
    char text[160];
    const auto end = std::to_chars(text, text + sizeof text, y, std::chars_format::scientific, 120).ptr;
    // text: d.ddd...e±xx
    const char* e_pos = text;
    while (*e_pos != 'e') ++e_pos;
    int y_magnitude = 0;
    std::from_chars(e_pos + (e_pos[1] == '+' ? 2 : 1), end, y_magnitude);
    if (x.magnitude() != y_magnitude) return x.magnitude() < y_magnitude ? -1 : 1;

    // The digits of y without the point, then those of x from its first
    // significant one on; missing digits count as zeros.
    std::string_view y_digits(text, static_cast<std::size_t>(e_pos - text));
    std::size_t yi = 0;
    long long seen = 0;
    for (const char c : x.mantissa) {
        if (c == '.') continue;
        if (seen++ < x.first_nonzero) continue;
        while (yi < y_digits.size() && y_digits[yi] == '.') ++yi;
        const char d = yi < y_digits.size() ? y_digits[yi++] : '0';
        if (c != d) return c < d ? -1 : 1;
    }
    for (; yi < y_digits.size(); ++yi)
        if (y_digits[yi] != '.' && y_digits[yi] != '0') return -1;
    return 0;
}

// The general conversion of a decimal's magnitude, with its flags.
//
// std::from_chars rounds the exact decimal value to the nearest float, ties
// to even, subnormals included; it reports a result beyond the float range
// without a value, which the decimal magnitude settles. It raises no flags of
// its own that can be relied on (an inexact result may or may not raise
// inexact), so they are raised here from an exact comparison.
//
// Tininess is decided after rounding, as x86 hardware does: the result is
// tiny when the value rounded to 24 significant bits with an unbounded
// exponent lies below 2^-126. Underflow is raised for a tiny inexact result
// only, so an exact subnormal raises nothing, while a value just below 2^-126
// that rounds up to it can still be tiny.
bool convert_plain(const Decimal& x, float& magnitude) {
    static std::string scratch;  // grows to the longest mantissa met, then stays
    char exponent_text[24];
    const auto exponent_end =
        std::to_chars(exponent_text, exponent_text + sizeof exponent_text, x.exponent).ptr;
    scratch.assign(x.mantissa);
    scratch += 'e';
    scratch.append(exponent_text, exponent_end);
    float result = 0;
    const auto [end, ec] = std::from_chars(scratch.data(), scratch.data() + scratch.size(), result);
    if (ec == std::errc::result_out_of_range)
        result = x.magnitude() >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    else if (ec != std::errc() || end != scratch.data() + scratch.size())
        return false;

    constexpr std::uint32_t infinity_bits = 0x7F800000u, smallest_normal_bits = 0x00800000u;
    // 2^-126 - 2^-151: values from here up round to 2^-126 at 24 bits.
    constexpr double tininess_bound = 0x1.ffffffp-127;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(result);
    if (bits == infinity_bits) {
        std::feraiseexcept(FE_OVERFLOW | FE_INEXACT);
    } else if (compare_exactly(x, exact_double(bits)) != 0) {
        const bool tiny = bits < smallest_normal_bits ||
                          (bits == smallest_normal_bits && compare_exactly(x, tininess_bound) < 0);
        std::feraiseexcept(tiny ? FE_UNDERFLOW | FE_INEXACT : FE_INEXACT);
    }
    magnitude = result;
    return true;
}

// The fast conversion of a decimal of at most nine significant digits, when
// convert_short can settle it.
bool convert_fast(const Decimal& x, float& result) {
    if (x.significant == 0) {
        result = 0.0f;
        return true;
    }
    if (x.significant > 9) return false;
    const long long scale = x.exponent - x.decimals;
    if (scale < -max_exact_power || scale > max_exact_power) return false;
    return convert_short(x.leading, static_cast<int>(scale), result);
}

NumberError read(std::string_view text, float& value, bool fast) {
    Decimal x;
    switch (scan(text, x)) {
        case Kind::bad: return NumberError::bad;
        case Kind::no_digits: return NumberError::no_digits;
        case Kind::infinity:
            value = x.negative ? -std::numeric_limits<float>::infinity()
                               : std::numeric_limits<float>::infinity();
            return NumberError::none;
        case Kind::nan:
            value = std::numeric_limits<float>::quiet_NaN();
            return NumberError::none;
        case Kind::number: break;
    }
    float magnitude = 0;
    if ((!fast || !convert_fast(x, magnitude)) && !convert_plain(x, magnitude)) return NumberError::bad;
    value = x.negative ? -magnitude : magnitude;
    return NumberError::none;
}

}  // namespace

NumberError read_number(std::string_view text, float& value) { return read(text, value, true); }

NumberError read_number_plain(std::string_view text, float& value) { return read(text, value, false); }

}  // namespace records
