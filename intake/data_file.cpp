#include "intake/data_file.hpp"

#include <algorithm>

#include "analysis/logarithm.hpp"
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
                std::string_view advice = check_and_retry) {
    write_line(console_out(), wrong_shape);
    records::write_formatted(console_out(), why, items);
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
    int isam = 0;
    char discarded;
    while (records::read_character(data, discarded)) ++isam;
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
               {});
    records::orderly_stop();
}

void reade(records::Channel& data, MeasurementTable& a, MeasurementTable& aln, int nsample,
           int ncol) {
    float row[md];
    for (int i = 0; i < nsample; ++i) {
        for (int k = 0; k < 4; ++k) {
            // A null value leaves its entry as it was: zero.
            std::fill_n(row, ncol + 1, 0.0f);
            records::read_list(data, std::span<float>(row, static_cast<std::size_t>(ncol + 1)));
            for (int j = 0; j <= ncol; ++j) a[j][i][k] = row[j];
            for (int j = 0; j < ncol; ++j) aln[j][i][k] = analysis::ln(row[j]);
        }
    }

    const float(&site)[nd][4] = a[ncol];
    for (int i = 0; i < nsample; ++i) {
        for (int k = 1; k < 4; ++k) {
            if (site[i][k] == site[i][0]) continue;
            stop_block({records::fields::literal(greek::console<"ΥΠΑΡΧΕΙ ΛΑΘΟΣ ΣΤΟ ΔΕΙΓΜΑ:  ">),
                        records::fields::integer(4),
                        records::fields::literal(greek::console<"   ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ">)},
                       {i + 1},
                       greek::console<"ΠΑΡΑΚΑΛΩ ΔΙΟΡΘΩΣΤΕ ΤΟ ΛΑΘΟΣ ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ">);
            records::orderly_stop();
        }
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
    close_block();
}

}  // namespace intake
