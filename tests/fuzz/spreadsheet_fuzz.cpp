// The reading of data files in spreadsheet forms, against a plain rewriting
// of the whole file at once, and the form found from the file's start (for a
// semicolon file its first row's width and its points, read to its end)
// against the same things found from the whole file. The first byte sets the size of the pieces in
// which the file's bytes come (1 to 64), the second the look-ahead (1 to 64
// bytes), the third the size of the reads (1 to 64 bytes, and the buffer
// through which the form is found); the rest is the file. The form found must
// be the one the whole file gives, and in each of several forms other than a
// plain comma file (the mark, semicolons, a UTF-8 header without the mark,
// quoted fields between tabs or commas, UTF-16 with tabs) the translation,
// read and then read again after a restart, must hand over exactly the
// rewritten file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <string_view>
#include <utility>
#include <vector>

#include "harness.hpp"
#include "intake/data_file.hpp"
#include "intake/encoding.hpp"
#include "intake/spreadsheet.hpp"
#include "records/greek.hpp"
#include "tests/records/memory_input.hpp"

namespace {

using testing_support::MemorySource;

constexpr std::string_view mark = "\xEF\xBB\xBF";

// The file's text: UTF-16 (little endian) turned into UTF-8 at once, and a
// final Ctrl-Z left out.
std::string decoded_text(std::string_view file, bool utf16) {
    std::string out;
    if (!utf16) {
        out.assign(file);
    } else {
        std::vector<char32_t> units;
        for (std::size_t i = 0; i + 1 < file.size(); i += 2)
            units.push_back(static_cast<unsigned char>(file[i]) | static_cast<unsigned char>(file[i + 1]) << 8);
        for (std::size_t i = 0; i < units.size(); ++i) {
            const char32_t u = units[i];
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                greek::append_utf8(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
                ++i;
            } else {
                greek::append_utf8(u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : u, out);
            }
        }
        if (file.size() % 2 == 1) greek::append_utf8(0xFFFD, out);
    }
    if (!out.empty() && out.back() == '\x1A') out.pop_back();
    return out;
}

// Quoted fields between separators made the semicolon file they stand for,
// line by line: a quote opens a field at its start, "" inside is a quote,
// a lone quote or the line's end closes it; a comma or a semicolon that
// stands in a cell is '?' (a comma only in the first line).
std::string fields_rewritten(std::string_view text, char separator) {
    std::string out;
    bool header = true, start = true, quoted = false;
    std::size_t i = 0;
    // Marks at the file's start come before the first field.
    while (i < text.size() && (text[i] == '\xEF' || text[i] == '\xBB' || text[i] == '\xBF')) out += text[i++];
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const bool line_end = c == '\r' || c == '\n';
        if (quoted && !line_end) {
            if (c != '"') {
                out += c == ';' || (c == ',' && header) ? '?' : c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                out += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        quoted = false;
        if (c == '"' && start) {
            quoted = true;
            start = false;
        } else if (c == separator) {
            out += ';';
            start = true;
        } else if (line_end) {
            out += c;
            header = false;
            start = true;
        } else {
            out += c == ';' || (c == ',' && header) ? '?' : c;
            start = false;
        }
    }
    return out;
}

// The header line in code page 1253, the UTF-8 decoded at once.
std::string decoded(std::string_view utf8) {
    std::string out;
    intake::Utf8Decoder decoder;
    char bytes[2];
    for (const char c : utf8) {
        const int count = decoder.feed(static_cast<unsigned char>(c), bytes);
        out.append(bytes, static_cast<std::size_t>(count));
    }
    out.append(bytes, static_cast<std::size_t>(decoder.finish(bytes)));
    return out;
}

// The header line and the rest of a file in the given form, marks dropped
// and names decoded.
struct Split {
    std::string header;
    std::string rest;
};

Split split(std::string_view file, int marks) {
    file.remove_prefix(std::min(file.size(), 3 * static_cast<std::size_t>(marks)));
    const std::size_t end = std::min(file.find_first_of("\r\n"), file.size());
    const std::string_view header = file.substr(0, end);
    return {marks > 0 ? decoded(header) : std::string(header), std::string(file.substr(end))};
}

std::vector<std::string_view> pieces(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    for (std::size_t at; (at = text.find(separator)) != std::string_view::npos;) {
        out.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    out.push_back(text);
    return out;
}

// The data rows after the header's line end (a carriage return and a line
// feed together, or either alone).
std::string_view rows_of(std::string_view rest) {
    if (rest.substr(0, 2) == "\r\n") return rest.substr(2);
    return rest.empty() ? rest : rest.substr(1);
}

int header_fields(const std::string& header, int& last_filled) {
    const std::vector<std::string_view> fields = pieces(header, ';');
    last_filled = 0;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].empty()) last_filled = static_cast<int>(i + 1);
    return static_cast<int>(fields.size());
}

// The form of a file, and of a semicolon file its width and points, from
// the whole file at once: every line of its rows scanned.
intake::SpreadsheetForm form_of(std::string_view file, int marks, bool semicolons) {
    intake::SpreadsheetForm form;
    form.marks = marks;
    form.semicolons = semicolons;
    if (!semicolons) return form;
    const Split s = split(file, marks);
    if (s.rest.empty()) return form;
    const std::vector<std::string_view> lines = pieces(rows_of(s.rest), '\n');
    const std::vector<std::string_view> first = pieces(lines[0], ';');
    for (std::size_t i = 0; i < first.size(); ++i)
        if (first[i].find_first_not_of(" \t\r") != std::string_view::npos) form.row_fields = static_cast<int>(i + 1);
    int last_filled = 0;
    const int fields = header_fields(s.header, last_filled);
    intake::thousands::Scan scan(intake::kept_header_fields(last_filled, fields, form.row_fields));
    for (std::size_t i = 0; i < lines.size(); ++i) scan.line(lines[i], static_cast<int>(i + 2));
    form.thousands = scan.finish();
    return form;
}

int marks_of(std::string_view file) {
    int marks = 0;
    while (file.substr(3 * static_cast<std::size_t>(marks), mark.size()) == mark) ++marks;
    return marks;
}

// Whether the first characters of a header hold a comma or a semicolon
// outside quotes (a quote at a field's start opens them, the next closes).
bool separator_outside_quotes(std::string_view header) {
    bool quoted = false, start = true;
    for (const char c : header) {
        if (c == '"' && (quoted || start)) {
            quoted = !quoted;
            start = false;
            continue;
        }
        const bool separator = !quoted && (c == ',' || c == ';' || c == '\t');
        if (separator && c != '\t') return true;
        start = separator;
    }
    return false;
}

intake::SpreadsheetForm found_in(std::string_view file) {
    const int marks = marks_of(file);
    const std::size_t after = 3 * static_cast<std::size_t>(marks);
    const std::string_view line = file.substr(after, std::min(file.find_first_of("\r\n", after), file.size()) - after);
    const bool utf8 = marks == 0 && intake::is_utf8_beyond_ascii(line);
    const std::string header = (utf8 ? split(std::string(mark) + std::string(file), 1) : split(file, marks)).header.substr(0, intake::header_width);
    const bool semicolons = header.find(',') == std::string::npos && header.find(';') != std::string::npos;
    intake::SpreadsheetForm form = form_of(utf8 ? std::string(mark) + std::string(file) : std::string(file), utf8 ? 1 : marks, semicolons);
    form.marks = marks;
    form.utf8 = utf8;
    if (!semicolons && header.find('\t') != std::string::npos && !separator_outside_quotes(header)) form.fields = '\t';
    return form;
}

bool same(const intake::SpreadsheetForm& a, const intake::SpreadsheetForm& b) {
    const intake::thousands::Reading &x = a.thousands, &y = b.thousands;
    const auto columns = [](const intake::thousands::Reading& r) {
        std::vector<std::tuple<int, int, std::string>> out;
        for (const auto& c : r.separated) out.emplace_back(c.count, c.line, c.text);
        return out;
    };
    return a.marks == b.marks && a.utf8 == b.utf8 && a.fields == b.fields && a.semicolons == b.semicolons &&
           a.row_fields == b.row_fields && columns(x) == columns(y) &&
           x.points == y.points && x.ambiguous_grouped == y.ambiguous_grouped && x.line == y.line &&
           x.item == y.item && x.text == y.text && x.undecided == y.undecided;
}

// A value of the rows rewritten: commas to points, and the points that
// group thousands gone.
void rewrite_value(std::string_view value, const intake::SpreadsheetForm& form, std::string& out) {
    using namespace intake::thousands;
    const bool drop = form.thousands.points && value.size() <= intake::SpreadsheetReading::max_held &&
                      loses_points(kind_of(value), form.thousands.ambiguous_grouped);
    for (const char c : value)
        if (!(drop && c == '.')) out += c == ',' ? '.' : c;
}

std::string rewritten(std::string_view file, const intake::SpreadsheetForm& form) {
    if (form.utf8) {
        // The header decoded as the mark's would be, the mark not there.
        std::string as_marked = rewritten(std::string(mark) + std::string(file), [&form] {
            intake::SpreadsheetForm marked = form;
            marked.marks = 1;
            marked.utf8 = false;
            return marked;
        }());
        return as_marked;
    }
    Split s = split(file, form.marks);
    if (!form.semicolons) return s.header + s.rest;
    int last_filled = 0;
    const int fields = header_fields(s.header, last_filled);
    const int kept = intake::kept_header_fields(last_filled, fields, form.row_fields);
    const std::vector<std::string_view> names = pieces(s.header, ';');
    std::string out;
    for (int i = 0; i < kept; ++i) (out += names[static_cast<std::size_t>(i)]) += ',';
    std::string_view rest = s.rest;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find_first_of(";\r\n \t/"), rest.size());
        rewrite_value(rest.substr(0, end), form, out);
        if (end < rest.size()) out += rest[end] == ';' ? ',' : rest[end];
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return out;
}

std::string read_through(intake::SpreadsheetReading& reading, MemorySource& source, std::size_t n) {
    std::string out;
    std::vector<char> buffer(n);
    for (long got; (got = reading.read(source, buffer.data(), n)) != 0;) {
        if (got < 0) std::abort();
        out.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::set_up();
    if (size < 3) return 0;
    const std::size_t piece = 1 + data[0] % 64, lookahead = 1 + data[1] % 64, n = 1 + data[2] % 64;
    const std::string file(reinterpret_cast<const char*>(data + 3), size - 3);

    testing_support::MemoryInput input(file, n);
    if (!same(intake::find_form(input).form, found_in(file))) std::abort();

    struct Case {
        int marks;
        bool semicolons, utf8;
        char fields;
        intake::Encoding encoding;
    };
    using intake::Encoding;
    for (const Case& c : {Case{1, false, false, 0, Encoding::bytes}, Case{0, true, false, 0, Encoding::bytes},
                          Case{2, true, false, 0, Encoding::bytes}, Case{0, true, true, 0, Encoding::bytes},
                          Case{0, true, false, '\t', Encoding::bytes}, Case{0, true, false, ',', Encoding::bytes},
                          Case{1, true, false, '\t', Encoding::utf16le}}) {
        // The semicolon file that the text stands for, read as its form.
        const std::string text = decoded_text(file, c.encoding == Encoding::utf16le);
        const std::string semicolon_file = c.fields != 0 ? fields_rewritten(text, c.fields) : text;
        intake::SpreadsheetForm form =
            c.utf8 ? [&] {
                intake::SpreadsheetForm f = form_of(std::string(mark) + semicolon_file, 1, c.semicolons);
                f.marks = 0;
                f.utf8 = true;
                return f;
            }()
                   : form_of(semicolon_file, c.marks, c.semicolons);
        form.fields = c.fields;
        form.encoding = c.encoding;
        const std::string twin = rewritten(semicolon_file, form);
        intake::SpreadsheetReading reading(lookahead);
        reading.set_form(form);
        MemorySource source(file, piece);
        if (read_through(reading, source, n) != twin) std::abort();
        source.rewind();
        reading.restart();
        if (read_through(reading, source, n) != twin) std::abort();
    }
    return 0;
}
