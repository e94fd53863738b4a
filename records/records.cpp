#include "records/records.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "records/ending.hpp"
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
        switch (item.kind) {
            case Item::Kind::text:
                to.put(item.text, where);
                break;
            case Item::Kind::real: {
                char* out = to.reserve(free_real_width, where);
                render_free_real(out, item.real);
                to.commit(free_real_width);
                break;
            }
            case Item::Kind::integer: {
                char digits[16];
                const auto end = std::to_chars(digits, digits + sizeof digits, item.integer).ptr;
                to.put(std::string_view(digits, static_cast<std::size_t>(end - digits)), where);
                break;
            }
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

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

bool ends_value(int c) {
    return is_blank(c) || c == ',' || c == ';' || c == '/' || c == '\n' || c == Channel::end_of_data;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

enum class NumberError { none, bad, no_digits };

// "NaN" optionally followed by a parenthesised run of letters and digits.
bool is_nan_word(std::string_view s) {
    if (s.size() < 3 || !equal_ignoring_case(s.substr(0, 3), "nan")) return false;
    s.remove_prefix(3);
    if (s.empty()) return true;
    if (s.front() != '(' || s.back() != ')') return false;
    for (const char c : s.substr(1, s.size() - 2)) {
        const char l = lower(c);
        if (!is_digit(c) && !(l >= 'a' && l <= 'z')) return false;
    }
    return true;
}

// Converts the text of one number to the nearest float, ties to even; a
// magnitude beyond the float range gives an infinity, one below it zero.
NumberError parse_number(std::string_view s, std::string& scratch, float& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::string_view word = s.substr(i);
    if (equal_ignoring_case(word, "inf") || equal_ignoring_case(word, "infinity")) {
        value = negative ? -std::numeric_limits<float>::infinity()
                         : std::numeric_limits<float>::infinity();
        return NumberError::none;
    }
    if (is_nan_word(word)) {
        value = std::numeric_limits<float>::quiet_NaN();
        return NumberError::none;
    }

    // Mantissa: digits with at most one point.
    const std::size_t mantissa_begin = i;
    std::size_t digits = 0, integer_digits = 0;
    bool point = false;
    int first_nonzero = -1;  // position of the first nonzero digit among the digits
    for (; i < s.size(); ++i) {
        if (is_digit(s[i])) {
            if (first_nonzero < 0 && s[i] != '0') first_nonzero = static_cast<int>(digits);
            ++digits;
            if (!point) ++integer_digits;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const std::string_view mantissa = s.substr(mantissa_begin, i - mantissa_begin);
    if (digits == 0) return point ? NumberError::no_digits : NumberError::bad;

    // Exponent: a letter E, D or Q with an optional sign, or a sign alone,
    // then at least one digit.
    long long exponent = 0;
    if (i < s.size()) {
        const char l = lower(s[i]);
        if (l == 'e' || l == 'd' || l == 'q') ++i;
        else if (s[i] != '+' && s[i] != '-') return NumberError::bad;
        bool exponent_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
        if (i == s.size()) return NumberError::bad;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) return NumberError::bad;
            // Saturates far beyond any float magnitude.
            if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }

    // std::from_chars rounds the exact decimal value to the nearest float,
    // ties to even, subnormals included; it reports a result beyond the
    // float range without a value, which the decimal magnitude settles.
    char exponent_text[24];
    const auto exponent_end =
        std::to_chars(exponent_text, exponent_text + sizeof exponent_text, exponent).ptr;
    scratch.assign(mantissa);
    scratch += 'e';
    scratch.append(exponent_text, exponent_end);
    float result = 0;
    const auto [end, ec] = std::from_chars(scratch.data(), scratch.data() + scratch.size(), result);
    if (ec == std::errc::result_out_of_range) {
        const long long magnitude =
            static_cast<long long>(integer_digits) - 1 - first_nonzero + exponent;
        result = magnitude >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    } else if (ec != std::errc() || end != scratch.data() + scratch.size()) {
        return NumberError::bad;
    }
    value = negative ? -result : result;
    return NumberError::none;
}

class ListReader {
public:
    ListReader(Channel& from, std::span<float> vars, const Where& where, std::string& token,
               std::string& scratch)
        : from_(from), vars_(vars), where_(where), token_(token), scratch_(scratch) {}

    int run() {
        if (from_.peek(where_) == Channel::end_of_data) end_of_file();
        while (next_ < vars_.size()) {
            const int c = from_.peek(where_);
            if (c == Channel::end_of_data) end_of_file();
            if (is_blank(c)) {
                from_.get(where_);
            } else if (c == '\n') {
                from_.get(where_);
                if (state_ == State::first_record) state_ = State::after_value;
            } else if (c == ',' || c == ';') {
                from_.get(where_);
                if (state_ == State::after_value) {
                    state_ = State::after_separator;
                } else {
                    null_values(1);
                }
            } else if (c == '/') {
                from_.get(where_);
                break;
            } else {
                value();
                state_ = State::after_value;
            }
        }
        from_.skip_record(where_);
        return assigned_;
    }

private:
    enum class State { first_record, after_value, after_separator };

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

    void value() {
        token_.clear();
        from_.take_until(ends_value, token_, where_);
        std::string_view text = token_;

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
        switch (parse_number(text, scratch_, number)) {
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
    State state_ = State::first_record;
    std::string& token_;   // the text of the value being read
    std::string& scratch_; // the same made ready for conversion
};

}  // namespace

int read_list(Channel& from, std::span<float> vars, const Where& where) {
    if (vars.empty()) {
        if (from.peek(where) == Channel::end_of_data) fail(where, Action::reading, &from, "End of file");
        from.skip_record(where);
        return 0;
    }
    // Kept from read to read, so that reading allocates nothing once they
    // have grown to the longest value met.
    static std::string token, scratch;
    return ListReader(from, vars, where, token, scratch).run();
}

}  // namespace records
