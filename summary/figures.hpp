// What the results page shows of each variable: the figures taken from its
// classical and robust analyses, the marks that call for a look, and the
// common scale of the uncertainty bars.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "analysis/anova.hpp"
#include "intervals/intervals.hpp"

namespace summary {

// The variables a run can have: the measurement tables hold 499.
inline constexpr int max_rows = 499;
inline constexpr int name_field = 18;

// The design of a run: samples a site and analyses a sample, named on the
// page and in the table where it is not the duplicate one (two of two).
struct RunDesign {
    int nbatch = 2;
    int nreps = 2;

    bool duplicate() const { return nbatch == 2 && nreps == 2; }
};

// The figures of a row. All but two are the 32-bit values that the text
// reports print, with the rows they come from; the table shows them up to
// analytical_of_measurement, the variance-share chart the last three.
enum Figure : int {
    mean_robust,         // R8, the robust mean
    mean_classical,      // row 10
    measurement_robust,  // R12, eu%
    measurement_classical,  // row 8, third value
    measurement_factor,  // row 9, third value
    sampling_robust,     // R7, first value
    sampling_classical,  // row 8, first value
    sampling_factor,     // row 9, first value
    sampling_of_measurement,  // derived: the sampling share of the measurement variance
    analytical_robust,   // R7, second value
    analytical_classical,  // row 8, second value
    analytical_factor,   // row 9, second value
    analytical_of_measurement,  // derived: the analytical share of the measurement variance
    geochemical_share,   // R6, first value
    sampling_share,      // R6, second value
    analytical_share,    // R6, third value
    figure_count
};

inline constexpr int table_figures = analytical_of_measurement + 1;

// The share of a level in the measurement variance of the robust analysis,
// in percent, which no report prints: (variance / sm) x 100 from the floats
// of R5 (var_b or var_e, and sm), evaluated in extended precision in that
// order and rounded once, like every figure of the reports. No measurement
// variance gives 0/0, NaN.
float share_of_measurement(float variance, float sm);

// The characters of a variable's name field as the data file writes them,
// for a name read as UTF-8, which keep what code page 1253 lacks.
struct WrittenName {
    char32_t characters[name_field];
    int length = -1;  // -1: none

    void set(std::u32string_view written);
};

// A variable's name as the page and the table show it: its written form if
// it has one, else the characters of its name field (code page 1253); in
// both, trailing blanks dropped.
std::u32string shown_name(const char (&field)[name_field], const WrittenName& written);

// What a variable's own page (variable_page.hpp) adds to its row: the
// page's name (code page 1253; empty: none), its probable outliers, the
// robust uncertainty factor of measurement with its interval (none where a
// value is zero or negative), and whether that factor is the better
// statement of the variable's uncertainty.
struct SitesSummary {
    static constexpr int name_room = 32;
    char page[name_room] = {};
    int page_length = 0;
    int outliers = 0;
    bool factor_exists = false;
    float factor = intervals::none;
    intervals::Bounds factor_interval;
    bool prefer_factor = false;

    std::string_view page_name() const { return {page, static_cast<std::size_t>(page_length)}; }
};

struct Row {
    char field[name_field];  // the name field, code page 1253, blank-filled
    WrittenName written;
    float figure[figure_count];
    bool unsettled;    // the robust analysis stopped without settling
    bool nonpositive;  // a value of the variable is zero or negative
    int number;        // its place among the data file's variables, from 1
    int sites;         // the sites the analyses used
    bool lost_sites;   // fewer than the run's, for missing values
    bool staggered;    // analysed in the staggered design
    bool thousands;    // values read with thousands separators
    intervals::Figures interval;
    // For the fitness for purpose: the robust sampling and analytical
    // variances (R5), the measurement share of the total variance, robust
    // (R6) and classical (row 7), and the variable's target in percent (NaN:
    // none).
    float sampling_variance, analytical_variance;
    float measurement_share, classical_measurement_share;
    double target;
    bool own_target;  // the target was given for this variable by its name
    SitesSummary sites_summary;
};

Row row_of(std::string_view field, const analysis::ClassicalFigures& classical,
           const analysis::RobustFigures& robust, bool nonpositive, int sites = 0,
           const intervals::Figures& interval = {});

// A number of the table, and whether it exists (an interval or k_nu may
// not).
struct Cell {
    float v;
    bool exists;
};

// The numbers of a row in the order of the table's columns: the means; for
// measurement the robust eu% with its interval, the classical figure with
// its interval, the factor, k_nu and the two figures at k_nu; for sampling
// and analysis the robust and the classical figure, each with its
// interval, the factor and the share of the measurement variance.
inline constexpr int table_cells = 28;
void table_cells_of(const Row& row, Cell (&cells)[table_cells]);

// The place in table_cells_of of the cells of a level (0 measurement, 1
// sampling, 2 analysis): the robust figure, then its lower and upper bound,
// the classical figure and its bounds.
inline constexpr int level_first_cell[3] = {2, 12, 20};

// Whether any of the variable's values (sites 0 to nlabs-1 of the design,
// each of nbatch samples of nreps analyses) is zero or negative: its
// logarithms are then not all numbers, and so are its uncertainty factors. A
// NaN value is neither.
bool holds_zero_or_negative(const analysis::Table& data, const analysis::Design& design);

// Whether the robust and the classical expanded relative uncertainty of
// measurement differ by more than a factor of 1.5: both finite, and the
// larger magnitude above 1.5 times the smaller (so a zero beside a nonzero
// value differs, two zeros do not; NaN and infinities never compare).
bool differ_by_more_than_1_5(float robust, float classical);

// Whether the robust interval of measurement reaches above twice its point
// value (in magnitude; both finite): its resamples vary so much that the
// figure rests on too few sites.
bool interval_beyond_twice(const intervals::Bounds& interval, float point);

struct Marks {
    bool unsettled;
    bool nonpositive;
    bool differ;        // differ_by_more_than_1_5 on the row's eu% figures
    bool few_sites;     // interval_beyond_twice on the robust eu%
    bool not_a_number;  // a figure of the reports on the row is NaN or
                        // infinite; the factors of a nonpositive row do not
                        // count, since that mark says why they are not
                        // numbers, nor do the derived shares of the
                        // measurement variance, NaN when it is zero
    bool lost_sites;    // analysed on fewer sites than the run has
    bool staggered;     // analysed in the staggered design
    bool thousands;     // values read with thousands separators
    bool any() const {
        return unsettled || nonpositive || differ || few_sites || not_a_number || lost_sites || staggered ||
               thousands;
    }
};

Marks marks_of(const Row& row);

// The common scale of the uncertainty bars: from 0 to top = digits x
// 10^exponent percent, the smallest step of 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6,
// 8 times a power of ten that reaches the largest finite relative
// uncertainty (robust or classical, of measurement, sampling or analysis,
// the bounds of their intervals included) of all rows, but not beyond 100 %; 1 % when no value is above 0. Values
// beyond the top are drawn to its end and marked.
struct Scale {
    int digits;    // 10, 12, 15, 20, 25, 30, 40, 50, 60 or 80
    int exponent;  // -22 to 1: top = digits x 10^exponent (at least 10^-21)
    double top;    // digits x 10^exponent, correctly rounded
};

Scale scale_of(std::span<const Row> rows);

// The length of a bar of value v on an axis from 0 to top drawn over width
// units: 0 below 0, width beyond top; v must not be NaN.
double bar_length(float v, double top, double width);

}  // namespace summary
