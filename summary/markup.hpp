// The bytes of the results page: UTF-8 text with CR LF line ends, names from
// their code pages, escaped for HTML, and numbers as the reports write them.
#pragma once

#include <string>
#include <string_view>

#include "records/channel.hpp"

namespace summary {

// Room for every number render_number writes.
inline constexpr int number_capacity = 64;

// Writes into out the number that a report's fixed field of `decimals`
// decimals (0 to 9) shows for v, without the field's leading blanks and never
// as asterisks: a value too wide for the report's field is written whole.
// NaN and the infinities as the reports write them. Returns the length.
int render_number(char* out, float v, int decimals);

// Writes a length or a coordinate (0 or more, below 10^9) rounded to two
// decimals, without trailing zeros after the point. Returns the length.
int render_pixels(char* out, double x);

// Writes a coordinate (0 or more, below 10^9) rounded to a tenth, without a
// trailing ".0": the same text as render_decimal of the tenths at exponent
// -1, for the many marks of a chart. Returns the length (at most 11).
int render_tenths(char* out, double x);

// The decimal form of n x 10^exponent (n >= 0), without trailing zeros after
// the point. Returns the length; out must hold 48 bytes.
int render_decimal(char* out, long long n, int exponent);

// Writes a page into a channel, through the channel's own buffer.
class Out {
public:
    explicit Out(records::Channel& to, const records::Where& where = records::Where::current())
        : to_(to), where_(where) {}

    void raw(std::string_view bytes) { to_.put(bytes, where_); }
    void raw(char c) { to_.put(c, where_); }
    // Room for n bytes (a few dozen) to be filled, then the bytes filled.
    char* room(std::size_t n) { return to_.reserve(n, where_); }
    void commit(std::size_t n) { to_.commit(n); }
    // Text whose line feeds become CR LF.
    void lines(std::string_view text);
    void end_line() { raw("\r\n"); }
    void number(float v, int decimals);
    // A figure by the page's rounding rule (rounding.hpp).
    void figure(float v, int digits);
    void pixels(double x);
    // A coordinate to a tenth of a pixel (render_tenths).
    void tenths(double x);
    void integer(long long n);

    // Text in UTF-8 with &, <, >, " and ' escaped, for element content and
    // attribute values.
    void escaped(std::string_view utf8);
    // The same for bytes of code page 1253 (a variable's name) and for
    // characters (the data file's name). A byte that code page 1253 leaves
    // undefined becomes U+FFFD; a control character (0x00 to 0x1F, 0x7F),
    // which a page cannot hold as text, its visible picture (U+2400 to
    // U+241F, U+2421).
    void escaped_cp1253(std::string_view bytes);
    void escaped(std::u32string_view characters);

private:
    void code_point(char32_t cp);

    records::Channel& to_;
    records::Where where_;
    std::string utf8_;  // a character's bytes
};

}  // namespace summary
