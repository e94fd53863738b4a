#include "records/render.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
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

// Lays out a fixed w.d field from the digits of the rounded magnitude: its
// int_count integer digits (none below 1) and the first given of its d
// decimals, the rest of them zeros. Blanks, minus sign when the sign bit is
// set (negative zero and values that round to zero included), a 0 only when
// the magnitude is below 1 and a position is left for it, the integer
// digits, the point, the decimals; asterisks when sign, digits, point and
// decimals do not fit.
void lay_out_fixed(char* out, int w, int d, bool minus, const char* int_digits, int int_count,
                   const char* decimals, int given) {
    const int needed = (minus ? 1 : 0) + int_count + 1 + d;
    if (needed > w) {
        fill(out, w, '*');
        return;
    }
    int free = w - needed;
    const bool lead_zero = int_count == 0 && free > 0;
    if (lead_zero) --free;

    char* p = out;
    fill(p, free, ' ');
    p += free;
    if (minus) *p++ = '-';
    if (lead_zero) *p++ = '0';
    std::memcpy(p, int_digits, static_cast<std::size_t>(int_count));
    p += int_count;
    *p++ = '.';
    std::memcpy(p, decimals, static_cast<std::size_t>(given));
    p += given;
    fill(p, d - given, '0');
}

}  // namespace

// The general form of a fixed field: the digits from std::to_chars.
void render_fixed_plain(char* out, float v, int w, int d) {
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
    lay_out_fixed(out, w, d, std::signbit(v), mag + (below_one ? 1 : 0), below_one ? 0 : int_len,
                  mag + int_len + 1, precision);
}

// Free-form real item: nine significant digits, in a 12-wide fixed field
// followed by four blanks for zero and for 0.1 <= |v| < 10^9, otherwise in
// exponent form right-aligned in the whole item.
void render_free_real_plain(char* out, float v) {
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
        render_fixed_plain(out, v, fixed_width, a == 0.0f ? 8 : 9 - n);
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

// --- fast forms ----------------------------------------------------------------
//
// A finite float is m x 2^e with m below 2^24. Its magnitude times 10^p,
// rounded to an integer, is then m x 10^p shifted by e, and the bits shifted
// out decide the rounding exactly: 128-bit integers hold m x 10^p for every
// p up to 31, which covers the fixed fields of up to 20 characters with up
// to nine decimals and the exponent form down to 10^-23. Everything else
// goes to the general forms above.

namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr int max_scale = 31;  // 2^24 x 10^31 < 2^128

struct PowersOfTen {
    uint128 p[max_scale + 1];
    constexpr PowersOfTen() : p() {
        p[0] = 1;
        for (int i = 1; i <= max_scale; ++i) p[i] = p[i - 1] * 10;
    }
};
constexpr PowersOfTen powers_of_ten;

// The magnitude of a finite float: m x 2^e.
struct Binary {
    std::uint32_t m;
    int e;
};

Binary binary(std::uint32_t bits) {
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    const int biased = static_cast<int>(bits >> 23 & 0xFFu);
    if (biased == 0) return {fraction, -149};
    return {fraction | 0x800000u, biased - 150};
}

// The magnitude times 10^p (0 <= p <= 31): its integer part, and whether
// rounding to the nearest integer, ties to even, adds one. False when the
// integer part would not fit 128 bits.
bool scale(Binary x, int p, uint128& whole, bool& up) {
    const uint128 a = static_cast<uint128>(x.m) * powers_of_ten.p[p];
    up = false;
    if (x.e >= 0) {
        if (x.e > 127 || (x.e > 0 && (a >> (128 - x.e)) != 0)) return false;
        whole = a << x.e;
        return true;
    }
    const int k = -x.e;
    if (k >= 128) {  // a < 2^127 <= half of 2^k: rounds to zero
        whole = 0;
        return true;
    }
    whole = a >> k;
    const uint128 rest = a - (whole << k);
    const uint128 half = static_cast<uint128>(1) << (k - 1);
    up = rest > half || (rest == half && (whole & 1) != 0);
    return true;
}

constexpr char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes n in decimal, at least min_digits digits (zeros in front; zero
// itself is no digit at all), ending just before end; returns where the
// digits begin.
char* write_digits(char* end, std::uint64_t n, int min_digits) {
    char* p = end;
    while (n >= 100) {
        const auto pair = static_cast<std::size_t>(n % 100) * 2;
        n /= 100;
        *--p = two_digits[pair + 1];
        *--p = two_digits[pair];
    }
    if (n >= 10) {
        *--p = two_digits[n * 2 + 1];
        *--p = two_digits[n * 2];
    } else if (n > 0) {
        *--p = static_cast<char>('0' + n);
    }
    while (end - p < min_digits) *--p = '0';
    return p;
}

constexpr std::uint32_t sign_bit = 0x80000000u;
constexpr std::uint32_t infinity_bits = 0x7F800000u;
constexpr int max_fast_width = 20;  // 10^19 < 2^64: the digits of a field that fits
constexpr int max_fast_decimals = 9;

}  // namespace

void render_fixed(char* out, float v, int w, int d) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    if ((bits & ~sign_bit) >= infinity_bits || w > max_fast_width || d < 0 ||
        d > max_fast_decimals || d + 1 > w) {
        render_fixed_plain(out, v, w, d);
        return;
    }
    uint128 whole = 0;
    bool up = false;
    // A magnitude that does not fit 128 bits, or whose rounded digits reach
    // 10^19, has more than w - d - 1 integer digits.
    constexpr std::uint64_t ten_to_19 = 10000000000000000000u;
    if (!scale(binary(bits), d, whole, up) || whole >= ten_to_19) {
        fill(out, w, '*');
        return;
    }
    char digits[24];
    char* const end = digits + sizeof digits;
    const char* first = write_digits(end, static_cast<std::uint64_t>(whole) + (up ? 1 : 0), d);
    const int int_count = static_cast<int>(end - first) - d;
    lay_out_fixed(out, w, d, (bits & sign_bit) != 0, first, int_count, first + int_count, d);
}

void render_free_real(char* out, float v) {
    constexpr int fixed_width = 12;
    const auto bits = std::bit_cast<std::uint32_t>(v);
    const std::uint32_t mag = bits & ~sign_bit;
    if (mag >= infinity_bits) {
        render_free_real_plain(out, v);
        return;
    }
    // The bits of positive floats order as their values do.
    constexpr std::uint32_t tenth_bits = 0x3DCCCCCDu;  // the float nearest to 0.1
    constexpr std::uint32_t billion_bits = 0x4E6E6B28u;  // 10^9
    if (mag == 0 || (mag >= tenth_bits && mag < billion_bits)) {
        // n: the integer digits of |v|, counted against 10^0 to 10^8.
        constexpr std::uint32_t powers_bits[] = {0x3F800000u, 0x41200000u, 0x42C80000u,
                                                 0x447A0000u, 0x461C4000u, 0x47C35000u,
                                                 0x49742400u, 0x4B189680u, 0x4CBEBC20u};
        int n = 0;
        while (n < 9 && mag >= powers_bits[n]) ++n;
        render_fixed(out, v, fixed_width, mag == 0 ? 8 : 9 - n);
        fill(out + fixed_width, free_real_width - fixed_width, ' ');
        return;
    }
    if (mag >= billion_bits) {
        render_free_real_plain(out, v);
        return;
    }

    // |v| < 0.1: d.ddddddddE-xx. The decimal exponent x has 10^x <= |v| <
    // 10^(x+1), that is 10^8 <= |v| x 10^(8-x) < 10^9; the estimate from the
    // binary exponent is off by at most one and is set right on the integer
    // part of the scaled value.
    const Binary x = binary(bits);
    const int log2 = (std::bit_width(x.m) - 1) + x.e;
    int exponent = (log2 * 78913) >> 18;  // floor(log2 x log10(2)), arithmetic shift
    constexpr std::uint64_t ten_to_8 = 100000000, ten_to_9 = 1000000000;
    uint128 whole = 0;
    bool up = false;
    for (;;) {
        const int p = 8 - exponent;
        if (p > max_scale) {
            render_free_real_plain(out, v);
            return;
        }
        scale(x, p, whole, up);
        if (whole < ten_to_8) {
            --exponent;
        } else if (whole >= ten_to_9) {
            ++exponent;
        } else {
            break;
        }
    }
    std::uint64_t significant = static_cast<std::uint64_t>(whole) + (up ? 1 : 0);
    if (significant == ten_to_9) {  // the rounding carries into the next power
        significant = ten_to_8;
        ++exponent;
    }
    char item[free_real_width];
    char* p = item;
    if ((bits & sign_bit) != 0) *p++ = '-';
    char digits[9];
    write_digits(digits + 9, significant, 9);
    *p++ = digits[0];
    *p++ = '.';
    std::memcpy(p, digits + 1, 8);
    p += 8;
    *p++ = 'E';
    *p++ = exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;
    *p++ = static_cast<char>('0' + e / 10);
    *p++ = static_cast<char>('0' + e % 10);
    right_align(out, free_real_width, item, static_cast<int>(p - item));
}

}  // namespace records
