#include "records/records.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "records/ending.hpp"
#include "records/render.hpp"
#include "memory_input.hpp"
#include "scratch_dir.hpp"

namespace {

using namespace records;
using testing_support::Ending;
using testing_support::MemoryInput;
using testing_support::run_in_child;
using testing_support::ScratchDir;

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Writes records into a fresh file and gives back its bytes.
template <typename Body>
std::string written(Body body) {
    ScratchDir dir;
    File file;
    file.open(dir.file("out.txt"));
    body(file);
    file.close();
    return dir.read("out.txt");
}

TEST(FormattedWriting, IntegerAndTextFields) {
    const struct {
        Field field;
        Item item;
        const char* bytes;
    } cases[] = {
        {fields::integer(4), 7, "   7"},
        {fields::integer(4), -12, " -12"},
        {fields::integer(4), 12345, "****"},
        {fields::integer(4), 0, "   0"},
        {fields::integer(4), -999, "-999"},
        {fields::integer(4), -1000, "****"},
        {fields::text(8), "Cu", "      Cu"},
        {fields::text(3), "abcdef", "abc"},
        {fields::text(2), "ab", "ab"},
        {fields::text(), "a whole text", "a whole text"},
        {fields::character(), "x", "x"},
    };
    for (const auto& c : cases) {
        const Field layout[] = {c.field};
        const Item items[] = {c.item};
        EXPECT_EQ(written([&](File& f) { write_formatted(f, layout, items); }),
                  std::string(c.bytes) + "\r\n");
    }
}

TEST(FormattedWriting, ItemsLeftOverAndLiteralsAfterTheLastItem) {
    std::vector<Field> twenty(20, fields::character());
    std::vector<Item> letters;
    const std::string abc = "abcdefghijklmnopqrstuvw";
    for (std::size_t i = 0; i < 23; ++i) letters.emplace_back(std::string_view(abc).substr(i, 1));
    // Twenty single characters given 23 items: records of 20 and of 3.
    EXPECT_EQ(written([&](File& f) { write_formatted(f, twenty, letters); }),
              abc.substr(0, 20) + "\r\n" + abc.substr(20) + "\r\n");

    // Nineteen then twenty single characters given 3 + 20 items: one record.
    std::vector<Field> thirty_nine(39, fields::character());
    EXPECT_EQ(written([&](File& f) { write_formatted(f, thirty_nine, letters); }), abc + "\r\n");

    // The literal after the last item is written; the one after the next
    // value field is not.
    EXPECT_EQ(written([](File& f) {
                  write_formatted(f, {fields::literal("site:  "), fields::integer(4),
                                      fields::literal("   end"), fields::integer(4),
                                      fields::literal("never")},
                                  {2});
              }),
              "site:     2   end\r\n");
}

TEST(FreeFormWriting, BlanksSeparatorsAndEmptyRecords) {
    EXPECT_EQ(written([](File& f) { write_list(f, {"           "}); }), std::string(12, ' ') + "\r\n");
    EXPECT_EQ(written([](File& f) { write_list(f, {}); }), "\r\n");
    EXPECT_EQ(written([](File& f) { write_list(f, {"a", "\"b\""}); }), " a \"b\"\r\n");
    const std::string four = written([](File& f) { write_list(f, {1.0f, -1.5f, 0.05f, nan_value}); });
    EXPECT_EQ(four,
              "   1.00000000      -1.50000000       5.00000007E-02              NaN\r\n");
    EXPECT_EQ(four.size(), 68u + 2u);

    // A record longer than the whole output buffer of a file (1 MiB).
    const std::string long_text(1500000, 'x');
    EXPECT_EQ(written([&](File& f) { write_list(f, {1.5f, std::string_view(long_text), -0.05f}); }),
              "   1.50000000     " + long_text + "  -5.00000007E-02\r\n");
}

// Reads the given file content: first read_list into n variables that start
// at -7, then the next record as text, to show where the read stopped.
struct ListOutcome {
    std::vector<float> values;
    int assigned;
    std::string next_record;
};

ListOutcome read_from(const std::string& content, std::size_t n) {
    ScratchDir dir;
    dir.write("in.txt", content);
    File file;
    file.open(dir.file("in.txt"));
    ListOutcome outcome{std::vector<float>(n, -7.0f), 0, {}};
    outcome.assigned = read_list(file, outcome.values);
    char next[12];
    if (file.peek(Where::current()) == Channel::end_of_data) {
        outcome.next_record = "<end>";
    } else {
        read_text(file, next);
        outcome.next_record.assign(next, sizeof next);
        while (!outcome.next_record.empty() && outcome.next_record.back() == ' ')
            outcome.next_record.pop_back();
    }
    file.close();
    return outcome;
}

TEST(FreeFormReading, SeparatorsNullsSlashesRepeatsAndRecordEnds) {
    const float u = -7.0f;  // unchanged
    const struct {
        const char* content;
        std::vector<float> expected;
        int assigned;
        const char* next;
    } cases[] = {
        {"1.5,,3\nnext", {1.5f, u, 3}, 2, "next"},
        {"3*2.5\nnext", {2.5f, 2.5f, 2.5f}, 3, "next"},
        {"2*\nnext", {u, u}, 0, "next"},
        {"2*,4\nnext", {u, u, 4}, 1, "next"},
        {"4,5/\nnext", {4, 5, u}, 2, "next"},
        {"4 5 / 6\nnext", {4, 5, u}, 2, "next"},
        {"1,2\n3,4\nnext", {1, 2, 3}, 3, "next"},
        {"2 95\nnext", {2}, 1, "next"},
        {"1.5D2;1.5e+2 1.5+2\t150", {150, 150, 150, 150}, 4, "<end>"},
        {"2,5", {2, 5}, 2, "<end>"},
        {"1.96\n", {1.96f}, 1, "<end>"},
        {"1,96\nnext", {1}, 1, "next"},
        {",7\nnext", {u, 7}, 1, "next"},
        {"  ;  7", {u, 7}, 1, "<end>"},
        {"\n\n  \r\n7\nnext", {7}, 1, "next"},
        {"1\n,2", {1, 2}, 2, "<end>"},
        {"1,\n,2", {1, u, 2}, 2, "<end>"},
        {"\n,7", {7}, 1, "<end>"},
        // A comma after a null comma is null again, line ends between them
        // or not; after a value it separates.
        {",\n,7\nnext", {u, u, 7}, 1, "next"},
        {" ; \n\n\t;7 8", {u, u, 7}, 1, "<end>"},
        {",,\n,7", {u, u, u, 7}, 1, "<end>"},
        {"1 ,\n, 2", {1, u, 2}, 2, "<end>"},
        {"1\n\n,2", {1, 2}, 2, "<end>"},
        {"2*\n,7", {u, u, 7}, 1, "<end>"},
        {"1\r\n2\r\nnext", {1, 2}, 2, "next"},
        {"1,2,3,4,5", {1, 2}, 2, "<end>"},
        {"2*1 9", {1, 1, 9}, 3, "<end>"},
        {"5*1 9\nnext", {1, 1, 1}, 3, "next"},
        {"2.5-3 2+1 -.5 +7. 1e-50 1e50 -1q3", {2.5e-3f, 20, -0.5f, 7, 0, inf, -1000}, 7, "<end>"},
        {"16777217 16777219 0.1 7.00649232162408536e-46 7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625e-46",
         {16777216.0f, 16777220.0f, 0.1f, 0x1p-149f, 0.0f}, 5, "<end>"},
        {"3.40282356779733661637539395458142568448e38 3.4028235677973366e38",
         {inf, 3.4028234663852886e38f}, 2, "<end>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const ListOutcome got = read_from(c.content, c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got.values[i]), std::bit_cast<std::uint32_t>(c.expected[i]))
                << "variable " << i + 1 << " is " << got.values[i];
        EXPECT_EQ(got.assigned, c.assigned);
        EXPECT_EQ(got.next_record, c.next);
    }
}

// Values are read from the channel's buffer where they lie whole in it; one
// that runs across the end of the buffer is gathered first. A line of 2.4 MB
// with 7-byte values and each of the eight offsets puts a value across every
// buffer end that is a multiple of 8 bytes from the start.
TEST(FreeFormReading, ValuesAcrossTheEndOfTheBuffer) {
    constexpr int n = 300000;
    std::string line;
    for (int k = 0; k < n; ++k) line += std::to_string(1000000 + k) + " ";
    ScratchDir dir;
    for (int offset = 0; offset < 8; ++offset) {
        dir.write("in.txt", std::string(offset, ' ') + line + "\n");
        File file;
        file.open(dir.file("in.txt"));
        std::vector<float> values(n);
        EXPECT_EQ(read_list(file, values), n);
        file.close();
        int wrong = 0;
        for (int k = 0; k < n; ++k) wrong += values[k] != static_cast<float>(1000000 + k);
        EXPECT_EQ(wrong, 0) << "offset " << offset;
    }
}

// A number's text of any shape the reading accepts: a sign or none, up to a
// dozen digits before and after the point (leading and trailing zeros, the
// point at either end or missing), now and then an exponent of any form.
std::string random_number(std::mt19937_64& rng) {
    static const char* const signs[] = {"", "", "", "-", "+"};
    std::string text = signs[rng() % 5];
    const auto digits = [&](std::size_t max) {
        std::string d(rng() % (max + 1), '0');
        const bool zeros = rng() % 4 == 0;
        for (char& c : d) c = zeros && rng() % 2 ? '0' : static_cast<char>('0' + rng() % 10);
        return d;
    };
    const std::string integer = digits(rng() % 3 == 0 ? 12 : 4);
    text += integer;
    if (rng() % 5 != 0) {
        text += '.';
        std::string decimals = digits(rng() % 3 == 0 ? 12 : 9);
        if (integer.empty() && decimals.empty()) decimals = "0";
        text += decimals;
    } else if (integer.empty()) {
        text += static_cast<char>('0' + rng() % 10);
    }
    if (rng() % 20 == 0) {
        static const char* const letters[] = {"E", "e", "D", "d", "Q", "q", ""};
        const std::string letter = letters[rng() % 7];
        text += letter;
        if (letter.empty() || rng() % 2) text += rng() % 2 ? '-' : '+';
        text += std::string(rng() % 3 == 0 ? rng() % 4 : 0, '0') + std::to_string(rng() % 60);
    }
    return text;
}

// Records of random values and separators: numbers of every shape, repeat
// counts, null values, words, blanks, tabs, carriage returns, line ends,
// slashes; then the texts at the edges of the fast route; then records that
// end every read, so that no read meets the end of the data.
std::string random_list_records(std::mt19937_64& rng, int values) {
    static const char* const separators[] = {" ",  " ",   "  ",     "    ", "\t", ",",    ", ",
                                             " ,", ";",   "\r",     "\n",   "\r\n", "    \r\n", ",\n",
                                             ",,", " \n ", "  /\n", "/"};
    static const char* const words[] = {"inf", "-Infinity", "NaN", "nan(7a)", "+INF"};
    std::string text;
    for (int i = 0; i < values; ++i) {
        const auto kind = rng() % 100;
        if (kind < 2) {
            text += std::to_string(1 + rng() % 4) + "*" + random_number(rng);
        } else if (kind < 3) {
            text += std::to_string(1 + rng() % 3) + "*";
        } else if (kind < 4) {
            text += words[rng() % 5];
        } else {
            text += random_number(rng);
        }
        const std::size_t pick = rng() % 40;
        text += separators[pick < std::size(separators) ? pick : 0];
    }
    // Two words hold the fast route's view of a value: up to seven digits,
    // the point, up to eight digits, and the byte after them.
    for (const char* edge :
         {"1234567.12345678", "12345678.1234567", "1234567.123456789", "12345678", "1234567.",
          "0.100000001", "0.1000000012", ".12345678", ".123456789", "99999999.9", "999999999",
          "1000000000", "00000000000000000001", "0.0000000000000000000001", "-0.00000000", "+.5",
          "16777217", "1677721.7", "1.6777217", "0.16777217", "5.00000007E-02", "-1.17549435E-38",
          "9.99999975E-15", "1.00000000E-15", "1e22", "1e23", "2.5E-0007", "2.5E-007"})
        text += std::string(edge) + " ";
    for (int i = 0; i < 20; ++i) text += "/\n";
    return text;
}

// What one read gave: the variables' bits, how many were assigned, the
// floating-point flags raised and the note they give (which also shows the
// denormal-operand flag).
struct ReadOutcome {
    std::vector<std::uint32_t> bits;
    int assigned = 0;
    int flags = 0;
    std::string note;
    bool operator==(const ReadOutcome&) const = default;
};

template <typename Read>
ReadOutcome read_once(Read read, Channel& from, std::size_t n) {
    std::vector<float> vars(n, -7.0f);
    std::fesetenv(FE_DFL_ENV);
    ReadOutcome o;
    o.assigned = read(from, vars, Where::current());
    o.flags = std::fetestexcept(FE_ALL_EXCEPT);
    o.note = floating_point_note();
    std::fesetenv(FE_DFL_ENV);
    for (const float v : vars) o.bits.push_back(std::bit_cast<std::uint32_t>(v));
    return o;
}

// Reading takes the plain decimals in one pass over the buffer and hands
// every other value to the general route; read_list_plain takes them all by
// the general route. Both give the same values, counts, flags and positions
// for records of every kind, through buffers from a few bytes, where values
// meet the buffer's end at every position, to the size of a file's.
TEST(FreeFormReading, FastRouteAgreesWithTheGeneralRoute) {
    std::mt19937_64 rng(20261214);
    const std::string text = random_list_records(rng, 300000);
    for (const std::size_t buffer_size : {std::size_t{1} << 20, std::size_t{16}, std::size_t{23},
                                          std::size_t{64}, std::size_t{301}}) {
        SCOPED_TRACE("buffer of " + std::to_string(buffer_size) + " bytes");
        MemoryInput fast(text, buffer_size), plain(text, buffer_size);
        std::mt19937 counts(7);
        int reads = 0, mismatches = 0;
        while (fast.peek(Where::current()) != Channel::end_of_data) {
            ASSERT_NE(plain.peek(Where::current()), Channel::end_of_data) << "read " << reads;
            const std::size_t n = 1 + counts() % 8;
            const ReadOutcome f = read_once(read_list, fast, n);
            const ReadOutcome g = read_once(read_list_plain, plain, n);
            if (f != g && ++mismatches <= 10) {
                std::size_t i = 0;
                while (i + 1 < n && f.bits[i] == g.bits[i]) ++i;
                ADD_FAILURE() << "read " << reads << " of " << n << " values: assigned " << f.assigned
                              << " against " << g.assigned << ", flags " << f.flags << " against "
                              << g.flags << ", variable " << i + 1 << " bits " << f.bits[i]
                              << " against " << g.bits[i];
            }
            ++reads;
        }
        EXPECT_EQ(plain.peek(Where::current()), Channel::end_of_data);
        EXPECT_EQ(mismatches, 0) << "of " << reads << " reads";
        EXPECT_GT(reads, 20000);
    }
}

// A data row is read bound to its record: a line end before every field is
// taken is a short row, told to the caller with where it lies instead of
// ending the run; an empty field, also one after the last comma of the
// record, is a null field and is flagged; a slash leaves the fields after it
// as they were, unflagged; a row of nothing but separators is blank.
TEST(RowReading, BoundToItsRecordWithNullFieldsFlaggedAndFailuresTold) {
    const float u = -7.0f;  // unchanged
    using F = RowRead::Failure;
    const struct {
        const char* content;
        std::vector<float> expected;
        std::vector<int> nulls;  // the flagged fields
        F failure;
        std::int64_t item;
        int field;
        const char* text;
        bool blank;
        const char* next;
    } cases[] = {
        {"1,2,3\nnext", {1, 2, 3}, {}, F::none, 0, 0, "", false, "next"},
        {"1,,3\nnext", {1, u, 3}, {1}, F::none, 0, 0, "", false, "next"},
        {"1.5,2,\nnext", {1.5f, 2, u}, {2}, F::none, 0, 0, "", false, "next"},
        {"1.5,2,", {1.5f, 2, u}, {2}, F::none, 0, 0, "", false, "<end>"},
        {",7;\t;9\r\nnext", {u, 7, u, 9}, {0, 2}, F::none, 0, 0, "", false, "next"},
        {"2*,7\nnext", {u, u, 7}, {0, 1}, F::none, 0, 0, "", false, "next"},
        {"3*2.5\nnext", {2.5f, 2.5f, 2.5f}, {}, F::none, 0, 0, "", false, "next"},
        {"5/ 6,7\nnext", {5, u, u}, {}, F::none, 0, 0, "", false, "next"},
        {"/\nnext", {u, u}, {}, F::none, 0, 0, "", false, "next"},
        {"1,2,3,4\nnext", {1, 2}, {}, F::none, 0, 0, "", false, "next"},
        // Short rows end at their own line end.
        {"1,2\nnext", {1, 2, u}, {}, F::short_row, 3, 0, "", false, "next"},
        {"1,2,\nnext", {1, 2, u, u}, {2}, F::short_row, 4, 0, "", false, "next"},
        {"1 2", {1, 2, u}, {}, F::short_row, 3, 0, "", false, "<end>"},
        {"", {u}, {}, F::short_row, 1, 0, "", false, "<end>"},
        // Rows of nothing but separators and blanks.
        {"\nnext", {u, u}, {}, F::short_row, 1, 0, "", true, "next"},
        {" ; ,\r\nnext", {u, u, u}, {0, 1, 2}, F::none, 0, 0, "", true, "next"},
        {",,,,,\nnext", {u, u}, {0, 1}, F::none, 0, 0, "", true, "next"},
        {",,,5\nnext", {u, u}, {0, 1}, F::none, 0, 0, "", false, "next"},
        {",,,/\nnext", {u, u}, {0, 1}, F::none, 0, 0, "", false, "next"},
        // Failures: the value counted as the messages count it, the field
        // it starts in, its text; the rest of the record skipped.
        {"1,x,3\nnext", {1, u, u}, {}, F::bad_real, 2, 2, "x", false, "next"},
        {"1 2,<0.5\nnext", {1, 2, u}, {}, F::bad_real, 3, 2, "<0.5", false, "next"},
        {"2*1,,n.d.,4\nnext", {1, 1, u, u, u}, {2}, F::bad_real, 4, 3, "n.d.", false, "next"},
        {"1,#N/A,3\nnext", {1, u, u}, {}, F::bad_real, 2, 2, "#N", false, "next"},
        {"1,2*x\nnext", {1, u, u}, {}, F::bad_real, 2, 2, "2*x", false, "next"},
        {"1;.;3\nnext", {1, u, u}, {}, F::no_digits, 2, 2, ".", false, "next"},
        {"0*5,1\nnext", {u, u}, {}, F::zero_repeat, 1, 1, "0*5", false, "next"},
        {"1,200000001*5\nnext", {1, u}, {}, F::repeat_overflow, 2, 2, "200000001*5", false, "next"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        for (const bool plain : {false, true}) {
            ScratchDir dir;
            dir.write("in.txt", c.content);
            File file;
            file.open(dir.file("in.txt"));
            std::vector<float> values(c.expected.size(), u);
            std::unique_ptr<bool[]> nulls(new bool[values.size()]());
            const std::span<bool> flags(nulls.get(), values.size());
            const RowRead read = plain ? read_row_plain(file, values, flags) : read_row(file, values, flags);
            for (std::size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i]), std::bit_cast<std::uint32_t>(c.expected[i]))
                    << "variable " << i + 1 << " is " << values[i];
            std::vector<int> flagged;
            for (std::size_t i = 0; i < values.size(); ++i)
                if (nulls[i]) flagged.push_back(static_cast<int>(i));
            EXPECT_EQ(flagged, c.nulls);
            EXPECT_EQ(read.nulls, static_cast<int>(c.nulls.size()));
            EXPECT_EQ(read.failure, c.failure);
            EXPECT_EQ(read.blank, c.blank);
            if (c.failure != F::none) {
                EXPECT_EQ(read.item, c.item);
                EXPECT_EQ(read.text, c.text);
                if (c.failure != F::short_row) {
                    EXPECT_EQ(read.field, c.field);
                }
            }
            std::string next = "<end>";
            if (file.peek(Where::current()) != Channel::end_of_data) {
                char text[12];
                read_text(file, text);
                next = std::string(without_trailing_blanks({text, sizeof text}));
            }
            EXPECT_EQ(next, c.next);
            file.close();
        }
    }
}

// A failed row ends the run with the message that read_list gives for the
// same failure: a short row with "End of file".
TEST(RowReading, AFailedRowEndsTheRunWithTheFreeFormMessage) {
    const struct {
        const char* content;
        std::size_t n;
        const char* message;
    } cases[] = {
        {"1,x", 2, "Bad real number in item 2 of list input"},
        {"1,,.", 3, "Error during floating point read"},
        {"0*1", 1, "Zero repeat count in item 1 of list input"},
        {"1,2\n3", 3, "End of file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const Ending ending = run_in_child([&] {
            MemoryInput input(c.content, 64);
            std::vector<float> values(c.n);
            std::unique_ptr<bool[]> nulls(new bool[c.n]());
            const RowRead read = read_row(input, values, std::span<bool>(nulls.get(), c.n));
            fail_row(read, input);
        });
        EXPECT_EQ(ending.status, 2);
        EXPECT_NE(ending.errors.find(std::string("\r\nRun-time error: ") + c.message + "\r\n"), std::string::npos)
            << ending.errors;
    }
}

// Rows of nothing but blanks, commas and semicolons, empty ones included,
// are told apart from rows that hold anything else, record by record as the
// single-character read takes them.
TEST(RowReading, RecordsOfNothingButSeparatorsAreToldApart) {
    MemoryInput input("1,2\n\n , ;\t\r\n,,5\n/\n\r\n;;,\n\r\n;x", 5);
    std::vector<bool> holds;
    for (bool h; read_record_holding(input, h);) holds.push_back(h);
    EXPECT_EQ(holds, (std::vector<bool>{true, false, false, true, true, false, false, false, true}));
}

// The bound read by the fast route agrees with the general route on
// records of every kind, short rows and failures included, through buffers
// of every size.
TEST(RowReading, FastRouteAgreesWithTheGeneralRoute) {
    std::mt19937_64 rng(1812);
    std::string text = random_list_records(rng, 100000);
    for (const char* failing : {"x,1\n", "1,,#N/A\n", ".\n", "0*1\n", ",,,\n", "\n", "1,\n"}) text += failing;
    for (const std::size_t buffer_size : {std::size_t{1} << 20, std::size_t{16}, std::size_t{23}, std::size_t{301}}) {
        SCOPED_TRACE("buffer of " + std::to_string(buffer_size) + " bytes");
        MemoryInput fast(text, buffer_size), plain(text, buffer_size);
        std::mt19937 counts(11);
        int reads = 0, mismatches = 0;
        while (fast.peek(Where::current()) != Channel::end_of_data) {
            const std::size_t n = 1 + counts() % 8;
            std::vector<float> f(n, -7.0f), g(n, -7.0f);
            bool fn[8] = {}, gn[8] = {};
            const RowRead a = read_row(fast, f, std::span<bool>(fn, n));
            const std::string a_text(a.text);
            const RowRead b = read_row_plain(plain, g, std::span<bool>(gn, n));
            const bool same = std::memcmp(f.data(), g.data(), n * sizeof(float)) == 0 &&
                              std::equal(fn, fn + n, gn) && a.failure == b.failure && a.blank == b.blank &&
                              a.nulls == b.nulls && a.item == b.item && a.field == b.field && a_text == b.text;
            if (!same && ++mismatches <= 10) ADD_FAILURE() << "read " << reads << " of " << n << " values";
            ++reads;
        }
        EXPECT_EQ(plain.peek(Where::current()), Channel::end_of_data);
        EXPECT_EQ(mismatches, 0) << "of " << reads << " reads";
    }
}

TEST(FreeFormReading, InfinitiesAndNotANumber) {
    const ListOutcome got = read_from("-inf Infinity nan NaN(q1) +INF -Infinity", 6);
    EXPECT_EQ(got.values[0], -inf);
    EXPECT_EQ(got.values[1], inf);
    EXPECT_TRUE(std::isnan(got.values[2]));
    EXPECT_TRUE(std::isnan(got.values[3]));
    EXPECT_EQ(got.values[4], inf);
    EXPECT_EQ(got.values[5], -inf);
}

TEST(FreeFormReading, MalformedValuesEndTheRun) {
    const struct {
        const char* content;
        std::size_t n;
        const char* message;
    } cases[] = {
        {"A1", 1, "Bad real number in item 1 of list input"},
        {"1,2,\"Cu\"", 3, "Bad real number in item 3 of list input"},
        {"1,,3x", 3, "Bad real number in item 3 of list input"},
        {",\n,x,1", 3, "Bad real number in item 3 of list input"},
        {",,2*4,x", 5, "Bad real number in item 5 of list input"},
        {"1.2.3", 1, "Bad real number in item 1 of list input"},
        {"1.5e", 1, "Bad real number in item 1 of list input"},
        {"1.5E-", 1, "Bad real number in item 1 of list input"},
        {"1.5E-02x", 1, "Bad real number in item 1 of list input"},
        {"+", 1, "Bad real number in item 1 of list input"},
        {"2*1 +3*1", 3, "Bad real number in item 3 of list input"},
        {".", 1, "Error during floating point read"},
        {"-.", 1, "Error during floating point read"},
        {"1 0*5", 2, "Zero repeat count in item 2 of list input"},
        {"200000001*5", 1, "Repeat count overflow in item 1 of list input"},
        {"1,2", 3, "End of file"},
        {"", 1, "End of file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const Ending ending = run_in_child([&] { read_from(c.content, c.n); });
        EXPECT_EQ(ending.status, 2);
        EXPECT_NE(ending.errors.find(std::string("\r\nRun-time error: ") + c.message + "\r\n"),
                  std::string::npos)
            << ending.errors;
    }
    // 200000000 copies are allowed; those past the last variable are dropped.
    EXPECT_EQ(read_from("200000000*5", 2).values, (std::vector<float>{5, 5}));
}

std::vector<std::string> formatted_records(const std::string& content, std::size_t width) {
    ScratchDir dir;
    dir.write("in.txt", content);
    File file;
    file.open(dir.file("in.txt"));
    std::vector<std::string> records;
    std::vector<char> buffer(width);
    while (file.peek(Where::current()) != Channel::end_of_data) {
        read_text(file, buffer);
        records.emplace_back(buffer.begin(), buffer.end());
    }
    file.close();
    return records;
}

TEST(FormattedReading, RecordsShorterOrLongerThanTheLayoutAndLineEnds) {
    using R = std::vector<std::string>;
    EXPECT_EQ(formatted_records("ab\ncdefgh\n\nij", 4), (R{"ab  ", "cdef", "    ", "ij  "}));
    EXPECT_EQ(formatted_records("ab\r\ncd\r\n", 3), (R{"ab ", "cd "}));
    // A file ending with an empty line has one record more.
    EXPECT_EQ(formatted_records("ab\n\n", 2), (R{"ab", "  "}));
    // A lone carriage return ends the characters of a record and the next
    // record starts right after it; in a skipped part it is ordinary.
    EXPECT_EQ(formatted_records("ab\rcd\n", 4), (R{"ab  ", "cd  "}));
    EXPECT_EQ(formatted_records("abc\rde\nfg\n", 2), (R{"ab", "fg"}));
    const std::string fifty(50, 'x');
    const R long_layout = formatted_records(fifty + "\n", 10501);
    ASSERT_EQ(long_layout.size(), 1u);
    EXPECT_EQ(long_layout[0], fifty + std::string(10451, ' '));
}

TEST(FormattedReading, SingleCharacterReadsCountRecordsAndReportTheEnd) {
    ScratchDir dir;
    const struct {
        const char* content;
        int records;
    } cases[] = {{"", 0}, {"a\nb\n", 2}, {"a\nb", 2}, {"a\nb\n\n", 3}, {"a\rb\rc\r", 1}, {"\n\n\n\n", 4}};
    for (const auto& c : cases) {
        dir.write("rows.txt", c.content);
        File file;
        file.open(dir.file("rows.txt"));
        int count = 0;
        char ch;
        while (read_character(file, ch)) ++count;
        file.close();
        EXPECT_EQ(count, c.records) << c.content;
    }
}

TEST(Files, OpeningCreatesCutsAndKeeps) {
    ScratchDir dir;
    File file;
    // A missing file is created empty; reading it meets the end at once.
    file.open(dir.file("new.txt") + "   ");
    EXPECT_EQ(file.name(), dir.file("new.txt"));
    EXPECT_EQ(file.peek(Where::current()), Channel::end_of_data);
    file.close();
    EXPECT_TRUE(dir.exists("new.txt"));

    // The first record written cuts the older, longer content.
    dir.write("old.txt", "a long former content\r\nsecond line\r\n");
    file.open(dir.file("old.txt"));
    write_line(file, "new");
    write_line(file, "more");
    file.close();
    EXPECT_EQ(dir.read("old.txt"), "new\r\nmore\r\n");

    // Opened, read, never written: kept as it was.
    file.open(dir.file("old.txt"));
    char first[3];
    read_text(file, first);
    file.close();
    EXPECT_EQ(dir.read("old.txt"), "new\r\nmore\r\n");

    // Rewinding reads the first record again.
    file.open(dir.file("old.txt"));
    read_text(file, first);
    file.rewind();
    char again[3];
    read_text(file, again);
    EXPECT_EQ(std::string(again, 3), "new");
    file.close();

    // Leading blanks are part of the name.
    file.open(" lead.txt", Where::current());
    file.close();
    EXPECT_TRUE(std::filesystem::exists(" lead.txt"));
    std::filesystem::remove(" lead.txt");
}

TEST(Files, AFileThatCannotBeOpenedEndsTheRun) {
    ScratchDir dir;
    const Ending missing_folder = run_in_child([&] {
        File file;
        file.open(dir.file("no-such-folder/x.txt"));
    });
    EXPECT_EQ(missing_folder.status, 2);
    EXPECT_NE(missing_folder.errors.find("Run-time error: Cannot open file '" +
                                         dir.file("no-such-folder/x.txt") +
                                         "': No such file or directory\r\n"),
              std::string::npos);
    // The same file twice at a time: refused before anything is written.
    dir.write("data.txt", "the data\n");
    const Ending twice = run_in_child([&] {
        File data, work;
        data.open(dir.file("data.txt"));
        work.open(dir.file("./data.txt"));
        write_line(work, "never written");
    });
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.errors.find("Run-time error: Cannot open file '" + dir.file("./data.txt") +
                                "': File is already open\r\n"),
              std::string::npos)
        << twice.errors;
    EXPECT_EQ(dir.read("data.txt"), "the data\n");

    const Ending empty_name = run_in_child([] {
        File file;
        file.open("   ");
    });
    EXPECT_EQ(empty_name.status, 2);
    EXPECT_NE(empty_name.errors.find("Cannot open file '': No such file or directory"),
              std::string::npos);
}

TEST(Endings, ErrorEndingWritesItsLinesAndKeepsWhatWasWritten) {
    ScratchDir dir;
    dir.write("data.txt", "1 2 A1\n");
    const Ending ending = run_in_child([&] {
        File out;
        out.open(dir.file("kept.txt"));
        write_line(out, "written before the failure");
        File in;
        in.open(dir.file("data.txt"));
        float v[3];
        read_list(in, v);
    });
    EXPECT_EQ(ending.status, 2);
    const std::string expected = "\r\nAt line " + std::to_string(__LINE__ - 3) +
                                 " of tests/records/records_test.cpp, reading file '" +
                                 dir.file("data.txt") +
                                 "'\r\nRun-time error: Bad real number in item 3 of list input\r\n"
                                 "\r\nError termination. \r\n";
    EXPECT_EQ(ending.errors, expected);
    EXPECT_EQ(dir.read("kept.txt"), "written before the failure\r\n");

    const Ending console = run_in_child([] {
        float v[1];
        read_list(console_in(), v);
    });
    EXPECT_EQ(console.status, 2);
    EXPECT_NE(console.errors.find(", reading the standard input\r\nRun-time error: End of file\r\n"),
              std::string::npos)
        << console.errors;
}

TEST(Endings, AWriteTheSystemRefusesEndsTheRun) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const Ending ending = run_in_child([] {
        File full;
        full.open("/dev/full");
        write_line(full, "a record that finds no room");
        full.close();
    });
    EXPECT_EQ(ending.status, 2);
    EXPECT_NE(ending.errors.find(", writing file '/dev/full'\r\nRun-time error: No space left on device\r\n"),
              std::string::npos)
        << ending.errors;
}

TEST(Endings, OrderlyStopNotesRaisedFlags) {
    const Ending quiet = run_in_child([] {
        std::feclearexcept(FE_ALL_EXCEPT);
        orderly_stop();
    });
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.errors, "");

    const Ending flagged = run_in_child([] {
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile long double zero = 0.0L, one = 1.0L;
        volatile long double a = one / zero;
        volatile long double b = zero / zero;
        (void)a;
        (void)b;
        orderly_stop();
    });
    EXPECT_EQ(flagged.status, 0);
    EXPECT_EQ(flagged.errors,
              "Note: The following floating-point exceptions are signalling: IEEE_INVALID_FLAG "
              "IEEE_DIVIDE_BY_ZERO\r\n");
}

// The flags a read raises are those of converting its decimal text to a
// float by the IEEE rules, with tininess decided after rounding: nothing
// for an exact value, inexact for a rounded one, overflow for an infinity,
// underflow for a rounded value below the normal range.
TEST(FreeFormReading, RaisesTheFlagsOfTheConversion) {
    // 2^-126 - 2^-151 exactly: from here up a value rounds to 2^-126 at 24
    // bits, so it is not tiny; just below it, it still rounds to 2^-126 in
    // the float format, but is tiny.
    char bound[160];
    *std::to_chars(bound, bound + sizeof bound, 0x1.ffffffp-127, std::chars_format::scientific, 120).ptr = 0;
    std::string tiny_bound = bound;
    const std::size_t e = tiny_bound.find('e');
    const std::size_t last = tiny_bound.find_last_not_of('0', e - 1);
    tiny_bound.erase(last + 1, e - last - 1);
    std::string below_bound = tiny_bound;
    --below_bound[last];
    ASSERT_EQ(below_bound[last], '4');

    constexpr int none = 0, inexact = FE_INEXACT, over = FE_OVERFLOW | FE_INEXACT,
                  under = FE_UNDERFLOW | FE_INEXACT;
    const std::string overflow_note =
        "Note: The following floating-point exceptions are signalling: IEEE_OVERFLOW_FLAG\r\n";
    const std::string underflow_note =
        "Note: The following floating-point exceptions are signalling: IEEE_UNDERFLOW_FLAG\r\n";
    const struct {
        std::string text;
        std::uint32_t bits;
        int flags;
    } cases[] = {
        {"1e39", 0x7F800000, over},
        {"-1e39", 0xFF800000, over},
        {"3.40282356779733661637539395458142568448e38", 0x7F800000, over},  // ties up to 2^128
        {"3.4028235677973366e38", 0x7F7FFFFF, inexact},
        {"340282346638528859811704183484516925440", 0x7F7FFFFF, none},
        {"1e-40", 0x000116C2, under},
        {"-1e-40", 0x800116C2, under},
        {"1e-50", 0x00000000, under},
        {"-1e-50", 0x80000000, under},
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625e-46",
         0x00000000, under},  // half of the smallest subnormal: ties to zero
        {"1.40129846432481707092372958328991613128026194187651577175706828388979108268586060148663818836212158203125e-45",
         0x00000001, none},  // the smallest subnormal, exactly
        {"1.175494210692441075487029444849287348827052428745893333857174530571588870475618904265502351336181163787841796875e-38",
         0x007FFFFF, none},  // the largest subnormal, exactly
        {"1.1754943508222875079687365372222456778186655567720875215087517062784172594547271728515625e-38",
         0x00800000, none},  // 2^-126, exactly
        {tiny_bound, 0x00800000, inexact},
        {below_bound, 0x00800000, under},
        {"0.5", 0x3F000000, none},
        {"0", 0x00000000, none},
        {"-0.0e7", 0x80000000, none},
        {"0.1", 0x3DCCCCCD, inexact},
        {"123456789012", 0x51E5F4C9, inexact},
        {"16777216", 0x4B800000, none},
        {"-inf", 0xFF800000, none},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dir.write("in.txt", c.text);
        float got = -7.0f;
        int flags = -1;
        const Ending ending = run_in_child([&] {
            File file;
            file.open(dir.file("in.txt"));
            // Every flag cleared, the denormal one too (the default
            // environment), and those of both units (MinGW's default
            // environment leaves the SSE flags as they were).
            std::fesetenv(FE_DFL_ENV);
            std::feclearexcept(FE_ALL_EXCEPT);
            read_list(file, std::span<float>(&got, 1));
            flags = std::fetestexcept(FE_ALL_EXCEPT);
            orderly_stop();
        });
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got), c.bits);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(ending.status, 0);
        EXPECT_EQ(ending.errors, c.flags == over    ? overflow_note
                                 : c.flags == under ? underflow_note
                                                    : "");
    }
}

// Every float written as a free-form item reads back as the same bits.
TEST(RoundTrip, FreeFormItemsReadBackExactly) {
    std::vector<float> values = {0.0f, -0.0f, inf, -inf, 0x1p-149f, -0x1p-149f, 0x1.fffffcp-127f,
                                 0x1p-126f, 3.4028235e38f, -3.4028235e38f, 0.1f, 0.099999994f,
                                 999999936.0f, 1e9f, 0.05f};
    std::mt19937 rng(20261213);
    for (int e = 0; e < 255; ++e) {
        for (int k = 0; k < 40; ++k) {
            const std::uint32_t mantissa = rng() & 0x7FFFFFu;
            const std::uint32_t bits = (static_cast<std::uint32_t>(e) << 23) | mantissa | (k % 2 ? 0x80000000u : 0);
            values.push_back(std::bit_cast<float>(bits));
        }
    }
    for (int k = 0; k < 100000; ++k) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (!std::isnan(f)) values.push_back(f);
    }
    // Near decimal ties: values at and next to k + 0.5 at the ninth digit.
    for (int k = 0; k < 2000; ++k) {
        const float t = static_cast<float>(k) * 0.5f + 100000000.0f;
        values.push_back(t);
        values.push_back(std::nextafter(t, inf));
        values.push_back(std::nextafter(t, 0.0f));
    }

    ScratchDir dir;
    File file;
    file.open(dir.file("items.txt"));
    for (std::size_t i = 0; i < values.size(); i += 4) {
        std::vector<Item> items;
        for (std::size_t k = i; k < std::min(values.size(), i + 4); ++k) items.emplace_back(values[k]);
        write_list(file, items);
    }
    write_list(file, {nan_value});
    file.rewind();
    std::vector<float> back(values.size());
    for (std::size_t i = 0; i < values.size(); i += 4)
        read_list(file, std::span<float>(back).subspan(i, std::min<std::size_t>(4, values.size() - i)));
    float nan_back = 0;
    read_list(file, std::span<float>(&nan_back, 1));
    file.close();
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back[i]), std::bit_cast<std::uint32_t>(values[i]))
            << "value " << values[i];
    EXPECT_TRUE(std::isnan(nan_back));
}

}  // namespace
