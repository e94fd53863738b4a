/*
 * Turns how each data file's run ended into a console line and an exit status, and carries that
 * ending from a run to its starter. told writes an outcome's word, three numbers and a file name;
 * ending_of reads them back and checks the word against the exit status. status_of maps outcomes
 * to statuses, summary_line builds the line from an Ending and the folder, and window_end decides
 * what the end of a run does on a window of its own.
 */
#include "command_line/summary.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "command_line/options.hpp"
#include "records/greek.hpp"
#include "records/platform.hpp"

namespace command_line {

namespace {

// Path to characters, then to code page 737 bytes.
std::string shown(const std::filesystem::path& path) { return console_bytes(records::platform::characters(path)); }

// A folder as the system writes it: its separators, without . and ..
// between them.
std::string shown_folder(const std::filesystem::path& folder) {
    // An empty folder shows as "."; lexical normalisation needs no file access: "out/./a/../b"
    // shows as "out/b".
    return shown(folder.empty() ? std::filesystem::path(".") : folder.lexically_normal());
}

}  // namespace

// The default gives status 2 to folder_is_a_file, folder_not_made, not_replaceable,
// folder_not_writable, failed and ended_otherwise.
int status_of(Outcome outcome) {
    switch (outcome) {
        case Outcome::analysed: return analysed_status;
        case Outcome::nothing_analysed:
        case Outcome::named_like_an_output:
        case Outcome::missing:
        case Outcome::a_folder:
        case Outcome::writes_over_a_data_file:
        case Outcome::data_form: return refused_status;
        default: return failed_status;
    }
}

namespace {

// The words of each outcome that a run tells.
constexpr struct {
    // Only these four outcomes are told in words; every other outcome is read from the exit status
    // alone.
    Outcome outcome;
    std::string_view word;
} told_words[] = {
    {Outcome::nothing_analysed, "nothing-analysed"},
    {Outcome::data_form, "data-form"},
    {Outcome::not_replaceable, "not-replaceable"},
    {Outcome::folder_not_writable, "folder-not-writable"},
};

// The next word of text (up to a blank), taken off it.
std::string_view next_word(std::string_view& text) {
    // find's npos becomes the size, so the last word is the whole rest; the blank after a word is
    // removed with it. Empty text gives an empty word.
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    return word;
}

int number_of(std::string_view word) {
    int n = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), n);
    // Anything but a whole positive number, such as "0", "-3", "x" or an overflow, gives 0, which
    // an Ending reads as none.
    return error == std::errc() && end == word.data() + word.size() && n > 0 ? n : 0;
}

}  // namespace

std::string told(const Ending& ending) {
    for (const auto& [outcome, word] : told_words) {
        if (outcome != ending.outcome) continue;
        std::string words(word);
        // All three numbers are always written, so ending_of can read them by position.
        for (const int n : {ending.line, ending.column, ending.site}) {
            words += ' ';
            words += std::to_string(n);
        }
        // A name the run tells is one of its own files: ASCII.
        words += ' ';
        // The file comes last so its name may hold blanks: ending_of takes the whole rest as the
        // file.
        words += ending.file.string();
        return words;
    }
    return {};
}

// The status gives the default outcome; any other status, such as 3, gives ended_otherwise with no
// words read.
Ending ending_of(int status, std::string_view told) {
    Ending ending;
    switch (status) {
        case analysed_status: ending.outcome = Outcome::analysed; break;
        case refused_status: ending.outcome = Outcome::data_form; break;
        case failed_status: ending.outcome = Outcome::failed; break;
        default: ending.outcome = Outcome::ended_otherwise; return ending;
    }
    const std::string_view word = next_word(told);
    for (const auto& [outcome, known] : told_words) {
        // A word counts only if its outcome has this status: "not-replaceable" with status 1 is
        // ignored, leaving data_form with no position.
        if (known != word || status_of(outcome) != status) continue;
        ending.outcome = outcome;
        ending.line = number_of(next_word(told));
        ending.column = number_of(next_word(told));
        ending.site = number_of(next_word(told));
        ending.file = std::string(told);
    }
    return ending;
}

std::string summary_line(const std::filesystem::path& data_file, const Ending& ending,
                         const std::filesystem::path& folder, int site_rows) {
    std::string line = shown(data_file);
    line += ": ";
    std::string_view why;
    switch (ending.outcome) {
        case Outcome::analysed:
            line += greek::console<"ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΕΙΝΑΙ ΣΤΟ ΦΑΚΕΛΟ ">;
            line += shown_folder(folder);
            return line;
        case Outcome::nothing_analysed:
            line += greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ ΚΑΜΙΑ ΜΕΤΑΒΛΗΤΗ (ΤΑ ΑΡΧΕΙΑ ΕΙΝΑΙ ΣΤΟ ΦΑΚΕΛΟ ">;
            line += shown_folder(folder);
            line += ')';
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
        case Outcome::writes_over_a_data_file:
            line += greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: ΣΤΟ ΦΑΚΕΛΟ ">;
            line += shown_folder(folder);
            line += greek::console<" ΘΑ ΕΓΡΑΦΕ ΠΑΝΩ ΣΤΟ ΑΡΧΕΙΟ ΔΕΔΟΜΕΝΩΝ ">;
            line += shown(ending.file);
            return line;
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
        case Outcome::data_form:
            // A site is reported first, then a line, then the file's form in general.
            if (ending.site > 0) {
                // A site's r data rows, after the header line: lines
                // r(i - 1) + 2 to ri + 1.
                line += greek::console<"ΣΤΑΜΑΤΗΣΕ: ΣΦΑΛΜΑ ΔΕΔΟΜΕΝΩΝ ΣΤΗ ΘΕΣΗ ">;
                line += std::to_string(ending.site);
                line += greek::console<" (ΓΡΑΜΜΕΣ ">;
                // With site_rows 4 and site 3, the lines are 4·2+2 = 10 to 4·3+1 = 13.
                line += std::to_string(site_rows * (ending.site - 1) + 2);
                line += greek::console<" ΕΩΣ ">;
                line += std::to_string(site_rows * ending.site + 1);
                line += ')';
                return line;
            }
            if (ending.line > 0) {
                line += greek::console<"ΣΤΑΜΑΤΗΣΕ: ΣΦΑΛΜΑ ΔΕΔΟΜΕΝΩΝ ΣΤΗ ΓΡΑΜΜΗ ">;
                line += std::to_string(ending.line);
                // Column 0 leaves the line alone.
                if (ending.column > 0) {
                    line += greek::console<", ΣΤΗΛΗ ">;
                    line += std::to_string(ending.column);
                }
                return line;
            }
            why = greek::console<"ΣΤΑΜΑΤΗΣΕ: Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΕΣΦΑΛΜΕΝΗ">;
            break;
        case Outcome::not_replaceable:
            line += greek::console<"ΣΤΑΜΑΤΗΣΕ: ΤΟ ΑΡΧΕΙΟ ">;
            // The file that cannot be replaced is shown inside its folder.
            line += shown_folder(folder / ending.file);
            line += greek::console<" ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΑΝΤΙΚΑΤΑΣΤΑΘΕΙ (ΚΛΕΙΣΤΕ ΤΟ ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ)">;
            return line;
        case Outcome::folder_not_writable:
            line += greek::console<"ΣΤΑΜΑΤΗΣΕ: ΔΕΝ ΓΙΝΕΤΑΙ ΕΓΓΡΑΦΗ ΣΤΟ ΦΑΚΕΛΟ ">;
            line += shown_folder(folder);
            return line;
        case Outcome::failed:
            why = greek::console<"ΣΤΑΜΑΤΗΣΕ ΑΠΟ ΣΦΑΛΜΑ ΚΑΤΑ ΤΗΝ ΕΚΤΕΛΕΣΗ (ΤΟ ΜΗΝΥΜΑ ΣΤΗΝ ΕΞΟΔΟ ΣΦΑΛΜΑΤΩΝ)">;
            break;
        case Outcome::ended_otherwise:
            why = greek::console<"ΣΤΑΜΑΤΗΣΕ ΑΠΡΟΣΔΟΚΗΤΑ">;
            break;
    }
    // Only the outcomes that break out of the switch reach here, with their fixed reason.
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
    // A window that is not the program's own gets no folder line, no page and no wait.
    if (!own_window) return {};
    // Waiting is always on here; the folder is said only with the dialogue; the page opens only if
    // written and either with the dialogue or with one data file, so two data files give only the
    // wait.
    return {dialogue, page_written && (dialogue || data_files == 1), true};
}

}  // namespace command_line
