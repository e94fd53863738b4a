// The results table for spreadsheets, resultsX.csv: one row per analysed
// variable with every figure of its row on the results page, at the full
// precision of the reports, written as a spreadsheet with Greek regional
// settings opens it by a double click: UTF-8 with the byte-order mark,
// semicolons between the fields, decimal commas, CR LF line ends and a
// header row.
//
// Every number is a number for the spreadsheet (the sites as integers, the
// figures with decimal commas); a value that is not a number is NaN, inf or
// -inf, and a figure that does not exist (an interval or k_nu that cannot be
// formed) is an empty field. Every text stays text: a text that a
// spreadsheet would read as a formula, a number, a date, a time or a truth
// value gets a ' in front (kept_as_text), and a text holding a semicolon, a
// double quote or a control character is quoted, its double quotes doubled.
//
// The columns are those of `columns` in table.cpp, in that order. A column
// keeps its place and name for good; a new one is appended at the end.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "records/channel.hpp"
#include "fitness/fitness.hpp"
#include "summary/figures.hpp"

namespace summary {

// A number as the table writes it: with the decimals of the reports' field,
// and a decimal comma; NaN, inf or -inf.
std::string table_number(float v, int decimals);

// Whether a spreadsheet would read a text cell as something other than
// text, with the Greek or the English regional settings and numbers of
// every kind recognised: a formula (a text starting with =, +, -, @ or a
// tab), a truth value (TRUE, FALSE, ΑΛΗΘΕΣ, ΨΕΥΔΕΣ in any letter case), or a
// text holding a digit and, blanks aside, nothing but digits, the signs
// . , : / - + ( ) % $ € £ ¥ and the words of numbers, dates and times: the
// months and the days of the week in English and Greek, whole or shortened,
// AM and PM (ΠΜ, ΜΜ), an exponent E after a digit or a point and before a
// digit or a sign, and the T between the date and the time. Such a text is
// written with a ' in front.
bool read_as_value(std::u32string_view text);

// A text (UTF-8) as a field of the table: guarded and quoted as above.
std::string table_text_field(std::string_view utf8);

// A name field (code page 1253, trailing blanks dropped) as a field of the
// table.
std::string table_name_field(std::string_view cp1253);
// The same for a name's characters.
std::string table_name_field(std::u32string_view name);

// The table of rows: nsample the run's sites, cf and cl its coverage factor
// and confidence level. A design other than the duplicate one adds two
// columns after the first 39, its samples a site and analyses a sample; the
// fitness for purpose's columns follow (with costs, the cheapest splits of
// each row: fitness/).
void write_table(records::Channel& to, std::span<const Row> rows, int nsample, float cf, float cl,
                 RunDesign design = {}, const fitness::Costs& costs = {});

}  // namespace summary
