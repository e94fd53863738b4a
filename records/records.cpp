#include "records/records.hpp"

#include <charconv>
#include <cstdint>
#include <string>

#include "records/ending.hpp"
#include "records/numbers.hpp"
#include "records/render.hpp"

namespace records {

// --- writing -----------------------------------------------------------------

namespace {

void write_text_w(Channel& to, std::string_view text, int w, const Where& where) {
    const auto width = static_cast<std::size_t>(w);
    if (text.size() < width) to.put_blanks(static_cast<int>(width - text.size()), where);
    to.put(text.substr(0, width), where);
}

void write_integer(Channel& to, int value, int w, const Where& where) {
    char digits[16];
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const int needed = static_cast<int>(end - digits) + (value < 0 ? 1 : 0);
    if (needed > w) {
        std::string stars(static_cast<std::size_t>(w), '*');
        to.put(stars, where);
        return;
    }
    to.put_blanks(w - needed, where);
    if (value < 0) to.put('-', where);
    to.put(std::string_view(digits, static_cast<std::size_t>(end - digits)), where);
}

void write_field(Channel& to, const Field& field, const Item& item, const Where& where) {
    switch (field.kind) {
        case Field::Kind::text_w:
            write_text_w(to, item.text, field.w, where);
            return;
        case Field::Kind::text:
            to.put(item.text, where);
            return;
        case Field::Kind::character:
            write_text_w(to, item.text, 1, where);
            return;
        case Field::Kind::integer_w:
            write_integer(to, item.integer, field.w, where);
            return;
        case Field::Kind::fixed: {
            char* out = to.reserve(static_cast<std::size_t>(field.w), where);
            render_fixed(out, item.real, field.w, field.d);
            to.commit(static_cast<std::size_t>(field.w));
            return;
        }
        case Field::Kind::literal:
            return;
    }
}

}  // namespace

void write_formatted(Channel& to, std::span<const Field> layout, std::span<const Item> items,
                     const Where& where) {
    std::size_t next = 0;
    for (;;) {
        for (const Field& field : layout) {
            if (!field.takes_item()) {
                to.put(field.bytes, where);
                continue;
            }
            // No item left: the record ends at the next value field.
            if (next == items.size()) {
                to.end_record(where);
                return;
            }
            write_field(to, field, items[next++], where);
        }
        to.end_record(where);
        // Items left over start the layout again in a new record; a layout
        // without value fields takes none.
        if (next == items.size() || next == 0) return;
    }
}

void write_line(Channel& to, std::string_view text, const Where& where) {
    to.put(text, where);
    to.end_record(where);
}

void write_list(Channel& to, std::span<const Item> items, const Where& where) {
    for (const Item& item : items) {
        to.put(' ', where);
        if (item.kind == Item::Kind::real) {
            char* out = to.reserve(free_real_width, where);
            render_free_real(out, item.real);
            to.commit(free_real_width);
        } else {
            to.put(item.text, where);
        }
    }
    to.end_record(where);
}

// --- formatted reading -------------------------------------------------------

namespace {

// Takes the characters of the next record into out, blanks after its end.
// A line feed, a carriage return with its line feed, a lone carriage return
// or the end of the data end the record's characters. Returns false if the
// fields filled up first: the rest of the record is then still to be skipped.
bool take_characters(Channel& from, std::span<char> out, const Where& where) {
    std::size_t i = 0;
    bool ended = false;
    while (i < out.size()) {
        const int c = from.get(where);
        if (c == Channel::end_of_data || c == '\n') {
            ended = true;
            break;
        }
        if (c == '\r') {
            if (from.peek(where) == '\n') from.get(where);
            ended = true;
            break;
        }
        out[i++] = static_cast<char>(c);
    }
    for (; i < out.size(); ++i) out[i] = ' ';
    return ended;
}

}  // namespace

void read_text(Channel& from, std::span<char> out, const Where& where) {
    if (from.peek(where) == Channel::end_of_data)
        fail(where, Action::reading, &from, "End of file");
    if (!take_characters(from, out, where)) from.skip_record(where);
}

bool read_text_finding(Channel& from, std::span<char> out, char c, const Where& where) {
    if (from.peek(where) == Channel::end_of_data)
        fail(where, Action::reading, &from, "End of file");
    if (take_characters(from, out, where)) return false;
    // The skipped rest runs to the line feed; a carriage return in it is an
    // ordinary character.
    bool found = false;
    for (int b; (b = from.get(where)) != Channel::end_of_data && b != '\n';) found = found || b == c;
    return found;
}

bool read_character(Channel& from, char& out, const Where& where) {
    if (from.peek(where) == Channel::end_of_data) return false;
    if (!take_characters(from, std::span<char>(&out, 1), where)) from.skip_record(where);
    return true;
}

// --- free-form reading -------------------------------------------------------

namespace {

constexpr std::int64_t max_repeat = 200000000;

// What a byte is to free-form reading, looked up rather than compared with
// each of the bytes that end a value.
enum class Byte : unsigned char { value, blank, line_end, comma, slash };

struct ByteClasses {
    Byte of[256];
    constexpr ByteClasses() : of() {
        for (Byte& b : of) b = Byte::value;
        of[static_cast<unsigned char>(' ')] = of[static_cast<unsigned char>('\t')] =
            of[static_cast<unsigned char>('\r')] = Byte::blank;
        of[static_cast<unsigned char>('\n')] = Byte::line_end;
        of[static_cast<unsigned char>(',')] = of[static_cast<unsigned char>(';')] = Byte::comma;
        of[static_cast<unsigned char>('/')] = Byte::slash;
    }
};
constexpr ByteClasses byte_classes;

Byte class_of(char c) { return byte_classes.of[static_cast<unsigned char>(c)]; }

// For take_until, which hands over bytes as unsigned char values.
bool ends_value(int c) { return byte_classes.of[c] != Byte::value; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class ListReader {
public:
    ListReader(Channel& from, std::span<float> vars, const Where& where, std::string& token)
        : from_(from), vars_(vars), where_(where), token_(token) {}

    int run() {
        if (from_.peek(where_) == Channel::end_of_data) end_of_file();
        while (next_ < vars_.size()) {
            // The bytes are taken straight from the channel's buffer; only a
            // value that runs past its end is gathered into token_.
            const std::string_view bytes = from_.buffered(where_);
            if (bytes.empty()) end_of_file();
            std::size_t i = 0;
            while (i < bytes.size() && class_of(bytes[i]) == Byte::blank) ++i;
            if (i == bytes.size()) {
                from_.advance(i);
                continue;
            }
            const Byte c = class_of(bytes[i]);
            if (c == Byte::line_end) {
                from_.advance(i + 1);
                // A line end before any value or separator acts as a separator.
                if (state_ == State::start) state_ = State::after_value;
            } else if (c == Byte::comma) {
                from_.advance(i + 1);
                // A comma that follows a value separates; one at the start of
                // the read or after another comma (blanks and line ends
                // between them) is a null value.
                if (state_ != State::after_value) null_values(1);
                state_ = State::after_comma;
            } else if (c == Byte::slash) {
                from_.advance(i + 1);
                break;
            } else {
                std::size_t end = i;
                while (end < bytes.size() && class_of(bytes[end]) == Byte::value) ++end;
                if (end < bytes.size()) {
                    from_.advance(end);
                    value(bytes.substr(i, end - i));
                } else {
                    from_.advance(i);
                    token_.clear();
                    from_.take_until(ends_value, token_, where_);
                    value(token_);
                }
                state_ = State::after_value;
            }
        }
        from_.skip_record(where_);
        return assigned_;
    }

private:
    // What the bytes since the start of the read or the last value hold.
    enum class State {
        start,        // nothing but blanks
        after_value,  // a value, or a line end that no comma preceded
        after_comma,  // a comma or semicolon, with blanks and line ends after it
    };

    [[noreturn]] void end_of_file() { fail(where_, Action::reading, &from_, "End of file"); }

    [[noreturn]] void bad(const char* what) {
        from_.skip_record(where_);
        std::string message = what;
        message += " in item ";
        message += std::to_string(values_ + 1);
        message += " of list input";
        fail(where_, Action::reading, &from_, message);
    }

    void null_values(std::int64_t count) {
        values_ += count;
        next_ += static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(vars_.size() - next_)));
    }

    // One value: a number, r*number, or r* (r null values). text lies in the
    // channel's buffer or in token_ and is used before the next read.
    void value(std::string_view text) {
        std::int64_t repeat = 1;
        const std::size_t star = text.find('*');
        if (star != std::string_view::npos) {
            const std::string_view count = text.substr(0, star);
            bool all_digits = !count.empty();
            for (const char c : count) all_digits = all_digits && is_digit(c);
            if (!all_digits) bad("Bad real number");
            repeat = 0;
            for (const char c : count) repeat = std::min<std::int64_t>(repeat * 10 + (c - '0'), max_repeat + 1);
            if (repeat == 0) bad("Zero repeat count");
            if (repeat > max_repeat) bad("Repeat count overflow");
            text.remove_prefix(star + 1);
            if (text.empty()) {
                null_values(repeat);
                return;
            }
        }

        float number = 0;
        switch (read_number(text, number)) {
            case NumberError::none: break;
            case NumberError::bad: bad("Bad real number");
            case NumberError::no_digits:
                from_.skip_record(where_);
                fail(where_, Action::reading, &from_, "Error during floating point read");
        }
        const std::size_t copies = static_cast<std::size_t>(
            std::min<std::int64_t>(repeat, static_cast<std::int64_t>(vars_.size() - next_)));
        for (std::size_t k = 0; k < copies; ++k) vars_[next_++] = number;
        values_ += repeat;
        assigned_ += static_cast<int>(copies);
    }

    Channel& from_;
    std::span<float> vars_;
    const Where& where_;
    std::size_t next_ = 0;    // the next variable to fill
    std::int64_t values_ = 0; // values met so far, nulls and copies included
    int assigned_ = 0;
    State state_ = State::start;
    std::string& token_;  // a value that runs past the end of the buffer
};

}  // namespace

int read_list(Channel& from, std::span<float> vars, const Where& where) {
    if (vars.empty()) {
        if (from.peek(where) == Channel::end_of_data) fail(where, Action::reading, &from, "End of file");
        from.skip_record(where);
        return 0;
    }
    // Kept from read to read, so that reading allocates nothing once it has
    // grown to the longest value met across a buffer's end.
    static std::string token;
    return ListReader(from, vars, where, token).run();
}

}  // namespace records
