/*
 * Writes the results page's bytes. Free functions render numbers into caller buffers, and Out
 * passes text, numbers and escaped names to a records::Channel together with the Where fixed at
 * construction. Every character path ends in code_point, which applies entities, replaces control
 * characters with visible pictures and encodes the rest as UTF-8.
 */
#include "summary/markup.hpp"

#include <cstdint>
#include <cstring>

#include "records/greek.hpp"
#include "records/render.hpp"
#include "summary/rounding.hpp"

namespace summary {

int render_number(char* out, float v, int decimals) {
    // A field of 20 takes the fast rendering and holds nearly every figure;
    // a float needs at most 39 integer digits, a sign and the point, which
    // a field of 60 holds at any of these decimals.
    constexpr int usual = 20, widest = 60;
    // Checks the arithmetic above: a sign, 39 digits, a point and 9 decimals make 50, within 60,
    // and 60 fits a caller's number_capacity buffer.
    static_assert(widest <= number_capacity && 1 + 39 + 1 + 9 <= widest);
    char field[widest];
    int w = usual;
    records::render_fixed(field, v, w, decimals);
    // A field whose first character is '*' did not hold the number, so it is rendered again in the
    // wide field.
    if (field[0] == '*') {
        w = widest;
        records::render_fixed(field, v, w, decimals);
    }
    int start = 0;
    while (start < w && field[start] == ' ') ++start;
    std::memcpy(out, field + start, static_cast<std::size_t>(w - start));
    return w - start;
}

int render_decimal(char* out, long long n, int exponent) {
    char digits[24];
    int count = 0;
    // Digits are collected least significant first; the do-while makes n = 0 give one '0'.
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    int len = 0;
    if (exponent >= 0) {
        while (count > 0) out[len++] = digits[--count];
        // Zero stays "0" instead of gaining the exponent's zeros.
        if (!(len == 1 && out[0] == '0'))
            for (int k = 0; k < exponent; ++k) out[len++] = '0';
        return len;
    }
    const int decimals = -exponent;
    // The integer part, then the decimals, padded with zeros in front.
    if (count <= decimals) {
        out[len++] = '0';
    } else {
        while (count > decimals) out[len++] = digits[--count];
    }
    out[len++] = '.';
    // For n 5 at exponent -3, this writes "0.", then two padding zeros, then "5", giving "0.005";
    // n 1200 at -2 gives "12.00", trimmed to "12".
    for (int k = decimals; k > count; --k) out[len++] = '0';
    while (count > 0) out[len++] = digits[--count];
    while (out[len - 1] == '0') --len;
    if (out[len - 1] == '.') --len;
    return len;
}

int render_pixels(char* out, double x) {
    // Adding 0.5 before truncating rounds halves up for x at or above 0: 3.456 gives 346
    // hundredths, written "3.46".
    const auto hundredths = static_cast<long long>(x * 100 + 0.5);
    return render_decimal(out, hundredths, -2);
}

int render_tenths(char* out, double x) {
    // The digits of the whole part two at a time, from the end.
    static constexpr char pairs[] =
        "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
        "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
    const auto tenths = static_cast<unsigned long long>(x * 10 + 0.5);
    const auto tenth = static_cast<unsigned>(tenths % 10);
    auto whole = static_cast<std::uint32_t>(tenths / 10);
    char digits[12];
    char* end = digits + sizeof digits;
    char* p = end;
    // For x 1234.5 there are 12345 tenths, so tenth is 5 and whole is 1234; pair 34 is written
    // here, then whole 12 by the branch below, giving "1234.5".
    while (whole >= 100) {
        const std::uint32_t pair = whole % 100;
        whole /= 100;
        *--p = pairs[2 * pair + 1];
        *--p = pairs[2 * pair];
    }
    if (whole >= 10) {
        *--p = pairs[2 * whole + 1];
        *--p = pairs[2 * whole];
    } else {
        *--p = static_cast<char>('0' + whole);
    }
    const auto len = static_cast<int>(end - p);
    std::memcpy(out, p, static_cast<std::size_t>(len));
    // A zero tenth adds no ".0", which matches render_decimal's trimming.
    if (tenth == 0) return len;
    out[len] = '.';
    out[len + 1] = static_cast<char>('0' + tenth);
    return len + 2;
}

void Out::lines(std::string_view text) {
    // Each line feed becomes CR LF; text after the last one is written without a line end.
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;) {
        raw(text.substr(0, lf));
        end_line();
        text.remove_prefix(lf + 1);
    }
    raw(text);
}

void Out::number(float v, int decimals) {
    char text[number_capacity];
    raw(std::string_view(text, static_cast<std::size_t>(render_number(text, v, decimals))));
}

void Out::figure(float v, int digits) {
    char text[page_number_capacity];
    raw(std::string_view(text, static_cast<std::size_t>(page_number(text, v, digits))));
}

void Out::pixels(double x) {
    char text[48];
    raw(std::string_view(text, static_cast<std::size_t>(render_pixels(text, x))));
}

void Out::tenths(double x) {
    char text[24];
    raw(std::string_view(text, static_cast<std::size_t>(render_tenths(text, x))));
}

void Out::integer(long long n) {
    char text[48];
    // The sign is written apart, so render_decimal sees only a nonnegative n.
    if (n < 0) {
        raw('-');
        n = -n;
    }
    raw(std::string_view(text, static_cast<std::size_t>(render_decimal(text, n, 0))));
}

namespace {

// The entity of a character that text and attribute values of a page cannot
// hold as it stands; empty for every other character.
std::string_view entity(char32_t c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&#39;";
        default: return {};
    }
}

}  // namespace

void Out::code_point(char32_t cp) {
    if (const std::string_view e = entity(cp); !e.empty()) {
        raw(e);
        return;
    }
    // A tab (0x09) becomes U+2409. Entities are checked first, so none of the five escaped
    // characters reaches this step.
    if (cp < 0x20) cp += 0x2400;
    else if (cp == 0x7F) cp = 0x2421;
    if (cp < 0x80) {
        raw(static_cast<char>(cp));
        return;
    }
    // One member string is reused for every character's bytes.
    std::string& bytes = utf8_;
    bytes.clear();
    greek::append_utf8(cp, bytes);
    raw(bytes);
}

void Out::escaped(std::string_view utf8) {
    for (const char c : utf8) {
        // Works byte by byte: every byte of a multibyte UTF-8 sequence is 0x80 or above, has no
        // entity and passes through unchanged.
        const std::string_view e = entity(static_cast<unsigned char>(c));
        if (e.empty())
            raw(c);
        else
            raw(e);
    }
}

void Out::escaped_cp1253(std::string_view bytes) {
    // Each byte is decoded to its character first, so it gets the same entity, control-picture and
    // UTF-8 handling as the characters of a u32 name.
    for (const char c : bytes) code_point(greek::cp1253_character(static_cast<unsigned char>(c)));
}

void Out::escaped(std::u32string_view characters) {
    for (const char32_t c : characters) code_point(c);
}

}  // namespace summary
