// The cells of a data file as the user knows them: a data row that cannot be
// read is named on the console by its line, its column and the text found
// there, with what to do about it, before the run ends; and the names of the
// variables are shown on the console in its code page.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "intake/data_file.hpp"
#include "intake/spreadsheet.hpp"
#include "records/channel.hpp"

namespace intake {

// What the user is told to do about a bad cell.
enum class CellAdvice {
    value,        // a text in a variable's cell: a number, the laboratory's substitute, or empty
    site_number,  // a text in the site-number cell: the site's number
    short_row,    // the row ends before its last column
    grouping,     // a number written with thousands separators that cannot be read for sure
};

struct BadCell {
    int line;               // the data file's line, the header being line 1
    int column;             // 1 to ncol a variable's column, ncol + 1 the site-number column
    std::string_view text;  // the cell's text, code page 1253 (none for a short row)
    CellAdvice advice;
};

// Shows the bad cell on the console: the verdict that the file has the
// wrong shape, the line, the column (its number, and the variable's name or
// the site-number column), the text found, what to do, and that the run
// stops (after the hints, each a line of its own where it is not empty),
// noted as a stop at the cell (data_stop). Then the run ends through the
// run-time error ending, reading data, with the given message on the error
// stream.
[[noreturn]] void report_bad_cell(const Header& header, int ncol, const BadCell& cell,
                                  const records::Channel& data, std::string_view message,
                                  std::initializer_list<std::string_view> hints = {},
                                  const records::Where& where = records::Where::current());

// The same for a row of nothing but blanks and separators (empty included)
// among the data rows, which would shift every row after it: a stop at its
// line.
[[noreturn]] void report_blank_row(int line, const records::Channel& data, std::string_view message,
                                   const records::Where& where = records::Where::current());

// The text of field `field` (1-based) of line `line` of the data file as it
// stands on disk, read afresh from the file's start as its text (reading's
// form, SpreadsheetReading::read_text): the fields of a semicolon file (a
// file of quoted fields too) separated by semicolons, those of a comma file
// by commas and semicolons; blanks at either end dropped; in a file whose
// header is UTF-8, turned into code page 1253. Empty when there is no such
// field. The file is left read through its text at no particular place: for
// the end of a run only.
std::string cell_as_written(records::File& data, SpreadsheetReading& reading, int line, int field,
                            const records::Where& where = records::Where::current());

// A variable's name for the console: its name field (the first 18
// characters of its header field, code page 1253) without trailing blanks,
// in code page 737; a character that code page lacks, and a control
// character, shows as '?'.
std::string console_name(std::string_view field);

// Code page 1253 text for the console, in its code page as console_name
// shows a name.
std::string console_text(std::string_view cp1253);

}  // namespace intake
