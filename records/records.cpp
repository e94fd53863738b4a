#include "records/records.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "records/ascii.hpp"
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
    std::size_t size = 2;
    for (const Item& item : items)
        size += 1 + (item.kind == Item::Kind::real ? free_real_width : item.text.size());
    // The whole record goes straight into the output buffer when it fits.
    if (size <= to.output_capacity()) {
        char* const start = to.reserve(size, where);
        char* p = start;
        for (const Item& item : items) {
            *p++ = ' ';
            if (item.kind == Item::Kind::real) {
                render_free_real(p, item.real);
                p += free_real_width;
            } else if (!item.text.empty()) {
                std::memcpy(p, item.text.data(), item.text.size());
                p += item.text.size();
            }
        }
        *p++ = '\r';
        *p++ = '\n';
        to.commit_record(size, where);
        return;
    }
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

// Whether a byte (as an unsigned char value) is anything but a blank, a
// line end or a separator: a value's or a slash.
bool holds_content(int c) { return byte_classes.of[c] == Byte::value || byte_classes.of[c] == Byte::slash; }

using ascii::is_digit;

// Eight bytes at a time: the bytes of a word loaded from memory, the first
// byte in the lowest bits.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t each_byte(std::uint8_t b) { return 0x0101010101010101u * b; }

std::uint64_t load_word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The first byte of [p, end) that is not a blank, or end.
const char* skip_blanks(const char* p, const char* end) {
    // Often there is none to skip: then the bytes at p are not looked at
    // again before the value or separator there is read.
    if (p != end && class_of(*p) != Byte::blank) return p;
    // Runs of spaces a word at a time; a tab or a carriage return, and the
    // last few bytes, one at a time.
    while (end - p >= 8) {
        const std::uint64_t others = load_word(p) ^ each_byte(' ');
        if (others == 0) {
            p += 8;
            continue;
        }
        p += std::countr_zero(others) / 8;
        if (class_of(*p) != Byte::blank) return p;
        ++p;
    }
    while (p != end && class_of(*p) == Byte::blank) ++p;
    return p;
}

// Eight digits 0 to 9, one a byte, the first the most significant, as an
// integer: pairs, then fours, then all eight, each step by one multiplication.
std::uint64_t eight_digits(std::uint64_t d) {
    d = d * 10 + (d >> 8);
    constexpr std::uint64_t low_pairs = 0x000000FF000000FFu;
    return ((d & low_pairs) * (100 + (std::uint64_t{1000000} << 32)) +
            ((d >> 16) & low_pairs) * (1 + (std::uint64_t{10000} << 32))) >> 32;
}

// A word of eight bytes less '0' each: its bytes that are no digit, as high
// bits. A byte is a digit when, taken as 0 to 9, it has no high bits, nor
// has it once 6 is added; a byte that carries beyond its own is no digit,
// and spoils only those after it, so the first byte that is no digit is
// always found.
std::uint64_t non_digits(std::uint64_t d) { return (d | (d + each_byte(6))) & each_byte(0xF0); }

// How many of the first bytes of such a word are digits, 0 to 8.
int leading_digit_count(std::uint64_t d) {
    return std::countr_zero(non_digits(d)) / 8;  // 64 / 8 when every byte is a digit
}

// The first count (1 to 8) digits of such a word as an integer: moved to the
// top of the word, zeros before them.
std::uint64_t leading_digits(std::uint64_t d, int count) { return eight_digits(d << (8 * (8 - count))); }


// The digits of a mantissa: digits with at most one point.
struct Mantissa {
    std::uint64_t digits = 0;  // all of them as one integer, exact up to 19 digits
    long count = 0;            // how many
    long decimals = 0;         // how many after the point
    const char* end = nullptr;
};

// Gathers the run of digits from p on into digits (times ten for each
// digit, plus the digit; it wraps when the run is long, which the digit
// count tells). Returns the end of the run.
const char* gather_digits(const char* p, const char* end, std::uint64_t& digits) {
    while (end - p >= 8) {
        const std::uint64_t d = load_word(p) ^ each_byte('0');
        const int count = leading_digit_count(d);
        if (count == 0) return p;
        digits = digits * integer_powers_of_ten[count] + leading_digits(d, count);
        p += count;
        if (count < 8) return p;
    }
    for (; p != end && is_digit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
    return p;
}

// The mantissa from p on, run by run of digits, up to end.
Mantissa mantissa_by_runs(const char* p, const char* end) {
    Mantissa m;
    const char* const integer_begin = p;
    p = gather_digits(p, end, m.digits);
    m.count = p - integer_begin;
    if (p != end && *p == '.') {
        const char* const decimals_begin = ++p;
        p = gather_digits(p, end, m.digits);
        m.decimals = p - decimals_begin;
        m.count += m.decimals;
    }
    m.end = p;
    return m;
}

// The bytes of a word below the count-th (0 to 8).
constexpr std::uint64_t low_bytes[] = {0,
                                       0xFFu,
                                       0xFFFFu,
                                       0xFFFFFFu,
                                       0xFFFFFFFFu,
                                       0xFFFFFFFFFFu,
                                       0xFFFFFFFFFFFFu,
                                       0xFFFFFFFFFFFFFFu,
                                       0xFFFFFFFFFFFFFFFFu};

// The mantissa from p on when it ends within the 16 bytes at p, at most
// seven digits before the point: both words are loaded at once, so that
// where the value ends follows from them without a further look at memory.
// The 16 bytes at p must lie in the buffer. False for any other mantissa.
bool mantissa_in_window(const char* p, Mantissa& m) {
    const std::uint64_t first = load_word(p) ^ each_byte('0');
    const std::uint64_t second = load_word(p + 8) ^ each_byte('0');
    const std::uint64_t first_others = non_digits(first);
    const int integer_count = std::countr_zero(first_others) / 8;
    if (integer_count == 8) return false;
    int end = integer_count;
    int count = integer_count;
    std::uint64_t low = first, high = second;  // the digits, from the lowest byte on
    if (((first >> (8 * integer_count)) & 0xFF) == ('.' ^ '0')) {
        // The first byte after the point that is no digit: in the first
        // word, or else in the second.
        const std::uint64_t others_after = first_others >> (8 * integer_count) >> 8;
        const std::uint64_t second_others = non_digits(second);
        end = others_after != 0    ? integer_count + 1 + std::countr_zero(others_after) / 8
              : second_others != 0 ? 8 + std::countr_zero(second_others) / 8
                                   : 16;
        if (end == 16) return false;
        m.decimals = end - integer_count - 1;
        count = end - 1;
        // The decimals moved one byte down, over the point.
        const std::uint64_t before_point = low_bytes[integer_count];
        low = (first & before_point) | ((first >> 8 | second << 56) & ~before_point);
        high = second >> 8;
    }
    m.count = count;
    m.digits = count == 0   ? 0
               : count <= 8 ? leading_digits(low, count)
                            : eight_digits(low) * integer_powers_of_ten[count - 8] +
                                  leading_digits(high, count - 8);
    m.end = p + end;
    return true;
}

// The exponent after a mantissa, from p on (just after its E or e): a sign
// or none and one to three digits, added to scale. Returns where it ends,
// or nullptr for any other exponent.
const char* read_exponent(const char* p, const char* end, long& scale) {
    const bool negative = p != end && *p == '-';
    if (p != end && (negative || *p == '+')) ++p;
    const char* const digits_begin = p;
    long exponent = 0;
    for (; p != end && is_digit(*p) && p - digits_begin < 3; ++p) exponent = exponent * 10 + (*p - '0');
    if (p == digits_begin) return nullptr;
    scale += negative ? -exponent : exponent;
    return p;
}

// The shape of nearly every value met: an optional sign, digits, an optional
// point and digits, an optional exponent (E or e, a sign or none, up to three
// digits), at most nine significant digits and a power of ten within
// max_exact_power, ended by a blank, a line end, a comma, a semicolon or a
// slash before end. One pass over its bytes finds its end and gathers its
// digits, and convert_short gives the float that read_number gives for its
// text, by the same operation and with the same flags. Returns where the
// value ends, or nullptr for any other value (another exponent, a repeat
// count, a word, more digits), one that may go on past end, and the few that
// convert_short leaves to the general path: the general route then reads it
// from its start.
const char* read_unsigned_decimal(const char* p, const char* end, bool negative, float& value) {
    Mantissa m;
    constexpr long window = 16;
    if (end - p < window || !mantissa_in_window(p, m)) m = mantissa_by_runs(p, end);
    // No digit at all (a lone sign or point) is the general route's error.
    if (m.count == 0 || m.end == end) return nullptr;
    const char* q = m.end;
    long scale = -m.decimals;
    if ((*q | 0x20) == 'e' && (q = read_exponent(q + 1, end, scale)) == nullptr) return nullptr;
    if (q == end || class_of(*q) == Byte::value) return nullptr;
    // Up to 19 digits the integer is exact, and then it is below 10^9 just
    // when at most nine digits follow the leading zeros.
    if (m.count > 19 || m.digits >= 1000000000 || scale < -max_exact_power || scale > max_exact_power)
        return nullptr;
    float magnitude;
    if (!convert_short(static_cast<std::uint32_t>(m.digits), static_cast<int>(scale), magnitude)) return nullptr;
    value = negative ? -magnitude : magnitude;
    return q;
}

const char* read_short_decimal(const char* p, const char* end, float& value) {
    // A sign is taken by a branch of its own, so that where the digits
    // start does not wait for the look at the first byte.
    if (*p == '-' || *p == '+') [[unlikely]]
        return read_unsigned_decimal(p + 1, end, *p == '-', value);
    return read_unsigned_decimal(p, end, false, value);
}

// How the values of a read are found: the general route alone takes each
// value's bytes whole and reads them by read_number; the fast one first tries
// read_short_decimal on the bytes in the buffer.
enum class Route { general, fast };

using Failure = RowRead::Failure;

class ListReader {
public:
    // bound: the read is one row bound to its record (read_row), with nulls
    // the flags of its null fields; otherwise it may span records.
    ListReader(Channel& from, std::span<float> vars, const Where& where, std::string& token, Route route,
               bool bound = false, bool* nulls = nullptr)
        : from_(from), vars_(vars), where_(where), token_(token), route_(route), bound_(bound),
          nulls_(nulls) {}

    int run() {
        if (from_.peek(where_) == Channel::end_of_data) {
            // No record at all: not a blank one.
            record_ended_ = true;
            fail(Failure::short_row, 1);
            return 0;
        }
        while (next_ < vars_.size()) {
            // The bytes are taken straight from the channel's buffer, as many
            // values as it holds whole before the channel is told how far the
            // read has come; only a value that runs past its end is gathered
            // into token_.
            const std::string_view bytes = from_.buffered(where_);
            if (bytes.empty()) {
                end_of_record();
                break;
            }
            if (!take_buffered(bytes)) break;
        }
        if (!record_ended_) {
            // A row that has held nothing but separators so far is blank
            // only if the rest of its record is too.
            if (bound_ && !content()) {
                blank_ = !rest_of_record_holds_content();
                return assigned_;
            }
            skip_rest_of_record();
        }
        blank_ = bound_ && !content();
        return assigned_;
    }

    bool failed() const { return failure_ != Failure::none; }

    RowRead outcome() const {
        RowRead read;
        read.failure = failure_;
        read.blank = blank_;
        read.nulls = nulls_count_;
        if (failed()) {
            read.item = failure_item_;
            read.field = failure_field_;
            read.text = failure_text();
        }
        return read;
    }

    // Where the read failed, kept for the message until the next failure.
    static std::string& failure_text() {
        static std::string text;
        return text;
    }

private:
    // What the bytes since the start of the read or the last value hold.
    enum class State {
        start,        // nothing but blanks
        after_value,  // a value, or a line end that no comma preceded
        after_comma,  // a comma or semicolon, with blanks and line ends after it
    };

    // Takes the values, separators and blanks of bytes until the variables
    // are filled, a slash ends the read, a value fails or a bound read meets
    // its line end (false then), or the bytes run out.
    bool take_buffered(std::string_view bytes) {
        const char* const begin = bytes.data();
        const char* const end = begin + bytes.size();
        const char* p = begin;
        while (next_ < vars_.size()) {
            p = skip_blanks(p, end);
            if (p == end) break;
            const Byte c = class_of(*p);
            if (c == Byte::line_end) {
                ++p;
                if (bound_) {
                    from_.advance(static_cast<std::size_t>(p - begin));
                    end_of_record();
                    return false;
                }
                // A line end before any value or separator acts as a separator.
                if (state_ == State::start) state_ = State::after_value;
            } else if (c == Byte::comma) {
                ++p;
                ++commas_;
                // A comma that follows a value separates; one at the start of
                // the read or after another comma (blanks and line ends
                // between them) is a null value.
                if (state_ != State::after_value) null_values(1);
                state_ = State::after_comma;
            } else if (c == Byte::slash) {
                from_.advance(static_cast<std::size_t>(p + 1 - begin));
                slash_ = true;
                return false;
            } else {
                float number;
                const char* value_end = route_ == Route::fast ? read_short_decimal(p, end, number) : nullptr;
                if (value_end != nullptr) {
                    vars_[next_++] = number;
                    ++values_;
                    ++assigned_;
                    p = value_end;
                    state_ = State::after_value;
                    // A comma right after the value separates it from the
                    // next, as the loop would take it; taken here, the next
                    // value is reached without a second look at the comma.
                    if (class_of(*p) == Byte::comma) {
                        ++p;
                        ++commas_;
                        state_ = State::after_comma;
                    }
                    continue;
                }
                value_end = p;
                while (value_end != end && class_of(*value_end) == Byte::value) ++value_end;
                from_.advance(static_cast<std::size_t>(p - begin));
                bool read;
                if (value_end != end) {
                    from_.advance(static_cast<std::size_t>(value_end - p));
                    read = value(std::string_view(p, static_cast<std::size_t>(value_end - p)));
                } else {
                    token_.clear();
                    from_.take_until(ends_value, token_, where_);
                    read = value(token_);
                }
                state_ = State::after_value;
                // The channel has come this far; the bytes after it are
                // taken afresh from the buffer.
                return read;
            }
        }
        from_.advance(static_cast<std::size_t>(p - begin));
        return true;
    }

    // The record's line end, or the end of the data, before every variable
    // has its value. A free-form read that is not bound to its record fails
    // only at the end of the data; a bound read takes an empty field after a
    // last comma as null, and then any variable left is a short row.
    void end_of_record() {
        record_ended_ = true;
        if (bound_ && state_ == State::after_comma) null_values(1);
        if (next_ < vars_.size()) fail(Failure::short_row, static_cast<std::int64_t>(next_) + 1);
    }

    // Skips the rest of the record after the read. The end of the last value
    // is mostly followed at once, or after a few blanks, by the line end.
    void skip_rest_of_record() {
        const std::string_view rest = from_.buffered(where_);
        const std::size_t near = std::min<std::size_t>(rest.size(), 8);
        for (std::size_t i = 0; i < near; ++i) {
            if (rest[i] == '\n') {
                from_.advance(i + 1);
                return;
            }
        }
        from_.skip_record(where_);
    }

    // Skips the rest of the record, telling whether it holds anything but
    // blanks and separators.
    bool rest_of_record_holds_content() {
        for (int b; (b = from_.get(where_)) != Channel::end_of_data && b != '\n';) {
            if (holds_content(b)) {
                from_.skip_record(where_);
                return true;
            }
        }
        return false;
    }

    // A value, a repeat count or a slash has been met.
    bool content() const { return assigned_ > 0 || tokens_ || slash_; }

    // Records a failure at value `item`; text is the value's text.
    bool fail(Failure failure, std::int64_t item, std::string_view text = {}) {
        failure_ = failure;
        failure_item_ = item;
        failure_field_ = commas_ + 1;
        if (text.empty())
            failure_text().clear();
        else
            failure_text().assign(text.data(), text.size());
        return false;
    }

    void null_values(std::int64_t count) {
        values_ += count;
        const std::size_t taken = static_cast<std::size_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(vars_.size() - next_)));
        if (nulls_ != nullptr) std::fill_n(nulls_ + next_, taken, true);
        nulls_count_ += static_cast<int>(taken);
        next_ += taken;
    }

    // One value: a number, r*number, or r* (r null values). text lies in the
    // channel's buffer or in token_ and is used before the next read. False
    // when it fails.
    bool value(std::string_view text) {
        tokens_ = true;
        std::int64_t repeat = 1;
        const std::size_t star = text.find('*');
        if (star != std::string_view::npos) {
            const std::string_view count = text.substr(0, star);
            bool all_digits = !count.empty();
            for (const char c : count) all_digits = all_digits && is_digit(c);
            if (!all_digits) return fail(Failure::bad_real, values_ + 1, text);
            repeat = 0;
            for (const char c : count) repeat = std::min<std::int64_t>(repeat * 10 + (c - '0'), max_repeat + 1);
            if (repeat == 0) return fail(Failure::zero_repeat, values_ + 1, text);
            if (repeat > max_repeat) return fail(Failure::repeat_overflow, values_ + 1, text);
            const std::string_view number_text = text.substr(star + 1);
            if (number_text.empty()) {
                null_values(repeat);
                return true;
            }
            return copies(repeat, number_text, text);
        }
        return copies(1, text, text);
    }

    // repeat copies of the number of text, a value's text whole.
    bool copies(std::int64_t repeat, std::string_view text, std::string_view whole) {
        float number = 0;
        switch (read_number(text, number)) {
            case NumberError::none: break;
            case NumberError::bad: return fail(Failure::bad_real, values_ + 1, whole);
            case NumberError::no_digits: return fail(Failure::no_digits, values_ + 1, whole);
        }
        const std::size_t copies = static_cast<std::size_t>(
            std::min<std::int64_t>(repeat, static_cast<std::int64_t>(vars_.size() - next_)));
        for (std::size_t k = 0; k < copies; ++k) vars_[next_++] = number;
        values_ += repeat;
        assigned_ += static_cast<int>(copies);
        return true;
    }

    Channel& from_;
    std::span<float> vars_;
    const Where& where_;
    std::size_t next_ = 0;    // the next variable to fill
    std::int64_t values_ = 0; // values met so far, nulls and copies included
    int assigned_ = 0;
    State state_ = State::start;
    std::string& token_;  // a value that runs past the end of the buffer
    Route route_;
    bool bound_;
    bool* nulls_;
    int nulls_count_ = 0;
    int commas_ = 0;              // commas and semicolons taken
    bool tokens_ = false;         // a value has been taken by the general route
    bool slash_ = false;          // a slash ended the read
    bool record_ended_ = false;   // its line end, or the end of the data, has been taken
    bool blank_ = false;
    Failure failure_ = Failure::none;
    // Set by fail(), read only after it.
    std::int64_t failure_item_;
    int failure_field_;
};

// Kept from read to read, so that reading allocates nothing once it has
// grown to the longest value met across a buffer's end.
std::string& token_buffer() {
    static std::string token;
    return token;
}

}  // namespace

std::string row_failure_message(const RowRead& read) {
    const char* what = "";
    switch (read.failure) {
        case Failure::none:
        case Failure::short_row: return "End of file";
        case Failure::no_digits: return "Error during floating point read";
        case Failure::bad_real: what = "Bad real number"; break;
        case Failure::zero_repeat: what = "Zero repeat count"; break;
        case Failure::repeat_overflow: what = "Repeat count overflow"; break;
    }
    std::string message = what;
    message += " in item ";
    message += std::to_string(read.item);
    message += " of list input";
    return message;
}

namespace {

int read(Channel& from, std::span<float> vars, const Where& where, Route route) {
    if (vars.empty()) {
        if (from.peek(where) == Channel::end_of_data) fail(where, Action::reading, &from, "End of file");
        from.skip_record(where);
        return 0;
    }
    ListReader reader(from, vars, where, token_buffer(), route);
    const int assigned = reader.run();
    if (reader.failed()) fail_row(reader.outcome(), from, where);
    return assigned;
}

RowRead read_bound(Channel& from, std::span<float> vars, std::span<bool> nulls, const Where& where,
                   Route route) {
    ListReader reader(from, vars, where, token_buffer(), route, true, nulls.data());
    reader.run();
    return reader.outcome();
}

}  // namespace

int read_list(Channel& from, std::span<float> vars, const Where& where) {
    return read(from, vars, where, Route::fast);
}

int read_list_plain(Channel& from, std::span<float> vars, const Where& where) {
    return read(from, vars, where, Route::general);
}

RowRead read_row(Channel& from, std::span<float> vars, std::span<bool> nulls, const Where& where) {
    return read_bound(from, vars, nulls, where, Route::fast);
}

RowRead read_row_plain(Channel& from, std::span<float> vars, std::span<bool> nulls, const Where& where) {
    return read_bound(from, vars, nulls, where, Route::general);
}

void fail_row(const RowRead& read, const Channel& from, const Where& where) {
    fail(where, Action::reading, &from, row_failure_message(read));
}

bool read_record_holding(Channel& from, bool& holds, const Where& where) {
    if (from.peek(where) == Channel::end_of_data) return false;
    char first;
    if (take_characters(from, std::span<char>(&first, 1), where)) {
        holds = false;  // an empty record
        return true;
    }
    // Mostly the first byte already holds something; else the separators and
    // blanks that lead the record are passed over.
    holds = holds_content(static_cast<unsigned char>(first));
    for (int b; !holds && (b = from.get(where)) != Channel::end_of_data && b != '\n';) holds = holds_content(b);
    if (holds) from.skip_record(where);
    return true;
}

}  // namespace records
