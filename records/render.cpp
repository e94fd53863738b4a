#include "records/render.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace records {

namespace {

// A float holds at most 39 integer digits (FLT_MAX < 10^39) and at most 149
// decimals (its smallest step is 2^-149), so every decimal past the 149th is
// 0 and the magnitude of any float fits this buffer at any number of decimals.
constexpr int max_exact_decimals = 149;
constexpr int magnitude_capacity = 39 + 1 + max_exact_decimals;

void fill(char* out, int n, char c) {
    if (n > 0) std::memset(out, c, static_cast<std::size_t>(n));
}

// Right-aligns text (length n) in a field of w bytes, or w asterisks when the
// text is longer than the field.
void right_align(char* out, int w, const char* text, int n) {
    if (n > w) {
        fill(out, w, '*');
        return;
    }
    fill(out, w - n, ' ');
    std::memcpy(out + (w - n), text, static_cast<std::size_t>(n));
}

// NaN and the infinities, written the same way in every field.
void render_special(char* out, float v, int w) {
    if (std::isnan(v)) {
        right_align(out, w, "NaN", 3);
    } else if (!std::signbit(v)) {
        if (w >= 8)
            right_align(out, w, "Infinity", 8);
        else
            right_align(out, w, "Inf", 3);
    } else {
        if (w >= 9)
            right_align(out, w, "-Infinity", 9);
        else
            right_align(out, w, "-Inf", 4);
    }
}

}  // namespace

// Field layout: blanks, minus sign when the sign bit is set (negative zero
// and values that round to zero included), a 0 only when the magnitude is
// below 1 and a position is left for it, the integer digits, the point, the
// d decimals; asterisks when sign, digits, point and decimals do not fit.
void render_fixed(char* out, float v, int w, int d) {
    if (!std::isfinite(v)) {
        render_special(out, v, w);
        return;
    }
    if (d < 0) d = 0;
    if (d + 1 > w) {  // not even the point and the decimals fit
        fill(out, w, '*');
        return;
    }

    // std::to_chars with an explicit precision (libstdc++ 12) widens the float
    // to double, which is exact, and rounds that exact binary value to the
    // requested number of decimals, ties to the even digit; it never rounds
    // a shorter decimal that merely prints like the float. It writes the
    // magnitude as "<integer digits>[.<decimals>]", with a single 0 as the
    // integer part below 1 and no exponent, which is then laid out here.
    char mag[magnitude_capacity];
    const int precision = d < max_exact_decimals ? d : max_exact_decimals;
    const auto [end, ec] = std::to_chars(mag, mag + sizeof mag, std::fabs(v),
                                         std::chars_format::fixed, precision);
    (void)ec;  // cannot fail: the buffer holds every float at this precision
    const int len = static_cast<int>(end - mag);
    const int int_len = precision > 0 ? len - precision - 1 : len;

    const bool below_one = int_len == 1 && mag[0] == '0';
    const int int_digits = below_one ? 0 : int_len;
    const bool minus = std::signbit(v);

    const int needed = (minus ? 1 : 0) + int_digits + 1 + d;
    if (needed > w) {
        fill(out, w, '*');
        return;
    }
    int free = w - needed;
    const bool lead_zero = int_digits == 0 && free > 0;
    if (lead_zero) --free;

    char* p = out;
    fill(p, free, ' ');
    p += free;
    if (minus) *p++ = '-';
    if (lead_zero) *p++ = '0';
    std::memcpy(p, mag + (below_one ? 1 : 0), static_cast<std::size_t>(int_digits));
    p += int_digits;
    *p++ = '.';
    std::memcpy(p, mag + int_len + 1, static_cast<std::size_t>(precision));
    p += precision;
    fill(p, d - precision, '0');
}

// Free-form real item: nine significant digits, in a 12-wide fixed field
// followed by four blanks for zero and for 0.1 <= |v| < 10^9, otherwise in
// exponent form right-aligned in the whole item.
void render_free_real(char* out, float v) {
    constexpr int fixed_width = 12;
    if (!std::isfinite(v)) {
        render_special(out, v, free_real_width);
        return;
    }
    const float a = std::fabs(v);
    if (a == 0.0f || (a >= 0.1f && a < 1e9f)) {
        // Integer digits of |v|; the powers of ten up to 10^9 are exact floats.
        int n = 0;
        for (float limit = 1.0f; n < 9 && a >= limit; limit *= 10.0f) ++n;
        render_fixed(out, v, fixed_width, a == 0.0f ? 8 : 9 - n);
        fill(out + fixed_width, free_real_width - fixed_width, ' ');
        return;
    }

    // d.ddddddddE±dd. std::to_chars scientific with precision 8 rounds the
    // exact binary value to nine significant digits, ties to even, and moves
    // to the next power of ten when the rounding carries; every finite float
    // has a two-digit decimal exponent (10^-45 to 10^38).
    char item[free_real_width];
    char* p = item;
    if (std::signbit(v)) *p++ = '-';
    const auto [end, ec] = std::to_chars(p, item + sizeof item, a,
                                         std::chars_format::scientific, 8);
    (void)ec;  // cannot fail: at most 15 bytes with the sign
    for (char* e = p; e != end; ++e)
        if (*e == 'e') *e = 'E';
    right_align(out, free_real_width, item, static_cast<int>(end - item));
}

}  // namespace records
