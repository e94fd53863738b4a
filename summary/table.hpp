// The results table for spreadsheets, resultsX.csv: one row per analysed
// variable with every figure of its row on the results page, written as a
// spreadsheet with Greek regional settings opens it by a double click:
// UTF-8 with the byte-order mark, semicolons between the fields, decimal
// commas, CR LF line ends and a header row.
//
// A name holding a semicolon, a double quote or a control character is
// quoted, its double quotes doubled; a name that starts with =, +, -, @ or
// a tab gets a ' in front, so that no spreadsheet takes it for a formula. A
// value that is not a number is NaN, inf or -inf; a figure that does not
// exist (an interval or k_nu that cannot be formed) is an empty field.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "records/channel.hpp"
#include "summary/figures.hpp"

namespace summary {

// A number as the table writes it: as the page shows it (the same decimals),
// with a decimal comma; NaN, inf or -inf.
std::string table_number(float v, int decimals);

// A name field (code page 1253, trailing blanks dropped) as a field of the
// table.
std::string table_name_field(std::string_view cp1253);
// The same for a name's characters.
std::string table_name_field(std::u32string_view name);

// The table of rows: nsample the run's sites, cf and cl its coverage factor
// and confidence level.
void write_table(records::Channel& to, std::span<const Row> rows, int nsample, float cf, float cl);

}  // namespace summary
