/*
 * Collects what the run reports about each variable and writes it as one HTML page. start resets
 * the page. Then, for each variable, add builds an analysed Row or add_not_analysed records a
 * skipped one. add_sites may attach the variable's own page to the row just added, and name_files
 * records file names against the variable last seen, whether analysed or skipped. write builds a
 * View shared by every part writer and emits the head, the run description, the summary, the
 * skipped list, the parts and the scripts in that order.
 */
#include "summary/page.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "records/channel.hpp"
#include "summary/markup.hpp"
#include "summary/page_parts.hpp"
#include "summary/rounding.hpp"

namespace summary {

// --- shared pieces -------------------------------------------------------------------

void write_name(Out& out, const char (&field)[name_field], const WrittenName& written) {
    out.escaped(shown_name(field, written));
}

void write_name(Out& out, const Row& row) { write_name(out, row.field, row.written); }

// The label is written as it stands and must already be markup, while the title is escaped. The
// attributes go into the opening tag unchanged. data-c carries the column, and data-k is "n" when
// numeric, else "t".
void sort_header(Out& out, int column, bool numeric, std::string_view label, std::string_view title,
                 std::string_view attributes) {
    out.raw("<th");
    out.raw(attributes);
    out.raw("><button type=\"button\" data-c=\"");
    out.integer(column);
    out.raw(numeric ? "\" data-k=\"n\"" : "\" data-k=\"t\"");
    if (!title.empty()) {
        out.raw(" title=\"");
        out.escaped(title);
        out.raw("\"");
    }
    out.raw(">");
    out.raw(label);
    out.raw("</button></th>");
}

// Leaves the header row open after three columns that span both header rows; the caller adds the
// rest.
void write_table_start(Out& out, std::string_view id) {
    out.raw("<table id=\"");
    out.raw(id);
    out.lines("\" class=\"sort\">\n<thead>\n<tr>");
    sort_header(out, 0, true, "α/α", "Αύξων αριθμός στο αρχείο δεδομένων", " rowspan=\"2\"");
    sort_header(out, 1, false, "Στοιχείο", {}, " rowspan=\"2\" class=\"nm\"");
    sort_header(out, 2, true, "Θέσεις", "Οι θέσεις στις οποίες αναλύθηκε η μεταβλητή", " rowspan=\"2\"");
}

// With lost sites, the cell shows the variable's sites out of nsample with an explanatory title;
// otherwise it shows just the count.
void write_row_start(Out& out, const Row& row, int nsample) {
    out.raw("<tr><td>");
    out.integer(row.number);
    out.raw("</td><td class=\"nm\">");
    write_name(out, row);
    out.raw("</td><td>");
    if (row.lost_sites) {
        out.raw("<span title=\"κενά κελιά: αναλύθηκε σε ");
        out.integer(row.sites);
        out.raw(" από τις ");
        out.integer(nsample);
        out.raw(" θέσεις\">");
        out.integer(row.sites);
        out.raw(" από ");
        out.integer(nsample);
        out.raw("</span>");
    } else {
        out.integer(row.sites);
    }
    out.raw("</td>");
}

namespace {

// The target of a variable: its own by the name the page shows or by its
// name field, else the default (own_target tells which).
void set_target(const fitness::Settings& settings, Row& row) {
    // The second name ignores the written form: a default WrittenName has length -1, so shown_name
    // falls back to the field.
    const std::u32string names[] = {shown_name(row.field, row.written), shown_name(row.field, {})};
    // Names are tried in order, the shown name first, and the first matching target wins; a target
    // with an empty name never matches.
    for (const std::u32string& name : names) {
        for (const fitness::Target& target : settings.targets) {
            if (!target.name.empty() && target.name == name) {
                row.target = target.percent;
                row.own_target = true;
                return;
            }
        }
    }
    // With no match, the row takes the default for the shown name, and own_target stays false as
    // row_of left it.
    row.target = settings.target_of(names[0]);
}

}  // namespace

// --- the page --------------------------------------------------------------------------

void Page::start(std::u32string_view data_file, int nsample, float cf, float cl, int resamples) {
    data_file_ = data_file;
    nsample_ = nsample;
    cf_ = cf;
    cl_ = cl;
    resamples_ = resamples;
    // The design and fitness settings go back to their defaults; a RunDesign defaults to two
    // samples of two analyses.
    design_ = {};
    fitness_ = {};
    count_ = 0;
    last_row_ = nullptr;
    skipped_count_ = 0;
    numbered_count_ = 0;
}

void Page::add(std::string_view field, const analysis::ClassicalFigures& classical,
               const analysis::RobustFigures& robust, bool nonpositive, int sites,
               const intervals::Figures& interval, bool staggered, const WrittenName& written, bool thousands) {
    // Cleared first, so add_sites after a dropped or skipped variable changes nothing.
    last_row_ = nullptr;
    // Analysed and skipped variables share one limit of max_rows; once it is reached, further
    // variables are not recorded at all.
    if (count_ + skipped_count_ >= max_rows) return;
    // If the run has too few sites, the variable is listed as skipped, with its sites as the
    // count.
    if (nsample_ < min_sites) {
        skip(field, written, Reason::few_sites, sites);
        return;
    }
    Row& row = rows_[count_];
    row = row_of(field, classical, robust, nonpositive, sites, interval);
    // The number counts analysed and skipped variables alike: after 3 rows and 2 skipped, this row
    // is the fourth and gets number 6.
    row.number = ++count_ + skipped_count_;
    row.lost_sites = sites < nsample_;
    row.staggered = staggered;
    // The written name is set before set_target, which reads it through shown_name.
    row.written = written;
    row.thousands = thousands;
    set_target(fitness_, row);
    last_row_ = &row;
    // Remembered so that name_files, if called next, names this variable's files.
    std::memcpy(last_field_, row.field, name_field);
    last_written_ = written;
}

void Page::add_sites(const SitesSummary& summary) {
    if (last_row_ != nullptr) last_row_->sites_summary = summary;
}

void Page::add_not_analysed(std::string_view field, int complete, const WrittenName& written) {
    last_row_ = nullptr;
    if (count_ + skipped_count_ >= max_rows) return;
    skip(field, written, Reason::empty_cells, complete);
}

// Does no capacity check of its own; both callers check count_ + skipped_count_ against max_rows
// first.
void Page::skip(std::string_view field, const WrittenName& written, Reason reason, int complete) {
    Skipped& skipped = skipped_[skipped_count_++];
    std::memset(skipped.field, ' ', sizeof skipped.field);
    std::memcpy(skipped.field, field.data(), std::min(field.size(), sizeof skipped.field));
    skipped.written = written;
    skipped.reason = reason;
    skipped.complete = complete;
    // A skipped variable also becomes the last one seen, so name_files can refer to it.
    std::memcpy(last_field_, skipped.field, name_field);
    last_written_ = written;
}

void Page::name_files(std::string_view namex, std::string_view namep) {
    // Records nothing before any variable or when namep holds no '_'.
    if (variables() == 0 || namep.find('_') == std::string_view::npos) return;
    Numbered& numbered = numbered_[numbered_count_++];
    std::memcpy(numbered.field, last_field_, name_field);
    numbered.written = last_written_;
    // Both file names are blank-filled and cut to file_name bytes, like the name fields.
    for (const auto& [to, from] : {std::pair{numbered.namex, namex}, std::pair{numbered.namep, namep}}) {
        std::memset(to, ' ', file_name);
        std::memcpy(to, from.data(), std::min(from.size(), file_name));
    }
}

void Page::write(records::Channel& to) const {
    Out out(to);
    // Only analysed rows go into the View; the skipped ones are written from skipped_ directly.
    const std::span<const Row> rows(rows_, static_cast<std::size_t>(count_));
    // The scale and the three flags are computed once here, so every part works from the same
    // values.
    const View view{data_file_,
                    nsample_,
                    cf_,
                    cl_,
                    resamples_,
                    design_,
                    rows,
                    scale_of(rows),
                    std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row.lost_sites; }),
                    std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row.staggered; }),
                    std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row.thousands; }),
                    fitness_};

    out.lines("<!DOCTYPE html>\n<html lang=\"el\">\n<head>\n<meta charset=\"utf-8\">\n"
              "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    write_style(out);
    out.raw("<title>Αποτελέσματα: ");
    out.escaped(data_file_);
    out.lines("</title>\n</head>\n<body>\n<h1>Αποτελέσματα: ");
    out.escaped(data_file_);
    out.lines("</h1>\n<dl class=\"run\">\n<div><dt>Αρχείο δεδομένων</dt><dd>");
    out.escaped(data_file_);
    // The two-by-two design is shown as a site count alone; any other design also lists samples
    // per site and analyses per sample.
    if (design_.duplicate()) {
        out.lines("</dd></div>\n<div><dt>Θέσεις με διπλά δείγματα</dt><dd>");
        out.integer(nsample_);
    } else {
        out.lines("</dd></div>\n<div><dt>Θέσεις</dt><dd>");
        out.integer(nsample_);
        out.lines("</dd></div>\n<div><dt>Σχεδιασμός</dt><dd>");
        out.integer(design_.nbatch);
        out.raw(" δείγματα ανά θέση, ");
        out.integer(design_.nreps);
        out.raw(" αναλύσεις ανά δείγμα");
    }
    out.lines("</dd></div>\n<div><dt>Μεταβλητές</dt><dd>");
    out.integer(variables());
    out.lines("</dd></div>\n<div><dt>Συντελεστής κάλυψης k</dt><dd>");
    out.figure(cf_, shortest);
    out.lines("</dd></div>\n<div><dt>Επίπεδο εμπιστοσύνης</dt><dd>");
    out.figure(cl_, shortest);
    out.lines("&nbsp;%</dd></div>\n<div><dt>Επαναδειγματοληψίες (bootstrap)</dt><dd>");
    out.integer(resamples_);
    out.lines("</dd></div>\n</dl>\n");
    // The navigation and the fitness panel appear only when at least one variable was analysed.
    if (count_ > 0)
        out.lines("<nav><a href=\"#summary\">Σύνοψη</a> · <a href=\"#charts\">Διαγράμματα</a> · "
                  "<a href=\"#legend\">Υπόμνημα</a> · <a href=\"#all\">Όλες οι τιμές</a> · "
                  "<a href=\"#fitness\">Καταλληλότητα</a></nav>\n");
    if (count_ > 0) write_fitness_panel(out, view);

    out.lines("<section class=\"part-summary\">\n<h2 id=\"summary\">Σύνοψη</h2>\n");
    if (count_ > 0) write_summary(out, view);
    if (skipped_count_ > 0) {
        out.lines("<h3 id=\"skipped\">Μεταβλητές που δεν αναλύθηκαν</h3>\n<p>Η ανάλυση μιας μεταβλητής "
                  "χρειάζεται τουλάχιστον 2 θέσεις με όλες τις τιμές της.</p>\n<ul id=\"na\">\n");
        for (int i = 0; i < skipped_count_; ++i) {
            const Skipped& skipped = skipped_[i];
            out.raw("<li>");
            write_name(out, skipped.field, skipped.written);
            // For empty cells, the item shows the complete sites out of the run's; for any other
            // reason, it reports that the run has no sites or only its site count, in the singular
            // for one.
            if (skipped.reason == Reason::empty_cells) {
                out.raw(": κενά κελιά, πλήρεις θέσεις ");
                out.integer(skipped.complete);
                out.raw(" από ");
                out.integer(nsample_);
            } else if (nsample_ == 0) {
                out.raw(": το αρχείο δεν έχει καμία θέση");
            } else {
                out.raw(": το αρχείο έχει μόνο ");
                out.integer(nsample_);
                out.raw(nsample_ == 1 ? " θέση" : " θέσεις");
            }
            out.raw("</li>");
            out.end_line();
        }
        out.lines("</ul>\n");
    }
    out.lines("</section>\n");
    // A lambda, so the same list lands after the summary when nothing was analysed and after the
    // four parts otherwise.
    const auto numbered_files = [&] {
        if (numbered_count_ == 0) return;
        out.lines("<section class=\"part-files\">\n<h2 id=\"files\">Αρχεία με αριθμό</h2>\n<p>Τα αρχεία αυτών των μεταβλητών θα είχαν το "
                  "ίδιο όνομα με τα αρχεία μιας προηγούμενης (τα σύμβολα που δεν μπαίνουν σε όνομα "
                  "αρχείου παραλείπονται και τα πεζά δεν διακρίνονται από τα κεφαλαία), γι' αυτό "
                  "πήραν αριθμό: η αναφορά και το αρχείο ποσοστών της μεταβλητής.</p>\n<ul id=\"nf\">\n");
        for (int i = 0; i < numbered_count_; ++i) {
            const Numbered& n = numbered_[i];
            out.raw("<li>");
            write_name(out, n.field, n.written);
            out.raw(": ");
            out.escaped_cp1253(records::without_trailing_blanks({n.namex, file_name}));
            out.raw(", ");
            out.escaped_cp1253(records::without_trailing_blanks({n.namep, file_name}));
            out.raw("</li>");
            out.end_line();
        }
        out.lines("</ul>\n</section>\n");
    };
    // With nothing analysed, the page gets no charts, legend, full table, fitness part or scripts,
    // only the skipped and numbered lists.
    if (count_ == 0) {
        numbered_files();
        out.lines("</body>\n</html>\n");
        return;
    }
    // Each part a section of its own, which print may place elsewhere.
    for (const auto& [name, part] : {std::pair{"part-charts", &write_charts},
                                     std::pair{"part-legend", &write_legend},
                                     std::pair{"part-all", &write_full_table},
                                     std::pair{"part-fitness", &write_fitness}}) {
        // Each part writer receives the same View, inside its own section element.
        out.raw("<section class=\"");
        out.raw(name);
        out.lines("\">\n");
        part(out, view);
        out.lines("</section>\n");
    }
    numbered_files();
    // The scripts come last, after every section of the page.
    write_script(out);
    write_fitness_script(out);
    out.lines("</body>\n</html>\n");
}

}  // namespace summary
