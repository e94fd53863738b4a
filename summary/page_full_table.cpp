// The full table: every figure of every variable, in a box of its own that
// scrolls both ways with the name column and the header in view. Per level
// the robust (RANOVA) and the classical (ANOVA) expanded relative
// uncertainty, each with its confidence interval, and the uncertainty
// factor; for measurement also ν_eff, k_ν and the two figures at k_ν; for
// sampling and analysis their share of the measurement variance.
#include <cmath>

#include "summary/page_parts.hpp"
#include "summary/rounding.hpp"

namespace summary {

namespace {

// The columns before the figures: number, name, sites and marks.
constexpr int first_figure = 4;
// The place of k_ν among the cells of table_cells_of: ν_eff stands before it.
constexpr int k_nu_cell = level_first_cell[0] + 7;

constexpr std::string_view robust_title = "Διευρυμένη σχετική αβεβαιότητα, ευσταθής ανάλυση (RANOVA)";
constexpr std::string_view classical_title = "Διευρυμένη σχετική αβεβαιότητα, κλασσική ανάλυση (ANOVA)";
constexpr std::string_view factor_title =
    "Διευρυμένος παράγοντας αβεβαιότητας, από την κλασσική ανάλυση των λογαρίθμων";
constexpr std::string_view lower_title = "Κάτω όριο του διαστήματος εμπιστοσύνης";
constexpr std::string_view upper_title = "Άνω όριο του διαστήματος εμπιστοσύνης";

// A figure with its interval: three header cells from column `first` on.
void with_interval(Out& out, int first, std::string_view label, std::string_view title) {
    sort_header(out, first, true, label, title);
    sort_header(out, first + 1, true, "κάτω (%)", lower_title);
    sort_header(out, first + 2, true, "άνω (%)", upper_title);
}

void head(Out& out) {
    out.lines("<div class=\"wide\">\n");
    write_table_start(out, "t");
    out.raw("<th rowspan=\"2\">Σημάνσεις</th>");
    out.lines("<th colspan=\"2\">Μέση τιμή</th><th colspan=\"11\" class=\"gm\">Μέτρηση</th>"
              "<th colspan=\"8\" class=\"gs\">Δειγματοληψία</th><th colspan=\"8\" class=\"ga\">Ανάλυση</th>"
              "</tr>\n<tr>");
    int c = first_figure;
    sort_header(out, c, true, "RANOVA", "Μέση τιμή, ευσταθής ανάλυση (RANOVA)");
    sort_header(out, c + 1, true, "ANOVA", "Μέση τιμή, κλασσική ανάλυση (ANOVA)");
    c += 2;
    with_interval(out, c, "eu (%)<br>RANOVA",
                  "Διευρυμένη σχετική αβεβαιότητα μέτρησης ενός δείγματος (eu), ευσταθής ανάλυση (RANOVA)");
    with_interval(out, c + 3, "ANOVA (%)", classical_title);
    sort_header(out, c + 6, true, "παράγοντας", factor_title);
    sort_header(out, c + 7, true, "ν<sub>eff</sub>", "Ενεργοί βαθμοί ελευθερίας της διασποράς μέτρησης");
    sort_header(out, c + 8, true, "k<sub>ν</sub>",
                "Συντελεστής κάλυψης από τους ενεργούς βαθμούς ελευθερίας (κατανομή t)");
    sort_header(out, c + 9, true, "ANOVA<br>k<sub>ν</sub> (%)",
                "Διευρυμένη σχετική αβεβαιότητα μέτρησης με συντελεστή κάλυψης kν, κλασσική ανάλυση");
    sort_header(out, c + 10, true, "eu RANOVA<br>k<sub>ν</sub> (%)",
                "Διευρυμένη σχετική αβεβαιότητα μέτρησης ενός δείγματος (eu) με συντελεστή κάλυψης kν, "
                "ευσταθής ανάλυση");
    c += 11;
    for (int level = 1; level <= 2; ++level, c += 8) {
        with_interval(out, c, "RANOVA (%)", robust_title);
        with_interval(out, c + 3, "ANOVA (%)", classical_title);
        sort_header(out, c + 6, true, "παράγοντας", factor_title);
        sort_header(out, c + 7, true, "% διασποράς μέτρησης",
                    level == 1 ? "Το μέρος της διασποράς μέτρησης από τη δειγματοληψία, ευσταθής ανάλυση"
                               : "Το μέρος της διασποράς μέτρησης από τη χημική ανάλυση, ευσταθής ανάλυση");
    }
    out.lines("</tr>\n</thead>\n<tbody>\n");
}

void cell(Out& out, float v, bool exists, int digits) {
    out.raw("<td>");
    if (exists)
        out.figure(v, digits);
    else
        out.raw("—");
    out.raw("</td>");
}

void row(Out& out, const Row& row, int nsample) {
    write_row_start(out, row, nsample);
    out.raw("<td class=\"mks\">");
    write_marks(out, row);
    out.raw("</td>");
    Cell cells[table_cells];
    table_cells_of(row, cells);
    for (int k = 0; k < table_cells; ++k) {
        if (k == k_nu_cell)
            cell(out, static_cast<float>(row.interval.nu_eff), cells[k].exists, uncertainty_digits);
        cell(out, cells[k].v, cells[k].exists, k < 2 ? mean_digits : uncertainty_digits);
    }
    out.raw("</tr>");
    out.end_line();
}

}  // namespace

void write_full_table(Out& out, const View& view) {
    out.lines("<h2 id=\"all\">Όλες οι τιμές</h2>\n<p>Για κάθε επίπεδο η διευρυμένη σχετική αβεβαιότητα από "
              "την ευσταθή (RANOVA) και την κλασσική (ANOVA) ανάλυση, με τα διαστήματα εμπιστοσύνης τους, "
              "και ο παράγοντας αβεβαιότητας· το υπόμνημα εξηγεί κάθε τιμή. Ο πίνακας κυλά μέσα στο πλαίσιό "
              "του.</p>\n");
    head(out);
    for (const Row& r : view.rows) row(out, r, view.nsample);
    out.lines("</tbody>\n</table>\n</div>\n");
}

}  // namespace summary
