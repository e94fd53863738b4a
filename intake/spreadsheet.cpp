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
        if (pos_ == view_.size()) {
            if (!view_.empty()) {
                data_.advance(view_.size());
                moved_ = true;
            }
            view_ = data_.buffered(where_);
            pos_ = 0;
            if (view_.empty()) return -1;
        }
        return static_cast<unsigned char>(view_[pos_++]);
    }
    bool moved() const { return moved_; }

private:
    records::Channel& data_;
    const records::Where& where_;
    std::string_view view_;
    std::size_t pos_ = 0;
    bool moved_ = false;
};

}  // namespace

// --- the form ------------------------------------------------------------------

FoundForm find_form(records::Channel& data, const records::Where& where) {
    Walk walk(data, where);
    int start[3];
    int taken = 0;
    bool mark = true;
    while (taken < 3 && mark) {
        start[taken] = walk.next();
        mark = start[taken] == mark_bytes[taken];
        ++taken;
    }

    int characters = 0;
    bool comma = false, semicolon = false;
    // One character of the header; true when the form is known.
    const auto character = [&](char c) {
        ++characters;
        comma = comma || c == ',';
        semicolon = semicolon || c == ';';
        return comma || characters == header_width;
    };
    Utf8Decoder decoder;
    // One byte of the file's start; true when the form is known.
    const auto byte = [&](int b) {
        if (b < 0 || is_line_end(b)) return true;
        if (!mark) return character(static_cast<char>(b));
        char decoded[2];
        const int count = decoder.feed(static_cast<unsigned char>(b), decoded);
        for (int i = 0; i < count; ++i)
            if (character(decoded[i])) return true;
        return false;
    };
    bool known = false;
    if (!mark)
        for (int i = 0; i < taken && !known; ++i) known = byte(start[i]);
    while (!known) known = byte(walk.next());
    return {{mark, !comma && semicolon}, walk.moved()};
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
    ahead_pos_ = ahead_len_ = 0;
    in_header_ = true;
    mark_left_ = form_.mark ? 3 : 0;
    decoder_ = Utf8Decoder();
    held_ = commas_due_ = 0;
    queue_pos_ = queue_len_ = 0;
}

long SpreadsheetReading::read(Source& source, char* bytes, std::size_t n) {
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
    if (!form_.mark) {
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
        held_ = 0;
    }
    queue_[queue_len_++] = c;
}

void SpreadsheetReading::end_header(int line_end) {
    char broken;
    if (form_.mark && decoder_.finish(&broken) == 1) header_character(broken);
    if (form_.semicolons) {
        held_ = 0;
        queue_[queue_len_++] = ',';
    }
    if (line_end >= 0) queue_[queue_len_++] = static_cast<char>(line_end);
    in_header_ = false;
}

void SpreadsheetReading::translate_rows(char* bytes, std::size_t n) const {
    if (!form_.semicolons) return;
    // Written so that the compiler turns it into vector operations.
    for (std::size_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        bytes[i] = c == ',' ? '.' : c == ';' ? ',' : c;
    }
}

void read_as_comma_file(records::File& data, SpreadsheetReading& reading, const records::Where& where) {
    const FoundForm found = find_form(data, where);
    if (!found.form.as_it_stands()) {
        reading.set_form(found.form);
        data.translate_input(&reading);
    }
    if (found.moved || !found.form.as_it_stands()) data.rewind(where);
}

}  // namespace intake
