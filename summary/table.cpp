/*
 * Writes the full results table as semicolon-separated text: a UTF-8 byte order mark, one header
 * line, then one line per row, each ended by CRLF. Each column pairs a header with a field
 * function that appends its text to the line from a Source built once per row: the row, its table
 * cells, the run's settings and a costed fitness plan. Numbers take a decimal comma and NaN or inf
 * as words. Text fields are quoted where they hold separators, quotes or control characters, and
 * get a leading apostrophe where read_as_value takes them for a value. The three column arrays go
 * out in a fixed order, with the run design's two columns last.
 */
#include "summary/table.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "records/greek.hpp"
#include "summary/markup.hpp"
#include "summary/page.hpp"
#include "summary/rounding.hpp"
#include "summary/variable_page.hpp"

namespace summary {

namespace {

constexpr int figure_decimals = 6;  // every figure's field of the reports is fixed 15.6

// NaN and the infinities are caught first and written as words, so render_number only ever sees
// finite values; every point in its text then becomes a comma, giving the same decimal comma as
// the page.
void append_number(std::string& line, float v, int decimals) {
    if (std::isnan(v)) {
        line += "NaN";
        return;
    }
    if (std::isinf(v)) {
        line += v > 0 ? "inf" : "-inf";
        return;
    }
    char text[number_capacity];
    const int len = render_number(text, v, decimals);
    std::replace(text, text + len, '.', ',');
    line.append(text, static_cast<std::size_t>(len));
}

// The sign is written on its own and render_decimal gets only the magnitude, with no decimals.
void append_integer(std::string& line, long long n) {
    char text[48];
    if (n < 0) line += '-';
    line.append(text, static_cast<std::size_t>(render_decimal(text, n < 0 ? -n : n, 0)));
}

// --- the columns ------------------------------------------------------------------

// What the fields of a row are made of.
struct Source {
    // Held by reference, so a Source must not outlive the row it was built from; write_table
    // builds one per row inside its loop.
    const Row& row;
    // Built empty and filled by table_cells_of after construction; cell<k> reads entry k and
    // leaves its field empty where that entry does not exist.
    Cell cells[table_cells];  // table_cells_of the row
    int nsample;
    float cf, cl;
    bool costs;          // the run was given costs
    // Computed once per row, so every cost and split column of a line reads the same plan.
    fitness::Plan plan;  // the cheapest splits, where costs were given
};

using Field = void (*)(std::string& line, const Source& source);

// A header and the function that appends that column's field; the field text carries no separator,
// which write_table adds between fields.
struct Column {
    std::string_view header;
    Field field;
};

template <int k>
void cell(std::string& line, const Source& s) {
    if (s.cells[k].exists) append_number(line, s.cells[k].v, figure_decimals);
}

// Written whether or not the figure is a number, so a missing figure shows as NaN rather than as
// an empty field.
template <Figure f>
void figure(std::string& line, const Source& s) {
    append_number(line, s.row.figure[f], figure_decimals);
}

void name(std::string& line, const Source& s) {
    line += table_name_field(shown_name(s.row.field, s.row.written));
}

// The test is on k_nu, not on nu_eff itself: where k_nu is NaN the field stays empty whatever
// nu_eff holds.
void nu_eff(std::string& line, const Source& s) {
    if (!std::isnan(s.row.interval.k_nu)) append_number(line, static_cast<float>(s.row.interval.nu_eff), figure_decimals);
}

// The marks of the page as their symbols.
void marks(std::string& line, const Source& s) {
    // The symbols keep this fixed order and are joined by single spaces; a row with no marks gets
    // an empty field.
    const Marks m = marks_of(s.row);
    const std::pair<bool, std::string_view> symbols[] = {
        {m.unsettled, "↻"}, {m.nonpositive, "≤0"}, {m.differ, "≠"}, {m.few_sites, "↔"},
        {m.not_a_number, "NaN"}, {m.staggered, "◐"}, {m.thousands, "χιλ."}};
    bool first = true;
    for (const auto& [on, symbol] : symbols) {
        if (!on) continue;
        if (!first) line += ' ';
        line += symbol;
        first = false;
    }
}

// --- the fitness for purpose: empty fields where a target or the costs were
// not given, or where there is no verdict or split ---

void target(std::string& line, const Source& s) {
    // NaN stands for no target given; otherwise the target is written as its shortest reading-back
    // decimal, as typed.
    if (!std::isnan(s.row.target)) line += typed_decimal(s.row.target);
}

void verdict(std::string& line, const Source& s) {
    using fitness::Verdict;
    // Verdict::none appends nothing, so a row without a verdict gets an empty field.
    switch (fitness::verdict(s.row.figure[measurement_robust], s.row.interval.robust.measurement,
                             s.row.figure[mean_robust], s.row.target)) {
        case Verdict::fit: line += "κατάλληλη"; break;
        case Verdict::not_fit: line += "ακατάλληλη"; break;
        case Verdict::undecided_below: line += "αδιευκρίνιστη, κάτω από τον στόχο"; break;
        case Verdict::undecided_above: line += "αδιευκρίνιστη, πάνω από τον στόχο"; break;
        case Verdict::below_without_interval: line += "κάτω από τον στόχο (χωρίς διάστημα)"; break;
        case Verdict::above_without_interval: line += "πάνω από τον στόχο (χωρίς διάστημα)"; break;
        case Verdict::none: break;
    }
}

void survey(std::string& line, const Source& s) {
    // Survey::none leaves the field empty; any other value than suitable is written as όχι.
    const fitness::Survey survey = fitness::survey(s.row.measurement_share);
    if (survey != fitness::Survey::none) line += survey == fitness::Survey::suitable ? "ναι" : "όχι";
}

template <float fitness::Plan::*figure>
void costed(std::string& line, const Source& s) {
    // Without costs the plan's figures are not written, and the field stays empty.
    if (s.costs) append_number(line, s.plan.*figure, figure_decimals);
}

// Whether the row has a split: of the same variance, or (at_target) of the
// target's.
bool has_split(const Source& s, bool at_target) {
    // A split needs costs and no reason against splitting; the target's split also needs
    // plan.at_target. For example, with costs given, no_split none and at_target false, the
    // same-uncertainty columns are filled and the target columns stay empty.
    return s.costs && s.plan.no_split == fitness::NoSplit::none && (!at_target || s.plan.at_target);
}

// A figure of a split.
template <bool at_target, float fitness::Split::*figure>
void split(std::string& line, const Source& s) {
    // The template flag picks which of the plan's two splits is read, the target's or the one of
    // the same variance.
    if (has_split(s, at_target)) append_number(line, (at_target ? s.plan.target : s.plan.same).*figure, figure_decimals);
}

// A figure of the plan that exists with its split.
template <float fitness::Plan::*figure, bool at_target>
void split_figure(std::string& line, const Source& s) {
    if (has_split(s, at_target)) append_number(line, s.plan.*figure, figure_decimals);
}

// The default branch covers NoSplit::none and any other value, so a row with a split gets an empty
// field here.
void no_split(std::string& line, const Source& s) {
    if (!s.costs) return;
    switch (s.plan.no_split) {
        case fitness::NoSplit::zero_sampling: line += "δειγματοληπτική διασπορά 0"; break;
        case fitness::NoSplit::zero_analytical: line += "αναλυτική διασπορά 0"; break;
        case fitness::NoSplit::not_a_number: line += "διασπορές που δεν είναι αριθμοί"; break;
        default: break;
    }
}

// The columns in their order: a column keeps its place and its name, and a
// new one is appended at the end (the README lists them).
constexpr Column columns[] = {
    {"α/α", +[](std::string& line, const Source& s) { append_integer(line, s.row.number); }},
    {"Στοιχείο", name},
    {"Θέσεις", +[](std::string& line, const Source& s) { append_integer(line, s.row.sites); }},
    {"Μέση τιμή RANOVA", cell<0>},
    {"Μέση τιμή ANOVA", cell<1>},
    {"Μέτρησης eu% RANOVA", cell<2>},
    {"Μέτρησης RANOVA κάτω (%)", cell<3>},
    {"Μέτρησης RANOVA άνω (%)", cell<4>},
    {"Μέτρησης ANOVA (%)", cell<5>},
    {"Μέτρησης ANOVA κάτω (%)", cell<6>},
    {"Μέτρησης ANOVA άνω (%)", cell<7>},
    {"Μέτρησης παράγοντας", cell<8>},
    {"k_ν", cell<9>},
    {"Μέτρησης ANOVA k_ν (%)", cell<10>},
    {"Μέτρησης eu% RANOVA k_ν", cell<11>},
    {"Δειγματοληπτική RANOVA (%)", cell<12>},
    {"Δειγματοληπτική RANOVA κάτω (%)", cell<13>},
    {"Δειγματοληπτική RANOVA άνω (%)", cell<14>},
    {"Δειγματοληπτική ANOVA (%)", cell<15>},
    {"Δειγματοληπτική ANOVA κάτω (%)", cell<16>},
    {"Δειγματοληπτική ANOVA άνω (%)", cell<17>},
    {"Δειγματοληπτική παράγοντας", cell<18>},
    {"Δειγματοληπτική % διασποράς μέτρησης", cell<19>},
    {"Αναλυτική RANOVA (%)", cell<20>},
    {"Αναλυτική RANOVA κάτω (%)", cell<21>},
    {"Αναλυτική RANOVA άνω (%)", cell<22>},
    {"Αναλυτική ANOVA (%)", cell<23>},
    {"Αναλυτική ANOVA κάτω (%)", cell<24>},
    {"Αναλυτική ANOVA άνω (%)", cell<25>},
    {"Αναλυτική παράγοντας", cell<26>},
    {"Αναλυτική % διασποράς μέτρησης", cell<27>},
    {"ν_eff", nu_eff},
    {"Γεωχημική % ολικής διασποράς", figure<geochemical_share>},
    {"Δειγματοληπτική % ολικής διασποράς", figure<sampling_share>},
    {"Αναλυτική % ολικής διασποράς", figure<analytical_share>},
    {"Συντελεστής κάλυψης", +[](std::string& line, const Source& s) { append_number(line, s.cf, 2); }},
    {"Επίπεδο εμπιστοσύνης %", +[](std::string& line, const Source& s) { append_number(line, s.cl, 2); }},
    {"Σημάνσεις", marks},
    {"Θέσεις αρχείου", +[](std::string& line, const Source& s) { append_integer(line, s.nsample); }},
};
// Three leading columns (number, name, sites), one cell<k> per table cell, and eight trailing
// ones; changing table_cells stops the build until the list of cell columns matches.
static_assert(std::size(columns) == 3 + table_cells + 8);

// The columns of the fitness for purpose, after every column of the page's
// figures.
constexpr Column fitness_columns[] = {
    {"Στόχος eu (%)", target},
    {"Καταλληλότητα", verdict},
    {"Μέτρησης % ολικής διασποράς RANOVA", +[](std::string& line, const Source& s) {
         append_number(line, s.row.measurement_share, figure_decimals);
     }},
    {"Μέτρησης % ολικής διασποράς ANOVA", +[](std::string& line, const Source& s) {
         append_number(line, s.row.classical_measurement_share, figure_decimals);
     }},
    {"Έρευνα, χαρτογράφηση (έως 20 %)", survey},
    {"Κόστος σήμερα", costed<&fitness::Plan::today>},
    {"Κόστος ίδιας αβεβαιότητας", split<false, &fitness::Split::cost>},
    {"Εξοικονόμηση (%)", split_figure<&fitness::Plan::saving, false>},
    {"Δειγματοληπτική διασπορά ίδιας αβεβαιότητας", split<false, &fitness::Split::sampling_variance>},
    {"Αναλυτική διασπορά ίδιας αβεβαιότητας", split<false, &fitness::Split::analytical_variance>},
    {"m_s ίδιας αβεβαιότητας", split<false, &fitness::Split::sampling_effort>},
    {"m_a ίδιας αβεβαιότητας", split<false, &fitness::Split::analytical_effort>},
    {"Διασπορά στόχου u_t²", split_figure<&fitness::Plan::target_variance, true>},
    {"Κόστος στον στόχο", split<true, &fitness::Split::cost>},
    {"Κόστος στον στόχο έναντι σήμερα (%)", split_figure<&fitness::Plan::change, true>},
    {"Δειγματοληπτική διασπορά στον στόχο", split<true, &fitness::Split::sampling_variance>},
    {"Αναλυτική διασπορά στον στόχο", split<true, &fitness::Split::analytical_variance>},
    {"m_s στον στόχο", split<true, &fitness::Split::sampling_effort>},
    {"m_a στον στόχο", split<true, &fitness::Split::analytical_effort>},
    {"Χωρίς κατανομή κόστους", no_split},
};
// Holds the fitness group at its fixed count, so that every later column keeps its place in every
// table.
static_assert(std::size(fitness_columns) == 20);
// The columns after the fitness for purpose's: the variable's own page and
// what it adds.
constexpr Column page_columns[] = {
    {"Σελίδα θέσεων", +[](std::string& line, const Source& s) {
         // The page name goes through the text-field rule, so it is quoted or prefixed with an
         // apostrophe like any other name.
         line += table_text_field(file_name_utf8(s.row.sites_summary.page_name()));
     }},
    {"Πιθανές έκτροπες τιμές", +[](std::string& line, const Source& s) {
         // Only where the variable has a page (page_length above zero); otherwise the field is
         // empty, as the summary shows a dash.
         if (s.row.sites_summary.page_length > 0) append_integer(line, s.row.sites_summary.outliers);
     }},
    {"Μέτρησης F_U RANOVA", +[](std::string& line, const Source& s) {
         if (s.row.sites_summary.factor_exists) append_number(line, s.row.sites_summary.factor, figure_decimals);
     }},
    {"Μέτρησης F_U RANOVA κάτω", +[](std::string& line, const Source& s) {
         const SitesSummary& f = s.row.sites_summary;
         // An interval bound is written only when both the factor and its interval exist.
         if (f.factor_exists && f.factor_interval.exists) append_number(line, f.factor_interval.lower, figure_decimals);
     }},
    {"Μέτρησης F_U RANOVA άνω", +[](std::string& line, const Source& s) {
         const SitesSummary& f = s.row.sites_summary;
         if (f.factor_exists && f.factor_interval.exists) append_number(line, f.factor_interval.upper, figure_decimals);
     }},
    {"Προτιμάται ο F_U", +[](std::string& line, const Source& s) {
         if (s.row.sites_summary.prefer_factor) line += "ναι";
     }},
};

// --- the keep-as-text rule ----------------------------------------------------------

// A letter in one form for comparing words: Latin and Greek capitals, the
// Greek accents and diaeresis left out, final sigma as sigma; 0 for a
// character that is no letter.
char32_t folded_letter(char32_t c) {
    // ASCII letters come first, so Latin words such as the month names compare in capitals.
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c;
    // The accented and diaeresis forms lie outside α..ω and Α..Ω (ά is U+03AC, ώ U+03CE), so
    // without this switch they would return 0 and end a word early.
    switch (c) {
        case U'ά': case U'Ά': return U'Α';
        case U'έ': case U'Έ': return U'Ε';
        case U'ή': case U'Ή': return U'Η';
        case U'ί': case U'Ί': case U'ϊ': case U'Ϊ': case U'ΐ': return U'Ι';
        case U'ό': case U'Ό': return U'Ο';
        case U'ύ': case U'Ύ': case U'ϋ': case U'Ϋ': case U'ΰ': return U'Υ';
        case U'ώ': case U'Ώ': return U'Ω';
        case U'ς': return U'Σ';
        default: break;
    }
    // Lower case maps to capitals by a fixed offset (α U+03B1 to Α U+0391); ς, which lies inside
    // this range, has already been mapped to Σ above.
    if (c >= U'α' && c <= U'ω') return c - U'α' + U'Α';
    if (c >= U'Α' && c <= U'Ω') return c;
    return 0;
}

// The words of dates and times in English and Greek (folded): months and
// days of the week, whole and shortened, and the halves of the day.
constexpr std::u32string_view date_words[] = {
    U"JAN", U"FEB", U"MAR", U"APR", U"MAY", U"JUN", U"JUL", U"AUG", U"SEP", U"SEPT", U"OCT", U"NOV",
    U"DEC", U"JANUARY", U"FEBRUARY", U"MARCH", U"APRIL", U"JUNE", U"JULY", U"AUGUST", U"SEPTEMBER",
    U"OCTOBER", U"NOVEMBER", U"DECEMBER", U"MON", U"TUE", U"WED", U"THU", U"FRI", U"SAT", U"SUN",
    U"MONDAY", U"TUESDAY", U"WEDNESDAY", U"THURSDAY", U"FRIDAY", U"SATURDAY", U"SUNDAY", U"AM", U"PM",
    U"ΙΑΝ", U"ΦΕΒ", U"ΜΑΡ", U"ΑΠΡ", U"ΜΑΙ", U"ΙΟΥΝ", U"ΙΟΥΛ", U"ΑΥΓ", U"ΣΕΠ", U"ΟΚΤ", U"ΝΟΕ", U"ΔΕΚ",
    U"ΙΑΝΟΥΑΡΙΟΣ", U"ΦΕΒΡΟΥΑΡΙΟΣ", U"ΜΑΡΤΙΟΣ", U"ΑΠΡΙΛΙΟΣ", U"ΜΑΙΟΣ", U"ΙΟΥΝΙΟΣ", U"ΙΟΥΛΙΟΣ",
    U"ΑΥΓΟΥΣΤΟΣ", U"ΣΕΠΤΕΜΒΡΙΟΣ", U"ΟΚΤΩΒΡΙΟΣ", U"ΝΟΕΜΒΡΙΟΣ", U"ΔΕΚΕΜΒΡΙΟΣ", U"ΙΑΝΟΥΑΡΙΟΥ",
    U"ΦΕΒΡΟΥΑΡΙΟΥ", U"ΜΑΡΤΙΟΥ", U"ΑΠΡΙΛΙΟΥ", U"ΜΑΙΟΥ", U"ΙΟΥΝΙΟΥ", U"ΙΟΥΛΙΟΥ", U"ΑΥΓΟΥΣΤΟΥ",
    U"ΣΕΠΤΕΜΒΡΙΟΥ", U"ΟΚΤΩΒΡΙΟΥ", U"ΝΟΕΜΒΡΙΟΥ", U"ΔΕΚΕΜΒΡΙΟΥ", U"ΚΥΡ", U"ΔΕΥ", U"ΤΡΙ", U"ΤΕΤ",
    U"ΠΕΜ", U"ΠΑΡ", U"ΣΑΒ", U"ΚΥΡΙΑΚΗ", U"ΔΕΥΤΕΡΑ", U"ΤΡΙΤΗ", U"ΤΕΤΑΡΤΗ", U"ΠΕΜΠΤΗ", U"ΠΑΡΑΣΚΕΥΗ",
    U"ΣΑΒΒΑΤΟ", U"ΠΜ", U"ΜΜ"};

// Compared against the whole folded text, never against a word inside a longer text.
constexpr std::u32string_view truth_words[] = {U"TRUE", U"FALSE", U"ΑΛΗΘΕΣ", U"ΨΕΥΔΕΣ"};

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
// The no-break space counts as a blank, so texts that differ only by it fold the same.
bool is_blank(char32_t c) { return c == ' ' || c == 0xA0; }

// The signs that numbers, dates and times hold.
bool is_number_sign(char32_t c) {
    return std::u32string_view(U".,:/-+()%$€£¥").find(c) != std::u32string_view::npos;
}

}  // namespace

std::string table_number(float v, int decimals) {
    std::string text;
    append_number(text, v, decimals);
    return text;
}

// The leading-character test runs on the raw text, before blanks are removed, so " =1" is not
// caught by it but can still count as a value through its digit.
bool read_as_value(std::u32string_view text) {
    if (!text.empty() && std::u32string_view(U"=+-@\t").find(text[0]) != std::u32string_view::npos) return true;
    // The text without blanks, its letters folded.
    std::u32string t;
    // Blanks are dropped and letters folded, so "1 e5" and "1E5" are judged alike.
    for (const char32_t c : text)
        if (!is_blank(c)) t += folded_letter(c) != 0 ? folded_letter(c) : c;
    for (const std::u32string_view word : truth_words)
        if (t == word) return true;
    // Digits and number signs pass on their own; a run of letters passes only as an exponent E, a
    // date-time T or a date word. The text counts as a value only if it also holds at least one
    // digit: "ΜΑΡ" alone is text.
    bool digit = false;
    for (std::size_t i = 0; i < t.size();) {
        if (is_digit(t[i])) {
            digit = true;
            ++i;
            continue;
        }
        if (is_number_sign(t[i])) {
            ++i;
            continue;
        }
        // Any other character, such as a letter-free symbol like '#', makes the whole text plain
        // text at once.
        if (folded_letter(t[i]) == 0) return false;  // a character of no number, date or time
        std::size_t end = i;
        while (end < t.size() && folded_letter(t[end]) != 0) ++end;
        const std::u32string_view word(t.data() + i, end - i);
        // Zero stands for the text's start or end; it is neither a digit nor a sign, so an E or T
        // at an edge never passes.
        const char32_t before = i > 0 ? t[i - 1] : 0, after = end < t.size() ? t[end] : 0;
        // For "1,5e-3" the folded E has the digit 5 before it and '-' after it, so it passes as an
        // exponent and the text counts as a value.
        const bool exponent = word == U"E" && (is_digit(before) || before == '.') &&
                              (is_digit(after) || after == '+' || after == '-');
        const bool date_and_time = word == U"T" && is_digit(before) && is_digit(after);
        if (!exponent && !date_and_time && std::find(std::begin(date_words), std::end(date_words), word) ==
                                               std::end(date_words))
            return false;
        i = end;
    }
    return digit;
}

// The apostrophe is added first, so where quoting also applies it lands inside the quotes.
std::string table_text_field(std::string_view utf8) {
    std::string text;
    if (read_as_value(greek::utf8_characters(utf8))) text += '\'';
    bool quoted = false;
    for (const char b : utf8) {
        const auto byte = static_cast<unsigned char>(b);
        // A field is quoted if any byte is a separator, a double quote, a control byte or DEL;
        // each double quote is doubled, so a"b;c becomes "a""b;c".
        quoted |= b == ';' || b == '"' || byte < 0x20 || byte == 0x7F;
        if (b == '"') text += '"';
        text += b;
    }
    return quoted ? '"' + text + '"' : text;
}

// Encodes the name to UTF-8 first, so the text rule judges and writes the same bytes.
std::string table_name_field(std::u32string_view name) {
    std::string utf8;
    for (const char32_t c : name) greek::append_utf8(c, utf8);
    return table_text_field(utf8);
}

std::string table_name_field(std::string_view cp1253) {
    std::u32string name;
    // Each single-byte code page 1253 byte maps to one character before the name is encoded as
    // UTF-8.
    for (const char b : cp1253) name += greek::cp1253_character(static_cast<unsigned char>(b));
    return table_name_field(name);
}

void write_table(records::Channel& to, std::span<const Row> rows, int nsample, float cf, float cl,
                 RunDesign design, const fitness::Costs& costs) {
    // Taken once and passed with every put, so the header and all rows carry the same place.
    const records::Where where = records::Where::current();
    // The byte order mark starts only the header line, at the very beginning of the output.
    std::string line = "\xEF\xBB\xBF";
    for (const Column& column : columns) {
        // Only the first column of the first array has no ';' before it; the later groups always
        // follow it, so each of their fields is preceded by ';'.
        if (&column != columns) line += ';';
        line += column.header;
    }
    for (const auto& group : {std::span<const Column>(fitness_columns), std::span<const Column>(page_columns)}) {
        for (const Column& column : group) {
            line += ';';
            line += column.header;
        }
    }
    // The run's design, the same on every row, where it is a larger one:
    // columns that only some runs have stand last, so that every other
    // column has one place in every table.
    std::string design_fields;
    // Built once and appended unchanged to every row, so the two extra headers and their fields
    // appear together or not at all.
    if (!design.duplicate()) {
        line += ";Δείγματα ανά θέση;Αναλύσεις ανά δείγμα";
        design_fields += ';';
        append_integer(design_fields, design.nbatch);
        design_fields += ';';
        append_integer(design_fields, design.nreps);
    }
    line += "\r\n";
    to.put(line, where);
    for (const Row& row : rows) {
        // The cells start empty and are filled just after by table_cells_of, which needs the
        // Source already built.
        Source source{row,
                      {},
                      nsample,
                      cf,
                      cl,
                      costs.given(),
                      fitness::plan(row.sampling_variance, row.analytical_variance, costs, row.figure[mean_robust],
                                    cf, row.target)};
        table_cells_of(row, source.cells);
        // The line is cleared, not rebuilt, so its storage is reused from row to row.
        line.clear();
        for (const Column& column : columns) {
            if (&column != columns) line += ';';
            column.field(line, source);
        }
        for (const auto& group : {std::span<const Column>(fitness_columns), std::span<const Column>(page_columns)}) {
            for (const Column& column : group) {
                line += ';';
                column.field(line, source);
            }
        }
        line += design_fields;
        line += "\r\n";
        to.put(line, where);
    }
}

// The first count_ entries of rows_ are written, with the run's settings and the costs of its
// fitness settings.
void Page::write_table(records::Channel& to) const {
    summary::write_table(to, std::span<const Row>(rows_, static_cast<std::size_t>(count_)), nsample_, cf_, cl_,
                           design_, fitness_.costs);
}

}  // namespace summary
