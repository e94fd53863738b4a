// The data file: its header line, its row count, the measurement tables
// loaded from its rows, and the console verdicts on its shape.
#pragma once

#include <span>

#include "records/channel.hpp"

namespace intake {

inline constexpr int nd = 2000;   // sites the measurement tables hold
inline constexpr int md = 500;    // numbers per data row: variables and the site number
inline constexpr int header_width = 10501;  // characters of the header line examined
inline constexpr int max_commas = 501;      // comma positions recorded

// a(i,j,k), number j of row k of site i (all 1-based), is table[j-1][i-1][k-1]:
// one variable's values lie together, in the order the work files take them.
using MeasurementTable = float[md][nd][4];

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

// Reads the header line into af (without recording comma positions).
HeaderCommas read_header_commas(records::Channel& data, char (&af)[header_width]);

// Reads the header line into header.af and records its comma positions.
void read_header(records::Channel& data, Header& header);

// Counts the rows after the header up to the end of the file.
int count_rows(records::Channel& data);

// Refuses a data file that the tables cannot hold: a comma beyond the
// examined characters of the header (its variable would be lost and a
// variable's column taken for the site number), a header without a comma,
// more than md - 1 variables, more than nd sites. The refusal is a console
// message block, a pause for Enter and the end of the run with status
// refused_status; nothing has been written to any file.
inline constexpr int refused_status = 1;
void refuse_beyond_limits(HeaderCommas commas, int isam);

// The row-count check: a count that is not a multiple of 4 ends the run in
// an orderly stop after its message block and a pause.
void check_row_count(int isam);

// Reads the nsample * 4 data rows into a and their natural logarithms into
// aln, checks the site numbers (an orderly stop at the first site whose four
// rows disagree) and reports the counts.
void reade(records::Channel& data, MeasurementTable& a, MeasurementTable& aln, int nsample,
           int ncol);

// The pause: waits until the user ends a line with Enter.
void pause_for_enter();

// Whether the verdict blocks end with the call to press Enter and the pause
// (the dialogue, the default), or without them (a data file named on the
// command line, which nobody may be watching).
void set_pauses(bool on);

}  // namespace intake
