// The rows of a variable's report and its variance-share file.
//
// Every variable's report opens with three header rows (four in a design
// other than the duplicate one, two samples of two analyses a site: the
// fourth, after the number of sites, names the design) and goes on with the
// classical block (11 rows) and the robust block (14 rows); the results file
// holds every variable's report, each followed by two closing rows, and the
// variable report holds that variable's report alone. The same rows go to
// both files, each to the results file first. The variance-share file gets
// its four records in the middle of the robust block.
//
// The files are taken as records::Channel, so that the tests can hand in any
// channel; in a run they are three different files, since no file is ever
// open twice.
#pragma once

#include <string_view>

#include "analysis/anova.hpp"
#include "records/channel.hpp"
#include "records/greek.hpp"

namespace report {

// --- fixed texts (code page 1253) ------------------------------------------

inline constexpr std::string_view elem = greek::report<"Στοιχείο">;
inline constexpr std::string_view sample = greek::report<"Αριθμός θέσεων με διπλά δείγματα">;
inline constexpr std::string_view cftext = greek::report<"Συντελεστής κάλυψης">;
// Ends the heading of the variance-share file, after ff.
inline constexpr std::string_view e1 = "_RANOVA%\",\"Variance\"";

static_assert(elem.size() == 8 && sample.size() == 32 && cftext.size() == 19 && e1.size() == 20);

// --- rows ----------------------------------------------------------------------

// H1, H2 and H3 to the results file, then H1, H2 and H3 to the variable
// report; in a design other than the duplicate one the design's row
// ("Δείγματα ανά θέση: 3, αναλύσεις ανά δείγμα: 2") after H2 in both. field:
// the variable's 18-character name field, blank-filled, shown as it stands;
// design: its sites (H2) and their samples and analyses; cf: the coverage
// factor.
void write_header_rows(records::Channel& results, records::Channel& variable,
                       std::string_view field, const analysis::Design& design, float cf);

// The classical block: rows 1 and 2 to the results file, then both to the
// variable report; every later row to the results file, then to the variable
// report. cl: the confidence level in percent.
void write_classical_block(records::Channel& results, records::Channel& variable,
                           const analysis::ClassicalFigures& figures, float cl);

// The robust block R1 to R14 in the same manner, with the four records of the
// variance-share file after R7 and before R8. ff: the quoted short name, a
// double-quote character followed by the name field's characters other than
// double quotes and blanks (1 to 19 characters). R13 speaks of the four
// measurements at each site of the duplicate design, or of the design's
// nbatch x nreps. figures.passes and figures.unsettled are not shown.
void write_robust_block(records::Channel& results, records::Channel& variable,
                        records::Channel& shares, const analysis::RobustFigures& figures,
                        const analysis::Design& design, float cl, std::string_view ff);

// C1, an empty record, and C2, 81 asterisks, to the results file.
void write_closing_rows(records::Channel& results);

}  // namespace report
