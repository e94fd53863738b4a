// Formatted and free-form records: how values become the bytes of a record
// and how the bytes of a record become values.
#pragma once

#include <initializer_list>
#include <span>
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

}  // namespace records
