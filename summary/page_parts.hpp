// The parts of the results page, each in a file of its own:
//
//   page_style.cpp       the style sheet, for the screen and for print (A4)
//   page_summary.cpp     the summary of the first screen, one row per variable
//   page_charts.cpp      the charts: the shares of the total variance and the
//                        three expanded relative uncertainties
//   page_legend.cpp      what each figure means, and the marks (their labels,
//                        used by both tables, and their explanations)
//   page_full_table.cpp  every figure of every variable, in a box of its own
//   page_script.cpp      the script: the page's number rule and the sorting
//   page_fitness.cpp     fitness for purpose: the panel of targets and costs,
//                        the verdicts and the cheapest split, and their script
//
// page.cpp writes the frame around them (the heading with the run, the list
// of variables not analysed, the list of numbered files) and calls the parts
// in the page's order. A part reads the run through View and writes through
// Out with the shared pieces below; it needs nothing from another part. A
// new part is a new file with its function declared here and called from
// Page::write.
#pragma once

#include <span>
#include <string_view>

#include "fitness/fitness.hpp"
#include "summary/figures.hpp"
#include "summary/markup.hpp"

namespace summary {

// The run as the parts see it.
struct View {
    std::u32string_view data_file;
    int nsample;  // the sites of the data file
    float cf, cl;
    int resamples;
    RunDesign design;           // samples a site and analyses a sample
    std::span<const Row> rows;  // the analysed variables, in the data file's order
    Scale scale;                // the common scale of the uncertainty charts
    bool any_lost_sites;        // a variable was analysed on fewer sites than the file has
    bool any_staggered;         // a variable was analysed in the staggered design
    bool any_thousands;         // values of a variable were read with thousands separators
    const fitness::Settings& fitness;  // the targets and costs of the run
};

void write_style(Out& out);
void write_summary(Out& out, const View& view);
void write_charts(Out& out, const View& view);
void write_legend(Out& out, const View& view);
void write_full_table(Out& out, const View& view);
void write_script(Out& out);
void write_fitness_panel(Out& out, const View& view);
void write_fitness(Out& out, const View& view);
void write_fitness_script(Out& out);

// --- shared pieces (page.cpp) ---------------------------------------------------

// The name of a variable as the page shows it (shown_name), escaped.
void write_name(Out& out, const Row& row);
void write_name(Out& out, const char (&field)[name_field], const WrittenName& written);

// The header cell of a table column that sorts the rows of both tables and
// of the charts when clicked: column is the cell's place in its row, label
// the header's markup (a constant of the page, written as it is: it may hold
// <sub> and <br>), title its explanation.
void sort_header(Out& out, int column, bool numeric, std::string_view label, std::string_view title = {},
                 std::string_view attributes = {});

// The start of a table whose rows sort, id its id: its first header row up
// to the three columns every such table starts with, each spanning both
// header rows: the number, the name and the sites.
void write_table_start(Out& out, std::string_view id);

// The start of a variable's row in such a table: its number, its name and
// the sites it was analysed on ("8", or "7 από 8" where it lost sites to
// empty cells).
void write_row_start(Out& out, const Row& row, int nsample);

// --- the marks (page_legend.cpp) -------------------------------------------------

// The row's marks as short labels, each a link to its explanation in the
// legend: the warnings first, then the staggered design (information).
void write_marks(Out& out, const Row& row);

}  // namespace summary
