/*
 * Stops the run on a faulty data file, with a console block that names the line and tells what to
 * write instead. It also converts code page 1253 text to the console's code page.
 * `report_blank_row` and `report_bad_cell` first record where the data stopped. They then open
 * with `wrong_line`, add their advice and end through `stop_at_line`, which never returns.
 * `cell_as_written` reads the data file again from its start to recover one cell's text as typed.
 */
#include "intake/cells.hpp"

#include <string>

#include "intake/work_files.hpp"
#include "records/ending.hpp"
#include "records/greek.hpp"
#include "records/records.hpp"

namespace intake {

namespace {

using records::console_out;
using records::write_line;

// Code page 1253 bytes as code page 737 bytes for the console: '?' for a
// character that code page lacks, for a byte code page 1253 leaves undefined,
// and for a control character, which a console would act on.
void append_for_console(std::string_view cp1253, std::string& out) {
    for (const char c : cp1253) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x20 and 0x7F become '?'. Every other byte goes through its code page 1253
        // character to a code page 737 byte.
        out += b < 0x20 || b == 0x7F ? '?' : greek::cp737_byte(greek::cp1253_character(b));
    }
}

// A cell's text is shown up to this many characters, then "...".
constexpr std::size_t shown_text = 30;

// What follows "ΣΤΗΛΗ " in naming a column: "3: Cu", or for the site-number
// column "4: Ο ΑΡΙΘΜΟΣ ΤΗΣ ΘΕΣΗΣ".
std::string column_words(const Header& header, int ncol, int column) {
    std::string words = std::to_string(column);
    words += ": ";
    // A column beyond the variables is the site-number column. For example, with 3 variables,
    // column 4 names the site number.
    if (column > ncol)
        words += greek::console<"Ο ΑΡΙΘΜΟΣ ΤΗΣ ΘΕΣΗΣ">;
    else
        words += console_name(header_field(header, column));
    return words;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    // Spaces, tabs and carriage returns are cut from both ends. For example, "  Cu \r" has its
    // first kept byte at 2 and its last at 3, giving length 2, "Cu". An all-blank text gives an
    // empty view.
    return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// The block's opening: the verdict and the line.
void wrong_line(int number) {
    write_line(console_out(), greek::console<"Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΕΣΦΑΛΜΕΝΗ">);
    std::string line(greek::console<"ΥΠΑΡΧΕΙ ΛΑΘΟΣ ΣΤΗ ΓΡΑΜΜΗ ">);
    line += std::to_string(number);
    line += greek::console<" ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ">;
    write_line(console_out(), line);
}

// The block's close, and the end of the run.
[[noreturn]] void stop_at_line(const records::Channel& data, std::string_view message,
                               const records::Where& where, std::initializer_list<std::string_view> hints = {}) {
    // Empty hints are skipped, so callers can pass a hint that applies only in some cases as an
    // empty view.
    for (const std::string_view hint : hints)
        if (!hint.empty()) write_line(console_out(), hint);
    write_line(console_out(), greek::console<"Η ΔΙΑΔΙΚΑΣΙΑ ΘΑ ΣΤΑΜΑΤΗΣΕΙ">);
    // `records::fail` ends the run as a reading failure on the data channel with the given
    // message.
    records::fail(where, records::Action::reading, &data, message);
}

}  // namespace

std::string console_name(std::string_view field) {
    std::string name;
    // The field is cut to `name_field` bytes before its trailing blanks are dropped.
    append_for_console(records::without_trailing_blanks(field.substr(0, name_field)), name);
    return name;
}

std::string console_text(std::string_view cp1253) {
    std::string text;
    append_for_console(cp1253, text);
    return text;
}

void report_blank_row(int line, const records::Channel& data, std::string_view message,
                      const records::Where& where) {
    // A blank row records only its line, while a bad cell also records its column.
    note_data_stop(DataStop::at_line(line));
    wrong_line(line);
    write_line(console_out(), greek::console<"Η ΓΡΑΜΜΗ ΕΙΝΑΙ ΚΕΝΗ">);
    write_line(console_out(), greek::console<"ΔΙΑΓΡΑΨΤΕ ΤΗΝ ΚΕΝΗ ΓΡΑΜΜΗ, Ή, ΑΝ ΕΙΝΑΙ ΓΡΑΜΜΗ ΘΕΣΗΣ ΧΩΡΙΣ ΤΙΜΕΣ,">);
    write_line(console_out(), greek::console<"ΓΡΑΨΤΕ ΣΕ ΑΥΤΗ ΤΟΝ ΑΡΙΘΜΟ ΤΗΣ ΘΕΣΗΣ">);
    stop_at_line(data, message, where);
}

void report_bad_cell(const Header& header, int ncol, const BadCell& cell, const records::Channel& data,
                     std::string_view message, std::initializer_list<std::string_view> hints,
                     const records::Where& where) {
    note_data_stop(DataStop::at_cell(cell.line, cell.column));
    wrong_line(cell.line);
    std::string line;
    switch (cell.advice) {
        case CellAdvice::short_row:
            line = greek::console<"Η ΓΡΑΜΜΗ ΤΕΛΕΙΩΝΕΙ ΠΡΙΝ ΑΠΟ ΤΗ ΣΤΗΛΗ ">;
            line += column_words(header, ncol, cell.column);
            write_line(console_out(), line);
            write_line(console_out(),
                       greek::console<"ΣΥΜΠΛΗΡΩΣΤΕ ΤΗ ΓΡΑΜΜΗ: ΜΙΑ ΤΙΜΗ Ή ΕΝΑ ΚΕΝΟ ΚΕΛΙ ΓΙΑ ΚΑΘΕ ΜΕΤΑΒΛΗΤΗ,">);
            write_line(console_out(), greek::console<"ΚΑΙ ΣΤΟ ΤΕΛΟΣ ΤΟΝ ΑΡΙΘΜΟ ΤΗΣ ΘΕΣΗΣ">);
            break;
        case CellAdvice::value:
        case CellAdvice::site_number:
        case CellAdvice::grouping: {
            line = greek::console<"ΣΤΗΛΗ ">;
            line += column_words(header, ncol, cell.column);
            write_line(console_out(), line);
            line = greek::console<"ΤΟ ΚΕΛΙ ΠΕΡΙΕΧΕΙ: ">;
            // The cut counts code page 1253 bytes, one per character. For example, a 45-character
            // cell is shown as its first 30 characters followed by "...".
            const std::string_view text = cell.text.substr(0, shown_text);
            append_for_console(text, line);
            if (text.size() < cell.text.size()) line += "...";
            write_line(console_out(), line);
            if (cell.advice == CellAdvice::value) {
                write_line(console_out(),
                           greek::console<"ΓΡΑΨΤΕ ΣΤΟ ΚΕΛΙ ΕΝΑΝ ΑΡΙΘΜΟ, Ή ΑΦΗΣΤΕ ΤΟ ΚΕΝΟ ΑΝ Η ΤΙΜΗ ΛΕΙΠΕΙ">);
                write_line(console_out(),
                           greek::console<"ΤΙΜΗ ΚΑΤΩ ΑΠΟ ΤΟ ΟΡΙΟ ΑΝΙΧΝΕΥΣΗΣ: ΓΡΑΨΤΕ ΤΗΝ ΤΙΜΗ ΠΟΥ ΟΡΙΖΕΙ ΤΟ ΕΡΓΑΣΤΗΡΙΟ">);
                write_line(console_out(),
                           greek::console<"ΓΙΑ ΑΥΤΗ ΤΗΝ ΠΕΡΙΠΤΩΣΗ (Π.Χ. ΤΟ ΜΙΣΟ ΤΟΥ ΟΡΙΟΥ), Ή ΑΦΗΣΤΕ ΤΟ ΚΕΛΙ ΚΕΝΟ">);
            } else if (cell.advice == CellAdvice::site_number) {
                write_line(console_out(), greek::console<"ΓΡΑΨΤΕ ΣΤΟ ΚΕΛΙ ΤΟΝ ΑΡΙΘΜΟ ΤΗΣ ΘΕΣΗΣ">);
            } else {
                write_line(console_out(), greek::console<"ΓΡΑΨΤΕ ΤΟΝ ΑΡΙΘΜΟ ΧΩΡΙΣ ΔΙΑΧΩΡΙΣΤΙΚΟ ΧΙΛΙΑΔΩΝ">);
                write_line(console_out(), greek::console<"ΚΑΙ ΜΕ ΚΟΜΜΑ ΓΙΑ ΥΠΟΔΙΑΣΤΟΛΗ (Π.Χ. 1234,5 Ή 1,012)">);
            }
            break;
        }
    }
    // The hints come after the advice and before the closing line.
    stop_at_line(data, message, where, hints);
}

std::string cell_as_written(records::File& data, SpreadsheetReading& reading, int line, int field,
                            const records::Where& where) {
    const SpreadsheetForm& form = reading.form();
    // The file is read again through the spreadsheet reading, now set to give text, from its first
    // line.
    reading.read_text(true);
    data.translate_input(&reading);
    data.rewind(where);
    for (int l = 1; l < line; ++l) {
        // A file that ends before the line gives an empty text.
        if (data.peek(where) == records::Channel::end_of_data) return {};
        data.skip_record(where);
    }
    std::string bytes;
    data.take_until([](int b) { return b == '\n'; }, bytes, where);
    // A form that uses semicolons splits only on ';'. Any other form splits on either ',' or ';'.
    const std::string_view separators = form.semicolons ? ";" : ",;";
    std::string_view rest = bytes;
    for (int f = 1; f < field; ++f) {
        const std::size_t at = rest.find_first_of(separators);
        // Fields count from 1, and a row with fewer fields gives an empty text. For example, field
        // 3 of "a;b; c ;d" with semicolons is " c ", trimmed to "c".
        if (at == std::string_view::npos) return {};
        rest.remove_prefix(at + 1);
    }
    const std::string_view text = trimmed(rest.substr(0, rest.find_first_of(separators)));
    if (!form.utf8_names()) return std::string(text);
    std::string decoded;
    Utf8Decoder decoder;
    char out[2];
    for (const char c : text)
        decoded.append(out, static_cast<std::size_t>(decoder.feed(static_cast<unsigned char>(c), out)));
    decoded.append(out, static_cast<std::size_t>(decoder.finish(out)));
    return decoded;
}

}  // namespace intake
