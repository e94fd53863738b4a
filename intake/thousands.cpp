#include "intake/thousands.hpp"

#include <algorithm>
#include <cstdint>

#include "records/ascii.hpp"

namespace intake::thousands {

namespace {

using records::ascii::is_digit;

constexpr std::size_t shown_bytes = 40;  // of a bad cell's text

bool is_sign(char c) { return c == '+' || c == '-'; }

bool is_exponent_letter(char c) {
    switch (c) {
        case 'E': case 'e': case 'D': case 'd': case 'Q': case 'q': return true;
        default: return false;
    }
}

// Digits grouped by points: 1 to 3 digits not starting with 0, then groups
// of three, each after a point; at least one point.
bool grouped_digits(std::string_view s) {
    const std::size_t first = s.find('.');
    if (first == std::string_view::npos || first == 0 || first > 3 || s[0] == '0') return false;
    for (std::size_t i = 0; i < first; ++i)
        if (!is_digit(s[i])) return false;
    for (std::size_t at = first; at < s.size(); at += 4) {
        if (s[at] != '.' || s.size() - at < 4) return false;
        for (std::size_t k = 1; k <= 3; ++k)
            if (!is_digit(s[at + k])) return false;
    }
    return true;
}

// The number of values that a value of a row stands for: r for a repeat
// count r* or r*v (up to nine digits), else 1.
std::int64_t values_of(std::string_view value) {
    const std::size_t star = value.find('*');
    if (star == std::string_view::npos || star == 0 || star > 9 ||
        !std::all_of(value.begin(), value.begin() + star, is_digit))
        return 1;
    std::int64_t count = 0;
    for (std::size_t k = 0; k < star; ++k) count = count * 10 + (value[k] - '0');
    return std::max<std::int64_t>(count, 1);
}

// A value of a row and where it ends: the bytes up to a blank, a
// semicolon, a slash or the end of the line.
bool ends_value(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ';' || c == '/'; }

}  // namespace

Kind kind_of(std::string_view value) {
    // A repeat count: digits and a star.
    if (const std::size_t star = value.find('*'); star != std::string_view::npos) {
        if (star == 0 || !std::all_of(value.begin(), value.begin() + star, is_digit)) return Kind::other;
        value.remove_prefix(star + 1);
    }
    if (!value.empty() && is_sign(value[0])) value.remove_prefix(1);
    // The mantissa: digits, points and at most one comma, at least one digit.
    std::size_t end = 0;
    int digits = 0, points = 0, commas = 0;
    for (; end < value.size(); ++end) {
        const char c = value[end];
        if (is_digit(c)) ++digits;
        else if (c == '.') ++points;
        else if (c == ',') ++commas;
        else break;
    }
    if (digits == 0 || commas > 1 || (points == 0 && commas == 0)) return Kind::other;
    const std::string_view mantissa = value.substr(0, end);
    // The exponent: a letter and a signed run of digits, or a sign and digits.
    std::string_view exponent = value.substr(end);
    if (!exponent.empty()) {
        if (is_exponent_letter(exponent[0])) exponent.remove_prefix(1);
        else if (!is_sign(exponent[0]) || exponent.size() < 2) return Kind::other;
        if (!exponent.empty() && is_sign(exponent[0])) exponent.remove_prefix(1);
        if (exponent.empty() || !std::all_of(exponent.begin(), exponent.end(), is_digit)) return Kind::other;
    }
    const bool has_exponent = end < value.size();

    if (commas == 1) {
        const std::size_t comma = mantissa.find(',');
        const std::string_view before = mantissa.substr(0, comma);
        if (mantissa.find('.', comma) != std::string_view::npos) return Kind::bad_grouping;
        if (points == 0) return Kind::decimal_comma;
        return grouped_digits(before) ? Kind::grouped : Kind::bad_grouping;
    }
    if (points >= 2) return grouped_digits(mantissa) ? Kind::grouped : Kind::bad_grouping;
    return !has_exponent && grouped_digits(mantissa) ? Kind::ambiguous : Kind::decimal_point;
}

std::string without_separators(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != '.') out += c;
    return out;
}

void Scan::note_column(std::vector<Separated>& columns, std::string_view value, int line, std::int64_t item,
                       std::int64_t count) {
    if (columns.empty()) columns.resize(static_cast<std::size_t>(values_));
    for (std::int64_t k = item; k < std::min<std::int64_t>(item + count, values_); ++k) {
        Separated& column = columns[static_cast<std::size_t>(k)];
        if (column.count++ > 0) continue;
        column.line = line;
        column.text.assign(value.substr(0, shown_bytes));
    }
}

void Scan::note(Cell& cell, std::string_view value, int line, int item) const {
    if (cell.line != 0) return;
    cell.line = line;
    cell.item = item;
    cell.text.assign(value.substr(0, shown_bytes));
}

void Scan::line(std::string_view text, int line) {
    // Values are numbered as the reading of a row numbers them: a semicolon
    // at the start of the row or after another is a null value, a repeat
    // count r* or r*v stands for r values, and a slash ends the row.
    enum { start, after_value, after_separator } state = start;
    std::int64_t item = 0;
    std::size_t at = 0;
    while (at < text.size() && item < values_) {
        const char c = text[at];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
        } else if (c == ';') {
            if (state != after_value) ++item;
            state = after_separator;
            ++at;
        } else if (c == '/') {
            return;
        } else {
            std::size_t end = at;
            while (end < text.size() && !ends_value(text[end])) ++end;
            const std::string_view value = text.substr(at, end - at);
            at = end;
            state = after_value;
            const Kind kind = kind_of(value);
            const int number = static_cast<int>(item + 1);
            const std::int64_t count = values_of(value);
            if (kind == Kind::grouped) note_column(grouped_, value, line, item, count);
            if (kind == Kind::ambiguous) note_column(ambiguous_, value, line, item, count);
            item += count;
            points_ = points_ || value.find('.') != std::string_view::npos;
            decimal_comma_ = decimal_comma_ || holds_decimal_comma(kind, value);
            decimal_point_ = decimal_point_ || kind == Kind::decimal_point;
            if (kind == Kind::bad_grouping) note(first_bad_, value, line, number);
            if (kind == Kind::ambiguous) note(first_ambiguous_, value, line, number);
        }
    }
}

Reading Scan::finish() {
    Reading r;
    r.points = points_;
    // A file that writes its decimals both ways, or neither, does not say
    // what the point of an ambiguous value is.
    r.ambiguous_grouped = decimal_comma_ && !decimal_point_;
    const bool undecided = first_ambiguous_.line != 0 && decimal_comma_ == decimal_point_;
    const Cell* bad = first_bad_.line != 0 ? &first_bad_ : nullptr;
    if (undecided && (bad == nullptr || first_ambiguous_.line < bad->line ||
                      (first_ambiguous_.line == bad->line && first_ambiguous_.item < bad->item)))
        bad = &first_ambiguous_;
    if (bad != nullptr) {
        r.line = bad->line;
        r.item = bad->item;
        r.text = bad->text;
        r.undecided = bad == &first_ambiguous_;
    }
    r.separated = grouped_;
    if (r.ambiguous_grouped && !ambiguous_.empty()) {
        if (r.separated.empty()) r.separated.resize(ambiguous_.size());
        for (std::size_t k = 0; k < ambiguous_.size(); ++k) {
            Separated& column = r.separated[k];
            const Separated& more = ambiguous_[k];
            if (more.count == 0) continue;
            // The first in file order: lines only hold one value of a column.
            if (column.count == 0 || more.line < column.line) {
                column.line = more.line;
                column.text = more.text;
            }
            column.count += more.count;
        }
    }
    return r;
}

}  // namespace intake::thousands
