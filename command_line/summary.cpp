#include "command_line/summary.hpp"

#include <string_view>

#include "command_line/options.hpp"
#include "records/greek.hpp"
#include "records/platform.hpp"

namespace command_line {

namespace {

std::string shown(const std::filesystem::path& path) { return console_bytes(records::platform::characters(path)); }

// A folder as the system writes it: its separators, without . and ..
// between them.
std::string shown_folder(const std::filesystem::path& folder) {
    return shown(folder.empty() ? std::filesystem::path(".") : folder.lexically_normal());
}

}  // namespace

Outcome outcome_of_status(int status) {
    switch (status) {
        case analysed_status: return Outcome::analysed;
        case refused_status: return Outcome::stopped;
        case failed_status: return Outcome::failed;
        default: return Outcome::ended_otherwise;
    }
}

int status_of(Outcome outcome) {
    switch (outcome) {
        case Outcome::analysed: return analysed_status;
        case Outcome::failed:
        case Outcome::ended_otherwise: return failed_status;
        default: return refused_status;
    }
}

std::string summary_line(const std::filesystem::path& data_file, Outcome outcome,
                         const std::filesystem::path& folder) {
    std::string line = shown(data_file);
    line += ": ";
    std::string_view why;
    switch (outcome) {
        case Outcome::analysed:
            line += greek::console<"ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΕΙΝΑΙ ΣΤΟ ΦΑΚΕΛΟ ">;
            line += shown_folder(folder);
            return line;
        case Outcome::named_like_an_output:
            why = greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: ΕΧΕΙ ΤΟ ΟΝΟΜΑ ΕΝΟΣ ΑΡΧΕΙΟΥ ΑΠΟΤΕΛΕΣΜΑΤΩΝ">;
            break;
        case Outcome::missing:
            why = greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: ΤΟ ΑΡΧΕΙΟ ΔΕΝ ΥΠΑΡΧΕΙ">;
            break;
        case Outcome::a_folder:
            why = greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: ΕΙΝΑΙ ΦΑΚΕΛΟΣ, ΟΧΙ ΑΡΧΕΙΟ">;
            break;
        case Outcome::folder_is_a_file:
            line += greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: ΤΟ ΟΝΟΜΑ ">;
            line += shown_folder(folder);
            line += greek::console<" ΑΝΗΚΕΙ ΣΕ ΑΡΧΕΙΟ, ΟΧΙ ΣΕ ΦΑΚΕΛΟ">;
            return line;
        case Outcome::folder_not_made:
            line += greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: Ο ΦΑΚΕΛΟΣ ">;
            line += shown_folder(folder);
            line += greek::console<" ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΔΗΜΙΟΥΡΓΗΘΕΙ">;
            return line;
        case Outcome::stopped:
            why = greek::console<"ΣΤΑΜΑΤΗΣΕ: Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΕΣΦΑΛΜΕΝΗ">;
            break;
        case Outcome::failed:
            why = greek::console<"ΣΤΑΜΑΤΗΣΕ ΑΠΟ ΣΦΑΛΜΑ ΚΑΤΑ ΤΗΝ ΕΚΤΕΛΕΣΗ (ΤΟ ΜΗΝΥΜΑ ΣΤΗΝ ΕΞΟΔΟ ΣΦΑΛΜΑΤΩΝ)">;
            break;
        case Outcome::ended_otherwise:
            why = greek::console<"ΣΤΑΜΑΤΗΣΕ ΑΠΡΟΣΔΟΚΗΤΑ">;
            break;
    }
    line += why;
    return line;
}

std::string heading_line(const std::filesystem::path& data_file) {
    std::string line(greek::console<"ΑΡΧΕΙΟ ΔΕΔΟΜΕΝΩΝ: ">);
    line += shown(data_file);
    return line;
}

std::string folder_line(const std::filesystem::path& folder) {
    std::string line(greek::console<"ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΕΙΝΑΙ ΣΤΟ ΦΑΚΕΛΟ ">);
    line += shown_folder(folder);
    return line;
}

WindowEnd window_end(bool own_window, bool dialogue, std::size_t data_files, bool page_written) {
    if (!own_window) return {};
    return {dialogue, page_written && (dialogue || data_files == 1), true};
}

}  // namespace command_line
