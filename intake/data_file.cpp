#include "intake/data_file.hpp"

#include <algorithm>
#include <bit>
#include <string>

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
// a layout), what to do, and that the run stops, which it notes at its
// place.
void stop_block(const DataStop& place, std::initializer_list<records::Field> why,
                std::initializer_list<records::Item> items, std::string_view advice = check_and_retry,
                std::string_view also = {}, std::string_view hint = {}) {
    note_data_stop(place);
    write_line(console_out(), wrong_shape);
    records::write_formatted(console_out(), why, items);
    if (!also.empty()) write_line(console_out(), also);
    write_line(console_out(), advice);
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

constexpr std::string_view too_many_sites = greek::console<"ΟΙ ΘΕΣΕΙΣ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΟΥΝ ΤΙΣ 2000">;

// Why the tables cannot hold a data file, in the console's words; empty
// when they can.
std::string_view beyond_limits(HeaderCommas commas, int isam) {
    const int ncol = commas.within - 1;
    std::string_view reason;
    if (commas.beyond) {
        reason = greek::console<"Η ΠΡΩΤΗ ΓΡΑΜΜΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΑ ΤΟΥΣ 10501 ΧΑΡΑΚΤΗΡΕΣ">;
    } else if (ncol < 0) {
        reason = greek::console<"Η ΠΡΩΤΗ ΓΡΑΜΜΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΔΕΝ ΠΕΡΙΕΧΕΙ ΚΟΜΜΑ">;
    } else if (ncol > md - 1) {
        reason = greek::console<"ΟΙ ΜΕΤΑΒΛΗΤΕΣ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΟΥΝ ΤΙΣ 499">;
    } else if (isam / 4 > nd) {
        reason = too_many_sites;
    }
    return reason;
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

void refuse_beyond_limits(HeaderCommas commas, int isam) {
    const std::string_view reason = beyond_limits(commas, isam);
    if (reason.empty()) return;
    // The header line, or the first data row beyond the tables.
    const DataStop place = DataStop::at_line(reason == too_many_sites ? 4 * nd + 2 : 1);
    stop_block(place, {records::fields::literal(reason)}, {});
    records::stop(refused_status);
}

void check_row_count(int isam) {
    if (isam % 4 == 0) return;
    stop_block(DataStop::file(),
               {records::fields::literal(
                   greek::console<"ΤΟ ΠΛΗΘΟΣ ΤΩΝ ΓΡΑΜΜΩΝ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΔΕΝ ΕΙΝΑΙ ΠΟΛΛΑΠΛΑΣΙΟ ΤΟΥ 4">)},
               {}, check_and_retry,
               isam % 3 == 0
                   ? greek::console<"ΑΝ ΛΕΙΠΕΙ ΜΙΑ ΤΙΜΗ ΑΝΑ ΘΕΣΗ, ΑΦΗΣΤΕ ΚΕΝΟ ΤΟ ΚΕΛΙ ΤΗΣ: 4 ΓΡΑΜΜΕΣ ΑΝΑ ΘΕΣΗ">
                   : std::string_view{});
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
            int nsample, int ncol, MissingValues& missing) {
    Loaded loaded;
    const auto width = static_cast<std::size_t>(ncol + 1);
    std::fill_n(missing.any, width, false);
    float row[md];
    bool nulls[md] = {};  // all false between rows
    for (int i = 0; i < nsample; ++i) {
        for (int k = 0; k < 4; ++k) {
            // A null value, and a value after a slash, leaves its entry as
            // it was: zero.
            std::fill_n(row, width, 0.0f);
            const int line = 4 * i + k + 2;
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
            for (int j = 0; j <= ncol; ++j) a[j][i][k] = row[j];
            if (read.nulls == 0) {
                for (int j = 0; j < ncol; ++j) aln[j][i][k] = analysis::ln(row[j]);
                continue;
            }
            // A missing value has no logarithm.
            for (int j = 0; j <= ncol; ++j) {
                if (!nulls[j]) {
                    if (j < ncol) aln[j][i][k] = analysis::ln(row[j]);
                    continue;
                }
                nulls[j] = false;
                if (!missing.any[j]) {
                    missing.any[j] = true;
                    std::fill_n(missing.rows[j], nsample, std::uint8_t{0});
                }
                missing.rows[j][i] |= static_cast<std::uint8_t>(1u << k);
            }
        }
    }

    // An empty site number on rows 2 to 4 of a site is that of its first row
    // (merged cells); on the first row it leaves the site without a number.
    const float(&site)[nd][4] = a[ncol];
    const bool unnumbered = missing.any[ncol];
    for (int i = 0; i < nsample; ++i) {
        const unsigned empty = unnumbered ? missing.rows[ncol][i] : 0u;
        for (int k = 0; k < 4; ++k) {
            if (k == 0 ? (empty & 1u) == 0 : (empty >> k & 1u) != 0 || site[i][k] == site[i][0]) continue;
            loaded.verdict = Loaded::Verdict::site;
            loaded.site = i + 1;
            return loaded;
        }
    }
    for (int j = 0; j < ncol; ++j) {
        if (!missing.any[j]) continue;
        const std::uint8_t* rows = missing.rows[j];
        missing.complete[j] = static_cast<int>(std::count(rows, rows + nsample, 0));
        missing.staggered[j] = static_cast<int>(
            std::count_if(rows, rows + nsample, [](std::uint8_t gap) { return std::popcount(gap) == 1u; }));
    }
    return loaded;
}

// The stop of a reading that did not read the file, its message on the
// console; hint, where there is one, is a line more before the run stops.
[[noreturn]] void stop_reading(records::File& data, SpreadsheetReading& reading, const Header& header, int ncol,
                               const Loaded& loaded, std::string_view hint) {
    if (loaded.verdict == Loaded::Verdict::site) {
        stop_block(DataStop::at_site(loaded.site),
                   {records::fields::literal(greek::console<"ΥΠΑΡΧΕΙ ΛΑΘΟΣ ΣΤΟ ΔΕΙΓΜΑ:  ">),
                    records::fields::integer(4),
                    records::fields::literal(greek::console<"   ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ">)},
                   {loaded.site}, greek::console<"ΠΑΡΑΚΑΛΩ ΔΙΟΡΘΩΣΤΕ ΤΟ ΛΑΘΟΣ ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ">, {}, hint);
        records::orderly_stop();
    }
    if (loaded.verdict == Loaded::Verdict::grouping) {
        // A value of a semicolon file whose points cannot be read for sure
        // (intake/thousands.hpp), met at its row: named like a text in a
        // cell, with the error stream's message of a bad number.
        const thousands::Reading& points = reading.form().thousands;
        const std::string message = "Bad real number in item " + std::to_string(points.item) + " of list input";
        report_bad_cell(header, ncol, {points.line, points.item, points.text, CellAdvice::grouping}, data, message,
                        hint);
    }
    // A row that cannot be read, or that holds nothing but separators; the
    // run then ends as the free-form reading ends it.
    records::RowRead read = loaded.row;
    read.text = loaded.text;
    if (read.blank) report_blank_row(loaded.line, data, "End of file");
    const int column = static_cast<int>(std::min<std::int64_t>(read.item, ncol + 1));
    if (read.failure == records::RowRead::Failure::short_row) {
        report_bad_cell(header, ncol, {loaded.line, column, {}, CellAdvice::short_row}, data,
                        records::row_failure_message(read), hint);
    }
    const std::string message = records::row_failure_message(read);
    const std::string as_written = cell_as_written(data, reading, loaded.line, read.field);
    const CellAdvice advice = column > ncol ? CellAdvice::site_number : CellAdvice::value;
    report_bad_cell(header, ncol, {loaded.line, column, as_written.empty() ? loaded.text : as_written, advice},
                    data, message, hint);
}

// Reads the file the spreadsheet way from its start, without a word on the
// console; whether that reads the whole file, and then its shape.
bool read_the_spreadsheet_way(records::File& data, SpreadsheetReading& reading, Header& header,
                              MeasurementTable& a, MeasurementTable& aln, MissingValues& missing, Shape& shape) {
    read_as_comma_file(data, reading, true);
    const HeaderCommas commas = read_header_commas(data, header.af);
    int blank_line;
    const int isam = rows_up_to_a_blank_one(data, blank_line);
    if (blank_line != 0 || isam % 4 != 0 || !beyond_limits(commas, isam).empty()) return false;
    shape = {isam / 4, commas.within - 1};
    data.rewind();
    read_header(data, header);
    return load(data, reading.form(), a, aln, shape.nsample, shape.ncol, missing).verdict == Loaded::Verdict::read;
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

Shape reade(records::File& data, SpreadsheetReading& reading, Header& header, MeasurementTable& a,
            MeasurementTable& aln, int nsample, int ncol, MissingValues& missing) {
    Shape shape{nsample, ncol};
    const Loaded loaded = load(data, reading.form(), a, aln, nsample, ncol, missing);
    bool spreadsheet_way = false;
    if (loaded.verdict != Loaded::Verdict::read) {
        const bool comma_file = !reading.form().semicolons;
        if (!comma_file || !loaded.at_a_cell_or_site()) stop_reading(data, reading, header, ncol, loaded, {});
        spreadsheet_way = read_the_spreadsheet_way(data, reading, header, a, aln, missing, shape);
        if (!spreadsheet_way) {
            // The first reading's stop, with the header as it read it.
            read_as_comma_file(data, reading);
            read_header(data, header);
            stop_reading(data, reading, header, ncol, loaded, first_line_ends);
        }
    }

    using records::fields::integer;
    using records::fields::literal;
    records::write_formatted(
        console_out(),
        {literal(greek::console<"Ο ΑΡΙΘΜΟΣ ΘΕΣΕΩΝ ΜΕ ΔΙΠΛΑ ΔΕΙΓΜΑΤΑ ΕΙΝΑΙ:  ">), integer(4)},
        {shape.nsample});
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
