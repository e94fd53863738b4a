// The legend: what each figure of the page means, in a chemist's terms, and
// the marks. A mark is a short label on a variable's row in both tables and
// a link to its explanation here. The warnings (the robust analysis did not
// settle, values of zero or below, robust and classical differ, an interval
// beyond twice its figure, values that are not numbers, values read with
// thousands separators) look like warnings; the staggered design is
// information and looks plain, as do the sites of a variable that lost some
// to empty cells, which its sites column shows.
#include <iterator>

#include "summary/page_parts.hpp"
#include "summary/rounding.hpp"

namespace summary {

namespace {

// Describes one mark. The row badge links to its legend item through `id`, so each id must differ
// from the others and from the fixed "m7" item in write_legend. `warning` adds the "w" class.
struct MarkText {
    std::string_view id;
    std::string_view label;
    std::string_view meaning;
    bool warning;
};

constexpr MarkText unsettled_mark{
    "m1", "↻ χωρίς σύγκλιση",
    "η ευσταθής ανάλυση σταμάτησε πριν συγκλίνει: οι τιμές της (RANOVA) είναι λιγότερο βέβαιες· "
    "συγκρίνετέ τες με της κλασσικής.",
    true};
constexpr MarkText nonpositive_mark{
    "m2", "τιμές ≤ 0",
    "μηδενική ή αρνητική τιμή στα δεδομένα: δεν έχει λογάριθμο, οπότε οι παράγοντες αβεβαιότητας "
    "δεν υπολογίζονται (—).",
    true};
constexpr MarkText differ_mark{
    "m3", "≠ RANOVA/ANOVA",
    "η ευσταθής και η κλασσική αβεβαιότητα μέτρησης διαφέρουν περισσότερο από 1,5 φορές: πιθανώς "
    "υπάρχουν έκτοπες τιμές· ελέγξτε τα δεδομένα της μεταβλητής.",
    true};
constexpr MarkText few_sites_mark{
    "m4", "↔ ευρύ διάστημα",
    "το διάστημα εμπιστοσύνης του eu φθάνει πάνω από το διπλάσιο της τιμής του: οι θέσεις είναι "
    "πολύ λίγες για αξιόπιστη εκτίμηση.",
    true};
constexpr MarkText not_a_number_mark{
    "m5", "μη αριθμοί",
    "κάποια τιμή της μεταβλητής δεν είναι αριθμός ή είναι άπειρη (— ή ∞ στους πίνακες).", true};
constexpr MarkText thousands_mark{
    "m8", "χιλ. διαχωριστικό",
    "τιμές γραμμένες με διαχωριστικό χιλιάδων (τελεία ανά τρία ψηφία πριν από την υποδιαστολή) "
    "διαβάστηκαν ως χιλιάδες: ελέγξτε ότι η τελεία δεν ήταν υποδιαστολή· η οθόνη του προγράμματος "
    "δείχνει πόσες είναι και την πρώτη.",
    true};
// Not a warning, so it is kept out of `warnings`. Both write_marks and write_legend place it after
// every warning.
constexpr MarkText staggered_mark{
    "m6", "◐ μη ισορροπημένος",
    "μη ισορροπημένος σχεδιασμός: σε κάθε θέση το ένα δείγμα αναλύθηκε δύο φορές και το άλλο μία "
    "(από τις πλήρεις θέσεις χρησιμοποιούνται οι τρεις πρώτες τιμές). Χωρίς αυτή την ένδειξη: "
    "ισορροπημένος σχεδιασμός, δύο δείγματα ανά θέση, το καθένα αναλυμένο δύο φορές.",
    false};

// The order here is the order of the badges on a row and of the items in the legend. It must match
// the `on` array in write_marks position by position.
constexpr const MarkText* warnings[] = {&unsettled_mark, &nonpositive_mark, &differ_mark, &few_sites_mark,
                                        &not_a_number_mark, &thousands_mark};

// With `link` set, writes an anchor to the legend item; without it, a span, as the legend item
// itself shows it. For example, a linked warning opens as `<a class="mk w" href="#m1">`. The quote
// written with " w" also closes the class attribute.
void badge(Out& out, const MarkText& m, bool link) {
    out.raw(link ? "<a class=\"mk" : "<span class=\"mk");
    out.raw(m.warning ? " w\"" : "\"");
    if (link) {
        out.raw(" href=\"#");
        out.raw(m.id);
        out.raw("\"");
    }
    out.raw(">");
    out.escaped(m.label);
    out.raw(link ? "</a>" : "</span>");
}

// Writes one legend list item. Its id is the anchor that the row badges point to, and the item
// shows the label unlinked, then the explanation.
void explained(Out& out, const MarkText& m) {
    out.raw("<li id=\"");
    out.raw(m.id);
    out.raw("\">");
    badge(out, m, false);
    out.raw(' ');
    out.escaped(m.meaning);
    out.raw("</li>");
    out.end_line();
}

}  // namespace

// Writes the badges of one row. The warnings come first, in the order of `warnings`, and the
// staggered badge comes last, so every row lists its marks in the same order.
void write_marks(Out& out, const Row& row) {
    const Marks marks = marks_of(row);
    const bool on[] = {marks.unsettled,    marks.nonpositive, marks.differ,
                       marks.few_sites,    marks.not_a_number, marks.thousands};
    // Checks only that the two arrays have the same length. A flag placed in a different slot than
    // its MarkText would still compile and show the wrong badge.
    static_assert(std::size(on) == std::size(warnings));
    for (std::size_t k = 0; k < std::size(on); ++k)
        if (on[k]) badge(out, *warnings[k], true);
    if (marks.staggered) badge(out, staggered_mark, true);
}

// Writes the definition list and then the marks list. The figures cf, cl and resamples come from
// the view, so the text matches the run.
void write_legend(Out& out, const View& view) {
    out.lines("<h2 id=\"legend\">Υπόμνημα</h2>\n<dl class=\"terms\">\n");
    out.raw("<dt>Διευρυμένη σχετική αβεβαιότητα (%)</dt><dd>100·k·s / μέση τιμή, με s την τυπική "
            "απόκλιση και k τον συντελεστή κάλυψης (");
    // cf is the coverage factor k of the formula, written with the fewest digits (`shortest`).
    out.figure(view.cf, shortest);
    out.raw("). Μέτρησης: δειγματοληψία και ανάλυση μαζί, για ένα δείγμα που αναλύεται μία φορά· το eu "
            "της ευσταθούς ανάλυσης είναι το κύριο αποτέλεσμα. Δειγματοληψίας και ανάλυσης: τα δύο μέρη "
            "της· το τετράγωνο της αβεβαιότητας μέτρησης είναι το άθροισμα των τετραγώνων τους.</dd>");
    out.end_line();
    out.raw("<dt>RANOVA και ANOVA</dt><dd>Η ευσταθής ανάλυση διασποράς (RANOVA) περιορίζει την επίδραση "
            "των έκτοπων τιμών· η κλασσική (ANOVA) όχι. Όταν διαφέρουν πολύ, κάποιες τιμές είναι πιθανώς "
            "έκτοπες.</dd>");
    out.end_line();
    out.raw("<dt>Διάστημα εμπιστοσύνης, κάτω – άνω (%)</dt><dd>Η αβεβαιότητα εκτιμάται από λίγες θέσεις, "
            "άρα είναι κι αυτή αβέβαιη: το διάστημα περιέχει την πραγματική της τιμή με πιθανότητα ");
    // cl is written as a percentage. It appears again in the ν_eff item below.
    out.figure(view.cl, shortest);
    out.raw("&nbsp;%. Της κλασσικής ανάλυσης ισχύει αν οι τιμές ακολουθούν κανονική κατανομή· της "
            "ευσταθούς είναι κατά προσέγγιση, από ");
    // The number of bootstrap resamples, as a whole number.
    out.integer(view.resamples);
    out.raw(" επαναδειγματοληψίες των θέσεων (bootstrap), για 4 θέσεις και πάνω.</dd>");
    out.end_line();
    out.raw("<dt>Παράγοντας</dt><dd>Διευρυμένος παράγοντας αβεβαιότητας, από την κλασσική ανάλυση των "
            "λογαρίθμων: ένα αποτέλεσμα x βρίσκεται μεταξύ x / παράγοντα και x · παράγοντα· χρήσιμος όταν "
            "η αβεβαιότητα είναι μεγάλη και η κατανομή ασύμμετρη.</dd>");
    out.end_line();
    out.raw("<dt>ν<sub>eff</sub> και k<sub>ν</sub></dt><dd>ν<sub>eff</sub>: οι ενεργοί βαθμοί ελευθερίας "
            "της διασποράς μέτρησης (κλασσική ανάλυση)· k<sub>ν</sub>: ο συντελεστής κάλυψης της "
            "κατανομής t γι' αυτούς στο ");
    out.figure(view.cl, shortest);
    out.raw("&nbsp;%, με την αβεβαιότητα μέτρησης που δίνει. Με λίγους βαθμούς ελευθερίας ο συντελεστής ");
    out.figure(view.cf, shortest);
    out.raw(" υποεκτιμά την αβεβαιότητα.</dd>");
    out.end_line();
    out.raw("<dt>% της διασποράς μέτρησης</dt><dd>Πόσο της διασποράς μέτρησης (ευσταθής ανάλυση) οφείλεται "
            "στη δειγματοληψία και πόσο στην ανάλυση: το μεγαλύτερο μέρος δείχνει πού αξίζει να μειωθεί η "
            "αβεβαιότητα.</dd>");
    out.end_line();
    out.raw("<dt>% της ολικής διασποράς</dt><dd>Πώς μοιράζεται η ολική διασπορά των τιμών (ευσταθής "
            "ανάλυση): γεωχημική (μεταξύ των θέσεων), δειγματοληπτική και αναλυτική.</dd>");
    out.end_line();
    out.raw("<dt>Μέση τιμή</dt><dd>Στις μονάδες των δεδομένων.</dd>");
    out.end_line();
    out.raw("<dt>Αριθμοί</dt><dd>Με 3 σημαντικά ψηφία, οι μέσες τιμές με 4· —: η τιμή δεν υπάρχει ή δεν "
            "είναι αριθμός· ∞: άπειρη.</dd>");
    out.end_line();
    out.lines("</dl>\n<h3 id=\"marks\">Σημάνσεις</h3>\n<ul class=\"marks\">\n");
    // Every warning except the thousands one is explained on every page, even when no row carries
    // it. The thousands item appears only when some variable was read with separators.
    for (const MarkText* m : warnings)
        if (m != &thousands_mark || view.any_thousands) explained(out, *m);
    // The staggered item appears only when some variable used that design.
    if (view.any_staggered) explained(out, staggered_mark);
    // The lost-sites item has no MarkText entry. Its label is a plain span without the warning
    // class and without a link, and its id "m7" is written here directly.
    if (view.any_lost_sites) {
        out.raw("<li id=\"m7\"><span class=\"mk\">n από N</span> (στη στήλη Θέσεις) κενά κελιά: η μεταβλητή "
                "αναλύθηκε μόνο σε n από τις N θέσεις του αρχείου, ");
        // The wording follows the design. If any variable is staggered, the text says three or
        // four values. A duplicate design says four. Otherwise the text gives the product
        // nbatch·nreps; for example, nbatch 3 and nreps 2 give "6".
        if (view.any_staggered) {
            out.raw("όσες έχουν τις τιμές του σχεδιασμού της (με ◐ τρεις ή τέσσερις, αλλιώς και τις "
                    "τέσσερις).");
        } else if (view.design.duplicate()) {
            out.raw("όσες έχουν και τις τέσσερις τιμές της.");
        } else {
            out.raw("όσες έχουν και τις ");
            out.integer(view.design.nbatch * view.design.nreps);
            out.raw(" τιμές της.");
        }
        out.raw("</li>");
        out.end_line();
    }
    out.lines("</ul>\n");
}

}  // namespace summary
