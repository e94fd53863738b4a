// The charts: four of them, each a row of 16 units per variable, that stand
// side by side as the window allows and one under another on a phone. The
// first stacks the robust shares of the total variance from 0 to 100 %; the
// other three draw the expanded relative uncertainty of measurement,
// sampling and analysis on one common scale, the robust figure as a bar,
// the classical one as a black mark, each with its confidence interval as a
// whisker (robust solid above the middle, classical dashed below it). A
// value beyond the scale is drawn to its end and marked ▸; a value below 0
// or not a number is not drawn and shows as <0 or —. Every row names its
// variable and carries its figures as a tooltip.
//
// Each chart has a head (title and ticks) that stays in view while its rows
// scroll, and its rows in blocks of SVG (a printed chart breaks between
// them); a row is a group that the script moves, within its block or to
// another, when the tables are sorted. The chart's data-top, data-x and
// data-w give the scale: a value v is drawn at data-x + data-w * v / data-top.
#include <algorithm>
#include <cmath>
#include <limits>

#include "summary/page_parts.hpp"
#include "summary/rounding.hpp"

namespace summary {

namespace {

constexpr int row_height = 16;
constexpr int head_height = 38;
constexpr double name_end = 116;
constexpr double panel_x = 122;
constexpr double panel_width = 200;
constexpr double chart_width = 334;  // the panel and the ▸ after it
// The fixed markup below writes these places as they stand.
static_assert(name_end == 116 && panel_x == 122 && panel_width == 200 && chart_width == 334 &&
              row_height == 16 && head_height == 38);

struct Level {
    std::string_view title;  // of the chart
    std::string_view word;   // in a tooltip
    Figure robust, classical;
    const intervals::Bounds intervals::Levels::*interval;
};

constexpr Level levels[3] = {
    {"Μέτρηση", "μέτρηση", measurement_robust, measurement_classical, &intervals::Levels::measurement},
    {"Δειγματοληψία", "δειγματοληψία", sampling_robust, sampling_classical, &intervals::Levels::sampling},
    {"Ανάλυση", "ανάλυση", analytical_robust, analytical_classical, &intervals::Levels::analytical},
};

// An axis value n x 10^exponent, with a decimal comma.
void axis_value(Out& out, long long n, int exponent) {
    char text[48];
    const int len = render_decimal(text, n, exponent);
    for (int k = 0; k < len; ++k)
        if (text[k] == '.') text[k] = ',';
    out.raw(std::string_view(text, static_cast<std::size_t>(len)));
}

// The head of a chart: its title, and the values at 0, half and the top of
// its scale (top = digits x 10^exponent) over short ticks at its quarters.
void head(Out& out, std::string_view title, int digits, int exponent) {
    out.raw("<svg class=\"head\" viewBox=\"0 0 334 38\" width=\"334\" height=\"38\" role=\"presentation\">"
            "<text class=\"t\" x=\"222\" y=\"13\">");
    out.escaped(title);
    out.raw("</text><text class=\"a0\" x=\"122\" y=\"31\">0</text><text class=\"a1\" x=\"222\" y=\"31\">");
    axis_value(out, 5LL * digits, exponent - 1);
    out.raw("</text><text x=\"322\" y=\"31\">");
    axis_value(out, digits, exponent);
    out.raw("&nbsp;%</text><path class=\"gl\" d=\"M122 33V38M172 35V38M222 33V38M272 35V38M322 33V38\"/></svg>");
    out.end_line();
}

// The rows of a chart stand in blocks of block_rows, each an SVG of its own
// with the grid of quarters, so that a printed chart breaks between rows.
constexpr int block_rows = 10;

// The start of a chart's rows: the scale.
void rows_start(Out& out, int chart, std::string_view cls, int digits, int exponent) {
    out.raw("<div id=\"c");
    out.integer(chart);
    out.raw("\" class=\"rows ");
    out.raw(cls);
    out.raw("\" data-top=\"");
    char text[48];
    out.raw(std::string_view(text, static_cast<std::size_t>(render_decimal(text, digits, exponent))));
    out.raw("\" data-x=\"122\" data-w=\"200\">");
    out.end_line();
}

// The start of a block of rows, from the row at `index` of `count`.
void block_start(Out& out, int index, int count) {
    const int rows = count - index < block_rows ? count - index : block_rows;
    const int height = rows * row_height;
    out.raw("<svg viewBox=\"0 0 334 ");
    out.integer(height);
    out.raw("\" width=\"334\" height=\"");
    out.integer(height);
    out.raw("\"><path class=\"gl\" d=\"");
    for (int q = 0; q <= 4; ++q) {
        out.raw('M');
        out.pixels(panel_x + panel_width * q / 4);
        out.raw(" 0V");
        out.integer(height);
    }
    out.raw("\"/>");
    out.end_line();
}

// The rows of a chart in their blocks, each drawn by row(index, row) at
// its place in its block.
template <class DrawRow>
void chart_rows(Out& out, const View& view, DrawRow row) {
    const int count = static_cast<int>(view.rows.size());
    for (int i = 0; i < count; ++i) {
        if (i % block_rows == 0) {
            if (i > 0) out.lines("</svg>\n");
            block_start(out, i, count);
        }
        row(i % block_rows, view.rows[static_cast<std::size_t>(i)]);
    }
    out.lines("</svg>\n</div>\n</div>\n");
}

// The start of a variable's row in a chart, its tooltip still open.
void row_start(Out& out, int index, const Row& row) {
    out.raw("<g transform=\"translate(0,");
    out.integer(static_cast<long long>(index) * row_height);
    out.raw(")\"><title>");
    write_name(out, row);
}

// The end of its tooltip, and its name.
void row_named(Out& out, const Row& row) {
    out.raw("</title><text x=\"116\" y=\"12\">");
    write_name(out, row);
    out.raw("</text>");
}

// A value that no bar can show: below 0, or not a number.
void unshown(Out& out, float v) {
    out.raw("<text class=\"na\" x=\"124\" y=\"12\">");
    out.raw(std::isnan(v) ? "—" : "&lt;0");
    out.raw("</text>");
}

void rect(Out& out, std::string_view cls, double x, double width) {
    out.raw("<rect");
    out.raw(cls);
    out.raw(" x=\"");
    out.pixels(x);
    out.raw("\" y=\"3\" width=\"");
    out.pixels(width);
    out.raw("\" height=\"10\"/>");
}

void shares_row(Out& out, int index, const Row& row) {
    const float shares[3] = {row.figure[geochemical_share], row.figure[sampling_share],
                             row.figure[analytical_share]};
    constexpr std::string_view words[3] = {": γεωχημική ", ", δειγματοληπτική ", ", αναλυτική "};
    row_start(out, index, row);
    for (int k = 0; k < 3; ++k) {
        out.raw(words[k]);
        out.figure(shares[k], uncertainty_digits);
        out.raw(" %");
    }
    out.raw(" της ολικής διασποράς");
    row_named(out, row);
    if (std::isnan(shares[0]) || std::isnan(shares[1]) || std::isnan(shares[2])) {
        unshown(out, std::numeric_limits<float>::quiet_NaN());
    } else {
        constexpr std::string_view classes[3] = {" class=\"s1\"", " class=\"s2\"", " class=\"s3\""};
        double x = panel_x;
        for (int k = 0; k < 3; ++k) {
            const double w = bar_length(shares[k], 100, panel_width);
            rect(out, classes[k], x, w);
            x += w;
        }
        out.raw("<rect class=\"o\" x=\"122\" y=\"3\" width=\"200\" height=\"10\"/>");
    }
    out.raw("</g>");
    out.end_line();
}

// A figure and its interval in a tooltip.
void tooltip_figure(Out& out, std::string_view analysis, float v, const intervals::Bounds& b) {
    out.raw(analysis);
    out.figure(v, uncertainty_digits);
    out.raw(" %");
    if (b.exists) {
        out.raw(" (διάστημα ");
        out.figure(b.lower, uncertainty_digits);
        out.raw(" – ");
        out.figure(b.upper, uncertainty_digits);
        out.raw(" %)");
    }
}

// The whisker of an interval from bound to bound with a short upright at
// each end, robust (solid, above the middle of the row) or classical
// (dashed, below it); none where a bound is not a number. Whether it reaches
// beyond the scale.
bool whisker(Out& out, const intervals::Bounds& b, bool robust, double top) {
    if (!b.exists || std::isnan(b.lower) || std::isnan(b.upper)) return false;
    out.raw(robust ? "<path class=\"w\" d=\"M" : "<path class=\"wk\" d=\"M");
    out.pixels(panel_x + bar_length(std::min(b.lower, b.upper), top, panel_width));
    out.raw(robust ? " 3.5v5m0-2.5H" : " 8.5v5m0-2.5H");
    out.pixels(panel_x + bar_length(std::max(b.lower, b.upper), top, panel_width));
    out.raw("m0-2.5v5\"/>");
    return std::max(b.lower, b.upper) > top;
}

void uncertainty_row(Out& out, int index, const Row& row, const Level& level, double top) {
    const float robust = row.figure[level.robust], classical = row.figure[level.classical];
    const intervals::Bounds& robust_interval = row.interval.robust.*level.interval;
    const intervals::Bounds& classical_interval = row.interval.classical.*level.interval;
    row_start(out, index, row);
    out.raw(", ");
    out.raw(level.word);
    tooltip_figure(out, ": RANOVA ", robust, robust_interval);
    tooltip_figure(out, ", ANOVA ", classical, classical_interval);
    row_named(out, row);
    bool clipped = false;
    if (std::isnan(robust) || robust < 0) {
        unshown(out, robust);
    } else {
        rect(out, {}, panel_x, bar_length(robust, top, panel_width));
        clipped = robust > top;
    }
    if (!std::isnan(classical) && classical >= 0) {
        out.raw("<path class=\"k\" d=\"M");
        out.pixels(panel_x + bar_length(classical, top, panel_width));
        out.raw(" 1V15\"/>");
        clipped |= classical > top;
    }
    clipped |= whisker(out, robust_interval, true, top);
    clipped |= whisker(out, classical_interval, false, top);
    if (clipped) out.raw("<path class=\"x\" d=\"M324 3l6 5-6 5z\"/>");
    out.raw("</g>");
    out.end_line();
}

}  // namespace

void write_charts(Out& out, const View& view) {
    out.lines("<h2 id=\"charts\">Διαγράμματα</h2>\n<p>Ανά μεταβλητή: πώς μοιράζεται η ολική διασπορά των "
              "τιμών (ευσταθής ανάλυση), και η διευρυμένη σχετική αβεβαιότητα μέτρησης, δειγματοληψίας και "
              "ανάλυσης: οι ράβδοι από την ευσταθή ανάλυση (RANOVA), οι μαύρες γραμμές από την κλασσική "
              "(ANOVA), με τα διαστήματα εμπιστοσύνης τους. Τα τρία διαγράμματα της αβεβαιότητας έχουν "
              "κοινή κλίμακα, από 0 έως ");
    axis_value(out, view.scale.digits, view.scale.exponent);
    out.lines("&nbsp;%.<span class=\"hint\"> Οι τιμές μιας μεταβλητής εμφανίζονται όταν σταθεί ο δείκτης στη "
              "γραμμή της.</span></p>\n"
              "<ul class=\"key\">\n"
              "<li><span class=\"sw s1\"></span>γεωχημική</li><li><span class=\"sw s2\"></span>δειγματοληπτική"
              "</li><li><span class=\"sw s3\"></span>αναλυτική (% της ολικής διασποράς)</li>\n"
              "<li><span class=\"sw u0\"></span>ράβδος: RANOVA</li><li><span class=\"sw k\"></span>ANOVA</li>"
              "<li><span class=\"sw w\"></span>διάστημα RANOVA</li><li><span class=\"sw wk\"></span>διάστημα "
              "ANOVA</li>\n<li><span class=\"sw t\">&lt;0</span> αρνητική τιμή, δεν σχεδιάζεται</li>"
              "<li><span class=\"sw t\">—</span> δεν είναι αριθμός</li>"
              "<li><span class=\"sw t\">▸</span> πέρα από την κλίμακα</li>\n</ul>\n<div class=\"charts\">\n");

    out.lines("<div class=\"ch\">\n");
    head(out, "% της ολικής διασποράς", 10, 1);
    rows_start(out, 0, "sh", 10, 1);
    chart_rows(out, view, [&](int place, const Row& row) { shares_row(out, place, row); });

    for (int k = 0; k < 3; ++k) {
        out.lines("<div class=\"ch\">\n");
        head(out, levels[k].title, view.scale.digits, view.scale.exponent);
        const std::string_view classes[3] = {"u0", "u1", "u2"};
        rows_start(out, k + 1, classes[k], view.scale.digits, view.scale.exponent);
        chart_rows(out, view,
                   [&](int place, const Row& row) { uncertainty_row(out, place, row, levels[k], view.scale.top); });
    }
    out.lines("</div>\n");
}

}  // namespace summary
