// Fitness for purpose: the panel at the top, where the user types the
// targets and the two costs, and the section with one row per variable: the
// verdict of its robust eu% against its target, the survey criterion (the
// measurement share of the total variance at most 20 %), and the cheapest
// split of the cost between sampling and analysis, each with the figures it
// rests on. The program writes the rows for the run's --target and --costs;
// the page's script (fitness_script below) writes them again whenever the
// panel changes (those that a target or a cost can change), by the same
// steps and the same texts, from the figures of each row that the page
// embeds with 9 significant digits (which read back as the very floats).
// Names go into the page only as escaped text; the script writes nothing but
// its own texts and numbers.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "fitness/fitness.hpp"
#include "summary/page_parts.hpp"
#include "summary/rounding.hpp"

namespace summary {

namespace {

constexpr int split_digits = uncertainty_digits;

void append_figure(std::string& text, float v, int digits) {
    char buffer[page_number_capacity];
    text.append(buffer, static_cast<std::size_t>(page_number(buffer, v, digits)));
}

// The significant digits of a figure shown beside a verdict: 3, or as many
// as it takes (up to 9, which tell every float apart) for its text not to
// read as the target where the figure is not the target.
int digits_apart(float v, double target) {
    // With no target (the classical column passes NaN), a figure that is not finite, or a figure
    // exactly equal to the target, 3 digits are kept. The script's apart() returns the literal 3
    // in the same cases, so uncertainty_digits and that 3 must stay equal.
    if (std::isnan(target) || !std::isfinite(v) || static_cast<double>(v) == target) return uncertainty_digits;
    // Tries 3 to 8 digits and keeps the first text that does not read back as the target. For
    // example, with target 10 and v = 10.004, the 3- and 4-digit texts read as 10 and are passed
    // over, and the 5-digit one, reading 10.004, is kept.
    for (int digits = uncertainty_digits; digits < 9; ++digits) {
        std::string text;
        append_figure(text, v, digits);
        // page_number writes a decimal comma, and from_chars only reads a point, so the comma is
        // turned into a point before the text is read back.
        for (char& c : text)
            if (c == ',') c = '.';
        // If from_chars cannot read the text, read stays 0, which counts as apart from any
        // positive target.
        double read = 0;
        std::from_chars(text.data(), text.data() + text.size(), read);
        if (read != target) return digits;
    }
    // Nine significant digits tell every float apart, so this text is kept whatever it reads.
    return 9;
}

std::string figure_text(float v, int digits) {
    std::string text;
    append_figure(text, v, digits);
    return text;
}

// Each bound gets its own digit count against the target, so a bound lying just off the target is
// never shown equal to it. The script's interval() builds the same text.
std::string with_interval(float v, const intervals::Bounds& b, double target) {
    std::string text = figure_text(v, digits_apart(v, target));
    // The bracket is written only when both bounds exist and are finite; otherwise only the figure
    // is shown.
    if (b.exists && std::isfinite(b.lower) && std::isfinite(b.upper)) {
        text += " [" + figure_text(b.lower, digits_apart(b.lower, target)) + " – " +
                figure_text(b.upper, digits_apart(b.upper, target)) + "]";
    }
    return text;
}

// The same "a / b" text as the script's pair(), both at 3 digits.
std::string pair_text(float a, float b) { return figure_text(a, split_digits) + " / " + figure_text(b, split_digits); }

// These are the columns after number, name and sites. The script writes its c[k] into cell 3 + k,
// and write_fitness writes exactly this many headers from column 3 on, so all three must agree on
// count and order.
constexpr int fitness_cells = 18;

// The cells of a row after its number, name and sites; the script's cells()
// writes the same texts for those that a target or a cost changes.
void cells_of(const Row& row, const fitness::Costs& costs, float cf, std::string (&cells)[fitness_cells]) {
    // t is NaN when the variable has no target, which turns the target and verdict cells into
    // dashes.
    const double t = row.target;
    const float eu = row.figure[measurement_robust], am = row.figure[mean_robust];
    const intervals::Bounds& robust = row.interval.robust.measurement;
    cells[0] = std::isnan(t) ? "—" : typed_decimal(t);
    // The checks run in this order (no target, mean not a number, mean not above 0, eu not finite)
    // before any verdict. The script's cells() tests the same cases in the same order, so both
    // give the same text.
    if (std::isnan(t)) {
        cells[1] = "—";
    } else if (std::isnan(am)) {
        cells[1] = "χωρίς ετυμηγορία: η μέση τιμή δεν είναι αριθμός";
    } else if (!(am > 0)) {
        cells[1] = "χωρίς ετυμηγορία: μέση τιμή ≤ 0";
    } else if (!std::isfinite(eu)) {
        cells[1] = "χωρίς ετυμηγορία: το eu δεν είναι αριθμός";
    } else {
        using fitness::Verdict;
        // The script's cells() decides these cases with its own comparisons. Without finite
        // bounds, only the side of eu against t counts. Otherwise an upper bound ≤ t is fit, a
        // lower bound > t is not fit, and anything else is undecided on the side eu falls.
        switch (fitness::verdict(eu, robust, am, t)) {
            case Verdict::fit: cells[1] = "<b class=\"f-ok\">✓ κατάλληλη</b>"; break;
            case Verdict::not_fit: cells[1] = "<b class=\"f-no\">✗ ακατάλληλη</b>"; break;
            case Verdict::undecided_below:
                cells[1] = "<b class=\"f-un\">? αδιευκρίνιστη</b>: κάτω από τον στόχο, αλλά το διάστημα φτάνει "
                           "πάνω από αυτόν· περισσότερες θέσεις θα έκριναν";
                break;
            case Verdict::undecided_above:
                cells[1] = "<b class=\"f-un\">? αδιευκρίνιστη</b>: πάνω από τον στόχο, αλλά το διάστημα φτάνει "
                           "κάτω από αυτόν· περισσότερες θέσεις θα έκριναν";
                break;
            case Verdict::below_without_interval:
                cells[1] = "<b class=\"f-pt\">κάτω από τον στόχο</b>, μόνο η εκτίμηση (χωρίς διάστημα)";
                break;
            case Verdict::above_without_interval:
                cells[1] = "<b class=\"f-pt\">πάνω από τον στόχο</b>, μόνο η εκτίμηση (χωρίς διάστημα)";
                break;
            case Verdict::none: cells[1] = "—"; break;
        }
    }
    cells[2] = with_interval(eu, robust, t);
    // The classical eu is shown for comparison and never judged, so it gets a NaN target and
    // always 3 digits. Cells 3 to 7 are not rewritten by the script, which leaves them undefined
    // and skips them.
    cells[3] = with_interval(row.figure[measurement_classical], row.interval.classical.measurement,
                             std::numeric_limits<double>::quiet_NaN());
    cells[4] = figure_text(row.measurement_share, uncertainty_digits);
    switch (fitness::survey(row.measurement_share)) {
        case fitness::Survey::suitable: cells[5] = "<b class=\"f-ok\">✓ ναι</b>"; break;
        case fitness::Survey::unsuitable: cells[5] = "<b class=\"f-no\">✗ όχι</b>"; break;
        case fitness::Survey::none: cells[5] = "—"; break;
    }
    cells[6] = figure_text(row.classical_measurement_share, uncertainty_digits);
    cells[7] = pair_text(row.sampling_variance, row.analytical_variance);
    // Cells 8 to 17 start as dashes, so each early return below leaves the rest as dashes, as the
    // script's cells() does.
    for (int i = 8; i < fitness_cells; ++i) cells[i] = "—";
    const fitness::Plan p = fitness::plan(row.sampling_variance, row.analytical_variance, costs, am, cf, t);
    // Without both costs (the script asks for cs > 0 and ca > 0), nothing of the cost split is
    // shown.
    if (!costs.given()) return;
    // The script computes today's cost as one sample plus one analysis, f(cs + ca).
    cells[8] = figure_text(p.today, split_digits);
    // Where no split can be made, the reason stands in cell 9 and cells 10 to 17 stay dashes. The
    // script tests non-numbers and negative variances first, then a zero sampling variance, then a
    // zero analytical one.
    switch (p.no_split) {
        case fitness::NoSplit::zero_sampling:
            cells[9] = "χωρίς κατανομή: η δειγματοληπτική διασπορά είναι 0";
            return;
        case fitness::NoSplit::zero_analytical:
            cells[9] = "χωρίς κατανομή: η αναλυτική διασπορά είναι 0";
            return;
        case fitness::NoSplit::not_a_number:
            cells[9] = "χωρίς κατανομή: οι διασπορές δεν είναι αριθμοί";
            return;
        default: break;
    }
    // Worked through the script's steps: costs 1 and 1, variances 4 and 1 give sa = 2 and sb = 1,
    // u² = 5 and cost = 9/5 = 1.8 against today's 2, a saving of 10 %. The split is 3.33 / 1.67,
    // with m_s = 4/3.33 = 1.2 and m_a = 1/1.67 = 0.6.
    cells[9] = figure_text(p.same.cost, split_digits) + " (εξοικονόμηση " + figure_text(p.saving, split_digits) +
               "&nbsp;%)";
    cells[10] = pair_text(p.same.sampling_variance, p.same.analytical_variance);
    cells[11] = figure_text(p.same.sampling_effort, split_digits);
    cells[12] = figure_text(p.same.analytical_effort, split_digits);
    // The at-target split needs a target, a positive finite mean and a positive finite target
    // variance; without them cells 13 to 17 stay dashes.
    if (!p.at_target) return;
    // In the script, u_t = t·mean/(100·cf), squared. For example, t = 10, mean 50 and cf 2 give
    // 2.5, so 6.25. With the costs above, the cost is 9/6.25 = 1.44, a change of −28 %.
    cells[13] = figure_text(p.target_variance, split_digits);
    // Only a rise gets a "+"; a fall carries its own minus sign from the figure.
    cells[14] = figure_text(p.target.cost, split_digits) + " (" + (p.change > 0 ? "+" : "") +
                figure_text(p.change, split_digits) + "&nbsp;%)";
    cells[15] = pair_text(p.target.sampling_variance, p.target.analytical_variance);
    cells[16] = figure_text(p.target.sampling_effort, split_digits);
    cells[17] = figure_text(p.target.analytical_effort, split_digits);
}

// A float with 9 significant digits, which reads back as the same float in
// the script.
void embedded(Out& out, float v) {
    // NaN and the infinities are written as the words that the script's Number() reads back as
    // those values.
    if (std::isnan(v)) {
        out.raw("NaN");
    } else if (std::isinf(v)) {
        out.raw(v > 0 ? "Infinity" : "-Infinity");
    } else {
        // Scientific with precision 8 gives one digit before the point and eight after, 9
        // significant digits. Math.fround of that text in the script gives back the same float;
        // the longest text, such as -1.23456789e+38, fits the 32 bytes.
        char buffer[32];
        out.raw(std::string_view(buffer, static_cast<std::size_t>(
                                             std::to_chars(buffer, buffer + sizeof buffer, v,
                                                           std::chars_format::scientific, 8)
                                                 .ptr -
                                             buffer)));
    }
}

// The figures of a row that the script computes from, in the order its
// cells() reads them: the robust eu% and its interval (NaN bounds where it
// has none), the robust mean and the robust sampling and analytical
// variances. The cells that no target or cost changes are not written again.
void embedded_figures(Out& out, const Row& row) {
    const intervals::Bounds& b = row.interval.robust.measurement;
    // Bounds count only when both exist and are finite, the same test as with_interval. This way
    // the script's isFinite check on lo and up treats the same rows as having no interval.
    const bool exists = b.exists && std::isfinite(b.lower) && std::isfinite(b.upper);
    const float figures[] = {row.figure[measurement_robust], exists ? b.lower : intervals::none,
                             exists ? b.upper : intervals::none, row.figure[mean_robust], row.sampling_variance,
                             row.analytical_variance};
    // The values are separated by single spaces, which the script splits on; the first, found by
    // its address, gets no space before it.
    for (const float& v : figures) {
        if (&v != figures) out.raw(' ');
        embedded(out, v);
    }
}

// The id is written only when one is given; the per-variable inputs have none and are found by
// data-r instead. The value is written unescaped, and callers pass number texts or an empty
// string.
void input(Out& out, std::string_view id, std::string_view attributes, const std::string& value) {
    out.raw("<input inputmode=\"decimal\"");
    if (!id.empty()) {
        out.raw(" id=\"");
        out.raw(id);
        out.raw("\"");
    }
    out.raw(attributes);
    out.raw(" value=\"");
    out.raw(value);
    out.raw("\">");
}

// A cost that is not positive leaves its field empty; the script reads an empty field as NaN and
// then shows no split.
std::string cost_text(float cost) { return cost > 0 ? figure_text(cost, shortest) : std::string(); }

}  // namespace

void write_fitness_panel(Out& out, const View& view) {
    // The common target is the one with an empty name; if several have one, the last wins. With
    // none, the field stays empty.
    double default_target = std::numeric_limits<double>::quiet_NaN();
    for (const fitness::Target& t : view.fitness.targets)
        if (t.name.empty()) default_target = t.percent;
    out.lines("<section class=\"part-panel\">\n<h2 id=\"panel\">Στόχος και κόστη</h2>\n");
    out.raw("<p>Γράψτε τη μεγαλύτερη αποδεκτή διευρυμένη σχετική αβεβαιότητα μέτρησης (eu, %) και το κόστος "
            "ενός δείγματος και μιας ανάλυσης (σε οποιοδήποτε νόμισμα): η ενότητα "
            "<a href=\"#fitness\">Καταλληλότητα</a> υπολογίζεται ξανά αμέσως.</p>");
    out.end_line();
    out.raw("<form id=\"fp\" class=\"fp\" action=\"#\" autocomplete=\"off\"><label>Στόχος eu (%) για όλες ");
    input(out, "fp-t", {}, std::isnan(default_target) ? std::string() : typed_decimal(default_target));
    out.raw("</label> <label>Κόστος δείγματος ");
    input(out, "fp-cs", {}, cost_text(view.fitness.costs.sampling));
    out.raw("</label> <label>Κόστος ανάλυσης ");
    input(out, "fp-ca", {}, cost_text(view.fitness.costs.analysis));
    out.lines("</label>\n<details><summary>Στόχος ανά μεταβλητή (κενό: ο στόχος για όλες)</summary>\n<ul>\n");
    // One field per row, in the order of view.rows. The script pairs the i-th data-r input with
    // the i-th table row and the i-th embedded figure line, so all three must keep this order.
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        const Row& row = view.rows[i];
        out.raw("<li><label><span class=\"nm\">");
        write_name(out, row);
        out.raw("</span> ");
        const std::string attributes = " data-r=\"" + std::to_string(i) + "\"";
        // A row without its own target gets an empty field; the script then reads it as NaN and
        // uses the common target.
        input(out, {}, attributes, row.own_target ? typed_decimal(row.target) : std::string());
        out.raw("</label></li>");
        out.end_line();
    }
    out.lines("</ul>\n</details>\n</form>\n</section>\n");
}

void write_fitness(Out& out, const View& view) {
    out.lines("<h2 id=\"fitness\">Καταλληλότητα για τον σκοπό</h2>\n");
    out.raw("<p>Η ετυμηγορία κρίνει το eu της ευσταθούς ανάλυσης με το διάστημά του έναντι του στόχου: "
            "<b>κατάλληλη</b> όταν το άνω όριο δεν ξεπερνά τον στόχο, <b>ακατάλληλη</b> όταν το κάτω όριο "
            "τον ξεπερνά, αλλιώς <b>αδιευκρίνιστη</b>· χωρίς διάστημα μόνο η πλευρά της εκτίμησης. Για "
            "έρευνα και χαρτογράφηση η διασπορά μέτρησης πρέπει να είναι έως 20&nbsp;% της ολικής. Η "
            "κατανομή του κόστους θεωρεί το κόστος κάθε σταδίου αντιστρόφως ανάλογο της διασποράς του: "
            "m<sub>s</sub> είναι η προσπάθεια δειγματοληψίας (π.χ. τα επιμέρους δείγματα ενός σύνθετου) και "
            "m<sub>a</sub> οι αναλύσεις ανά δείγμα, σε σχέση με σήμερα.</p>");
    out.end_line();
    out.lines("<div class=\"wide\">\n");
    write_table_start(out, "f");
    out.lines("<th colspan=\"3\" class=\"gm\">Στόχος</th><th colspan=\"4\">Έρευνα, χαρτογράφηση</th>"
              "<th colspan=\"2\">Σήμερα</th><th colspan=\"4\" class=\"gs\">Ίδια αβεβαιότητα, ελάχιστο κόστος</th>"
              "<th colspan=\"5\" class=\"ga\">Στον στόχο, ελάχιστο κόστος</th></tr>\n<tr>");
    // Counting starts at 3 because the first three columns are number, name and sites, written by
    // write_row_start.
    int c = 3;
    sort_header(out, c++, true, "στόχος<br>eu (%)", "Η μεγαλύτερη αποδεκτή διευρυμένη σχετική αβεβαιότητα μέτρησης");
    sort_header(out, c++, false, "ετυμηγορία");
    sort_header(out, c++, true, "eu (%) RANOVA<br>[διάστημα]",
                "Διευρυμένη σχετική αβεβαιότητα μέτρησης ενός δείγματος, ευσταθής ανάλυση, με το διάστημά της");
    sort_header(out, c++, true, "ANOVA (%)<br>[διάστημα]", "Η κλασσική ανάλυση, για σύγκριση· δεν κρίνεται");
    sort_header(out, c++, true, "μέτρηση (%)<br>ολικής RANOVA", "Η διασπορά μέτρησης ως ποσοστό της ολικής, ευσταθής ανάλυση");
    sort_header(out, c++, false, "έως<br>20&nbsp;%", "Κατάλληλη για έρευνα και χαρτογράφηση: διακρίνει τις θέσεις");
    sort_header(out, c++, true, "μέτρηση (%)<br>ολικής ANOVA", "Η διασπορά μέτρησης ως ποσοστό της ολικής, κλασσική ανάλυση");
    sort_header(out, c++, true, "s<sub>s</sub>² / s<sub>a</sub>²", "Οι διασπορές δειγματοληψίας και ανάλυσης, ευσταθής ανάλυση");
    sort_header(out, c++, true, "κόστος", "Το κόστος ενός δείγματος και μιας ανάλυσης");
    // The second block repeats the four headers of the first after one for the target variance.
    // With the nine above, that makes 18 columns, matching fitness_cells.
    for (int block = 0; block < 2; ++block) {
        if (block == 1)
            sort_header(out, c++, true, "u<sub>t</sub>²", "Η διασπορά μέτρησης του στόχου");
        sort_header(out, c++, true, "κόστος", "Το ελάχιστο κόστος ανά δείγμα");
        sort_header(out, c++, true, "s<sub>s</sub>'² / s<sub>a</sub>'²", "Η φθηνότερη κατανομή της διασποράς");
        sort_header(out, c++, true, "m<sub>s</sub>", "Προσπάθεια δειγματοληψίας σε σχέση με σήμερα");
        sort_header(out, c++, true, "m<sub>a</sub>", "Αναλύσεις ανά δείγμα σε σχέση με σήμερα");
    }
    out.lines("</tr>\n</thead>\n<tbody>\n");
    // The array is reused across rows; cells_of sets cells 0 to 7 and resets 8 to 17 to dashes on
    // each call.
    std::string cells[fitness_cells];
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        const Row& row = view.rows[i];
        write_row_start(out, row, view.nsample);
        cells_of(row, view.fitness.costs, view.cf, cells);
        for (int k = 0; k < fitness_cells; ++k) {
            out.raw("<td>");
            out.raw(cells[k]);
            out.raw("</td>");
        }
        out.raw("</tr>");
        out.end_line();
    }
    // One JSON string per row in table order, each read by the script as data[i] for rows[i].
    out.lines("</tbody>\n</table>\n</div>\n<script type=\"application/json\" id=\"fd\">[");
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        out.raw(i == 0 ? "\"" : ",\"");
        embedded_figures(out, view.rows[i]);
        out.raw("\"");
    }
    out.raw("]</script>");
    out.end_line();
    out.raw("<script type=\"application/json\" id=\"fk\">");
    // The coverage factor, which the script needs to turn a target percentage into the target
    // variance.
    embedded(out, view.cf);
    out.raw("</script>");
    out.end_line();
}

}  // namespace summary

namespace summary {

namespace {

// The panel's script: reads the targets and the costs as the command line
// reads them (a decimal point or comma, a positive number; anything else is
// marked and taken as empty), and writes each row's cells again by the steps
// of fitness/ and of cells_of above, every stored figure rounded to a float.
constexpr std::string_view fitness_script = R"page(<script>
(function () {
  var table = document.getElementById("f");
  if (!table) return;
  var f = Math.fround;
  var rows = Array.prototype.slice.call(table.tBodies[0].rows);
  var data = JSON.parse(document.getElementById("fd").textContent).map(function (line) {
    return line.split(" ").map(function (x) { return f(Number(x)); });
  });
  var cf = Number(document.getElementById("fk").textContent);
  var fields = { t: document.getElementById("fp-t"), cs: document.getElementById("fp-cs"),
                 ca: document.getElementById("fp-ca") };
  var own = Array.prototype.slice.call(document.querySelectorAll("#fp input[data-r]"));
  function targetText(t) { return decimalComma(t.toExponential()); }
  /* A typed number: NaN where empty; null where it is no positive number. */
  function typed(input, single) {
    var text = input.value.trim();
    input.removeAttribute("aria-invalid");
    if (text === "") return NaN;
    var ok = /^[+-]?(\d+[.,]?\d*|[.,]\d+)([eE][+-]?\d+)?$/.test(text);
    var v = ok ? Number(text.replace(",", ".")) : NaN;
    if (single) v = f(v);
    if (!(v > 0) || !isFinite(v)) { input.setAttribute("aria-invalid", "true"); return null; }
    return v;
  }
  function figure(v, digits) { return pageNumber(f(v), digits); }
  function apart(v, t) {
    if (t !== t || !isFinite(v) || v === t) return 3;
    for (var d = 3; d < 9; ++d) if (Number(pageNumber(v, d).replace(",", ".")) !== t) return d;
    return 9;
  }
  function interval(v, lo, up, t) {
    var text = pageNumber(v, apart(v, t));
    if (isFinite(lo) && isFinite(up)) text += " [" + pageNumber(lo, apart(lo, t)) + " \u2013 " + pageNumber(up, apart(up, t)) + "]";
    return text;
  }
  function pair(a, b) { return figure(a, 3) + " / " + figure(b, 3); }
  function split(u2, sa, sb, vb, ve) {
    var s = { ss: f(u2 * sa / (sa + sb)), sa: f(u2 * sb / (sa + sb)), cost: f((sa + sb) * (sa + sb) / u2) };
    s.ms = f(vb / s.ss);
    s.ma = f(ve / s.sa);
    return [figure(s.cost, 3), pair(s.ss, s.sa), figure(s.ms, 3), figure(s.ma, 3), s];
  }
  function cells(d, t, cs, ca) {
    var eu = d[0], lo = d[1], up = d[2], am = d[3], vb = d[4], ve = d[5];
    var c = [], dash = "\u2014";
    c[0] = t !== t ? dash : targetText(t);
    if (t !== t) c[1] = dash;
    else if (am !== am) c[1] = "χωρίς ετυμηγορία: η μέση τιμή δεν είναι αριθμός";
    else if (!(am > 0)) c[1] = "χωρίς ετυμηγορία: μέση τιμή ≤ 0";
    else if (!isFinite(eu)) c[1] = "χωρίς ετυμηγορία: το eu δεν είναι αριθμός";
    else if (!isFinite(lo) || !isFinite(up))
      c[1] = eu <= t ? "<b class=\"f-pt\">κάτω από τον στόχο</b>, μόνο η εκτίμηση (χωρίς διάστημα)"
                     : "<b class=\"f-pt\">πάνω από τον στόχο</b>, μόνο η εκτίμηση (χωρίς διάστημα)";
    else if (up <= t) c[1] = "<b class=\"f-ok\">✓ κατάλληλη</b>";
    else if (lo > t) c[1] = "<b class=\"f-no\">✗ ακατάλληλη</b>";
    else c[1] = eu <= t
      ? "<b class=\"f-un\">? αδιευκρίνιστη</b>: κάτω από τον στόχο, αλλά το διάστημα φτάνει πάνω από αυτόν· περισσότερες θέσεις θα έκριναν"
      : "<b class=\"f-un\">? αδιευκρίνιστη</b>: πάνω από τον στόχο, αλλά το διάστημα φτάνει κάτω από αυτόν· περισσότερες θέσεις θα έκριναν";
    c[2] = interval(eu, lo, up, t);
    for (var i = 8; i < 18; ++i) c[i] = dash;
    if (!(cs > 0 && ca > 0)) return c;
    var today = f(cs + ca);
    c[8] = figure(today, 3);
    if (!isFinite(vb) || !isFinite(ve) || vb < 0 || ve < 0) { c[9] = "χωρίς κατανομή: οι διασπορές δεν είναι αριθμοί"; return c; }
    if (vb === 0) { c[9] = "χωρίς κατανομή: η δειγματοληπτική διασπορά είναι 0"; return c; }
    if (ve === 0) { c[9] = "χωρίς κατανομή: η αναλυτική διασπορά είναι 0"; return c; }
    var sa = Math.sqrt(cs * vb), sb = Math.sqrt(ca * ve);
    var same = split(f(vb + ve), sa, sb, vb, ve);
    var saving = f((today - same[4].cost) / today * 100);
    c[9] = same[0] + " (εξοικονόμηση " + figure(saving, 3) + "&nbsp;%)";
    c[10] = same[1]; c[11] = same[2]; c[12] = same[3];
    if (t !== t || !(am > 0) || !isFinite(am)) return c;
    var ut = t * am / (100 * cf), ut2 = f(ut * ut);
    if (!(ut2 > 0) || !isFinite(ut2)) return c;
    var at = split(ut2, sa, sb, vb, ve), change = f((at[4].cost - today) / today * 100);
    c[13] = figure(ut2, 3);
    c[14] = at[0] + " (" + (change > 0 ? "+" : "") + figure(change, 3) + "&nbsp;%)";
    c[15] = at[1]; c[16] = at[2]; c[17] = at[3];
    return c;
  }
  function update() {
    var t = typed(fields.t, false), cs = typed(fields.cs, true), ca = typed(fields.ca, true);
    if (t === null) t = NaN;
    rows.forEach(function (row, i) {
      var mine = typed(own[i], false);
      var c = cells(data[i], mine === null || mine !== mine ? t : mine, cs, ca);
      for (var k = 0; k < c.length; ++k) if (c[k] !== undefined) row.cells[3 + k].innerHTML = c[k];
    });
  }
  document.getElementById("fp").addEventListener("input", update);
  document.getElementById("fp").addEventListener("submit", function (event) { event.preventDefault(); });
  window.fitnessUpdate = update;
})();
</script>
)page";

}  // namespace

// The script finds its elements by the ids f, fd, fk, fp, fp-t, fp-cs and fp-ca that
// write_fitness_panel and write_fitness write, and does nothing if table f is absent. It calls
// pageNumber and decimalComma from the page's global scope and exposes update as
// window.fitnessUpdate.
void write_fitness_script(Out& out) { out.lines(fitness_script); }

}  // namespace summary
