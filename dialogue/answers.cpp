#include "dialogue/answers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "records/ascii.hpp"
#include "records/numbers.hpp"

namespace dialogue {

namespace {

using records::ascii::is_digit;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// What ends a value in free-form reading: a blank, a comma, a semicolon or
// a slash; at the confidence prompt a percent sign too.
bool ends_value(char c, bool percent) {
    return is_blank(c) || c == ',' || c == ';' || c == '/' || (percent && c == '%');
}

// Whether the value taken so far is an optional sign and digits, after a
// repeat count if any: a comma and a digit after it make it a number with a
// decimal comma.
bool whole_digits(std::string_view taken) {
    const std::size_t star = taken.find('*');
    if (star != std::string_view::npos) taken.remove_prefix(star + 1);
    if (!taken.empty() && (taken.front() == '+' || taken.front() == '-')) taken.remove_prefix(1);
    if (taken.empty()) return false;
    for (const char c : taken)
        if (!is_digit(c)) return false;
    return true;
}

constexpr long max_repeat = 200000000;

// The line's first value, as free-form reading takes it; false for a null
// value or a text.
bool first_value(std::string_view line, bool percent, float& value) {
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    std::string text;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ',' && i + 1 < line.size() && is_digit(line[i + 1]) && whole_digits(text)) {
            text += '.';
            continue;
        }
        if (ends_value(c, percent)) break;
        text += c;
    }
    // A repeat count r*v: the value v; r* alone is r null values.
    std::string_view number = text;
    if (const std::size_t star = number.find('*'); star != std::string_view::npos) {
        const std::string_view count = number.substr(0, star);
        long repeat = 0;
        for (const char c : count) {
            if (!is_digit(c)) return false;
            repeat = std::min(repeat * 10 + (c - '0'), max_repeat + 1);
        }
        if (repeat == 0 || repeat > max_repeat) return false;
        number.remove_prefix(star + 1);
    }
    return !number.empty() && records::read_number(number, value) == records::NumberError::none;
}

Answer answer(std::string_view line, bool percent, bool (*in_range)(float)) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return {};
    float value = 0;
    if (!first_value(line, percent, value) || !in_range(value)) return {Answer::Kind::mistake};
    return {Answer::Kind::value, value};
}

}  // namespace

Answer coverage_factor(std::string_view line) {
    return answer(line, false, [](float k) { return k > 0 && std::isfinite(k); });
}

Answer confidence_level(std::string_view line) {
    return answer(line, true, [](float p) { return p > 0 && p < 100; });
}

}  // namespace dialogue
