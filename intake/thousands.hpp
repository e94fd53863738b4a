// Thousands separators in the data rows of a semicolon file. A spreadsheet
// with Greek regional settings writes a cell formatted with the thousands
// separator as 1.012 (one thousand and twelve) or 1.234,5: its decimal mark
// is the comma and its thousands separator the point. A value of such a file
// (a field of a data row, between semicolons, blanks and line ends, as the
// reading of the rows takes it) is read thus:
//
// - A value holding a comma has a decimal comma, and the points before it
//   must group the digits in threes: a first group of 1 to 3 digits not
//   starting with 0, then groups of three (1.234,5 is 1234.5). A point after
//   the comma, or points that group otherwise, make it a bad cell.
// - A value with two or more points and no comma (12.345.678) must be
//   grouped in the same way, else it is a bad cell.
// - A value with one point and no comma, no exponent, a first group of 1 to
//   3 digits not starting with 0 and exactly three digits after the point
//   (1.012) is ambiguous: grouped if some value of the file holds a decimal
//   comma and none has a point that cannot be grouping (12.5, 0.125,
//   1.2345), a decimal point if it is the other way round, and a bad cell
//   where the file tells neither, or writes its decimals both ways.
// - Every other value, a text included, reads as it did before: its commas
//   become points.
//
// Only the values that the reading takes count: the first `values` of each
// row (the variables and the site number), up to a slash that ends the row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace intake::thousands {

enum class Kind {
    other,          // a text, or a number without a point or a comma
    decimal_comma,  // a comma and no point: 12,5
    grouped,        // validly grouped points: 1.234,5 12.345.678
    bad_grouping,   // points that do not group: 1.23,4 0.123,5 1,5.0 12.34.5
    ambiguous,      // 1.012
    decimal_point,  // one point that cannot be grouping: 12.5 0.125 1.2345 1.5E3
};

// The kind of one value of a semicolon file as the file has it (its commas
// not yet points). A repeat count r* before the number is no part of it.
Kind kind_of(std::string_view value);

// Whether a value holds a comma that is its decimal mark.
inline bool holds_decimal_comma(Kind kind, std::string_view value) {
    return kind == Kind::decimal_comma ||
           ((kind == Kind::grouped || kind == Kind::bad_grouping) &&
            value.find(',') != std::string_view::npos);
}

// The values of one column of the rows (the first value of each row, the
// second, ...) read with thousands separators: how many, and the first of
// them in file order.
struct Separated {
    int count = 0;
    int line = 0;      // the line of the file of the first (0: none)
    std::string text;  // its text as the file has it, cut to 40 bytes
};

// The text that a value read with thousands separators is read as: without
// its points.
std::string without_separators(std::string_view text);

// What the whole file says of its points.
struct Reading {
    bool points = false;         // some value of the data rows holds a point
    bool ambiguous_grouped = false;  // an ambiguous value's point groups
    // The first bad cell, in file order, if any: line 0 when there is none.
    int line = 0;                // the line of the file (the header is line 1)
    int item = 0;                // the value of its row, 1 for the first
    std::string text;            // the value as the file has it, cut to 40 bytes
    bool undecided = false;      // an ambiguous value that nothing decides,
                                 // rather than points that do not group
    // Per value of a row, from the first: those read with thousands
    // separators (empty when there are none).
    std::vector<Separated> separated;
};

// Reads the data rows of a semicolon file, line by line in file order, and
// gathers what decides its points. values: the values a row is read for.
class Scan {
public:
    explicit Scan(int values) : values_(values) {}

    // Whether a line of the data rows can tell anything: one with a point,
    // or with a comma while no decimal comma has been seen. The others need
    // not be handed to line().
    bool needs(std::string_view text) const {
        return text.find('.') != std::string_view::npos ||
               (!decimal_comma_ && text.find(',') != std::string_view::npos);
    }
    // One line of the data rows (without its line feed): line is its number
    // in the file.
    void line(std::string_view text, int line);
    // Every line has been seen.
    Reading finish();

private:
    struct Cell {
        int line = 0, item = 0;
        std::string text;
    };
    void note(Cell& cell, std::string_view value, int line, int item) const;
    // A grouped or an ambiguous value of `count` values from value `item` on.
    void note_column(std::vector<Separated>& columns, std::string_view value, int line, std::int64_t item,
                     std::int64_t count);

    int values_;
    bool points_ = false, decimal_comma_ = false, decimal_point_ = false;
    Cell first_bad_, first_ambiguous_;
    std::vector<Separated> grouped_, ambiguous_;  // per value of a row, once one is met
};

// Whether a value grouped by points loses them: its own kind, and for an
// ambiguous one the file's decision.
inline bool loses_points(Kind kind, bool ambiguous_grouped) {
    return kind == Kind::grouped || (kind == Kind::ambiguous && ambiguous_grouped);
}

}  // namespace intake::thousands
