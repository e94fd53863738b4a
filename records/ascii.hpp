// The ASCII digits, and the letter case of the Latin letters A to Z only:
// the program's own words ("Inf", "NaN", "results", "Au") are matched
// ignoring it, whatever code page the other bytes belong to.
#pragma once

#include <cstddef>
#include <string_view>

namespace records::ascii {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace records::ascii
