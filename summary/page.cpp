#include "summary/page.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "records/channel.hpp"
#include "summary/markup.hpp"

namespace summary {

namespace {

// --- fixed parts ---------------------------------------------------------------

// Colours that stay apart for colour-blind readers and in grey: the levels
// light to dark, geochemical yellow, sampling orange, analytical blue; the
// measurement bars bluish green; the classical marks black.
constexpr std::string_view head = R"page(<!DOCTYPE html>
<html lang="el">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
body{font-family:"Segoe UI",Arial,"DejaVu Sans",sans-serif;font-size:14px;color:#1a1a1a;background:#fff;margin:16px 20px}
h1{font-size:20px;margin:0 0 10px}
h2{font-size:17px;margin:22px 0 6px}
dl{display:flex;flex-wrap:wrap;gap:4px 28px;margin:0 0 6px}
dl div{display:flex;gap:6px}
dt{color:#555}
dd{margin:0;font-weight:600}
p{margin:4px 0;max-width:70em}
ul{list-style:none;padding:0;margin:6px 0 10px}
li{margin:3px 0}
.mk{display:inline-block;min-width:1.6em;padding:0 2px;margin-right:2px;border:1px solid #777;border-radius:3px;text-align:center;font-size:11px;line-height:13px;background:#fff}
table{border-collapse:collapse;font-size:12px}
th,td{border:1px solid #c8c8c8;padding:2px 3px}
thead{position:sticky;top:0}
th{background:#f0f0f0;font-weight:600;vertical-align:bottom;text-align:center}
tr+tr th{font-size:11px;font-weight:600}
th button{font:inherit;color:inherit;background:none;border:0;padding:0;cursor:pointer}
th[aria-sort=ascending] button::after{content:" \25B2"}
th[aria-sort=descending] button::after{content:" \25BC"}
th.gm{border-top:3px solid #009E73}th.gs{border-top:3px solid #E69F00}th.ga{border-top:3px solid #0072B2}
td{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
td.nm{text-align:left}
td.mks{text-align:left}
td.no{text-align:center;color:#777}
tr.flag{background:#fdf3df}
.sw{display:inline-block;width:14px;height:10px;border:1px solid #555;vertical-align:-1px;margin:0 4px 0 12px}
.sw.k{width:2px;border:0;background:#000;height:14px;vertical-align:-3px}
.sw.x{width:auto;height:auto;border:0;vertical-align:0}
.legend{margin:4px 0 6px}
.charts{position:relative}
.charts svg{display:block;font-size:11px}
.charts svg.head{position:sticky;top:0;background:#fff}
.nm{text-anchor:end}
.s1,.sw.s1{fill:#F0E442;background:#F0E442}
.s2,.sw.s2{fill:#E69F00;background:#E69F00}
.s3,.sw.s3{fill:#0072B2;background:#0072B2}
.u0,.sw.u0{fill:#009E73;background:#009E73}
.u1{fill:#E69F00}.u2{fill:#0072B2}
.o{fill:none;stroke:#555;stroke-width:.6}
.k{stroke:#000;stroke-width:2}
.w{fill:none;stroke:#000;stroke-width:1.2}
.wk{fill:none;stroke:#000;stroke-width:1.2;stroke-dasharray:2 1.5}
.sw.w,.sw.wk{width:14px;height:0;border:0;border-top:2px solid #000;vertical-align:3px;background:none}
.sw.wk{border-top-style:dashed}
.x{fill:#000}
.gl{stroke:#ddd;stroke-width:1}
.na{fill:#a00;font-size:10px}
.t{font-weight:600;text-anchor:middle}
.a0{text-anchor:start}.a1{text-anchor:middle}.a2{text-anchor:end}
</style>
)page";

// Sorts the table by the column of the header button clicked, and the rows of
// the charts with it: numbers by value with NaN last, texts in Greek order,
// equal keys in header order; a second click on the same column reverses.
constexpr std::string_view script = R"page(<script>
(function () {
  var table = document.getElementById("t"), body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var bars = Array.prototype.slice.call(document.querySelectorAll("#c g.v"));
  var column = -1, direction = 1;
  function key(row, c, numeric) {
    var text = row.cells[c].textContent;
    return numeric ? Number(text) : text;
  }
  table.tHead.addEventListener("click", function (event) {
    var button = event.target.closest("button");
    if (!button) return;
    var c = Number(button.getAttribute("data-c")), numeric = button.getAttribute("data-k") === "n";
    direction = c === column ? -direction : 1;
    column = c;
    var keyed = rows.map(function (row, n) { return { row: row, n: n, v: key(row, c, numeric) }; });
    keyed.sort(function (a, b) {
      if (numeric) {
        var an = isNaN(a.v), bn = isNaN(b.v);
        if (an || bn) return an && bn ? a.n - b.n : (an ? 1 : -1);
        if (a.v !== b.v) return a.v < b.v ? -direction : direction;
      } else {
        var order = a.v.localeCompare(b.v, "el");
        if (order !== 0) return order * direction;
      }
      return a.n - b.n;
    });
    keyed.forEach(function (k, place) {
      body.appendChild(k.row);
      bars[k.n].setAttribute("transform", "translate(0," + place * 16 + ")");
    });
    Array.prototype.forEach.call(table.tHead.querySelectorAll("th"), function (th) {
      th.removeAttribute("aria-sort");
    });
    button.parentNode.setAttribute("aria-sort", direction > 0 ? "ascending" : "descending");
  });
})();
</script>
</body>
</html>
)page";

// --- the marks -------------------------------------------------------------------

struct MarkText {
    std::string_view symbol;
    std::string_view meaning;
};

constexpr MarkText unsettled_mark{"↻", "η ευσταθής ανάλυση σταμάτησε χωρίς να συγκλίνει"};
constexpr MarkText nonpositive_mark{
    "≤0", "μηδενική ή αρνητική τιμή στα δεδομένα: χωρίς παράγοντες αβεβαιότητας"};
constexpr MarkText differ_mark{
    "≠", "η κλασσική και η ευσταθής διευρυμένη σχετική αβεβαιότητα μέτρησης διαφέρουν "
         "περισσότερο από 1,5 φορές (πιθανές έκτοπες τιμές)"};
constexpr MarkText few_sites_mark{
    "↔", "το διάστημα εμπιστοσύνης της ευσταθούς αβεβαιότητας μέτρησης φθάνει πάνω από το "
         "διπλάσιο της τιμής της: στηρίζεται σε πολύ λίγες θέσεις"};
constexpr MarkText not_a_number_mark{"NaN", "τιμές που δεν είναι αριθμοί (NaN) ή είναι άπειρες"};
// Shown with the row's numbers in place of n and N.
constexpr MarkText lost_sites_mark{
    "n/N", "κενά κελιά: η μεταβλητή αναλύθηκε μόνο στις n θέσεις που έχουν και τις τέσσερις τιμές "
           "της, από τις N θέσεις του αρχείου"};
// The same where some variable was analysed in the staggered design.
constexpr MarkText lost_sites_of_a_design_mark{
    "n/N", "κενά κελιά: η μεταβλητή αναλύθηκε μόνο στις n θέσεις του σχεδιασμού της, από τις N "
           "θέσεις του αρχείου (με ◐ τις θέσεις με τρεις ή τέσσερις τιμές της, αλλιώς μόνο αυτές που "
           "έχουν και τις τέσσερις)"};
constexpr MarkText staggered_mark{
    "◐", "μη ισορροπημένος σχεδιασμός: η μεταβλητή αναλύθηκε στις θέσεις με τρεις τιμές (το ένα "
         "δείγμα αναλυμένο δύο φορές, το άλλο μία) και στις πλήρεις, από τις τρεις πρώτες τιμές "
         "τους· χωρίς αυτή τη σήμανση, ισορροπημένος σχεδιασμός (δύο δείγματα ανά θέση, το καθένα "
         "αναλυμένο δύο φορές)"};

constexpr MarkText thousands_mark{
    "χιλ.", "τιμές γραμμένες με διαχωριστικό χιλιάδων (π.χ. 1.234,5 ή 23.600): διαβάστηκαν χωρίς αυτό "
            "(1234,5, 23600)· η οθόνη του προγράμματος δείχνει πόσες και την πρώτη"};

void mark(Out& out, const MarkText& m) {
    out.raw("<span class=\"mk\" title=\"");
    out.escaped(m.meaning);
    out.raw("\">");
    out.escaped(m.symbol);
    out.raw("</span>");
}

// --- the table ---------------------------------------------------------------------

constexpr int figure_decimals = 6;  // every figure's field is fixed 15.6; the derived shares alike

// The columns: number, name, marks, then the table's figures in their order.
constexpr int first_figure = 3;

void sort_button(Out& out, int column, bool numeric, std::string_view label,
                 std::string_view title = {}) {
    out.raw("<button type=\"button\" data-c=\"");
    out.integer(column);
    out.raw(numeric ? "\" data-k=\"n\"" : "\" data-k=\"t\"");
    if (!title.empty()) {
        out.raw(" title=\"");
        out.escaped(title);
        out.raw("\"");
    }
    out.raw(">");
    out.escaped(label);
    out.raw("</button>");
}

void sort_header(Out& out, int column, bool numeric, std::string_view label,
                 std::string_view title, std::string_view attributes = {}) {
    out.raw("<th");
    out.raw(attributes);
    out.raw(">");
    sort_button(out, column, numeric, label, title);
    out.raw("</th>");
}

constexpr std::string_view robust_title =
    "Διευρυμένη σχετική αβεβαιότητα (%), ευσταθής ανάλυση (RANOVA)";
constexpr std::string_view classical_title =
    "Διευρυμένη σχετική αβεβαιότητα (%), κλασσική ανάλυση (ANOVA)";
constexpr std::string_view factor_title = "Διευρυμένος παράγοντας αβεβαιότητας";
constexpr std::string_view measurement_share_title =
    "% της διασποράς μέτρησης, ευσταθής ανάλυση (RANOVA): (διασπορά του επιπέδου / διασπορά "
    "μέτρησης) × 100 από τη γραμμή «Διασπορά». Δεν το γράφει καμία αναφορά· μηδενική διασπορά "
    "μέτρησης δίνει NaN, χωρίς σήμανση NaN.";
constexpr std::string_view k_nu_title =
    "Συντελεστής κάλυψης k_ν από τους ενεργούς βαθμούς ελευθερίας της διασποράς μέτρησης "
    "(κατανομή t στο επίπεδο εμπιστοσύνης)";
constexpr std::string_view classical_at_k_nu_title =
    "Διευρυμένη σχετική αβεβαιότητα μέτρησης (%) με συντελεστή κάλυψης k_ν, κλασσική ανάλυση (ANOVA)";
constexpr std::string_view robust_at_k_nu_title =
    "Διευρυμένη σχετική αβεβαιότητα μέτρησης, eu% (%), με συντελεστή κάλυψης k_ν, ευσταθής ανάλυση "
    "(RANOVA)";

constexpr std::string_view lower_title = "Κάτω όριο του διαστήματος εμπιστοσύνης";
constexpr std::string_view upper_title = "Άνω όριο του διαστήματος εμπιστοσύνης";

// A figure's interval: its two header cells from column `first` on.
void interval_headers(Out& out, int first) {
    sort_header(out, first, true, "κάτω", lower_title);
    sort_header(out, first + 1, true, "άνω", upper_title);
}

void table_head(Out& out) {
    out.lines("<table id=\"t\">\n<thead>\n<tr>");
    sort_header(out, 0, true, "α/α", "Αύξων αριθμός στο αρχείο δεδομένων", " rowspan=\"2\"");
    sort_header(out, 1, false, "Στοιχείο", {}, " rowspan=\"2\"");
    sort_header(out, 2, false, "Σημάνσεις", {}, " rowspan=\"2\"");
    out.lines("<th colspan=\"2\">Μέση τιμή</th><th colspan=\"10\" class=\"gm\">Μέτρησης</th>"
              "<th colspan=\"8\" class=\"gs\">Δειγματοληπτική</th>"
              "<th colspan=\"8\" class=\"ga\">Αναλυτική</th>");
    out.lines("</tr>\n<tr>");
    sort_header(out, first_figure, true, "RANOVA", "Μέση τιμή, ευσταθής ανάλυση (RANOVA)");
    sort_header(out, first_figure + 1, true, "ANOVA", "Μέση τιμή, κλασσική ανάλυση (ANOVA)");
    int c = first_figure + level_first_cell[0];
    sort_header(out, c, true, "eu% RANOVA",
                "Διευρυμένη σχετική αβεβαιότητα, eu%, για ένα δείγμα, ευσταθής ανάλυση (RANOVA)");
    interval_headers(out, c + 1);
    sort_header(out, c + 3, true, "ANOVA", classical_title);
    interval_headers(out, c + 4);
    sort_header(out, c + 6, true, "παράγοντας", factor_title);
    sort_header(out, c + 7, true, "k_ν", k_nu_title);
    sort_header(out, c + 8, true, "ANOVA k_ν", classical_at_k_nu_title);
    sort_header(out, c + 9, true, "eu% RANOVA k_ν", robust_at_k_nu_title);
    for (const int level : {1, 2}) {
        c = first_figure + level_first_cell[level];
        sort_header(out, c, true, "RANOVA", robust_title);
        interval_headers(out, c + 1);
        sort_header(out, c + 3, true, "ANOVA", classical_title);
        interval_headers(out, c + 4);
        sort_header(out, c + 6, true, "παράγοντας", factor_title);
        sort_header(out, c + 7, true, "% διασποράς μέτρησης", measurement_share_title);
    }
    out.lines("</tr>\n</thead>\n<tbody>\n");
}

// The mark of a row analysed on fewer sites than the run has: "n/N".
void lost_sites(Out& out, int sites, int nsample) {
    out.raw("<span class=\"mk\" title=\"κενά κελιά: αναλύθηκε σε ");
    out.integer(sites);
    out.raw(" από τις ");
    out.integer(nsample);
    out.raw(" θέσεις\">");
    out.integer(sites);
    out.raw("/");
    out.integer(nsample);
    out.raw("</span>");
}

void table_row(Out& out, const Row& row, int nsample) {
    const Marks marks = marks_of(row);
    out.raw(marks.any() ? "<tr class=\"flag\"><td>" : "<tr><td>");
    out.integer(row.number);
    out.raw("</td><td class=\"nm\">");
    out.escaped(shown_name(row.field, row.written));
    out.raw("</td><td class=\"mks\">");
    if (marks.unsettled) mark(out, unsettled_mark);
    if (marks.nonpositive) mark(out, nonpositive_mark);
    if (marks.differ) mark(out, differ_mark);
    if (marks.few_sites) mark(out, few_sites_mark);
    if (marks.not_a_number) mark(out, not_a_number_mark);
    if (marks.lost_sites) lost_sites(out, row.sites, nsample);
    if (marks.staggered) mark(out, staggered_mark);
    if (marks.thousands) mark(out, thousands_mark);
    out.raw("</td>");
    Cell cells[table_cells];
    table_cells_of(row, cells);
    for (const Cell& cell : cells) {
        if (cell.exists) {
            out.raw("<td>");
            out.number(cell.v, figure_decimals);
        } else {
            out.raw("<td class=\"no\">—");
        }
        out.raw("</td>");
    }
    out.raw("</tr>");
    out.end_line();
}

// --- the charts --------------------------------------------------------------------

// One row of 16 units per variable: the name, then four panels of 200 units,
// the robust variance shares stacked from 0 to 100 %, and the expanded
// relative uncertainties of measurement, sampling and analysis on the common
// scale, robust as bars and classical as marks.
constexpr int row_height = 16;
constexpr double panel_width = 200;
constexpr double name_end = 142;
constexpr double panel_x[4] = {150, 390, 630, 870};
constexpr double chart_width = 1090;
constexpr int head_height = 38;

void title(Out& out, std::string_view label, float v) {
    out.raw("<title>");
    out.escaped(label);
    out.raw(" ");
    out.number(v, figure_decimals);
    out.raw("%</title>");
}

void rect(Out& out, std::string_view cls, double x, double width) {
    out.raw("<rect class=\"");
    out.raw(cls);
    out.raw("\" x=\"");
    out.pixels(x);
    out.raw("\" y=\"3\" width=\"");
    out.pixels(width);
    out.raw("\" height=\"10\">");
}

// A value that no bar can show (NaN, below 0): its word in the panel.
void unshown(Out& out, double x, std::string_view label, float v) {
    out.raw("<text class=\"na\" x=\"");
    out.pixels(x + 2);
    out.raw("\" y=\"12\">");
    out.raw(std::isnan(v) ? "NaN" : "&lt;0");
    title(out, label, v);
    out.raw("</text>");
}

// The arrow after a panel's end for a value beyond the scale.
void beyond(Out& out, double x) {
    out.raw("<path class=\"x\" d=\"M");
    out.pixels(x + panel_width + 2);
    out.raw(" 3l6 5-6 5z\"/>");
}

void shares_panel(Out& out, const Row& row) {
    const double x0 = panel_x[0];
    const float shares[3] = {row.figure[geochemical_share], row.figure[sampling_share],
                             row.figure[analytical_share]};
    constexpr std::string_view labels[3] = {"Γεωχημική", "Δειγματοληπτική", "Αναλυτική"};
    constexpr std::string_view classes[3] = {"s1", "s2", "s3"};
    if (std::isnan(shares[0]) || std::isnan(shares[1]) || std::isnan(shares[2])) {
        for (int k = 0; k < 3; ++k)
            if (std::isnan(shares[k])) {
                unshown(out, x0, labels[k], shares[k]);
                break;
            }
        return;
    }
    double x = x0;
    for (int k = 0; k < 3; ++k) {
        const double w = bar_length(shares[k], 100, panel_width);
        rect(out, classes[k], x, w);
        title(out, labels[k], shares[k]);
        out.raw("</rect>");
        x += w;
    }
    out.raw("<rect class=\"o\" x=\"");
    out.pixels(x0);
    out.raw("\" y=\"3\" width=\"200\" height=\"10\"/>");
}

// The whisker of an interval across a bar: a line from bound to bound with
// a short upright at each end, robust (solid, above the middle of the bar)
// or classical (dashed, below it); none where a bound is not a number.
// Whether it reaches beyond the scale.
bool whisker(Out& out, double x0, std::string_view label, const intervals::Bounds& b, bool robust,
             const Scale& scale) {
    if (!b.exists || std::isnan(b.lower) || std::isnan(b.upper)) return false;
    const double lo = x0 + bar_length(std::min(b.lower, b.upper), scale.top, panel_width);
    const double hi = x0 + bar_length(std::max(b.lower, b.upper), scale.top, panel_width);
    out.raw(robust ? "<path class=\"w\" d=\"M" : "<path class=\"wk\" d=\"M");
    out.pixels(lo);
    out.raw(robust ? " 6H" : " 11H");
    out.pixels(hi);
    out.raw("M");
    out.pixels(lo);
    out.raw(robust ? " 3.5V8.5M" : " 8.5V13.5M");
    out.pixels(hi);
    out.raw(robust ? " 3.5V8.5\"><title>" : " 8.5V13.5\"><title>");
    out.escaped(label);
    out.raw(" ");
    out.number(b.lower, figure_decimals);
    out.raw(" – ");
    out.number(b.upper, figure_decimals);
    out.raw("%</title></path>");
    return std::max(b.lower, b.upper) > scale.top;
}

void uncertainty_panel(Out& out, int panel, std::string_view level, float robust,
                       float classical, const intervals::Bounds& robust_interval,
                       const intervals::Bounds& classical_interval, const Scale& scale) {
    const double x0 = panel_x[panel];
    constexpr std::string_view classes[4] = {"", "u0", "u1", "u2"};
    char label[64];
    const auto labelled = [&](std::string_view analysis) {
        std::memcpy(label, level.data(), level.size());
        label[level.size()] = ' ';
        std::memcpy(label + level.size() + 1, analysis.data(), analysis.size());
        return std::string_view(label, level.size() + 1 + analysis.size());
    };
    bool clipped = false;
    if (std::isnan(robust) || robust < 0) {
        unshown(out, x0, labelled("RANOVA"), robust);
    } else {
        rect(out, classes[panel], x0, bar_length(robust, scale.top, panel_width));
        title(out, labelled("RANOVA"), robust);
        out.raw("</rect>");
        clipped = robust > scale.top;
    }
    if (!std::isnan(classical) && classical >= 0) {
        out.raw("<path class=\"k\" d=\"M");
        out.pixels(x0 + bar_length(classical, scale.top, panel_width));
        out.raw(" 1V15\">");
        title(out, labelled("ANOVA"), classical);
        out.raw("</path>");
        clipped |= classical > scale.top;
    }
    clipped |= whisker(out, x0, labelled("RANOVA διάστημα"), robust_interval, true, scale);
    clipped |= whisker(out, x0, labelled("ANOVA διάστημα"), classical_interval, false, scale);
    if (clipped) beyond(out, x0);
}

void chart_row(Out& out, int index, const Row& row, const Scale& scale) {
    out.raw("<g class=\"v\" transform=\"translate(0,");
    out.integer(static_cast<long long>(index) * row_height);
    out.raw(")\"><text class=\"nm\" x=\"");
    out.pixels(name_end);
    out.raw("\" y=\"12\">");
    out.escaped(shown_name(row.field, row.written));
    out.raw("</text>");
    shares_panel(out, row);
    const float* f = row.figure;
    const intervals::Figures& iv = row.interval;
    uncertainty_panel(out, 1, "Μέτρησης", f[measurement_robust], f[measurement_classical],
                      iv.robust.measurement, iv.classical.measurement, scale);
    uncertainty_panel(out, 2, "Δειγματοληπτική", f[sampling_robust], f[sampling_classical],
                      iv.robust.sampling, iv.classical.sampling, scale);
    uncertainty_panel(out, 3, "Αναλυτική", f[analytical_robust], f[analytical_classical],
                      iv.robust.analytical, iv.classical.analytical, scale);
    out.raw("</g>");
    out.end_line();
}

// A tick label of a panel: the value n x 10^exponent at fraction `at` of its width.
void tick_label(Out& out, int panel, int at, long long n, int exponent, std::string_view unit) {
    char text[48];
    const int len = render_decimal(text, n, exponent);
    out.raw("<text class=\"a");
    out.integer(at);
    out.raw("\" x=\"");
    out.pixels(panel_x[panel] + panel_width * at / 2);
    out.raw("\" y=\"31\">");
    out.raw(std::string_view(text, static_cast<std::size_t>(len)));
    out.raw(unit);
    out.raw("</text>");
}

void chart_head(Out& out, const Scale& scale) {
    out.raw("<svg class=\"head\" width=\"");
    out.pixels(chart_width);
    out.raw("\" height=\"");
    out.integer(head_height);
    out.raw("\" role=\"presentation\">");
    out.end_line();
    constexpr std::string_view titles[4] = {"% της ολικής διασποράς (RANOVA)", "Μέτρησης",
                                            "Δειγματοληπτική", "Αναλυτική"};
    for (int p = 0; p < 4; ++p) {
        out.raw("<text class=\"t\" x=\"");
        out.pixels(panel_x[p] + panel_width / 2);
        out.raw("\" y=\"13\">");
        out.escaped(titles[p]);
        out.raw("</text>");
        // the ticks: 0, half and the top of the scale
        if (p == 0) {
            tick_label(out, p, 0, 0, 0, "");
            tick_label(out, p, 1, 50, 0, "");
            tick_label(out, p, 2, 100, 0, "");
        } else {
            tick_label(out, p, 0, 0, 0, "");
            tick_label(out, p, 1, 5LL * scale.digits, scale.exponent - 1, "");
            tick_label(out, p, 2, scale.digits, scale.exponent, "%");
        }
        for (int q = 0; q <= 4; ++q) {
            out.raw("<path class=\"gl\" d=\"M");
            out.pixels(panel_x[p] + panel_width * q / 4);
            out.raw(q % 2 == 0 ? " 33V38\"/>" : " 35V38\"/>");
        }
        out.end_line();
    }
    out.raw("</svg>");
    out.end_line();
}

void charts(Out& out, std::span<const Row> rows, const Scale& scale) {
    out.lines("<div class=\"charts\">\n");
    chart_head(out, scale);
    const long long height = static_cast<long long>(rows.size()) * row_height;
    out.raw("<svg id=\"c\" width=\"");
    out.pixels(chart_width);
    out.raw("\" height=\"");
    out.integer(height);
    out.raw("\" data-top=\"");
    char text[48];
    out.raw(std::string_view(text, static_cast<std::size_t>(
                                       render_decimal(text, scale.digits, scale.exponent))));
    out.raw("\" data-x=\"");
    for (int p = 0; p < 4; ++p) {
        if (p > 0) out.raw(' ');
        out.pixels(panel_x[p]);
    }
    out.raw("\" data-w=\"");
    out.pixels(panel_width);
    out.raw("\">");
    out.end_line();
    // the grid: quarters of every panel
    for (int p = 0; p < 4; ++p)
        for (int q = 0; q <= 4; ++q) {
            out.raw("<path class=\"gl\" d=\"M");
            out.pixels(panel_x[p] + panel_width * q / 4);
            out.raw(" 0V");
            out.integer(height);
            out.raw("\"/>");
        }
    out.end_line();
    for (std::size_t i = 0; i < rows.size(); ++i) chart_row(out, static_cast<int>(i), rows[i], scale);
    out.lines("</svg>\n</div>\n");
}

}  // namespace

void Page::start(std::u32string_view data_file, int nsample, float cf, float cl, int resamples) {
    data_file_ = data_file;
    nsample_ = nsample;
    cf_ = cf;
    cl_ = cl;
    resamples_ = resamples;
    count_ = 0;
    skipped_count_ = 0;
    numbered_count_ = 0;
}

void Page::add(std::string_view field, const analysis::ClassicalFigures& classical,
               const analysis::RobustFigures& robust, bool nonpositive, int sites,
               const intervals::Figures& interval, bool staggered, const WrittenName& written, bool thousands) {
    if (count_ + skipped_count_ >= max_rows) return;
    Row& row = rows_[count_];
    row = row_of(field, classical, robust, nonpositive, sites, interval);
    row.number = ++count_ + skipped_count_;
    row.lost_sites = sites < nsample_;
    row.staggered = staggered;
    row.written = written;
    row.thousands = thousands;
}

void Page::add_not_analysed(std::string_view field, int complete, const WrittenName& written) {
    if (count_ + skipped_count_ >= max_rows) return;
    Skipped& skipped = skipped_[skipped_count_++];
    std::memset(skipped.field, ' ', sizeof skipped.field);
    std::memcpy(skipped.field, field.data(), std::min(field.size(), sizeof skipped.field));
    skipped.written = written;
    skipped.complete = complete;
}

void Page::name_files(std::string_view namex, std::string_view namep) {
    if (count_ == 0 || namep.find('_') == std::string_view::npos) return;
    Numbered& numbered = numbered_[numbered_count_++];
    numbered.row = count_ - 1;
    for (const auto& [to, from] : {std::pair{numbered.namex, namex}, std::pair{numbered.namep, namep}}) {
        std::memset(to, ' ', file_name);
        std::memcpy(to, from.data(), std::min(from.size(), file_name));
    }
}

void Page::write(records::Channel& to) const {
    Out out(to);
    const std::span<const Row> rows(rows_, static_cast<std::size_t>(count_));
    const Scale scale = scale_of(rows);

    out.lines(head);
    out.raw("<title>Αποτελέσματα: ");
    out.escaped(data_file_);
    out.lines("</title>\n</head>\n<body>\n<h1>Αποτελέσματα: ");
    out.escaped(data_file_);
    out.lines("</h1>\n<dl>\n<div><dt>Αρχείο δεδομένων</dt><dd>");
    out.escaped(data_file_);
    out.lines("</dd></div>\n<div><dt>Αριθμός θέσεων με διπλά δείγματα</dt><dd>");
    out.integer(nsample_);
    out.lines("</dd></div>\n<div><dt>Αριθμός μεταβλητών</dt><dd>");
    out.integer(variables());
    out.lines("</dd></div>\n<div><dt>Συντελεστής κάλυψης</dt><dd>");
    out.number(cf_, 2);
    out.lines("</dd></div>\n<div><dt>Επίπεδο εμπιστοσύνης</dt><dd>");
    out.number(cl_, 2);
    out.lines("%</dd></div>\n<div><dt>Επαναδειγματοληψίες (bootstrap)</dt><dd>");
    out.integer(resamples_);
    out.lines("</dd></div>\n</dl>\n");
    if (skipped_count_ > 0) {
        out.lines("<h2 id=\"skipped\">Μεταβλητές που δεν αναλύθηκαν</h2>\n<p>Με κενά κελιά μια "
                  "μεταβλητή αναλύεται μόνο στις θέσεις που έχουν και τις τέσσερις τιμές της "
                  "(πλήρεις θέσεις), και η ανάλυση χρειάζεται τουλάχιστον 2 πλήρεις θέσεις.</p>\n"
                  "<ul id=\"na\">\n");
        for (int i = 0; i < skipped_count_; ++i) {
            out.raw("<li>");
            out.escaped(shown_name(skipped_[i].field, skipped_[i].written));
            out.raw(": πλήρεις θέσεις ");
            out.integer(skipped_[i].complete);
            out.raw(" από ");
            out.integer(nsample_);
            out.raw("</li>");
            out.end_line();
        }
        out.lines("</ul>\n");
        // No variable analysed: no table and no charts.
        if (count_ == 0) {
            out.lines("</body>\n</html>\n");
            return;
        }
    }

    out.lines("<p><a href=\"#table\">Πίνακας</a> · <a href=\"#charts\">Διαγράμματα</a></p>\n"
              "<h2 id=\"table\">Πίνακας</h2>\n<p>Ανά επίπεδο: η διευρυμένη σχετική αβεβαιότητα (%) στο ");
    out.number(cl_, 2);
    out.lines("% του επιπέδου εμπιστοσύνης από την ευσταθή (RANOVA) και την κλασσική (ANOVA) "
              "ανάλυση και ο διευρυμένος παράγοντας αβεβαιότητας (από τους λογαρίθμους)· για τη "
              "δειγματοληψία και την ανάλυση και το % της διασποράς μέτρησης (RANOVA): ποια από τις "
              "δύο είναι το μεγαλύτερο μέρος της. Οι τιμές είναι εκείνες του αρχείου αποτελεσμάτων· "
              "μόνο τα % της διασποράς μέτρησης δεν τα γράφει καμία αναφορά: είναι (διασπορά του "
              "επιπέδου / διασπορά μέτρησης) × 100 από τη γραμμή «Διασπορά» της ευσταθούς ανάλυσης, "
              "και NaN όταν η διασπορά μέτρησης είναι μηδέν, χωρίς σήμανση NaN (αυτή αφορά τις τιμές "
              "των αναφορών). Τα % της ολικής διασποράς δείχνει το πρώτο διάγραμμα. "
              "Ταξινόμηση: πατήστε την επικεφαλίδα μιας στήλης (ξανά για αντίστροφη σειρά).</p>\n");
    out.lines("<p>Κάτω και άνω: το διάστημα εμπιστοσύνης της αβεβαιότητας στο ");
    out.number(cl_, 2);
    out.lines("%, αφού κι αυτή είναι εκτίμηση από λίγες θέσεις· περιέχει την πραγματική τιμή με "
              "αυτή την πιθανότητα, για την κλασσική ανάλυση αν οι τιμές ακολουθούν κανονική "
              "κατανομή, και κατά προσέγγιση για την ευσταθή (bootstrap: ");
    out.integer(resamples_);
    out.lines(" επαναδειγματοληψίες των θέσεων, από 4 θέσεις και πάνω)· — όπου δεν σχηματίζεται "
              "διάστημα. k_ν είναι ο συντελεστής κάλυψης από τους ενεργούς βαθμούς ελευθερίας της "
              "διασποράς μέτρησης (κατανομή t), με τη διευρυμένη σχετική αβεβαιότητα μέτρησης που "
              "δίνει· με λίγους βαθμούς ελευθερίας ο συντελεστής 2 την υποεκτιμά.</p>\n<ul>\n");
    const bool lost = std::any_of(rows_, rows_ + count_, [](const Row& row) { return row.lost_sites; });
    const bool staggered = std::any_of(rows_, rows_ + count_, [](const Row& row) { return row.staggered; });
    const bool thousands = std::any_of(rows_, rows_ + count_, [](const Row& row) { return row.thousands; });
    const MarkText& lost_sites_legend = staggered ? lost_sites_of_a_design_mark : lost_sites_mark;
    for (const MarkText* m : {&unsettled_mark, &nonpositive_mark, &differ_mark, &few_sites_mark,
                              &not_a_number_mark, &lost_sites_legend, &staggered_mark, &thousands_mark}) {
        if (m == &lost_sites_legend && !lost) continue;
        if (m == &staggered_mark && !staggered) continue;
        if (m == &thousands_mark && !thousands) continue;
        out.raw("<li>");
        mark(out, *m);
        out.raw(' ');
        out.escaped(m->meaning);
        out.raw("</li>");
        out.end_line();
    }
    out.lines("</ul>\n");
    table_head(out);
    for (int i = 0; i < count_; ++i) table_row(out, rows_[i], nsample_);
    out.lines("</tbody>\n</table>\n");
    if (numbered_count_ > 0) {
        out.lines("<h2 id=\"files\">Αρχεία με αριθμό</h2>\n<p>Τα αρχεία αυτών των μεταβλητών θα είχαν το "
                  "ίδιο όνομα με τα αρχεία μιας προηγούμενης (τα σύμβολα που δεν μπαίνουν σε όνομα "
                  "αρχείου παραλείπονται και τα πεζά δεν διακρίνονται από τα κεφαλαία), γι' αυτό "
                  "πήραν αριθμό: η αναφορά και το αρχείο ποσοστών της μεταβλητής.</p>\n<ul id=\"nf\">\n");
        for (int i = 0; i < numbered_count_; ++i) {
            const Numbered& n = numbered_[i];
            out.raw("<li>");
            out.escaped(shown_name(rows_[n.row].field, rows_[n.row].written));
            out.raw(": ");
            out.escaped_cp1253(records::without_trailing_blanks({n.namex, file_name}));
            out.raw(", ");
            out.escaped_cp1253(records::without_trailing_blanks({n.namep, file_name}));
            out.raw("</li>");
            out.end_line();
        }
        out.lines("</ul>\n");
    }

    out.lines("<h2 id=\"charts\">Διαγράμματα</h2>\n<p>Για κάθε μεταβλητή: τα ποσοστά της "
              "ολικής διασποράς από την ευσταθή ανάλυση (όπως στο αρχείο ποσοστών της μεταβλητής) "
              "και η διευρυμένη σχετική αβεβαιότητα μέτρησης, δειγματοληψίας και ανάλυσης, με "
              "ράβδους η ευσταθής (RANOVA) και με γραμμές η κλασσική (ANOVA), με τα διαστήματα "
              "εμπιστοσύνης τους (συνεχής γραμμή η ευσταθής, διακεκομμένη η κλασσική). Κοινή κλίμακα "
              "από 0 έως ");
    {
        char text[48];
        out.raw(std::string_view(text, static_cast<std::size_t>(
                                           render_decimal(text, scale.digits, scale.exponent))));
    }
    out.lines("%, η μεγαλύτερη τιμή (και των ορίων) στρογγυλεμένη προς τα πάνω (το πολύ 100%)· μεγαλύτερες τιμές "
              "φθάνουν ως το τέλος της κλίμακας και σημειώνονται με ▸. Η τιμή κάθε ράβδου και "
              "γραμμής εμφανίζεται όταν σταθεί πάνω της ο δείκτης.</p>\n"
              "<p class=\"legend\"><span class=\"sw s1\"></span>Γεωχημική"
              "<span class=\"sw s2\"></span>Δειγματοληπτική"
              "<span class=\"sw s3\"></span>Αναλυτική"
              "<span class=\"sw u0\"></span>Μέτρησης"
              "<span class=\"sw k\"></span>κλασσική ανάλυση (ANOVA)"
              "<span class=\"sw w\"></span>διάστημα εμπιστοσύνης (RANOVA)"
              "<span class=\"sw wk\"></span>διάστημα εμπιστοσύνης (ANOVA)"
              "<span class=\"sw x\">▸</span>εκτός κλίμακας</p>\n");
    charts(out, rows, scale);
    out.lines(script);
}

}  // namespace summary
