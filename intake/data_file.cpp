#include "intake/data_file.hpp"

#include <algorithm>
#include <bit>
#include <string>

#include "analysis/logarithm.hpp"
#include "intake/cells.hpp"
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

// The close of every verdict block: an empty record and the call to press Enter.
void close_block() {
    records::write_list(console_out(), {});
    if (!pauses) return;
    write_line(console_out(), press_enter);
    pause_for_enter();
}

// A block that says the file has the wrong shape, why (one record written by
// a layout), what to do, and that the run stops.
void stop_block(std::initializer_list<records::Field> why, std::initializer_list<records::Item> items,
                std::string_view advice = check_and_retry, std::string_view also = {}) {
    write_line(console_out(), wrong_shape);
    records::write_formatted(console_out(), why, items);
    if (!also.empty()) write_line(console_out(), also);
    write_line(console_out(), advice);
    write_line(console_out(), will_stop);
    close_block();
}

}  // namespace

void pause_for_enter() { records::read_list(console_in(), {}); }

void set_pauses(bool on) { pauses = on; }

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

int count_rows(records::Channel& data) {
    int rows = 0, isam = 0;
    bool holds;
    while (records::read_record_holding(data, holds)) {
        ++rows;
        if (!holds) continue;
        // A row of nothing but separators before this one would shift every
        // row after it: the first such row is named.
        if (isam < rows - 1) report_blank_row(isam + 2, data, "End of file");
        isam = rows;
    }
    return isam;
}

void refuse_beyond_limits(HeaderCommas commas, int isam) {
    const int ncol = commas.within - 1;
    std::string_view reason;
    if (commas.beyond) {
        reason = greek::console<"Η ΠΡΩΤΗ ΓΡΑΜΜΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΑ ΤΟΥΣ 10501 ΧΑΡΑΚΤΗΡΕΣ">;
    } else if (ncol < 0) {
        reason = greek::console<"Η ΠΡΩΤΗ ΓΡΑΜΜΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΔΕΝ ΠΕΡΙΕΧΕΙ ΚΟΜΜΑ">;
    } else if (ncol > md - 1) {
        reason = greek::console<"ΟΙ ΜΕΤΑΒΛΗΤΕΣ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΟΥΝ ΤΙΣ 499">;
    } else if (isam / 4 > nd) {
        reason = greek::console<"ΟΙ ΘΕΣΕΙΣ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΟΥΝ ΤΙΣ 2000">;
    } else {
        return;
    }
    stop_block({records::fields::literal(reason)}, {});
    records::stop(refused_status);
}

void check_row_count(int isam) {
    if (isam % 4 == 0) return;
    stop_block({records::fields::literal(
                   greek::console<"ΤΟ ΠΛΗΘΟΣ ΤΩΝ ΓΡΑΜΜΩΝ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΔΕΝ ΕΙΝΑΙ ΠΟΛΛΑΠΛΑΣΙΟ ΤΟΥ 4">)},
               {}, check_and_retry,
               isam % 3 == 0
                   ? greek::console<"ΑΝ ΛΕΙΠΕΙ ΜΙΑ ΤΙΜΗ ΑΝΑ ΘΕΣΗ, ΑΦΗΣΤΕ ΚΕΝΟ ΤΟ ΚΕΛΙ ΤΗΣ: 4 ΓΡΑΜΜΕΣ ΑΝΑ ΘΕΣΗ">
                   : std::string_view{});
    records::orderly_stop();
}

namespace {

// A row that cannot be read, or that holds nothing but separators, named on
// the console; the run then ends as the free-form reading ends it.
[[noreturn]] void bad_row(records::File& data, SpreadsheetForm form, const Header& header, int ncol,
                          int line, const records::RowRead& read) {
    if (read.blank) report_blank_row(line, data, "End of file");
    const int column = static_cast<int>(std::min<std::int64_t>(read.item, ncol + 1));
    if (read.failure == records::RowRead::Failure::short_row) {
        report_bad_cell(header, ncol, {line, column, {}, CellAdvice::short_row}, data,
                        records::row_failure_message(read));
    }
    const std::string message = records::row_failure_message(read);
    const std::string as_read(read.text);
    const std::string as_written = cell_as_written(data, form, line, read.field);
    const CellAdvice advice = column > ncol ? CellAdvice::site_number : CellAdvice::value;
    report_bad_cell(header, ncol, {line, column, as_written.empty() ? as_read : as_written, advice}, data,
                    message);
}

// A value of a semicolon file whose points cannot be read for sure
// (intake/thousands.hpp), met at its row: named like a text in a cell,
// with the error stream's message of a bad number.
[[noreturn]] void bad_grouping(records::File& data, const Header& header, int ncol,
                               const thousands::Reading& points) {
    const std::string message = "Bad real number in item " + std::to_string(points.item) + " of list input";
    report_bad_cell(header, ncol, {points.line, points.item, points.text, CellAdvice::grouping}, data, message);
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

void reade(records::File& data, SpreadsheetForm form, const Header& header, MeasurementTable& a,
           MeasurementTable& aln, int nsample, int ncol, MissingValues& missing) {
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
                !(grouping_here && read.item >= form.thousands.item))
                bad_row(data, form, header, ncol, line, read);
            if (grouping_here) bad_grouping(data, header, ncol, form.thousands);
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
            stop_block({records::fields::literal(greek::console<"ΥΠΑΡΧΕΙ ΛΑΘΟΣ ΣΤΟ ΔΕΙΓΜΑ:  ">),
                        records::fields::integer(4),
                        records::fields::literal(greek::console<"   ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ">)},
                       {i + 1},
                       greek::console<"ΠΑΡΑΚΑΛΩ ΔΙΟΡΘΩΣΤΕ ΤΟ ΛΑΘΟΣ ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ">);
            records::orderly_stop();
        }
    }
    for (int j = 0; j < ncol; ++j) {
        if (!missing.any[j]) continue;
        const std::uint8_t* rows = missing.rows[j];
        missing.complete[j] = static_cast<int>(std::count(rows, rows + nsample, 0));
        missing.staggered[j] = static_cast<int>(
            std::count_if(rows, rows + nsample, [](std::uint8_t gap) { return std::popcount(gap) == 1u; }));
    }

    using records::fields::integer;
    using records::fields::literal;
    records::write_formatted(
        console_out(),
        {literal(greek::console<"Ο ΑΡΙΘΜΟΣ ΘΕΣΕΩΝ ΜΕ ΔΙΠΛΑ ΔΕΙΓΜΑΤΑ ΕΙΝΑΙ:  ">), integer(4)},
        {nsample});
    records::write_formatted(
        console_out(), {literal(greek::console<"Ο ΑΡΙΘΜΟΣ ΤΩΝ ΜΕΤΑΒΛΗΤΩΝ ΕΙΝΑΙ:  ">), integer(4)},
        {ncol});
    records::write_list(console_out(), {});
    records::write_list(console_out(), {});
    write_line(console_out(), greek::console<"Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΟΡΘΗ">);
    missing_value_notices(header, missing, nsample, ncol);
    close_block();
}

}  // namespace intake
