#include "records/render.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "records/numbers.hpp"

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
// out decide the rounding exactly. For the fixed fields of up to 20
// characters with up to nine decimals, and so for the fixed form of the
// free-form item, m x 10^p lies below 2^54 and 64-bit integers do all of it;
// the exponent form takes 128-bit integers, which hold m x 10^p for every p
// up to 31, and so reaches down to 10^-23. Everything else goes to the
// general forms above. The items are put together in 64-bit registers,
// their first byte in the lowest bits.

namespace {

static_assert(std::endian::native == std::endian::little);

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

// Whether the bits of a below 2^k, cut off by a shift right by k (k >= 1),
// round the integer part whole up, ties to even.
template <typename Int>
bool rounds_up(Int a, int k, Int whole) {
    const Int rest = a - (whole << k);
    const Int half = static_cast<Int>(1) << (k - 1);
    // Without branches: which way a value rounds follows no pattern.
    return (rest > half) | ((rest == half) & ((whole & 1) != 0));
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
    up = rounds_up(a, k, whole);
    return true;
}

// 5^0 to 5^27, all that 64 bits hold. m x 10^p x 2^e = m x 5^p x 2^(e+p):
// for a float below 0.1 and every p up to 27 that the exponent form tries,
// m x 5^p is one 64 x 64 -> 128-bit multiplication, and the shift right by
// -(e+p) lies between 16 and 62 places.
constexpr int max_five_power = 27;
struct PowersOfFive {
    std::uint64_t p[max_five_power + 1];
    constexpr PowersOfFive() : p() {
        p[0] = 1;
        for (int i = 1; i <= max_five_power; ++i) p[i] = p[i - 1] * 5;
    }
};
constexpr PowersOfFive powers_of_five;

// a shifted right by k (k >= 1), rounded to the nearest integer, ties to
// even, in one addition: half a unit less one, plus the last bit kept,
// carries into the bits kept just when the bits cut off exceed half a unit,
// or equal it with the last bit kept odd. a must leave room for the
// addition.
template <typename Int>
Int rounded_shift(Int a, int k) {
    return (a + ((static_cast<Int>(1) << (k - 1)) - 1) + ((a >> k) & 1)) >> k;
}

// The magnitude times 10^p (0 <= p <= 9) rounded to the nearest integer,
// ties to even, in 64 bits: m x 10^p < 2^24 x 2^30. False when it reaches
// 2^64.
bool scale_64(Binary x, int p, std::uint64_t& rounded) {
    const std::uint64_t a = std::uint64_t{x.m} * integer_powers_of_ten[p];
    if (x.e >= 0) {
        // Below 2^54, a moves at least 11 places before it can reach 2^64.
        if (x.e > 10 && (x.e >= 64 || (a >> (64 - x.e)) != 0)) return false;
        rounded = a << x.e;
        return true;
    }
    const int k = -x.e;
    if (k > 55) {  // a < 2^54 < half of 2^k: rounds to zero
        rounded = 0;
        return true;
    }
    rounded = rounded_shift(a, k);
    return true;
}

constexpr char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the count lowest decimal digits of n, zeros included, two at a time
// and ending just before p, which is moved to the first of them; returns n
// without those digits.
std::uint64_t write_low_digits(char*& p, std::uint64_t n, int count) {
    for (; count >= 2; count -= 2) {
        const auto pair = static_cast<std::size_t>(n % 100) * 2;
        n /= 100;
        p -= 2;
        std::memcpy(p, two_digits + pair, 2);
    }
    if (count == 1) {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    return n;
}

// Writes the digits of n (none for zero) ending just before p, which is
// moved to the first of them.
void write_all_digits(char*& p, std::uint64_t n) {
    while (n >= 100) n = write_low_digits(p, n, 2);
    if (n >= 10)
        write_low_digits(p, n, 2);
    else if (n > 0)
        *--p = static_cast<char>('0' + n);
}

// The number of decimal digits of n, none for zero (n < 10^19).
int digit_count(std::uint64_t n) {
    // bit_width x log10(2), nearly; one short at most, which the table settles.
    const int estimate = (std::bit_width(n) * 1233) >> 12;
    return estimate + (n >= integer_powers_of_ten[estimate] ? 1 : 0);
}

constexpr std::uint32_t sign_bit = 0x80000000u;
constexpr std::uint32_t infinity_bits = 0x7F800000u;
constexpr int max_fast_width = 20;  // 10^19 < 2^64: the digits of a field that fits
constexpr int max_fast_decimals = 9;

// A fixed w.d field of a finite float, for w <= max_fast_width and
// 0 <= d <= max_fast_decimals with d + 1 <= w, written from its end
// straight into out: the decimals, the point, the integer digits, the 0 and
// the sign, then the blanks (asterisks instead when it does not fit).
void fixed_fast(char* out, std::uint32_t bits, int w, int d) {
    std::uint64_t rounded = 0;
    // A rounded magnitude that reaches 10^19 has more than w - d - 1 integer
    // digits.
    if (!scale_64(binary(bits), d, rounded) || rounded >= integer_powers_of_ten[19]) {
        fill(out, w, '*');
        return;
    }
    const bool minus = (bits & sign_bit) != 0;
    const int all_digits = digit_count(rounded);
    const int int_count = all_digits > d ? all_digits - d : 0;
    int free = w - ((minus ? 1 : 0) + int_count + 1 + d);
    if (free < 0) {
        fill(out, w, '*');
        return;
    }
    char* p = out + w;
    const std::uint64_t integer = write_low_digits(p, rounded, d);
    *--p = '.';
    write_all_digits(p, integer);
    if (int_count == 0 && free > 0) {
        *--p = '0';
        --free;
    }
    if (minus) *--p = '-';
    fill(out, free, ' ');
}

// The eight decimal digits of two numbers below 10^4 as the bytes of a
// word, the first digit in the lowest byte: each split into two pairs, each
// pair into two digits, all lanes at once, the divisions by 100 and 10 done
// as multiplications that are exact for these small lanes.
std::uint64_t eight_digit_bytes(std::uint32_t high_four, std::uint32_t low_four) {
    const std::uint64_t fours = high_four | (std::uint64_t{low_four} << 32);
    const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007Fu;
    const std::uint64_t pairs = hundreds | ((fours - hundreds * 100) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;
    return tens | ((pairs - tens * 10) << 8) | 0x3030303030303030u;
}

// The number n of integer digits of a float magnitude below 10^9 (none
// below 1), and 10^(9 - n), which scales it to nine digits, found without a
// search: the floats of one binary exponent span a factor of two and so
// meet at most one power of ten, which the table gives with the count and
// the scale below it and above it.
struct IntegerDigits {
    std::uint32_t next_power[256];  // the bits of the power of ten met, or above all
    std::uint8_t below[256];        // integer digits below it
    std::uint64_t scale_below[256], scale_above[256];  // 10^(9 - n) below it and from it on
    constexpr IntegerDigits() : next_power(), below(), scale_below(), scale_above() {
        // The bits of 10^0 to 10^8, each exact in float.
        constexpr std::uint32_t powers_bits[] = {0x3F800000u, 0x41200000u, 0x42C80000u,
                                                 0x447A0000u, 0x461C4000u, 0x47C35000u,
                                                 0x49742400u, 0x4B189680u, 0x4CBEBC20u};
        for (std::uint32_t e = 0; e < 256; ++e) {
            std::uint8_t n = 0;
            while (n < 9 && powers_bits[n] <= e << 23) ++n;
            below[e] = n;
            next_power[e] = n < 9 ? powers_bits[n] : 0xFFFFFFFFu;
            scale_below[e] = integer_powers_of_ten[9 - n];
            scale_above[e] = n < 9 ? integer_powers_of_ten[8 - n] : 1;
        }
    }
    int of(std::uint32_t mag) const {
        const std::uint32_t e = mag >> 23;
        return below[e] + (mag >= next_power[e] ? 1 : 0);
    }
    std::uint64_t nine_digit_scale(std::uint32_t mag) const {
        const std::uint32_t e = mag >> 23;
        return mag >= next_power[e] ? scale_above[e] : scale_below[e];
    }
};
constexpr IntegerDigits integer_digits;

// Nine digits below 10^9 as the bytes of a word and a byte: the first digit
// alone, then the next eight. Both groups of four come from one division by
// 10^4 and its quotient, not one after the other.
struct NineDigits {
    std::uint32_t first;  // a digit byte
    std::uint64_t rest;   // eight digit bytes
};

NineDigits nine_digits(std::uint64_t n) {
    const auto high = static_cast<std::uint32_t>(n / 10000);
    const auto low = static_cast<std::uint32_t>(n - std::uint64_t{high} * 10000);
    const std::uint32_t first = high / 10000;
    return {'0' + first, eight_digit_bytes(high - first * 10000, low)};
}

// Where the point goes into the free-form item's fixed form with n integer
// digits (0 to 9): the bytes before it, and the point itself, as masks over
// the item's 16 bytes.
struct PointMasks {
    uint128 before[10], point[10];
    constexpr PointMasks() : before(), point() {
        for (int n = 0; n <= 9; ++n) {
            const int at = 2 + n;  // two bytes for blanks, sign and 0
            before[n] = (static_cast<uint128>(1) << (8 * at)) - 1;
            point[n] = static_cast<uint128>('.') << (8 * at);
        }
    }
};
constexpr PointMasks point_masks;

// The fixed form of the free-form item when |v| x 10^(9 - n), rounded, has
// nine digits (below 10^9): the item's 16 bytes are put together in
// registers, the nine digits first without the point, then the decimals
// moved one byte on to make room for it, and stored at once.
void free_fixed_nine_digits(char* out, bool minus, std::uint64_t rounded, int n) {
    constexpr std::uint64_t blanks = 0x2020202020202020u;
    // Bytes 0 and 1: a blank and the sign (or a blank); below 1, the sign
    // (or a blank) and a 0.
    const std::uint64_t sign = minus ? '-' : ' ';
    const std::uint64_t lead = n == 0 ? (sign | std::uint64_t{'0'} << 8) : (' ' | sign << 8);
    // Bytes 2 to 10: the nine digits; bytes 11 to 15: blanks.
    const NineDigits digits = nine_digits(rounded);
    const std::uint64_t low = lead | std::uint64_t{digits.first} << 16 | digits.rest << 24;
    const std::uint64_t high = digits.rest >> 40 | (blanks << 24);
    const uint128 unpointed = static_cast<uint128>(high) << 64 | low;
    const uint128 before = point_masks.before[n];
    const uint128 item = (unpointed & before) | ((unpointed & ~before) << 8) | point_masks.point[n];
    std::memcpy(out, &item, sizeof item);
}

}  // namespace

void render_fixed(char* out, float v, int w, int d) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    if ((bits & ~sign_bit) >= infinity_bits || w > max_fast_width || d < 0 ||
        d > max_fast_decimals || d + 1 > w) {
        render_fixed_plain(out, v, w, d);
        return;
    }
    fixed_fast(out, bits, w, d);
}

namespace {

constexpr int free_fixed_width = 12;
// The bits of positive floats order as their values do.
constexpr std::uint32_t tenth_bits = 0x3DCCCCCDu;    // the float nearest to 0.1
constexpr std::uint32_t billion_bits = 0x4E6E6B28u;  // 10^9

// Every free-form item but the fixed form of nine digits: zero, the fixed
// form whose rounding carries into a tenth digit, the exponent form below
// 0.1, and through the general form the rest. Kept out of the way of the
// common item.
[[gnu::noinline]] void render_free_real_otherwise(char* out, std::uint32_t bits) {
    const std::uint32_t mag = bits & ~sign_bit;
    if (mag == 0 || mag - tenth_bits < billion_bits - tenth_bits) {
        fixed_fast(out, bits, free_fixed_width, mag == 0 ? 8 : 9 - integer_digits.of(mag));
        fill(out + free_fixed_width, free_real_width - free_fixed_width, ' ');
        return;
    }
    const float v = std::bit_cast<float>(bits);
    if (mag >= billion_bits) {  // the infinities and NaN among them
        render_free_real_plain(out, v);
        return;
    }

    // |v| < 0.1: d.ddddddddE-xx. The decimal exponent x has 10^x <= |v| <
    // 10^(x+1), that is 10^8 <= |v| x 10^(8-x) < 10^9. The estimate from the
    // binary exponent, floor(log2 x log10(2)) for the power of two at or
    // below |v|, is x or one less.
    const Binary x = binary(bits);
    const int log2 = (std::bit_width(x.m) - 1) + x.e;
    int exponent = (log2 * 78913) >> 18;  // floor(log2 x log10(2)), arithmetic shift
    constexpr std::uint64_t ten_to_8 = 100000000, ten_to_9 = 1000000000;
    std::uint64_t significant = 0;
    if (const int p = 8 - exponent; p <= max_five_power) {
        // Both at once, with 10^p for the estimate and 10^(p-1) for one
        // more: the one scaled below 10^9 is taken, without a branch.
        const uint128 a = static_cast<uint128>(x.m) * powers_of_five.p[p];
        const uint128 a_less = static_cast<uint128>(x.m) * powers_of_five.p[p - 1];
        const int k = -(x.e + p);
        const bool more = (a >> k) >= ten_to_9;
        significant = static_cast<std::uint64_t>(rounded_shift(more ? a_less : a, more ? k + 1 : k));
        exponent += more ? 1 : 0;
    } else {
        // Set right on the integer part of the scaled value.
        for (;;) {
            const int q = 8 - exponent;
            if (q > max_scale) {
                render_free_real_plain(out, v);
                return;
            }
            uint128 whole = 0;
            bool up = false;
            scale(x, q, whole, up);
            if (whole < ten_to_8) {
                --exponent;
            } else if (whole >= ten_to_9) {
                ++exponent;
            } else {
                significant = static_cast<std::uint64_t>(whole) + (up ? 1 : 0);
                break;
            }
        }
    }
    if (significant == ten_to_9) {  // the rounding carries into the next power
        significant = ten_to_8;
        ++exponent;
    }
    // Two blanks, or a blank and the sign, the first digit, the point, eight
    // digits, E, the exponent's sign and two digits: put together in
    // registers and stored at once.
    const NineDigits digits = nine_digits(significant);
    const std::uint64_t sign = (bits & sign_bit) != 0 ? '-' : ' ';
    const int e = exponent < 0 ? -exponent : exponent;
    const std::uint64_t low = ' ' | sign << 8 | std::uint64_t{digits.first} << 16 |
                              std::uint64_t{'.'} << 24 | digits.rest << 32;
    const std::uint64_t high = digits.rest >> 32 | std::uint64_t{'E'} << 32 |
                               std::uint64_t(exponent < 0 ? '-' : '+') << 40 |
                               std::uint64_t('0' + e / 10) << 48 | std::uint64_t('0' + e % 10) << 56;
    std::memcpy(out, &low, sizeof low);
    std::memcpy(out + 8, &high, sizeof high);
}

}  // namespace

void render_free_real(char* out, float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    const std::uint32_t mag = bits & ~sign_bit;
    if (mag - tenth_bits < billion_bits - tenth_bits) {
        // Nine significant digits: |v| x 10^(9 - n) rounds to 10^8 to 10^9,
        // and to 10^9 only when the rounding carries into a new digit. A
        // float from 0.1 on is normal, and its binary exponent lies between
        // -27 and 6.
        const int n = integer_digits.of(mag);
        const std::uint64_t a = (std::uint64_t{mag & 0x7FFFFFu} | 0x800000u) * integer_digits.nine_digit_scale(mag);
        const int e = static_cast<int>(mag >> 23) - 150;
        std::uint64_t rounded = 0;
        if (e >= 0) {
            rounded = a << e;
        } else {
            rounded = rounded_shift(a, -e);
        }
        if (rounded < 1000000000) {
            free_fixed_nine_digits(out, (bits & sign_bit) != 0, rounded, n);
            return;
        }
    }
    render_free_real_otherwise(out, bits);
}

}  // namespace records
