// The data file: its header line, its row count, the measurement tables
// loaded from its rows, and the console verdicts on its shape.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intake/site_rows.hpp"
#include "intake/spreadsheet.hpp"
#include "records/channel.hpp"

namespace intake {

inline constexpr int nd = 2000;   // sites the measurement tables hold
inline constexpr int md = 500;    // numbers per data row: variables and the site number
inline constexpr int header_width = 10501;  // characters of the header line examined
inline constexpr int max_commas = 501;      // comma positions recorded
// Values of one variable the tables hold: four rows of each of nd sites, or
// fewer sites of more rows (nsample x rows a site, SiteRows).
inline constexpr int max_values = 4 * nd;

// a(i,j,k), number j of row k of site i (all 1-based), is
// table[j-1][(i-1) * rows + k-1] for the site's rows: one variable's values
// lie together, in the order the work files take them.
using MeasurementTable = float[md][max_values];

// The header line as read, with the positions of its commas.
struct Header {
    char af[header_width];
    int ikoma[max_commas];  // 1-based positions of the commas, increasing
    int npi;                // commas recorded
};

// The commas of a header line: how many among its examined characters, and
// whether any lies beyond them.
struct HeaderCommas {
    int within;
    bool beyond;
};

// Where a run stopped on the form of its data file: every stop of the
// intake on the file's form (a verdict block that ends the run) notes it
// before the run ends, so that a run named on the command line can tell it
// on its line of the command line's summary. A cell is its line (the header
// being line 1) and its column (1 to ncol a variable's, ncol + 1 the site
// number's); a line alone is a row as a whole; a site is its position among
// the sites (1 for the first four data rows); the file as a whole has no
// place (the row count).
struct DataStop {
    enum class Place : unsigned char { none, file, line, cell, site };
    Place place = Place::none;
    int line = 0, column = 0, site = 0;

    static DataStop file() { return {Place::file}; }
    static DataStop at_line(int line) { return {Place::line, line}; }
    static DataStop at_cell(int line, int column) { return {Place::cell, line, column}; }
    static DataStop at_site(int site) { return {Place::site, 0, 0, site}; }
};

// The stop noted by the run so far (place none: no stop on the file's form).
const DataStop& data_stop();
void note_data_stop(const DataStop& stop);

// Reads the header line into af (without recording comma positions).
HeaderCommas read_header_commas(records::Channel& data, char (&af)[header_width]);

// Reads the header line into header.af and records its comma positions.
void read_header(records::Channel& data, Header& header);

// Counts the rows after the header up to the last one that holds anything
// but blanks, commas and semicolons: the rows of nothing but separators that
// spreadsheets leave below a table, empty lines among them, are no data rows.
// Such a row before a data row, which would shift every row after it, is
// named on the console (cells.hpp) and ends the run.
int count_rows(records::Channel& data);

// Refuses a workbook (encoding.hpp) in place of a data file, on its first
// bytes as the file holds them (data just opened): a message block that
// says how to save it as CSV, a pause for Enter and an orderly stop; nothing
// has been written to any file.
void refuse_workbook(records::File& data);

// Refuses a data file that the tables cannot hold: a comma beyond the
// examined characters of the header (its variable would be lost and a
// variable's column taken for the site number), a header without a comma,
// more than md - 1 variables, more than nd sites, more than max_values values
// of a variable (isam rows of site). The refusal is a console message block,
// a pause for Enter and the end of the run with status refused_status;
// nothing has been written to any file.
inline constexpr int refused_status = 1;
void refuse_beyond_limits(HeaderCommas commas, int isam, SiteRows site);

// The row-count check: a count that is not a multiple of the rows of a site
// ends the run in an orderly stop after its message block and a pause. In
// the duplicate design a file whose site numbers run in groups of another
// size that a larger design has gets a line naming the designs to start the
// program with (site_rows_hint); failing that, a count that is a multiple
// of 3 gets a line on the staggered design, which keeps four rows a site.
// data: the data file, read through reading as the comma file it stands
// for; it is read again for the hint, and the run stops.
void check_row_count(records::File& data, SpreadsheetReading& reading, int isam, SiteRows site);

// The constant number of rows of the sites of a data file: the length of
// every run of equal site numbers (an empty site number on a later row of a
// run, as merged cells leave it, continues the run), where all runs are of
// one length; 0 where they are not, where a row cannot be read, or where a
// run starts with an empty site number. Reads the file from its start
// through reading as the comma file its form stands for; a comma file whose
// number of rows is that of no larger design (site_rows_hint) is read the
// spreadsheet way too (reade), whose number counts where it is a design's.
// The file is left read to no particular place.
int rows_of_every_site(records::File& data, SpreadsheetReading& reading);

// The line that names the larger designs whose sites have `rows` rows, in
// the limits of the command line (2 to 10 samples, 2 to 5 analyses), most
// samples first: to start the program from the command line with their
// options (the dialogue), or to try again with them (a run named on the
// command line). Empty where no design has that many rows, or it is 4.
std::string site_rows_hint(int rows, bool command_line);

// Whether the hints speak to a run named on the command line (the default:
// the dialogue).
void set_command_line_hints(bool on);

// The values that the data rows leave empty: a null value (an empty field,
// or the nulls of a repeat count) in a variable's column is a missing value,
// not a zero. Column j is 0-based; column ncol holds the site numbers.
struct MissingValues {
    static constexpr int words = max_values / 64;
    bool any[md];               // column j has a null value
    // of such a column, bit r of word r / 64 of its null values (r as in
    // the measurement table: site x rows + row, from 0)
    std::uint64_t nulls[md][words];
    int complete[md];           // of such a variable, its sites with all their values
    int staggered[md];          // of such a variable in the duplicate design, its sites with three values

    // Of a column with a null value, the rows of site i (from 0) with one:
    // bit k for row k + 1; a site has at most 64 rows.
    std::uint64_t site_nulls(int j, int i, int rows) const;

    bool lost_sites(int j) const { return any[j]; }
    // Whether such a variable is analysed in the staggered design: over its
    // sites with three values and its complete ones, when the former are
    // more; else in the balanced design over its complete sites.
    bool staggered_design(int j) const { return staggered[j] > complete[j]; }
    // The sites such a variable is analysed on, if at least min_complete_sites.
    int analysed_sites(int j) const { return staggered_design(j) ? staggered[j] + complete[j] : complete[j]; }
};

// The shape of the data file that reade read.
struct Shape {
    int nsample;
    int ncol;
};

// Reads the nsample x site.rows() data rows into a and their natural
// logarithms into aln, with the missing values in missing (their entries in a
// stay zero, those in aln are not set). A row that cannot be read, or that
// holds nothing but separators, is named on the console (cells.hpp) and ends
// the run. Checks the site numbers: a site's later rows may leave the number
// empty (merged cells) and take that of its first row; a site whose first
// row has no number, or whose rows disagree, ends the run in an orderly stop,
// at the first such site (in the duplicate design with the line of
// site_rows_hint where there is one). data is read through reading as the comma file that its
// form stands for (spreadsheet.hpp), positioned after the header line that
// header holds.
//
// A comma file whose reading would stop at a cell or at the site numbers is
// then read the spreadsheet way, as a spreadsheet saves "CSV" with commas:
// quoted fields (fields.hpp), the last column the site-number column even
// without a comma after its name, every cell read as a semicolon file's. If
// that reads the whole file, it is read so (header, reading and the tables
// then hold that reading, and the shape returned is its own); if not, the
// run stops as the first reading would, with a line more on how the first
// line must end.
//
// Then reports the counts (and a design other than the duplicate one),
// says that the file was read the spreadsheet way where it was, names each
// variable with values read with thousands separators, and each that lost
// sites to missing values, and each that is left with fewer than two
// complete sites and is not analysed. In a design other than the duplicate
// one a site with a missing value is not complete, and there is no
// staggered design.
Shape reade(records::File& data, SpreadsheetReading& reading, Header& header, MeasurementTable& a,
            MeasurementTable& aln, int nsample, int ncol, MissingValues& missing, SiteRows site);

// The name fields of the variables 1 to ncol as the data file writes them,
// where its header line is read as UTF-8 (spreadsheet.hpp): the characters
// of each header field, up to the 18 of a name field, the code page 1253
// form of each of which is that field's byte; empty where the header is
// code page 1253. data is left read through its text at no particular place.
std::vector<std::u32string> names_as_written(records::File& data, SpreadsheetReading& reading, int ncol);

// Whether a variable that lost sites to missing values has enough sites to
// be analysed (MissingValues::analysed_sites): at least two.
inline constexpr int min_complete_sites = 2;

// The pause: waits until the user ends a line with Enter.
void pause_for_enter();

// Whether the verdict blocks end with the call to press Enter and the pause
// (the dialogue, the default), or without them (a data file named on the
// command line, which nobody may be watching).
void set_pauses(bool on);

// A line that the success block of a data file with a variable shows before
// its close (the empty record and the call to press Enter): where a user
// watches the dialogue on a terminal, the results page that the run is
// about to write. Empty: none.
void set_line_before_pause(std::string_view line);

}  // namespace intake
