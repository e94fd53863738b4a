// Every whole-run case, run again with its data file saved as a spreadsheet
// would save the same table: as a semicolon file with decimal commas, as one
// with a trailing semicolon and empty trailing columns, as a comma or a
// semicolon file with the UTF-8 byte-order mark and the names in UTF-8, as a
// comma file with its names in UTF-8 without the mark, and as a file with
// tabs between the fields and decimal commas in UTF-16 ("Unicode text").
// Each run must leave exactly what the case expects of the comma file: the
// same exit status, console, error stream and files, byte for byte (a cell
// named by its text shows it as the file writes it).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/fixture_run.hpp"
#include "intake/data_file.hpp"
#include "records/greek.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::slurp;

constexpr std::string_view mark = "\xEF\xBB\xBF";

struct Form {
    const char* name;
    char separator;         // ';' or '\t' between fields, with decimal commas; 0: commas as they stand
    bool trailing_columns;  // a trailing semicolon and empty columns after the last
    bool mark;              // the byte-order mark and the names in UTF-8
    bool utf8 = false;      // the names in UTF-8 without the mark
    bool utf16 = false;     // the whole file in UTF-16 (little endian) with its mark
};

constexpr Form forms[] = {
    {"semicolons", ';', false, false},
    {"semicolons_and_empty_trailing_columns", ';', true, false},
    {"mark", 0, false, true},
    {"mark_and_semicolons", ';', false, true},
    {"utf8_without_the_mark", 0, false, false, true},
    // Tabs in code page 1253 differ from this only in the decoding, which
    // the tab fixture and the intake's tests cover: one form of the two
    // keeps the runs under Wine few.
    {"utf16_and_tabs", '\t', false, false, false, true},
};

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    for (std::size_t at; (at = text.find_first_of(separators)) != std::string_view::npos;) {
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.push_back(text);
    return parts;
}

// A row that the free-form reading of ncol + 1 numbers finishes before its
// end: at least ncol + 1 fields, none of them empty or blank, each giving at
// least one value (or a null, or ending the read). Empty columns after such a
// row are skipped with its rest; after another they would be null values.
bool read_before_its_end(std::string_view row, std::size_t ncol) {
    const std::vector<std::string_view> fields = split(row, ",;");
    if (fields.size() < ncol + 1) return false;
    for (const std::string_view field : fields)
        if (field.find_first_not_of(" \t") == std::string_view::npos) return false;
    return true;
}

// The rows after the header (from its line end on) as a semicolon (or tab)
// file writes them: separators between the fields, decimal commas; with
// trailing_columns, rows read before their end get three empty columns.
std::string semicolon_rows(std::string_view rows, std::size_t ncol, bool trailing_columns, char separator) {
    std::string out;
    for (std::string_view line : split(rows, "\n")) {
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.remove_suffix(1);
        for (const char c : line) out += c == ',' || c == ';' ? separator : c == '.' ? ',' : c;
        // A carriage return within a line ends a record there: such a line
        // is left as it is.
        if (trailing_columns && line.find('\r') == std::string_view::npos && read_before_its_end(line, ncol))
            out += ";;;";
        if (cr) out += '\r';
        out += '\n';
    }
    out.pop_back();  // the last piece had no line feed
    return out;
}

// The text in UTF-8; nothing for a text with a byte that code page 1253
// leaves undefined, which stands for no character.
std::optional<std::string> utf8_of(std::string_view cp1253) {
    std::string out;
    for (const char b : cp1253) {
        const char32_t c = greek::cp1253_character(static_cast<unsigned char>(b));
        if (c == 0xFFFD) return std::nullopt;
        greek::append_utf8(c, out);
    }
    return out;
}

// The text in UTF-16 little endian with its mark; nothing as for utf8_of.
std::optional<std::string> utf16_of(std::string_view cp1253) {
    std::string out = "\xFF\xFE";
    for (const char b : cp1253) {
        const char32_t c = greek::cp1253_character(static_cast<unsigned char>(b));
        if (c == 0xFFFD) return std::nullopt;
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// The comma file saved in form, or nothing where the form cannot hold the
// same table.
std::optional<std::string> saved_as(std::string_view file, const Form& form) {
    const std::size_t header_end = std::min(file.find_first_of("\r\n"), file.size());
    const std::string_view header = file.substr(0, header_end), rows = file.substr(header_end);
    const std::string_view examined = header.substr(0, intake::header_width);
    // A file already in a spreadsheet form.
    if (file.substr(0, mark.size()) == mark ||
        (examined.find(',') == std::string_view::npos && examined.find(';') != std::string_view::npos))
        return std::nullopt;
    // A tab file reads quotes, and a tab among the names would be a separator.
    if (form.separator == '\t' && file.find_first_of("\"\t") != std::string_view::npos) return std::nullopt;
    std::string new_header(header), new_rows(rows);
    if (form.separator != 0) {
        // The header of a semicolon file ends with the site-number column. A
        // header with text after its last comma has no semicolon form, nor
        // has one with a semicolon in a name (it would split the name), or
        // one whose first comma lies beyond the characters examined (its
        // semicolon would not be seen). Without trailing columns a header of
        // the site-number column alone would hold no semicolon.
        if (header.empty() || header.back() != ',' || header.find(';') != std::string_view::npos ||
            header.find(',') >= intake::header_width)
            return std::nullopt;
        const std::vector<std::string_view> fields = split(header.substr(0, header.size() - 1), ",");
        if (fields.size() == 1 && !form.trailing_columns) return std::nullopt;
        new_header.clear();
        for (const std::string_view field : fields) (new_header += field) += form.separator;
        new_header.pop_back();
        if (form.trailing_columns) new_header += ";;;";
        new_rows = semicolon_rows(rows, fields.size() - 1, form.trailing_columns, form.separator);
    }
    if (form.mark || form.utf8) {
        const std::optional<std::string> utf8 = utf8_of(new_header);
        // Without the mark an ASCII header is the comma file itself.
        if (!utf8 || (form.utf8 && *utf8 == new_header)) return std::nullopt;
        new_header = (form.mark ? std::string(mark) : std::string()) + *utf8;
    }
    if (form.utf16) return utf16_of(new_header + new_rows);
    return new_header + new_rows;
}

// The console of a case as it shows for the semicolon file, where that
// differs: the cell's text of a bad cell as that file holds it, decimal
// commas and all; and no line on how a comma file's first line ends, which
// only a comma file gets.
std::optional<std::string> semicolon_console(const fs::path& fixture) {
    const std::string console = slurp(fixture / "expected" / "console");
    std::string shown = console;
    const std::string label(greek::console<"ΤΟ ΚΕΛΙ ΠΕΡΙΕΧΕΙ: ">);
    if (const std::size_t at = shown.find(label); at != std::string::npos) {
        for (std::size_t i = at + label.size(); i < shown.size() && shown[i] != '\r'; ++i)
            if (shown[i] == '.') shown[i] = ',';
    }
    const std::string first_line(greek::console<"Η ΠΡΩΤΗ ΓΡΑΜΜΗ ΤΕΛΕΙΩΝΕΙ ΜΕ ΤΟ ΟΝΟΜΑ ΤΗΣ ΣΤΗΛΗΣ ΤΟΥ ΑΡΙΘΜΟΥ ΤΗΣ ΘΕΣΗΣ "
                                                "ΚΑΙ ΚΟΜΜΑ (Π.Χ. Cu,Pb,ΘΕΣΗ,)\r\n">);
    if (const std::size_t at = shown.find(first_line); at != std::string::npos) shown.erase(at, first_line.size());
    if (shown == console) return std::nullopt;
    return shown;
}

struct Twin {
    std::string fixture;
    const Form* form;
    testing_support::Replaced data;
};

// Every case whose data file is given, in every form that can hold it (a
// data file that the run creates has no other form).
std::vector<Twin> twins() {
    std::vector<Twin> all;
    for (const std::string& name : testing_support::case_names) {
        const fs::path fixture = fs::path(FIXTURE_DIR) / name;
        const std::string data = testing_support::typed_data_file(fixture);
        if (data.empty() || !fs::exists(fixture / "given" / data)) continue;
        const std::string comma_file = slurp(fixture / "given" / data);
        for (const Form& form : forms)
            if (const std::optional<std::string> saved = saved_as(comma_file, form))
                all.push_back(
                    {name, &form, {data, *saved, form.separator != 0 ? semicolon_console(fixture) : std::nullopt}});
    }
    return all;
}

void PrintTo(const Twin& twin, std::ostream* out) { *out << twin.fixture << " as " << twin.form->name; }

class SpreadsheetTwin : public testing::TestWithParam<Twin> {};

TEST_P(SpreadsheetTwin, LeavesWhatItsCommaFileLeaves) {
    testing_support::expect_case_run(fs::path(FIXTURE_DIR) / GetParam().fixture, &GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SpreadsheetTwin, testing::ValuesIn(twins()),
                         [](const testing::TestParamInfo<Twin>& info) {
                             const Twin& twin = info.param;
                             return testing_support::test_name(twin.fixture) + "__" + twin.form->name;
                         });

}  // namespace
