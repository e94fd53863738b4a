#include "intake/spreadsheet.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "intake/data_file.hpp"
#include "records/greek.hpp"

namespace intake {

namespace {

constexpr unsigned char mark_bytes[3] = {0xEF, 0xBB, 0xBF};

// The look-ahead of a run. The fuzz build makes it small, as it makes the
// files' buffers small, so that its short inputs meet its end everywhere.
#ifdef RECORDS_FILE_BUFFER_SIZE
constexpr std::size_t default_lookahead = 16;
#else
constexpr std::size_t default_lookahead = SpreadsheetReading::max_lookahead;
#endif

bool is_line_end(int byte) { return byte == '\r' || byte == '\n'; }

// The bytes of a channel from its read position on, one at a time, taken
// from its buffer without moving its read position as long as they last.
class Walk {
public:
    Walk(records::Channel& data, const records::Where& where) : data_(data), where_(where) {}

    // The next byte, or -1 at the end of the data.
    int next() {
        if (!refilled()) return -1;
        return static_cast<unsigned char>(view_[pos_++]);
    }
    // The bytes not yet taken, up to the end of those buffered, all taken at
    // once; empty at the end of the data.
    std::string_view chunk() {
        if (!refilled()) return {};
        const std::string_view rest = view_.substr(pos_);
        pos_ = view_.size();
        return rest;
    }
    bool moved() const { return moved_; }

private:
    // Whether a byte is left, the buffer refilled when all are taken.
    bool refilled() {
        if (pos_ < view_.size()) return true;
        if (!view_.empty()) {
            data_.advance(view_.size());
            moved_ = true;
        }
        view_ = data_.buffered(where_);
        pos_ = 0;
        return !view_.empty();
    }

    records::Channel& data_;
    const records::Where& where_;
    std::string_view view_;
    std::size_t pos_ = 0;
    bool moved_ = false;
};

}  // namespace

// --- the form ------------------------------------------------------------------

int kept_header_fields(int last_filled, int fields, int row_fields) {
    return std::max({1, last_filled, std::min(fields, row_fields)});
}

namespace {

// The width of a data row of a semicolon file: its fields up to the last
// one that holds more than blanks.
class RowWidth {
public:
    void byte(int b) {
        if (b == ';') {
            ++field_;
        } else if (b != ' ' && b != '\t' && b != '\r') {
            filled_ = field_;
        }
    }
    int fields() const { return filled_; }

private:
    int field_ = 1, filled_ = 0;
};

// The line feeds in text, found by memchr, which looks at many bytes at a
// time.
int line_feeds(std::string_view text) {
    int count = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
        ++count;
        ++p;
    }
    return count;
}

// The lines of the data rows from the read position on, each whole, in
// file order, with its number in the file; only those that scan.needs are
// handed over.
void scan_rows(Walk& walk, thousands::Scan& scan, int first_line) {
    int line = first_line;
    std::string partial;  // a line begun at the end of a buffer
    const auto take = [&](std::string_view text) {
        if (scan.needs(text)) scan.line(text, line);
        ++line;
    };
    for (std::string_view chunk; !(chunk = walk.chunk()).empty();) {
        std::size_t at = 0;
        if (!partial.empty()) {
            const std::size_t lf = chunk.find('\n');
            if (lf == std::string_view::npos) {
                partial.append(chunk);
                continue;
            }
            partial.append(chunk.substr(0, lf));
            take(partial);
            partial.clear();
            at = lf + 1;
        }
        const std::size_t last = chunk.rfind('\n');
        if (last != std::string_view::npos && last >= at) {
            const std::string_view lines = chunk.substr(at, last - at);
            if (scan.needs(lines)) {
                std::string_view rest = lines;
                for (std::size_t lf; (lf = rest.find('\n')) != std::string_view::npos;) {
                    take(rest.substr(0, lf));
                    rest.remove_prefix(lf + 1);
                }
                take(rest);
            } else {
                line += line_feeds(lines) + 1;
            }
            at = last + 1;
        }
        partial.append(chunk.substr(at));
    }
    if (!partial.empty()) take(partial);
}

}  // namespace

namespace {

// What the first characters of a header line (code page 1253) say of its
// form.
struct HeaderSeparators {
    bool comma = false, semicolon = false, tab = false;
    bool outside_quotes = false;  // a comma or a semicolon outside quotes
};

HeaderSeparators separators_of(std::string_view characters) {
    HeaderSeparators found;
    bool quoted = false, field_start = true;
    for (const char c : characters.substr(0, header_width)) {
        if (c == '"' && (quoted || field_start)) {
            quoted = !quoted;  // "" inside quotes closes and opens again: the same
            field_start = false;
            continue;
        }
        found.comma = found.comma || c == ',';
        found.semicolon = found.semicolon || c == ';';
        found.tab = found.tab || c == '\t';
        const bool separator = !quoted && (c == ',' || c == ';' || c == '\t');
        found.outside_quotes = found.outside_quotes || (separator && c != '\t');
        field_start = separator;
    }
    return found;
}

}  // namespace

FoundForm find_form(records::Channel& data, const records::Where& where) {
    Walk walk(data, where);
    // Byte-order marks, any number of them; the bytes that turn out to be
    // none are the header's first.
    int marks = 0;
    int probe[3];
    int probed = 0;
    for (;;) {
        probed = 0;
        bool mark = true;
        while (probed < 3 && mark) {
            probe[probed] = walk.next();
            mark = probe[probed] == mark_bytes[probed];
            ++probed;
        }
        if (!mark) break;
        ++marks;
    }

    // The header line's bytes, and its line end (-1: the end of the file).
    std::string line;
    int line_end = -1;
    for (int i = 0;; ++i) {
        const int b = i < probed ? probe[i] : walk.next();
        if (b < 0 || is_line_end(b)) {
            line_end = b;
            break;
        }
        line += static_cast<char>(b);
    }

    SpreadsheetForm form;
    form.marks = marks;
    form.utf8 = marks == 0 && is_utf8_beyond_ascii(line);
    // The header's characters in code page 1253.
    std::string characters;
    if (form.utf8_names()) {
        Utf8Decoder decoder;
        char decoded[2];
        for (const char c : line)
            characters.append(decoded, static_cast<std::size_t>(decoder.feed(static_cast<unsigned char>(c), decoded)));
        characters.append(decoded, static_cast<std::size_t>(decoder.finish(decoded)));
    } else {
        characters = std::move(line);
    }
    const HeaderSeparators separators = separators_of(characters);
    form.semicolons = !separators.comma && separators.semicolon;
    if (!form.semicolons && separators.tab && !separators.outside_quotes) form.fields = '\t';
    if (!form.semicolons || line_end < 0) return {form, walk.moved()};

    // A semicolon file: the fields of its header, the first data row's
    // width, and the points of all the rows.
    int fields = 1, last_filled = 0;
    for (const char c : characters) {
        if (c == ';') ++fields;
        else last_filled = fields;
    }
    int b = walk.next();
    if (line_end == '\r' && b == '\n') b = walk.next();
    RowWidth width;
    std::string first_row;
    for (; b >= 0 && b != '\n'; b = walk.next()) {
        width.byte(b);
        first_row += static_cast<char>(b);
    }
    form.row_fields = width.fields();
    thousands::Scan scan(kept_header_fields(last_filled, fields, form.row_fields));
    if (scan.needs(first_row)) scan.line(first_row, 2);
    if (b >= 0) scan_rows(walk, scan, 3);
    form.thousands = scan.finish();
    return {form, walk.moved()};
}

// --- UTF-8 -------------------------------------------------------------------

int Utf8Decoder::feed(unsigned char byte, char* out) {
    char32_t characters[2];
    const int count = characters_.feed(byte, characters);
    for (int k = 0; k < count; ++k) out[k] = greek::cp1253_byte(characters[k]);
    return count;
}

int Utf8Decoder::finish(char* out) {
    char32_t character;
    if (characters_.finish(&character) == 0) return 0;
    *out = greek::cp1253_byte(character);
    return 1;
}

// --- the reading -------------------------------------------------------------

SpreadsheetReading::SpreadsheetReading() : SpreadsheetReading(default_lookahead) {}

SpreadsheetReading::SpreadsheetReading(std::size_t lookahead)
    : lookahead_(std::clamp<std::size_t>(lookahead, 1, max_lookahead)) {}

void SpreadsheetReading::set_form(SpreadsheetForm form) {
    form_ = form;
    restart();
}

void SpreadsheetReading::restart() {
    decoding_.set(form_.encoding);
    if (form_.fields != 0) quoted_fields_.set(form_.fields);
    ahead_pos_ = ahead_len_ = 0;
    in_header_ = true;
    mark_left_ = 3 * form_.marks;
    decoder_ = Utf8Decoder();
    held_ = separators_ = commas_due_ = 0;
    any_character_ = false;
    queue_pos_ = queue_len_ = 0;
    value_len_ = point_at_ = 0;
    holding_ = long_value_ = rows_ended_ = false;
}

long SpreadsheetReading::read(Source& file, char* bytes, std::size_t n) {
    LayerSource<Decoding> decoded(decoding_, file);
    LayerSource<QuotedFields> fields(quoted_fields_, decoded);
    Source& text = form_.fields != 0 ? static_cast<Source&>(fields) : decoded;
    if (text_only_ || form_.as_it_stands()) return text.read(bytes, n);
    return read_form(text, bytes, n);
}

long SpreadsheetReading::read_form(Source& source, char* bytes, std::size_t n) {
    std::size_t k = 0;
    // The header line, a byte at a time: what one byte gives is handed over
    // before the next is taken.
    while (k < n) {
        if (commas_due_ > 0) {
            const std::size_t m = std::min(commas_due_, n - k);
            std::memset(bytes + k, ',', m);
            k += m;
            commas_due_ -= m;
            continue;
        }
        if (queue_pos_ < queue_len_) {
            bytes[k++] = queue_[queue_pos_++];
            continue;
        }
        if (!in_header_) break;
        queue_pos_ = queue_len_ = 0;
        if (ahead_pos_ == ahead_len_) {
            const long got = source.read(ahead_.data(), lookahead_);
            if (got < 0) return -1;
            ahead_pos_ = 0;
            ahead_len_ = static_cast<std::size_t>(got);
            if (got == 0) {
                end_header(-1);
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(ahead_[ahead_pos_++]);
        if (mark_left_ > 0) {
            --mark_left_;
            continue;
        }
        header_byte(byte);
    }
    if (k == n) return static_cast<long>(k);
    if (form_.thousands.points) {
        // Rows with points, a byte at a time through the look-ahead: a
        // value's points are held until it ends and shows whether they group.
        while (k < n) {
            if (queue_pos_ < queue_len_) {
                bytes[k++] = queue_[queue_pos_++];
                continue;
            }
            queue_pos_ = queue_len_ = 0;
            if (ahead_pos_ == ahead_len_) {
                if (rows_ended_) break;
                const long got = source.read(ahead_.data(), lookahead_);
                if (got < 0) return -1;
                ahead_pos_ = 0;
                ahead_len_ = static_cast<std::size_t>(got);
                if (got == 0) {
                    end_value();
                    rows_ended_ = true;
                    continue;
                }
            }
            row_byte(ahead_[ahead_pos_++]);
        }
        return static_cast<long>(k);
    }
    // The data rows: the rest of the look-ahead, then straight from the file.
    if (ahead_pos_ < ahead_len_) {
        const std::size_t m = std::min(n - k, ahead_len_ - ahead_pos_);
        std::memcpy(bytes + k, ahead_.data() + ahead_pos_, m);
        translate_rows(bytes + k, m);
        ahead_pos_ += m;
        return static_cast<long>(k + m);
    }
    if (k > 0) return static_cast<long>(k);
    const long got = source.read(bytes, n);
    if (got > 0) translate_rows(bytes, static_cast<std::size_t>(got));
    return got;
}

void SpreadsheetReading::header_byte(unsigned char byte) {
    if (is_line_end(byte)) {
        end_header(byte);
        return;
    }
    if (!form_.utf8_names()) {
        header_character(static_cast<char>(byte));
        return;
    }
    char decoded[2];
    const int count = decoder_.feed(byte, decoded);
    for (int i = 0; i < count; ++i) header_character(decoded[i]);
}

void SpreadsheetReading::header_character(char c) {
    if (form_.semicolons) {
        // Semicolons are held until a character of a field follows them:
        // those at the end of the line only end empty fields.
        if (c == ';') {
            ++held_;
            return;
        }
        commas_due_ += held_;
        separators_ += held_;
        held_ = 0;
        any_character_ = true;
    }
    queue_[queue_len_++] = c;
}

void SpreadsheetReading::end_header(int line_end) {
    char broken;
    if (form_.utf8_names() && decoder_.finish(&broken) == 1) header_character(broken);
    if (form_.semicolons) {
        // The empty fields at the end are kept up to the first data row's
        // width.
        const std::size_t handed = separators_ + 1;  // fields handed over
        const auto kept = static_cast<std::size_t>(
            kept_header_fields(any_character_ ? static_cast<int>(handed) : 0,
                               static_cast<int>(handed + held_), form_.row_fields));
        if (kept > handed) commas_due_ += kept - handed;
        held_ = 0;
        queue_[queue_len_++] = ',';
    }
    if (line_end >= 0) queue_[queue_len_++] = static_cast<char>(line_end);
    in_header_ = false;
}

namespace {

bool ends_row_value(char c) {
    return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/';
}

char row_byte_of(char c) { return c == ',' ? '.' : c == ';' ? ',' : c; }

}  // namespace

void SpreadsheetReading::row_byte(char c) {
    if (ends_row_value(c)) {
        end_value();
        queue_[queue_len_++] = row_byte_of(c);
        return;
    }
    if (!long_value_ && value_len_ == max_held) {
        // No number: what is held goes as it stands.
        long_value_ = true;
        if (holding_)
            for (std::size_t i = point_at_; i < value_len_; ++i) queue_[queue_len_++] = row_byte_of(value_[i]);
        holding_ = false;
    }
    if (!long_value_) {
        value_[value_len_++] = c;
        if (c == '.' && !holding_) {
            holding_ = true;
            point_at_ = value_len_ - 1;
        }
        if (holding_) return;
    }
    queue_[queue_len_++] = row_byte_of(c);
}

void SpreadsheetReading::end_value() {
    if (holding_) {
        const std::string_view value(value_, value_len_);
        const bool drop =
            thousands::loses_points(thousands::kind_of(value), form_.thousands.ambiguous_grouped);
        for (std::size_t i = point_at_; i < value_len_; ++i)
            if (!(drop && value_[i] == '.')) queue_[queue_len_++] = row_byte_of(value_[i]);
    }
    value_len_ = 0;
    holding_ = long_value_ = false;
}

void SpreadsheetReading::translate_rows(char* bytes, std::size_t n) const {
    if (!form_.semicolons) return;
    // Written so that the compiler turns it into vector operations.
    for (std::size_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        bytes[i] = c == ',' ? '.' : c == ';' ? ',' : c;
    }
}

const SpreadsheetForm& read_as_comma_file(records::File& data, SpreadsheetReading& reading, bool quoted_commas,
                                          const records::Where& where) {
    // The first bytes as the file holds them.
    data.translate_input(nullptr);
    data.rewind(where);
    SpreadsheetForm form;
    form.encoding = encoding_of(data.buffered(where).substr(0, 2));
    form.fields = quoted_commas ? ',' : 0;
    reading.read_text(true);
    for (;;) {
        reading.set_form(form);
        data.translate_input(&reading);
        data.rewind(where);
        FoundForm found = find_form(data, where);
        found.form.encoding = form.encoding;
        // A file of quoted fields is found again as the semicolon file they make.
        if (form.fields == 0 && found.form.fields != 0) {
            form.fields = found.form.fields;
            continue;
        }
        found.form.fields = form.fields;
        form = std::move(found.form);
        break;
    }
    reading.read_text(false);
    reading.set_form(std::move(form));
    data.rewind(where);
    return reading.form();
}

}  // namespace intake
