/*
 * Writes one variable's report: header rows, a classical block, a robust block and closing rows.
 * Each row is a layout of fields (literal labels, double-quote separators, fixed w.d value fields
 * and integer fields) filled from a list of items and written through records. Most rows go to the
 * results channel and then to the variable channel, so both receive identical records. The robust
 * block also writes the four records of the variance-share channel, between its
 * relative-uncertainty row and its mean row.
 */
#include "report/report.hpp"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>

#include "records/records.hpp"

namespace report {

namespace {

using records::Channel;
using records::Field;
using records::Item;
namespace fields = records::fields;

// A constexpr array of N copies of C, filled by a lambda at compile time, so the views below point
// at static storage that outlives every call.
template <char C, std::size_t N>
constexpr std::array<char, N> repeated = [] {
    std::array<char, N> out{};
    out.fill(C);
    return out;
}();

// The arrays carry no terminating null, so the views take their 81-byte length explicitly.
constexpr std::string_view ruler{repeated<'_', 81>.data(), 81};
constexpr std::string_view closing_stars{repeated<'*', 81>.data(), 81};

constexpr std::string_view classical_title = greek::report<"ΚΛΑΣΣΙΚΗ ΑΝΑΛΥΣΗ ΔΙΑΣΠΟΡΑΣ (ANOVA)">;
constexpr std::string_view robust_title = greek::report<"ΕΥΣΤΑΘΗΣ ΑΝΑΛΥΣΗ ΔΙΑΣΠΟΡΑΣ (RANOVA)">;

// The one text item of the column-label row (a free-form record); split at
// its double quotes, every figures row falls under these columns.
constexpr std::string_view column_labels =
    greek::report<"\"Γεωχημική\"Δειγματοληπτική\"Αναλυτική\"Μέτρησης\"">;

// The texts after the figures of the variance-share records.
constexpr std::string_view geochemical_label = greek::report<",\"Γεωχημική\"">;
// The leading comma and quoted text follow the 9.6 share field directly in the same record.
constexpr std::string_view sampling_label = greek::report<",\"Δειγματοληπτική\"">;
constexpr std::string_view analytical_label = greek::report<",\"Αναλυτική\"">;

// --- layouts of the figures rows -----------------------------------------------

constexpr Field quote = fields::literal("\"");
// Fifteen bytes with 6 or 7 decimals, which leaves 8 or 7 positions for the sign and the integer
// digits.
constexpr Field f15_6 = fields::fixed(15, 6);
constexpr Field f15_7 = fields::fixed(15, 7);
// The confidence level: a 5.2 field, so 95 shows as "95.00" with no blank.
constexpr Field level = fields::fixed(5, 2);  // cl
constexpr Field at_level = fields::literal(greek::report<"% του επιπέδου εμπιστοσύνης">);

// Only the fixed and integer fields take items; the literals and quotes take none. So each
// write_row call below passes one item per value field, in layout order, e.g. four for
// relative_row: cl and three figures.
constexpr Field sums_of_squares_row[] = {
    fields::literal(greek::report<"Άθροισμα τετραγώνων">), quote, f15_6, quote, f15_6, quote, f15_6};
constexpr Field deviations_row[] = {
    fields::literal(greek::report<"Τυπική απόκλιση (+/-)">),
    quote, f15_6, quote, f15_6, quote, f15_6, quote, f15_6};
constexpr Field variances_row[] = {
    fields::literal(greek::report<"Διασπορά">), quote, f15_7, quote, f15_7, quote, f15_7, quote, f15_7};
constexpr Field shares_row[] = {
    fields::literal(greek::report<"% της ολικής διασποράς">),
    quote, f15_6, quote, f15_6, quote, f15_6, quote, f15_6};
// The pair of double quotes leaves the geochemical column empty.
constexpr Field relative_row[] = {
    fields::literal(greek::report<"Διευρυμένη σχετική αβεβαιότητα στο ">), level, at_level,
    quote, quote, f15_6, quote, f15_6, quote, f15_6};
constexpr Field factors_row[] = {
    fields::literal(greek::report<"Διευρυμένος παράγοντας αβεβαιότητας στο ">), level, at_level,
    quote, quote, f15_6, quote, f15_6, quote, f15_6};
constexpr Field mean_row[] = {fields::literal(greek::report<"Μέση τιμή">), quote, f15_6};
constexpr Field total_row[] = {
    fields::literal(greek::report<"Ολική τυπική απόκλιση (+/-)">), quote, f15_6};
constexpr Field u_row[] = {
    fields::literal(greek::report<"Αβεβαιότητα, u, για ένα δείγμα">), quote, f15_6};
constexpr Field eu_row[] = {
    fields::literal(greek::report<"Διευρυμένη αβεβαιότητα, eu, για ένα δείγμα στο ">), level,
    at_level, quote, f15_6};
constexpr Field eu_rel_row[] = {
    fields::literal(greek::report<"Διευρυμένη σχετική αβεβαιότητα, eu%, για ένα δείγμα στο ">),
    level, at_level, quote, f15_6};
constexpr Field u_site_row[] = {
    fields::literal(greek::report<
        "Αβεβαιότητα, U, για τέσσερις μετρήσεις σε κάθε θέση επαναληπτικής δειγματοληψίας">),
    quote, f15_6};
// R13 in a larger design: the number of measurements at a site in digits.
constexpr std::string_view u_site_before = greek::report<"Αβεβαιότητα, U, για ">;
constexpr std::string_view u_site_after =
    greek::report<" μετρήσεις σε κάθε θέση επαναληπτικής δειγματοληψίας">;
constexpr Field eu_site_rel_row[] = {
    fields::literal(greek::report<"Συνολική διευρυμένη σχετική αβεβαιότητα, eU%, στο ">), level,
    at_level, quote, f15_6};

// The length of every record a layout writes when all its value fields are filled.
constexpr int width(std::span<const Field> layout) {
    int w = 0;
    for (const Field& f : layout)
        w += f.kind == Field::Kind::literal ? static_cast<int>(f.bytes.size()) : f.w;
    return w;
}
// Pins every record length, so a changed label or field width fails to compile until its length
// here is updated. For example, mean_row is 25 = 9 label bytes + 1 quote + 15, so its
// nine-character label takes one byte per character.
static_assert(width(sums_of_squares_row) == 67 && width(deviations_row) == 85 &&
              width(variances_row) == 72 && width(shares_row) == 86 &&
              width(relative_row) == 116 && width(factors_row) == 121 && width(mean_row) == 25 &&
              width(total_row) == 43 && width(u_row) == 46 && width(eu_row) == 95 &&
              width(eu_rel_row) == 104 && width(u_site_row) == 96 && width(eu_site_rel_row) == 98);

// The design's header row.
constexpr std::string_view samples_text = greek::report<"Δείγματα ανά θέση: ">;
constexpr std::string_view analyses_text = greek::report<", αναλύσεις ανά δείγμα: ">;

// The digits of n > 0, the width of an integer field that shows it whole.
int digits(int n) {
    int d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

// --- writing -------------------------------------------------------------------

// Rows 1 and 2 of a block (ruler and title): both to the results file, then
// both to the variable report.
void write_heading(Channel& results, Channel& variable, std::string_view title) {
    // Results first, then the variable report, matching the order write_row keeps.
    records::write_line(results, ruler);
    records::write_line(results, title);
    records::write_line(variable, ruler);
    records::write_line(variable, title);
}

// One row, to the results file and then to the variable report.
void write_row(Channel& results, Channel& variable, std::span<const Field> layout,
               std::initializer_list<Item> items) {
    // The span views the initializer_list's storage, which lives only until this call returns, so
    // both writes must happen here.
    const std::span<const Item> values(items.begin(), items.size());
    records::write_formatted(results, layout, values);
    records::write_formatted(variable, layout, values);
}

void write_column_labels(Channel& results, Channel& variable) {
    // A free-form record with the single text item.
    records::write_list(results, {column_labels});
    records::write_list(variable, {column_labels});
}

void write_share(Channel& shares, float share, std::string_view label) {
    // The share in a 9.6 field, then the label text right after it.
    records::write_formatted(shares, {fields::fixed(9, 6), fields::text()}, {share, label});
}

// The four records of the variance-share file: the heading, then the robust
// geochemical, sampling and analytical shares of the total variance.
void write_variance_shares(Channel& shares, const analysis::RobustFigures& f, std::string_view ff) {
    records::write_formatted(shares, {fields::text(), fields::text()}, {ff, e1});
    write_share(shares, f.share_l, geochemical_label);
    write_share(shares, f.share_b, sampling_label);
    write_share(shares, f.share_e, analytical_label);
}

}  // namespace

void write_header_rows(Channel& results, Channel& variable, std::string_view field,
                       const analysis::Design& design, float cf) {
    // Each pass writes all the header rows to one channel, so every header row reaches results
    // before any reaches the variable report, unlike write_row.
    for (Channel* to : {&results, &variable}) {
        records::write_formatted(*to, {fields::text(8), fields::text(18)}, {elem, field});
        records::write_formatted(*to, {fields::text(32), fields::text(), fields::integer(4)},
                                 {sample, "\"", design.nlabs});
        // The samples-per-site row appears only for a design that is not duplicate. For nbatch 3
        // and nreps 2 both integer fields are one digit wide: "…: 3, …: 2".
        if (!design.duplicate()) {
            records::write_formatted(*to,
                                     {fields::literal(samples_text), fields::integer(digits(design.nbatch)),
                                      fields::literal(analyses_text), fields::integer(digits(design.nreps))},
                                     {design.nbatch, design.nreps});
        }
        // cf in a 4.2 field after the quote.
        records::write_formatted(*to, {fields::text(19), fields::text(), fields::fixed(4, 2)},
                                 {cftext, "\"", cf});
    }
}

void write_classical_block(Channel& results, Channel& variable,
                           const analysis::ClassicalFigures& f, float cl) {
    write_heading(results, variable, classical_title);
    write_column_labels(results, variable);
    // Sums of squares have three columns; the later rows add a fourth, measurement figure.
    write_row(results, variable, sums_of_squares_row, {f.ssl, f.ssb, f.sse});
    write_row(results, variable, deviations_row, {f.sl, f.sb, f.se, f.smo});
    write_row(results, variable, variances_row, {f.var_l, f.var_b, f.var_e, f.sm});
    write_row(results, variable, shares_row, {f.share_l, f.share_b, f.share_e, f.smp});
    // cl fills the level field; the geochemical column stays empty through the paired quotes.
    write_row(results, variable, relative_row, {cl, f.rel_b, f.rel_e, f.rel_m});
    write_row(results, variable, factors_row, {cl, f.fac_b, f.fac_e, f.fac_m});
    write_row(results, variable, mean_row, {f.ybar});
    write_row(results, variable, total_row, {f.total_sd});
}

void write_robust_block(Channel& results, Channel& variable, Channel& shares,
                        const analysis::RobustFigures& f, const analysis::Design& design, float cl,
                        std::string_view ff) {
    write_heading(results, variable, robust_title);
    write_column_labels(results, variable);
    write_row(results, variable, deviations_row, {f.sl, f.sb, f.se, f.smo});
    write_row(results, variable, variances_row, {f.var_l, f.var_b, f.var_e, f.sm});
    write_row(results, variable, shares_row, {f.share_l, f.share_b, f.share_e, f.smp});
    write_row(results, variable, relative_row, {cl, f.rel_b, f.rel_e, f.rel_m});
    // The shares go to their own channel, so their place among the rows affects only the order of
    // calls, not the results records.
    write_variance_shares(shares, f, ff);
    write_row(results, variable, mean_row, {f.am});
    write_row(results, variable, total_row, {f.total_sd});
    write_row(results, variable, u_row, {f.u});
    write_row(results, variable, eu_row, {cl, f.eu});
    write_row(results, variable, eu_rel_row, {cl, f.eu_rel});
    // A duplicate design uses the fixed four-measurement label. Otherwise the count is built at
    // run time: nbatch 3 × nreps 2 gives 6 in a one-digit field.
    if (design.duplicate()) {
        write_row(results, variable, u_site_row, {f.u_site});
    } else {
        const int measurements = design.nbatch * design.nreps;
        // A local layout, valid through the write_row call that uses it.
        const Field row[] = {fields::literal(u_site_before), fields::integer(digits(measurements)),
                             fields::literal(u_site_after), quote, f15_6};
        write_row(results, variable, row, {measurements, f.u_site});
    }
    write_row(results, variable, eu_site_rel_row, {cl, f.eu_site_rel});
}

void write_closing_rows(Channel& results) {
    // An empty free-form record, then a line of 81 asterisks as the last record of the results
    // channel.
    records::write_list(results, {});
    records::write_formatted(results, {fields::text()}, {closing_stars});
}

}  // namespace report
