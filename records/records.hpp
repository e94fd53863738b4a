// Formatted and free-form records: how values become the bytes of a record
// and how the bytes of a record become values.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "records/channel.hpp"

namespace records {

// --- layouts -----------------------------------------------------------------

// One field of a formatted record.
struct Field {
    enum class Kind { text_w, text, character, integer_w, fixed, literal };
    Kind kind;
    int w = 0;
    int d = 0;
    std::string_view bytes{};  // of a literal

    bool takes_item() const { return kind != Kind::literal; }
};

namespace fields {
constexpr Field text(int w) { return {Field::Kind::text_w, w}; }
constexpr Field text() { return {Field::Kind::text}; }
constexpr Field character() { return {Field::Kind::character, 1}; }
constexpr Field integer(int w) { return {Field::Kind::integer_w, w}; }
constexpr Field fixed(int w, int d) { return {Field::Kind::fixed, w, d}; }
constexpr Field literal(std::string_view bytes) { return {Field::Kind::literal, 0, 0, bytes}; }
}  // namespace fields

// One value handed to a record.
struct Item {
    enum class Kind { text, integer, real };
    Kind kind;
    std::string_view text{};
    int integer = 0;
    float real = 0;

    constexpr Item(std::string_view t) : kind(Kind::text), text(t) {}
    constexpr Item(const char* t) : kind(Kind::text), text(t) {}
    constexpr Item(int i) : kind(Kind::integer), integer(i) {}
    constexpr Item(float r) : kind(Kind::real), real(r) {}
};

// --- writing -----------------------------------------------------------------

// Writes one formatted record (more when items are left over at the end of
// the layout, which then starts again). After the last item the literals up
// to the next value field are still written.
void write_formatted(Channel& to, std::span<const Field> layout, std::span<const Item> items,
                     const Where& where = Where::current());
inline void write_formatted(Channel& to, std::initializer_list<Field> layout,
                            std::initializer_list<Item> items,
                            const Where& where = Where::current()) {
    write_formatted(to, std::span(layout.begin(), layout.size()),
                    std::span(items.begin(), items.size()), where);
}

// A formatted record holding exactly the given text.
void write_line(Channel& to, std::string_view text, const Where& where = Where::current());

// Writes one free-form record: a blank before every item, texts as they
// stand, reals in 16 characters. No items: an empty record.
void write_list(Channel& to, std::span<const Item> items, const Where& where = Where::current());
inline void write_list(Channel& to, std::initializer_list<Item> items,
                       const Where& where = Where::current()) {
    write_list(to, std::span(items.begin(), items.size()), where);
}

// --- reading -----------------------------------------------------------------

// Reads the next record as a text of out.size() characters: the record's
// characters up to its end, then blanks; the rest of the record is skipped.
// The end of the file ends the run.
void read_text(Channel& from, std::span<char> out, const Where& where = Where::current());

// As read_text; also tells whether the part of the record beyond
// out.size() characters, which is skipped, holds the byte c.
bool read_text_finding(Channel& from, std::span<char> out, char c,
                       const Where& where = Where::current());

// Reads one character of the next record and skips the rest of it; false at
// the end of the file (the one read whose end of file the caller handles).
bool read_character(Channel& from, char& out, const Where& where = Where::current());

// Free-form read into vars (none: one record is read and discarded). Values
// may span records; a null value leaves its variable unchanged and a slash
// ends the read. Returns how many variables received a value. Malformed
// input or the end of the data ends the run.
int read_list(Channel& from, std::span<float> vars, const Where& where = Where::current());

// The same with every value taken whole and read by read_number; the
// reference for read_list, which reads the plain decimals that fill data and
// work files in one pass over their bytes.
int read_list_plain(Channel& from, std::span<float> vars, const Where& where = Where::current());

// What a read of one row found (read_row).
struct RowRead {
    enum class Failure : unsigned char {
        none,
        bad_real,         // a value that breaks the number syntax
        no_digits,        // a mantissa without a digit
        zero_repeat,      // a repeat count of 0
        repeat_overflow,  // a repeat count above 200000000
        short_row,        // the record (or the data) ends before every field is taken
    };
    Failure failure = Failure::none;
    bool blank = false;      // the record holds nothing but blanks, commas and semicolons
    int nulls = 0;           // fields left null
    // Of a failure: the value at fault, counted as the free-form messages
    // count values (for a short row, the first field that is missing); the
    // field it starts in, 1 plus the commas and semicolons before it in the
    // record; and its text as read, valid until the next read.
    std::int64_t item = 0;
    int field = 0;
    std::string_view text{};
};

// Reads one row free-form into vars, bound to its record: the row is exactly
// one record, and a line end before every variable has its value is a short
// row (an empty field at the end of the record, after a comma, is a null
// field of the row). Values, separators, repeat counts and slashes are read
// as read_list reads them. nulls[k] (nulls as long as vars) is set for each
// variable that a null value leaves unchanged; a slash leaves the variables
// after it unchanged without setting theirs. A failure does not end the run:
// it is told in the result, with the rest of the record skipped, so that the
// caller can say where it lies before it ends the run by fail_row.
RowRead read_row(Channel& from, std::span<float> vars, std::span<bool> nulls,
                 const Where& where = Where::current());
// The same by the general route, as read_list_plain reads; its reference.
RowRead read_row_plain(Channel& from, std::span<float> vars, std::span<bool> nulls,
                       const Where& where = Where::current());

// The run-time error ending for a failed row, with the message that
// read_list gives for the same failure ("End of file" for a short row).
[[noreturn]] void fail_row(const RowRead& read, const Channel& from,
                           const Where& where = Where::current());
// That message.
std::string row_failure_message(const RowRead& read);

// Reads the next record as read_character does and tells whether it holds
// anything but blanks (blanks, tabs, carriage returns), commas and
// semicolons; false at the end of the file.
bool read_record_holding(Channel& from, bool& holds, const Where& where = Where::current());

}  // namespace records
