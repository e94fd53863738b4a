// The reading of data files in spreadsheet forms, against a plain rewriting
// of the whole file at once. The first byte sets the size of the pieces in
// which the file's bytes come (1 to 64), the second the look-ahead (1 to 64
// bytes), the third the size of the reads (1 to 64 bytes, and the buffer
// through which the form is found); the rest is the file. The form found must
// be the one the rewriting finds, and in each of the three forms other than a
// plain comma file the translation, read and then read again after a
// restart, must hand over exactly the rewritten file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "harness.hpp"
#include "intake/data_file.hpp"
#include "intake/spreadsheet.hpp"
#include "tests/records/memory_input.hpp"

namespace {

using testing_support::MemorySource;

constexpr std::string_view mark = "\xEF\xBB\xBF";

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

// The header line and the rest of a file in the given form, mark dropped and
// names decoded.
struct Split {
    std::string header;
    std::string rest;
};

Split split(std::string_view file, bool with_mark) {
    if (with_mark) file.remove_prefix(std::min(file.size(), mark.size()));
    const std::size_t end = std::min(file.find_first_of("\r\n"), file.size());
    const std::string_view header = file.substr(0, end);
    return {with_mark ? decoded(header) : std::string(header), std::string(file.substr(end))};
}

intake::SpreadsheetForm form_of(std::string_view file) {
    const bool with_mark = file.substr(0, mark.size()) == mark;
    const std::string header = split(file, with_mark).header.substr(0, intake::header_width);
    return {with_mark, header.find(',') == std::string::npos && header.find(';') != std::string::npos};
}

std::string rewritten(std::string_view file, intake::SpreadsheetForm form) {
    Split s = split(file, form.mark);
    if (!form.semicolons) return s.header + s.rest;
    std::string header = s.header;
    while (!header.empty() && header.back() == ';') header.pop_back();
    std::replace(header.begin(), header.end(), ';', ',');
    for (char& c : s.rest) c = c == ',' ? '.' : c == ';' ? ',' : c;
    return header + ',' + s.rest;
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
    const intake::SpreadsheetForm found = intake::find_form(input).form;
    const intake::SpreadsheetForm expected = form_of(file);
    if (found.mark != expected.mark || found.semicolons != expected.semicolons) std::abort();

    using Form = intake::SpreadsheetForm;
    for (const Form form : {Form{true, false}, Form{false, true}, Form{true, true}}) {
        const std::string twin = rewritten(file, form);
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
