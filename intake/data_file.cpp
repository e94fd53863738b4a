#include "intake/data_file.hpp"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "analysis/logarithm.hpp"
#include "intake/cells.hpp"
#include "intake/encoding.hpp"
#include "intake/work_files.hpp"
#include "records/ending.hpp"
#include "records/greek.hpp"
#include "records/records.hpp"

namespace intake {

using records::console_in;
using records::console_out;
using records::write_line;

namespace {

constexpr std::string_view wrong_shape = greek::console<"Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΕΣΦΑΛΜΕΝΗ">;
constexpr std::string_view will_stop = greek::console<"Η ΔΙΑΔΙΚΑΣΙΑ ΘΑ ΣΤΑΜΑΤΗΣΕΙ">;
constexpr std::string_view check_and_retry =
    greek::console<"ΠΑΡΑΚΑΛΩ ΝΑ ΚΑΝΕΤΕ ΕΛΕΓΧΟ ΣΤΟ ΑΡΧΕΙΟ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΚΑΙ ΝΑ ΞΑΝΑΔΟΚΙΜΑΣΕΤΕ">;
constexpr std::string_view press_enter = greek::console<".....ΠΑΤΗΣΤΕ ENTER ΓΙΑ ΝΑ ΣΥΝΕΧΙΣΕΤΕ.....">;

bool pauses = true;
bool command_line_hints = false;
DataStop noted;
std::string before_pause;

// The close of every verdict block: an empty record and the call to press Enter.
void close_block() {
    records::write_list(console_out(), {});
    if (!pauses) return;
    write_line(console_out(), press_enter);
    pause_for_enter();
}

// A block that says the file has the wrong shape, why (one record written by
// a layout), what to do, and that the run stops (after the hints, each a
// line of its own where it is not empty), which it notes at its place.
void stop_block(const DataStop& place, std::initializer_list<records::Field> why,
                std::initializer_list<records::Item> items, std::string_view advice = check_and_retry,
                std::string_view also = {}, std::initializer_list<std::string_view> hints = {}) {
    note_data_stop(place);
    write_line(console_out(), wrong_shape);
    records::write_formatted(console_out(), why, items);
    if (!also.empty()) write_line(console_out(), also);
    write_line(console_out(), advice);
    for (const std::string_view hint : hints)
        if (!hint.empty()) write_line(console_out(), hint);
    write_line(console_out(), will_stop);
    close_block();
}

}  // namespace

const DataStop& data_stop() { return noted; }
void note_data_stop(const DataStop& stop) { noted = stop; }

void pause_for_enter() { records::read_list(console_in(), {}); }

void set_pauses(bool on) { pauses = on; }

void set_line_before_pause(std::string_view line) { before_pause = line; }

void set_command_line_hints(bool on) { command_line_hints = on; }

std::uint64_t MissingValues::site_nulls(int j, int i, int rows) const {
    const int first = i * rows;
    const int word = first / 64, shift = first % 64;
    std::uint64_t bits = nulls[j][word] >> shift;
    // The site's rows reach into the next word (which then holds values of
    // the table: the site's last row is at most max_values - 1).
    if (shift + rows > 64) bits |= nulls[j][word + 1] << (64 - shift);
    return rows == 64 ? bits : bits & ((std::uint64_t{1} << rows) - 1);
}

HeaderCommas read_header_commas(records::Channel& data, char (&af)[header_width]) {
    const bool beyond = records::read_text_finding(data, af, ',');
    return {static_cast<int>(std::count(std::begin(af), std::end(af), ',')), beyond};
}

void read_header(records::Channel& data, Header& header) {
    records::read_text(data, header.af);
    header.npi = 0;
    for (int p = 1; p <= header_width; ++p) {
        if (header.af[p - 1] != ',') continue;
        // More commas than the list holds are refused before this read.
        if (header.npi == max_commas) break;
        header.ikoma[header.npi++] = p;
    }
}

namespace {

// The rows as count_rows counts them; blank_line receives the line of the
// first row of nothing but separators before a data row (0: none), and the
// count stops there.
int rows_up_to_a_blank_one(records::Channel& data, int& blank_line) {
    int rows = 0, isam = 0;
    bool holds;
    blank_line = 0;
    while (records::read_record_holding(data, holds)) {
        ++rows;
        if (!holds) continue;
        if (isam < rows - 1) {
            blank_line = isam + 2;
            return isam;
        }
        isam = rows;
    }
    return isam;
}

// Why the tables cannot hold a data file of isam rows of sites of the given
// rows, in the console's words (empty when they can), and the line it
// stops at: the header line, or the first data row beyond the tables.
struct Beyond {
    std::string reason;
    int line = 1;
};

Beyond beyond_limits(HeaderCommas commas, int isam, SiteRows site) {
    const int ncol = commas.within - 1;
    Beyond beyond;
    std::string& reason = beyond.reason;
    if (commas.beyond) {
        reason = greek::console<"Η ΠΡΩΤΗ ΓΡΑΜΜΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΑ ΤΟΥΣ 10501 ΧΑΡΑΚΤΗΡΕΣ">;
    } else if (ncol < 0) {
        reason = greek::console<"Η ΠΡΩΤΗ ΓΡΑΜΜΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΔΕΝ ΠΕΡΙΕΧΕΙ ΚΟΜΜΑ">;
    } else if (ncol > md - 1) {
        reason = greek::console<"ΟΙ ΜΕΤΑΒΛΗΤΕΣ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΟΥΝ ΤΙΣ 499">;
    } else if (isam / site.rows() > nd) {
        reason = greek::console<"ΟΙ ΘΕΣΕΙΣ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΟΥΝ ΤΙΣ 2000">;
        beyond.line = site.rows() * nd + 2;
    } else if (isam > max_values) {
        // A larger design: fewer sites, since a variable's values are
        // what the tables limit.
        reason = greek::console<"ΟΙ ΘΕΣΕΙΣ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΟΥΝ ΤΙΣ ">;
        reason += std::to_string(max_values / site.rows());
        reason += greek::console<" (ΤΟ ΠΟΛΥ ">;
        reason += std::to_string(max_values);
        reason += greek::console<" ΤΙΜΕΣ ΚΑΘΕ ΜΕΤΑΒΛΗΤΗΣ, ">;
        reason += std::to_string(site.rows());
        reason += greek::console<" ΣΕ ΚΑΘΕ ΘΕΣΗ)">;
        beyond.line = max_values / site.rows() * site.rows() + 2;
    }
    return beyond;
}

}  // namespace

int count_rows(records::Channel& data) {
    int blank_line;
    const int isam = rows_up_to_a_blank_one(data, blank_line);
    // A row of nothing but separators before a data row would shift every
    // row after it: the first such row is named.
    if (blank_line != 0) report_blank_row(blank_line, data, "End of file");
    return isam;
}

void refuse_workbook(records::File& data) {
    const Workbook workbook = workbook_of(data.buffered(records::Where::current()).substr(0, 4));
    if (workbook == Workbook::none) return;
    stop_block(DataStop::file(),
               {records::fields::literal(
                   workbook == Workbook::zip
                       ? greek::console<"ΤΟ ΑΡΧΕΙΟ ΕΙΝΑΙ ΒΙΒΛΙΟ ΕΡΓΑΣΙΑΣ ΛΟΓΙΣΤΙΚΟΥ ΦΥΛΛΟΥ (XLSX Ή ODS), ΟΧΙ ΚΕΙΜΕΝΟ CSV">
                       : greek::console<"ΤΟ ΑΡΧΕΙΟ ΕΙΝΑΙ ΒΙΒΛΙΟ ΕΡΓΑΣΙΑΣ ΤΟΥ EXCEL (XLS), ΟΧΙ ΚΕΙΜΕΝΟ CSV">)},
               {},
               greek::console<"ΑΝΟΙΞΤΕ ΤΟ ΣΤΟ ΛΟΓΙΣΤΙΚΟ ΦΥΛΛΟ, ΑΠΟΘΗΚΕΥΣΤΕ ΤΟ ΩΣ CSV ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ ΜΕ ΤΟ ΑΡΧΕΙΟ CSV">);
    records::orderly_stop();
}

void refuse_beyond_limits(HeaderCommas commas, int isam, SiteRows site) {
    const Beyond beyond = beyond_limits(commas, isam, site);
    if (beyond.reason.empty()) return;
    stop_block(DataStop::at_line(beyond.line), {records::fields::literal(beyond.reason)}, {});
    records::stop(refused_status);
}

namespace {

// The line of site_rows_hint for the rows of every site of data, where a
// file read in the duplicate design stops at its row count or its site
// numbers.
std::string design_hint(records::File& data, SpreadsheetReading& reading, SiteRows site) {
    return site.duplicate() ? site_rows_hint(rows_of_every_site(data, reading), command_line_hints) : std::string();
}

}  // namespace

void check_row_count(records::File& data, SpreadsheetReading& reading, int isam, SiteRows site) {
    if (isam % site.rows() == 0) return;
    std::string why(greek::console<"ΤΟ ΠΛΗΘΟΣ ΤΩΝ ΓΡΑΜΜΩΝ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΔΕΝ ΕΙΝΑΙ ΠΟΛΛΑΠΛΑΣΙΟ ΤΟΥ ">);
    why += std::to_string(site.rows());
    // Sites of another number of rows call for another design; without
    // one, a count of three rows a site is more likely a staggered study
    // written short.
    const std::string hint = design_hint(data, reading, site);
    const bool staggered = hint.empty() && site.duplicate() && isam % 3 == 0;
    stop_block(DataStop::file(), {records::fields::literal(why)}, {}, check_and_retry,
               staggered ? greek::console<"ΑΝ ΛΕΙΠΕΙ ΜΙΑ ΤΙΜΗ ΑΝΑ ΘΕΣΗ, ΑΦΗΣΤΕ ΚΕΝΟ ΤΟ ΚΕΛΙ ΤΗΣ: 4 ΓΡΑΜΜΕΣ ΑΝΑ ΘΕΣΗ">
                         : std::string_view{},
               {hint});
    records::orderly_stop();
}

namespace {

// What the reading of the rows found.
struct Loaded {
    enum class Verdict { read, bad_row, grouping, site };
    Verdict verdict = Verdict::read;
    int line = 0;              // of a bad row
    records::RowRead row;      // of a bad row, its text in text
    std::string text;
    int site = 0;              // of a site whose numbers disagree, from 1

    // Whether the reading stopped where the spreadsheet way may read on.
    bool at_a_cell_or_site() const {
        return (verdict == Verdict::bad_row && !row.blank) || verdict == Verdict::site;
    }
};

// The line that a comma file which neither reading reads gets: how its
// first line must end.
constexpr std::string_view first_line_ends =
    greek::console<"Η ΠΡΩΤΗ ΓΡΑΜΜΗ ΤΕΛΕΙΩΝΕΙ ΜΕ ΤΟ ΟΝΟΜΑ ΤΗΣ ΣΤΗΛΗΣ ΤΟΥ ΑΡΙΘΜΟΥ ΤΗΣ ΘΕΣΗΣ ΚΑΙ ΚΟΜΜΑ (Π.Χ. Cu,Pb,ΘΕΣΗ,)">;

// Reads the rows, the site numbers checked, without a word on the console.
Loaded load(records::File& data, const SpreadsheetForm& form, MeasurementTable& a, MeasurementTable& aln,
            int nsample, int ncol, MissingValues& missing, SiteRows site) {
    Loaded loaded;
    const int rows = site.rows();
    const int values = nsample * rows;
    const auto width = static_cast<std::size_t>(ncol + 1);
    std::fill_n(missing.any, width, false);
    float row[md];
    bool nulls[md] = {};  // all false between rows
    // Row r of the data rows (from 0) is row r % rows of site r / rows: its
    // values go to place r of the tables.
    for (int r = 0; r < values; ++r) {
        // A null value, and a value after a slash, leaves its entry as it
        // was: zero.
        std::fill_n(row, width, 0.0f);
        const int line = r + 2;
        const records::RowRead read =
            records::read_row(data, std::span<float>(row, width), std::span<bool>(nulls, width));
        // A cell whose points cannot be read is named where its row is,
        // unless a cell before it in the row is wrong too.
        const bool grouping_here = line == form.thousands.line;
        if ((read.blank || read.failure != records::RowRead::Failure::none) &&
            !(grouping_here && read.item >= form.thousands.item)) {
            loaded.verdict = Loaded::Verdict::bad_row;
            loaded.line = line;
            loaded.row = read;
            loaded.text.assign(read.text);
            return loaded;
        }
        if (grouping_here) {
            loaded.verdict = Loaded::Verdict::grouping;
            return loaded;
        }
        for (int j = 0; j <= ncol; ++j) a[j][r] = row[j];
        if (read.nulls == 0) {
            for (int j = 0; j < ncol; ++j) aln[j][r] = analysis::ln(row[j]);
            continue;
        }
        // A missing value has no logarithm.
        for (int j = 0; j <= ncol; ++j) {
            if (!nulls[j]) {
                if (j < ncol) aln[j][r] = analysis::ln(row[j]);
                continue;
            }
            nulls[j] = false;
            if (!missing.any[j]) {
                missing.any[j] = true;
                std::fill_n(missing.nulls[j], (values + 63) / 64, std::uint64_t{0});
            }
            missing.nulls[j][r / 64] |= std::uint64_t{1} << (r % 64);
        }
    }

    // An empty site number on a later row of a site is that of its first row
    // (merged cells); on the first row it leaves the site without a number.
    const float* number = a[ncol];
    const bool unnumbered = missing.any[ncol];
    for (int i = 0; i < nsample; ++i) {
        const std::uint64_t empty = unnumbered ? missing.site_nulls(ncol, i, rows) : 0u;
        const float* rows_of_site = number + i * rows;
        for (int k = 0; k < rows; ++k) {
            if (k == 0 ? (empty & 1u) == 0 : (empty >> k & 1u) != 0 || rows_of_site[k] == rows_of_site[0])
                continue;
            loaded.verdict = Loaded::Verdict::site;
            loaded.site = i + 1;
            return loaded;
        }
    }
    for (int j = 0; j < ncol; ++j) {
        if (!missing.any[j]) continue;
        int complete = 0, staggered = 0;
        for (int i = 0; i < nsample; ++i) {
            const std::uint64_t gaps = missing.site_nulls(j, i, rows);
            complete += gaps == 0;
            staggered += std::popcount(gaps) == 1;
        }
        missing.complete[j] = complete;
        // The staggered design is one of two samples of two analyses.
        missing.staggered[j] = site.duplicate() ? staggered : 0;
    }
    return loaded;
}

// The stop of a reading that did not read the file, its message on the
// console; hint, where there is one, is a line more before the run stops,
// and so is design, of a stop at a row count or site numbers.
[[noreturn]] void stop_reading(records::File& data, SpreadsheetReading& reading, const Header& header, int ncol,
                               const Loaded& loaded, std::string_view hint, std::string_view design = {}) {
    if (loaded.verdict == Loaded::Verdict::site) {
        stop_block(DataStop::at_site(loaded.site),
                   {records::fields::literal(greek::console<"ΥΠΑΡΧΕΙ ΛΑΘΟΣ ΣΤΟ ΔΕΙΓΜΑ:  ">),
                    records::fields::integer(4),
                    records::fields::literal(greek::console<"   ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ">)},
                   {loaded.site}, greek::console<"ΠΑΡΑΚΑΛΩ ΔΙΟΡΘΩΣΤΕ ΤΟ ΛΑΘΟΣ ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ">, {},
                   {hint, design});
        records::orderly_stop();
    }
    if (loaded.verdict == Loaded::Verdict::grouping) {
        // A value of a semicolon file whose points cannot be read for sure
        // (intake/thousands.hpp), met at its row: named like a text in a
        // cell, with the error stream's message of a bad number.
        const thousands::Reading& points = reading.form().thousands;
        const std::string message = "Bad real number in item " + std::to_string(points.item) + " of list input";
        report_bad_cell(header, ncol, {points.line, points.item, points.text, CellAdvice::grouping}, data, message,
                        {hint, design});
    }
    // A row that cannot be read, or that holds nothing but separators; the
    // run then ends as the free-form reading ends it.
    records::RowRead read = loaded.row;
    read.text = loaded.text;
    if (read.blank) report_blank_row(loaded.line, data, "End of file");
    const int column = static_cast<int>(std::min<std::int64_t>(read.item, ncol + 1));
    if (read.failure == records::RowRead::Failure::short_row) {
        report_bad_cell(header, ncol, {loaded.line, column, {}, CellAdvice::short_row}, data,
                        records::row_failure_message(read), {hint, design});
    }
    const std::string message = records::row_failure_message(read);
    const std::string as_written = cell_as_written(data, reading, loaded.line, read.field);
    const CellAdvice advice = column > ncol ? CellAdvice::site_number : CellAdvice::value;
    report_bad_cell(header, ncol, {loaded.line, column, as_written.empty() ? loaded.text : as_written, advice},
                    data, message, {hint, design});
}

// How the spreadsheet way of reading a comma file ended.
enum class SpreadsheetWay { read, stopped_at_the_sites, stopped };

// Reads the file the spreadsheet way from its start, without a word on the
// console; whether that reads the whole file, and then its shape, or where
// it stopped: at its row count or its site numbers, or elsewhere.
SpreadsheetWay read_the_spreadsheet_way(records::File& data, SpreadsheetReading& reading, Header& header,
                                        MeasurementTable& a, MeasurementTable& aln, MissingValues& missing,
                                        Shape& shape, SiteRows site) {
    read_as_comma_file(data, reading, true);
    const HeaderCommas commas = read_header_commas(data, header.af);
    int blank_line;
    const int isam = rows_up_to_a_blank_one(data, blank_line);
    if (blank_line != 0) return SpreadsheetWay::stopped;
    if (isam % site.rows() != 0) return SpreadsheetWay::stopped_at_the_sites;
    if (!beyond_limits(commas, isam, site).reason.empty()) return SpreadsheetWay::stopped;
    shape = {isam / site.rows(), commas.within - 1};
    data.rewind();
    read_header(data, header);
    switch (load(data, reading.form(), a, aln, shape.nsample, shape.ncol, missing, site).verdict) {
        case Loaded::Verdict::read: return SpreadsheetWay::read;
        case Loaded::Verdict::site: return SpreadsheetWay::stopped_at_the_sites;
        default: return SpreadsheetWay::stopped;
    }
}

// The run lengths of the site numbers as rows_of_every_site finds them, the
// file read one way: its own, or the spreadsheet way (quoted_commas).
int rows_of_every_site_read(records::File& data, SpreadsheetReading& reading, bool quoted_commas) {
    read_as_comma_file(data, reading, quoted_commas);
    Header header;
    const HeaderCommas commas = read_header_commas(data, header.af);
    const int ncol = commas.within - 1;
    if (commas.beyond || ncol < 0 || ncol > md - 1) return 0;
    int blank_line;
    const int isam = rows_up_to_a_blank_one(data, blank_line);
    if (blank_line != 0) return 0;
    data.rewind();
    records::read_text(data, header.af);
    const auto width = static_cast<std::size_t>(ncol + 1);
    float row[md];
    bool nulls[md];
    int length = 0, run = 0;  // the runs' length, once known; the rows of this run
    float number = 0;
    // Each run ends where the next begins, the last at the end of the rows.
    const auto run_ends = [&length, &run] {
        if (length == 0) length = run;
        return run == length;
    };
    for (int r = 0; r < isam; ++r) {
        std::fill_n(nulls, width, false);
        const records::RowRead read =
            records::read_row(data, std::span<float>(row, width), std::span<bool>(nulls, width));
        if (read.blank || read.failure != records::RowRead::Failure::none) return 0;
        if (nulls[ncol] && run == 0) return 0;
        if (nulls[ncol] || (run > 0 && row[ncol] == number)) {
            ++run;
            continue;
        }
        if (run > 0 && !run_ends()) return 0;
        number = row[ncol];
        run = 1;
    }
    return run > 0 && run_ends() ? length : 0;
}

// The designs of the command line's limits whose sites have `rows` rows,
// most samples first: {nbatch, nreps}.
std::vector<SiteRows> designs_of(int rows) {
    std::vector<SiteRows> designs;
    if (rows == 4) return designs;
    for (int nbatch = max_samples; nbatch >= min_samples; --nbatch)
        if (rows % nbatch == 0 && rows / nbatch >= min_analyses && rows / nbatch <= max_analyses)
            designs.push_back({nbatch, rows / nbatch});
    return designs;
}

// The notices of the variables with values read with thousands separators.
void thousands_notices(const Header& header, const thousands::Reading& points, int ncol) {
    const int columns = std::min(ncol, static_cast<int>(points.separated.size()));
    for (int j = 0; j < columns; ++j) {
        const thousands::Separated& column = points.separated[static_cast<std::size_t>(j)];
        if (column.count == 0) continue;
        std::string line(greek::console<"ΠΡΟΣΟΧΗ: Η ΜΕΤΑΒΛΗΤΗ ">);
        line += console_name(header_field(header, j + 1));
        line += greek::console<" ΕΧΕΙ ">;
        line += std::to_string(column.count);
        line += column.count == 1 ? greek::console<" ΤΙΜΗ ΜΕ ΔΙΑΧΩΡΙΣΤΙΚΟ ΧΙΛΙΑΔΩΝ - ΓΡΑΜΜΗ ">
                                  : greek::console<" ΤΙΜΕΣ ΜΕ ΔΙΑΧΩΡΙΣΤΙΚΟ ΧΙΛΙΑΔΩΝ - ΠΡΩΤΗ ΣΤΗ ΓΡΑΜΜΗ ">;
        line += std::to_string(column.line);
        line += greek::console<", ΣΤΗΛΗ ">;
        line += std::to_string(j + 1);
        line += ": ";
        line += console_text(column.text);
        line += greek::console<" ΔΙΑΒΑΣΤΗΚΕ ΩΣ ">;
        line += console_text(thousands::without_separators(column.text));
        write_line(console_out(), line);
    }
}

// The notices of the variables that lost sites to missing values, after the
// verdict that the file's shape is right.
void missing_value_notices(const Header& header, const MissingValues& missing, int nsample, int ncol) {
    for (int j = 0; j < ncol; ++j) {
        if (!missing.lost_sites(j)) continue;
        std::string line(greek::console<"ΠΡΟΣΟΧΗ: Η ΜΕΤΑΒΛΗΤΗ ">);
        line += console_name(header_field(header, j + 1));
        line += greek::console<" ΕΧΕΙ ΚΕΝΑ ΚΕΛΙΑ - ">;
        const std::string sites = std::to_string(nsample);
        const int analysed = missing.analysed_sites(j);
        if (analysed >= min_complete_sites) {
            line += greek::console<"ΑΝΑΛΥΕΤΑΙ ΣΕ ">;
            line += std::to_string(analysed);
            line += greek::console<" ΑΠΟ ΤΙΣ ">;
            line += sites;
            line += greek::console<" ΘΕΣΕΙΣ, ">;
            if (!missing.staggered_design(j)) {
                line += greek::console<"ΙΣΟΡΡΟΠΗΜΕΝΟΣ ΣΧΕΔΙΑΣΜΟΣ">;
            } else {
                line += greek::console<"ΜΗ ΙΣΟΡΡΟΠΗΜΕΝΟΣ ΣΧΕΔΙΑΣΜΟΣ">;
                // A complete site gives up its second sample's second analysis.
                const int unused = missing.complete[j];
                if (unused == 1) line += greek::console<" (ΔΕΝ ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ 1 ΤΙΜΗ)">;
                if (unused > 1) {
                    line += greek::console<" (ΔΕΝ ΧΡΗΣΙΜΟΠΟΙΟΥΝΤΑΙ ">;
                    line += std::to_string(unused);
                    line += greek::console<" ΤΙΜΕΣ)">;
                }
            }
        } else {
            line += greek::console<"ΔΕΝ ΑΝΑΛΥΕΤΑΙ (ΠΛΗΡΕΙΣ ΘΕΣΕΙΣ: ">;
            line += std::to_string(missing.complete[j]);
            line += greek::console<" ΑΠΟ ">;
            line += sites;
            line += ')';
        }
        write_line(console_out(), line);
    }
}

}  // namespace

int rows_of_every_site(records::File& data, SpreadsheetReading& reading) {
    const int rows = rows_of_every_site_read(data, reading, false);
    if (!designs_of(rows).empty() || reading.form().semicolons) return rows;
    // A comma file saved by a spreadsheet has its site numbers in another
    // column when it is read the spreadsheet way.
    const int spreadsheet_rows = rows_of_every_site_read(data, reading, true);
    return !designs_of(spreadsheet_rows).empty() || rows == 0 ? spreadsheet_rows : rows;
}

std::string site_rows_hint(int rows, bool command_line) {
    const std::vector<SiteRows> designs = designs_of(rows);
    std::string hint;
    if (designs.empty()) return hint;
    hint = greek::console<"ΟΙ ΘΕΣΕΙΣ ΕΧΟΥΝ ΑΠΟ ">;
    hint += std::to_string(rows);
    hint += command_line ? greek::console<" ΓΡΑΜΜΕΣ: ΞΑΝΑΔΟΚΙΜΑΣΤΕ ΜΕ ">
                         : greek::console<" ΓΡΑΜΜΕΣ: ΞΕΚΙΝΗΣΤΕ ΤΟ ΠΡΟΓΡΑΜΜΑ ΑΠΟ ΤΗ ΓΡΑΜΜΗ ΕΝΤΟΛΩΝ ΜΕ ">;
    for (std::size_t d = 0; d < designs.size(); ++d) {
        if (d > 0) hint += d + 1 == designs.size() ? greek::console<" Ή "> : std::string_view(", ");
        hint += "--samples ";
        hint += std::to_string(designs[d].nbatch);
        hint += " --analyses ";
        hint += std::to_string(designs[d].nreps);
    }
    return hint;
}

Shape reade(records::File& data, SpreadsheetReading& reading, Header& header, MeasurementTable& a,
            MeasurementTable& aln, int nsample, int ncol, MissingValues& missing, SiteRows site) {
    Shape shape{nsample, ncol};
    const Loaded loaded = load(data, reading.form(), a, aln, nsample, ncol, missing, site);
    bool spreadsheet_way = false;
    if (loaded.verdict != Loaded::Verdict::read) {
        const bool comma_file = !reading.form().semicolons;
        const bool at_the_sites = loaded.verdict == Loaded::Verdict::site;
        if (!comma_file || !loaded.at_a_cell_or_site()) {
            const std::string design = at_the_sites ? design_hint(data, reading, site) : std::string();
            stop_reading(data, reading, header, ncol, loaded, {}, design);
        }
        const SpreadsheetWay way = read_the_spreadsheet_way(data, reading, header, a, aln, missing, shape, site);
        spreadsheet_way = way == SpreadsheetWay::read;
        if (!spreadsheet_way) {
            const std::string design = at_the_sites || way == SpreadsheetWay::stopped_at_the_sites
                                           ? design_hint(data, reading, site)
                                           : std::string();
            // The first reading's stop, with the header as it read it.
            read_as_comma_file(data, reading);
            read_header(data, header);
            stop_reading(data, reading, header, ncol, loaded, first_line_ends, design);
        }
    }

    using records::fields::integer;
    using records::fields::literal;
    records::write_formatted(
        console_out(),
        {literal(greek::console<"Ο ΑΡΙΘΜΟΣ ΘΕΣΕΩΝ ΜΕ ΔΙΠΛΑ ΔΕΙΓΜΑΤΑ ΕΙΝΑΙ:  ">), integer(4)},
        {shape.nsample});
    if (!site.duplicate()) {
        std::string line(greek::console<"ΔΕΙΓΜΑΤΑ ΑΝΑ ΘΕΣΗ: ">);
        line += std::to_string(site.nbatch);
        line += greek::console<", ΑΝΑΛΥΣΕΙΣ ΑΝΑ ΔΕΙΓΜΑ: ">;
        line += std::to_string(site.nreps);
        write_line(console_out(), line);
    }
    records::write_formatted(
        console_out(), {literal(greek::console<"Ο ΑΡΙΘΜΟΣ ΤΩΝ ΜΕΤΑΒΛΗΤΩΝ ΕΙΝΑΙ:  ">), integer(4)},
        {shape.ncol});
    records::write_list(console_out(), {});
    records::write_list(console_out(), {});
    write_line(console_out(), greek::console<"Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΟΡΘΗ">);
    if (spreadsheet_way) {
        write_line(console_out(), greek::console<"ΠΡΟΣΟΧΗ: ΤΟ ΑΡΧΕΙΟ ΔΙΑΒΑΣΤΗΚΕ ΟΠΩΣ ΤΟ ΑΠΟΘΗΚΕΥΕΙ ΛΟΓΙΣΤΙΚΟ ΦΥΛΛΟ "
                                                  "(ΚΕΛΙΑ ΣΕ ΕΙΣΑΓΩΓΙΚΑ, ΤΕΛΕΥΤΑΙΑ ΣΤΗΛΗ Ο ΑΡΙΘΜΟΣ ΤΗΣ ΘΕΣΗΣ)">);
    }
    thousands_notices(header, reading.form().thousands, shape.ncol);
    missing_value_notices(header, missing, shape.nsample, shape.ncol);
    // A run without variables writes no results page.
    if (!before_pause.empty() && shape.ncol > 0) write_line(console_out(), before_pause);
    close_block();
    return shape;
}

std::vector<std::u32string> names_as_written(records::File& data, SpreadsheetReading& reading, int ncol) {
    std::vector<std::u32string> names;
    const SpreadsheetForm& form = reading.form();
    if (!form.utf8_names()) return names;
    reading.read_text(true);
    data.translate_input(&reading);
    data.rewind();
    std::string line;
    data.take_until([](int b) { return b == '\r' || b == '\n'; }, line, records::Where::current());
    reading.read_text(false);
    std::string_view text = line;
    while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const char32_t separator = form.semicolons ? U';' : U',';
    names.resize(static_cast<std::size_t>(ncol));
    std::size_t j = 0;
    for (const char32_t c : greek::utf8_characters(text)) {
        if (j == names.size()) break;
        if (c == separator) {
            ++j;
        } else if (names[j].size() < name_field) {
            names[j] += c;
        }
    }
    return names;
}

}  // namespace intake
