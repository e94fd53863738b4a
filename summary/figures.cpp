/*
 * Turns one variable's classical and robust results into a Row of report figures, then reads rows
 * back out for the page. table_cells_of lays a row's figures and interval bounds out in column
 * order, marks_of derives the flags that call for a look, and scale_of picks one bar scale across
 * every row. row_of fills only what the analyses give; the caller sets the number, written name,
 * design flags and target afterwards. Name fields are fixed, blank-filled arrays that shown_name
 * turns into displayable text.
 */
#include "summary/figures.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

#include "analysis/extended.hpp"
#include "records/greek.hpp"

namespace summary {

float share_of_measurement(float variance, float sm) {
    using namespace analysis::arith;
    // Divides first, then scales by 100, both in the wide type, and narrows once: variance 0.5 and
    // sm 2 give 0.25, then 25.
    return narrow((wide(variance) / wide(sm)) * 100);
}

Row row_of(std::string_view field, const analysis::ClassicalFigures& c,
           const analysis::RobustFigures& r, bool nonpositive, int sites,
           const intervals::Figures& interval) {
    Row row{};
    std::memset(row.field, ' ', sizeof row.field);
    // The field is blank-filled first, so a short name leaves trailing blanks, which shown_name
    // strips; a longer name is cut at the field's size.
    std::memcpy(row.field, field.data(), std::min(field.size(), sizeof row.field));
    float* f = row.figure;
    f[mean_robust] = r.am;
    f[mean_classical] = c.ybar;
    f[measurement_robust] = r.eu_rel;
    f[measurement_classical] = c.rel_m;
    f[measurement_factor] = c.fac_m;
    f[sampling_robust] = r.rel_b;
    f[sampling_classical] = c.rel_b;
    f[sampling_factor] = c.fac_b;
    f[sampling_of_measurement] = share_of_measurement(r.var_b, r.sm);
    f[analytical_robust] = r.rel_e;
    f[analytical_classical] = c.rel_e;
    f[analytical_factor] = c.fac_e;
    f[analytical_of_measurement] = share_of_measurement(r.var_e, r.sm);
    f[geochemical_share] = r.share_l;
    f[sampling_share] = r.share_b;
    f[analytical_share] = r.share_e;
    row.unsettled = r.unsettled;
    row.nonpositive = nonpositive;
    row.sites = sites;
    row.interval = interval;
    row.sampling_variance = r.var_b;
    row.analytical_variance = r.var_e;
    row.measurement_share = r.smp;
    row.classical_measurement_share = c.smp;
    row.target = std::numeric_limits<double>::quiet_NaN();
    row.own_target = false;
    return row;
}

namespace {

Cell figure_cell(float v) { return {v, true}; }
Cell optional_cell(float v) { return {v, !std::isnan(v)}; }

// A figure and its interval: three cells.
Cell* with_interval(Cell* out, float v, const intervals::Bounds& b) {
    *out++ = figure_cell(v);
    *out++ = {b.lower, b.exists};
    *out++ = {b.upper, b.exists};
    return out;
}

}  // namespace

// Fills 28 cells. The means are at 0 and 1. Measurement's robust and classical figures with their
// bounds are at 2 to 7, its factor at 8, k_nu at 9 and its two figures at 10 and 11. Sampling is
// at 12 to 19 and analysis at 20 to 27, which is where level_first_cell points.
void table_cells_of(const Row& row, Cell (&cells)[table_cells]) {
    const float* f = row.figure;
    const intervals::Figures& iv = row.interval;
    Cell* out = cells;
    *out++ = figure_cell(f[mean_robust]);
    *out++ = figure_cell(f[mean_classical]);
    out = with_interval(out, f[measurement_robust], iv.robust.measurement);
    out = with_interval(out, f[measurement_classical], iv.classical.measurement);
    *out++ = figure_cell(f[measurement_factor]);
    *out++ = optional_cell(iv.k_nu);
    *out++ = {iv.classical_at_k_nu, !std::isnan(iv.k_nu)};
    *out++ = {iv.robust_at_k_nu, !std::isnan(iv.k_nu)};
    out = with_interval(out, f[sampling_robust], iv.robust.sampling);
    out = with_interval(out, f[sampling_classical], iv.classical.sampling);
    *out++ = figure_cell(f[sampling_factor]);
    *out++ = figure_cell(f[sampling_of_measurement]);
    out = with_interval(out, f[analytical_robust], iv.robust.analytical);
    out = with_interval(out, f[analytical_classical], iv.classical.analytical);
    *out++ = figure_cell(f[analytical_factor]);
    *out++ = figure_cell(f[analytical_of_measurement]);
}

bool interval_beyond_twice(const intervals::Bounds& interval, float point) {
    if (!interval.exists || !std::isfinite(point) || !std::isfinite(interval.lower) ||
        !std::isfinite(interval.upper))
        return false;
    // Compares magnitudes, so a negative bound counts by its size: bounds 1 and 25 around a point
    // of 10 give a reach of 25, above 20, so the result is true.
    const double reach = std::max(std::fabs(double{interval.lower}), std::fabs(double{interval.upper}));
    // twice a float is exact in double.
    return reach > 2 * std::fabs(double{point});
}

// Visits every value without stopping early; a NaN compares false and never sets found.
bool holds_zero_or_negative(const analysis::Table& data, const analysis::Design& design) {
    bool found = false;
    for (int i = 0; i < design.nlabs; ++i)
        for (int j = 0; j < design.nbatch; ++j)
            for (int k = 0; k < design.nreps; ++k) found |= data[i][j][k] <= 0;
    return found;
}

// For 12 and 7, 12 > 10.5 is true; for 12 and 8, 12 > 12 is false, so exactly 1.5 times does not
// count.
bool differ_by_more_than_1_5(float robust, float classical) {
    if (!std::isfinite(robust) || !std::isfinite(classical)) return false;
    const double a = std::fabs(static_cast<double>(robust));
    const double b = std::fabs(static_cast<double>(classical));
    // 1.5 times a float is exact in double.
    return std::max(a, b) > 1.5 * std::min(a, b);
}

void WrittenName::set(std::u32string_view written) {
    length = static_cast<int>(std::min<std::size_t>(written.size(), name_field));
    std::copy_n(written.begin(), length, characters);
}

std::u32string shown_name(const char (&field)[name_field], const WrittenName& written) {
    std::u32string name;
    // Length -1 means no written form; a written form of length 0 still wins and yields an empty
    // name.
    if (written.length >= 0) {
        name.assign(written.characters, static_cast<std::size_t>(written.length));
    } else {
        for (const char c : field) name += greek::cp1253_character(static_cast<unsigned char>(c));
    }
    while (!name.empty() && name.back() == U' ') name.pop_back();
    return name;
}

Marks marks_of(const Row& row) {
    Marks marks{};
    marks.thousands = row.thousands;
    marks.unsettled = row.unsettled;
    marks.nonpositive = row.nonpositive;
    marks.lost_sites = row.lost_sites;
    marks.staggered = row.staggered;
    marks.differ = differ_by_more_than_1_5(row.figure[measurement_robust],
                                           row.figure[measurement_classical]);
    marks.few_sites = interval_beyond_twice(row.interval.robust.measurement, row.figure[measurement_robust]);
    for (int k = 0; k < figure_count; ++k) {
        const bool factor = k == measurement_factor || k == sampling_factor || k == analytical_factor;
        const bool derived = k == sampling_of_measurement || k == analytical_of_measurement;
        // The loop runs over all 16 figures, so the three variance shares of the chart are checked
        // too.
        if ((factor && row.nonpositive) || derived) continue;
        marks.not_a_number |= !std::isfinite(row.figure[k]);
    }
    return marks;
}

namespace {

constexpr int ladder[] = {10, 12, 15, 20, 25, 30, 40, 50, 60, 80};
constexpr int min_exponent = -22;  // 10^22 is the largest power of ten a double holds exactly
// Exponents stay below 1, so the largest ladder top is 80 × 10^0 = 80; anything above 80 falls
// through to 10 × 10^1 = 100.
constexpr int max_exponent = 1;

// digits x 10^exponent, correctly rounded: the power of ten is exact.
double value_of(int digits, int exponent) {
    double power = 1;
    // Repeated multiplication by 10 stays exact up to 10^22, so the single division or product
    // below is the only rounding.
    for (int k = 0; k < (exponent < 0 ? -exponent : exponent); ++k) power *= 10;
    return exponent < 0 ? digits / power : digits * power;
}

}  // namespace

Scale scale_of(std::span<const Row> rows) {
    double largest = 0;
    constexpr Figure shown[] = {measurement_robust, measurement_classical, sampling_robust,
                                sampling_classical,  analytical_robust,     analytical_classical};
    const auto take = [&](float v) {
        if (std::isfinite(v)) largest = std::max(largest, double{v});
    };
    for (const Row& row : rows) {
        for (const Figure k : shown) take(row.figure[k]);
        for (const intervals::Levels* levels : {&row.interval.robust, &row.interval.classical})
            for (const intervals::Bounds* b : {&levels->measurement, &levels->sampling, &levels->analytical})
                if (b->exists) {
                    take(b->lower);
                    take(b->upper);
                }
    }
    // Also catches every value being zero, negative or non-finite: the scale is then 10 × 10^-1 =
    // 1.
    if (!(largest > 0)) return {10, -1, 1.0};
    // Each exponent's tops (10 to 80 times 10^exponent) lie below the next exponent's, so the
    // first top at or above largest is the smallest. For example, largest 13.7 passes 10 and 12 at
    // exponent 0 and stops at 15, giving {15, 0, 15}.
    for (int exponent = min_exponent; exponent < max_exponent; ++exponent)
        for (const int digits : ladder) {
            const double top = value_of(digits, exponent);
            if (top >= largest) return {digits, exponent, top};
        }
    return {10, max_exponent, value_of(10, max_exponent)};
}

double bar_length(float v, double top, double width) {
    if (!(v > 0)) return 0;
    if (v >= top) return width;
    return v / top * width;
}

}  // namespace summary
