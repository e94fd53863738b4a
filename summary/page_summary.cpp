// The summary, the first thing the page shows: per variable the answer to
// the question the study asks, the expanded relative uncertainty of
// measurement eu% from the robust analysis with its confidence interval, its
// sampling and analytical parts, the classical figure beside it, the sites
// it rests on and the marks that call for a look.
#include <cmath>

#include "summary/page_parts.hpp"
#include "summary/rounding.hpp"
#include "summary/variable_page.hpp"

namespace summary {

namespace {

void head(Out& out, const View& view) {
    write_table_start(out, "s");
    out.raw("<th colspan=\"5\" class=\"gm\">Διευρυμένη σχετική αβεβαιότητα, k&nbsp;=&nbsp;");
    out.figure(view.cf, shortest);
    out.raw("</th>");
    out.raw("<th rowspan=\"2\">Σημάνσεις</th>");
    sort_header(out, 9, true, "Πιθανές<br>έκτροπες",
                "Πιθανές έκτροπες τιμές (|z| πάνω από το όριο του επιπέδου της, 3 ή περισσότερο)· ο σύνδεσμος "
                "ανοίγει τη σελίδα των θέσεων της μεταβλητής",
                " rowspan=\"2\"");
    sort_header(out, 10, true, "F<sub>U</sub> μέτρησης<br>RANOVA",
                "Παράγοντας αβεβαιότητας μέτρησης από την ευσταθή ανάλυση των λογαρίθμων, με το διάστημα "
                "εμπιστοσύνης του", " rowspan=\"2\"");
    out.lines("</tr>\n<tr>");
    sort_header(out, 3, true, "μέτρησης, eu (%)<br>RANOVA",
                "Διευρυμένη σχετική αβεβαιότητα μέτρησης ενός δείγματος (eu), ευσταθής ανάλυση");
    out.raw("<th title=\"Διάστημα εμπιστοσύνης του eu\">διάστημα (%)<br>στο&nbsp;");
    out.figure(view.cl, shortest);
    out.raw("&nbsp;%</th>");
    sort_header(out, 5, true, "δειγματοληψίας (%)<br>RANOVA",
                "Διευρυμένη σχετική αβεβαιότητα από τη δειγματοληψία, ευσταθής ανάλυση");
    sort_header(out, 6, true, "ανάλυσης (%)<br>RANOVA",
                "Διευρυμένη σχετική αβεβαιότητα από τη χημική ανάλυση, ευσταθής ανάλυση");
    sort_header(out, 7, true, "μέτρησης (%)<br>ANOVA",
                "Διευρυμένη σχετική αβεβαιότητα μέτρησης, κλασσική ανάλυση, για σύγκριση");
    out.lines("</tr>\n</thead>\n<tbody>\n");
}

// A cell of a figure; one without a number (—) is marked "no", so that a
// phone's card writes no unit after it.
void figure_cell(Out& out, float v, bool eu = false) {
    const bool none = std::isnan(v);
    out.raw(eu ? (none ? "<td class=\"eu no\">" : "<td class=\"eu\">") : (none ? "<td class=\"no\">" : "<td>"));
    out.figure(v, uncertainty_digits);
    out.raw("</td>");
}

// The count of probable outliers, a link to the variable's page, and the
// robust uncertainty factor of measurement with its interval, marked where
// it is the better statement.
void write_sites_cells(Out& out, const Row& row) {
    const SitesSummary& s = row.sites_summary;
    if (s.page_length == 0) {
        out.raw("<td class=\"no\">—</td>");
    } else {
        out.raw("<td class=\"sp\"><a href=\"");
        out.raw(link_target(s.page_name()));
        out.raw("\" title=\"Η σελίδα των θέσεων της μεταβλητής\">");
        out.integer(s.outliers);
        out.raw("</a></td>");
    }
    if (!s.factor_exists) {
        out.raw("<td class=\"no\" title=\"Τιμή μηδέν ή αρνητική: οι λογάριθμοι δεν ορίζονται\">—</td>");
        return;
    }
    out.raw("<td class=\"fu\">");
    out.figure(s.factor, uncertainty_digits);
    if (s.factor_interval.exists) {
        out.raw(" (");
        out.figure(s.factor_interval.lower, uncertainty_digits);
        out.raw(" – ");
        out.figure(s.factor_interval.upper, uncertainty_digits);
        out.raw(")");
    }
    if (s.prefer_factor)
        out.raw(" <span class=\"mk w\" title=\"Σχετική αβεβαιότητα πάνω από 20 % ή διασπορά που αυξάνει με τη "
                "συγκέντρωση: ο παράγοντας αβεβαιότητας είναι η καταλληλότερη έκφραση\">F<sub>U</sub></span>");
    out.raw("</td>");
}

void row(Out& out, const Row& row, int nsample) {
    write_row_start(out, row, nsample);
    figure_cell(out, row.figure[measurement_robust], true);
    const intervals::Bounds& interval = row.interval.robust.measurement;
    if (interval.exists) {
        out.raw("<td>");
        out.figure(interval.lower, uncertainty_digits);
        out.raw(" – ");
        out.figure(interval.upper, uncertainty_digits);
        out.raw("</td>");
    } else {
        out.raw("<td class=\"no\">—</td>");
    }
    for (const Figure f : {sampling_robust, analytical_robust, measurement_classical}) figure_cell(out, row.figure[f]);
    out.raw("<td class=\"mks\">");
    write_marks(out, row);
    out.raw("</td>");
    write_sites_cells(out, row);
    out.raw("</tr>");
    out.end_line();
}

}  // namespace

void write_summary(Out& out, const View& view) {
    out.raw("<p>Για κάθε μεταβλητή η διευρυμένη σχετική αβεβαιότητα μέτρησης ενός δείγματος, eu, από "
            "την ευσταθή ανάλυση (RANOVA), με το διάστημα εμπιστοσύνης της στο ");
    out.figure(view.cl, shortest);
    out.raw("&nbsp;%· τα μέρη της από τη δειγματοληψία και από τη χημική ανάλυση· και για σύγκριση η "
            "αβεβαιότητα μέτρησης από την κλασσική ανάλυση (ANOVA). Ένα αποτέλεσμα x έχει διευρυμένη "
            "αβεβαιότητα ± x·eu/100. Οι σημάνσεις εξηγούνται στο <a href=\"#marks\">υπόμνημα</a>. "
            "<span class=\"hint\">Ταξινόμηση: πατήστε μια επικεφαλίδα (ξανά για την αντίστροφη σειρά).</span></p>");
    out.end_line();
    head(out, view);
    for (const Row& r : view.rows) row(out, r, view.nsample);
    out.lines("</tbody>\n</table>\n");
}

}  // namespace summary
