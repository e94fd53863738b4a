// The layers under the reading of a data file's form: UTF-16 turned into
// UTF-8 and a final Ctrl-Z left out (encoding.hpp), and quoted fields made
// the semicolon file they stand for (fields.hpp); each the same through
// the file's bytes coming in pieces of any size and reads of any size.
#include "intake/encoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intake/fields.hpp"
#include "records/memory_input.hpp"

namespace {

using testing_support::MemorySource;

// Drains the layer through a buffer of n bytes, gathering what each read hands over until a read
// returns 0. A negative return is recorded as a failure and ends the draining, so the text
// gathered so far is still compared.
template <class Layer>
std::string read_through(Layer& layer, MemorySource& source, std::size_t n) {
    std::string out;
    std::vector<char> buffer(n);
    for (long got; (got = layer.read(source, buffer.data(), n)) != 0;) {
        if (got < 0) {
            ADD_FAILURE() << "read failed";
            break;
        }
        out.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return out;
}

// Checks one layer against all 25 pairings of piece size and read size. Pieces of 1 split every
// UTF-16 unit, multi-byte character and CRLF across calls, while 4096 and 65536 take the whole
// input at once.
template <class Layer>
void expect_layer(Layer& layer, const std::string& input, const std::string& expected) {
    for (const std::size_t piece : {1, 2, 3, 7, 4096}) {
        for (const std::size_t n : {1, 2, 3, 5, 65536}) {
            SCOPED_TRACE(testing::Message() << "pieces of " << piece << ", reads of " << n);
            MemorySource source(input, piece);
            // The same layer object serves every pairing, so it is restarted before each one.
            // ASSERT_EQ leaves this helper at the first mismatch, and the scoped trace names the
            // pairing that failed.
            layer.restart();
            ASSERT_EQ(read_through(layer, source, n), expected);
        }
    }
}

// Writes each UTF-16 code unit low byte first: Θ, U+0398, gives 0x98 then 0x03. A surrogate pair
// stays two units, written in turn.
std::string le(std::u16string_view text) {
    std::string out;
    for (const char16_t u : text) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

// Writes the high byte first, so the same Θ gives 0x03 then 0x98.
std::string be(std::u16string_view text) {
    std::string out;
    for (const char16_t u : text) {
        out += static_cast<char>(u >> 8);
        out += static_cast<char>(u & 0xFF);
    }
    return out;
}

TEST(Decoding, Utf16BecomesUtf8AndAFinalCtrlZIsLeftOut) {
    const struct {
        const char* what;
        intake::Encoding encoding;
        // In the lone-surrogate case, 0xD800 with no low surrogate after it, 0xDC00 with no high
        // one before it, and the single trailing byte 'c' with no partner each become U+FFFD,
        // while a and b pass through.
        std::string input, expected;
    } cases[] = {
        {"bytes as they stand", intake::Encoding::bytes, "Cu,Site,\r\n1,1\r\n", "Cu,Site,\r\n1,1\r\n"},
        {"a final Ctrl-Z", intake::Encoding::bytes, "Cu,Site,\r\n1,1\r\n\x1A", "Cu,Site,\r\n1,1\r\n"},
        {"a Ctrl-Z that is not the last byte", intake::Encoding::bytes, "a\x1A" "b\x1A\x1A", "a\x1A" "b\x1A"},
        {"a file of a Ctrl-Z alone", intake::Encoding::bytes, "\x1A", ""},
        {"UTF-16LE: its mark the UTF-8 one, Greek, tabs", intake::Encoding::utf16le,
         le(u"\uFEFFΘέση\tCu\r\n1,5\t2\r\n"), "\xEF\xBB\xBFΘέση\tCu\r\n1,5\t2\r\n"},
        {"UTF-16BE", intake::Encoding::utf16be, be(u"\uFEFFNO₃⁻\t1"), "\xEF\xBB\xBFNO₃⁻\t1"},
        {"a surrogate pair", intake::Encoding::utf16le, le(u"a\U0001F600b"), "a\U0001F600b"},
        {"lone surrogates and an odd last byte give U+FFFD", intake::Encoding::utf16le,
         le(u"a") + le(std::u16string(1, char16_t(0xD800))) + le(u"b") + le(std::u16string(1, char16_t(0xDC00))) + "c",
         "a\uFFFDb\uFFFD\uFFFD"},
        {"a high surrogate at the end", intake::Encoding::utf16le, le(u"a") + le(std::u16string(1, char16_t(0xD83D))),
         "a\uFFFD"},
        {"a final Ctrl-Z in UTF-16", intake::Encoding::utf16le, le(u"\uFEFF1\r\n\x1A"), "\xEF\xBB\xBF" "1\r\n"},
    };
    // Each case sets its encoding on a fresh Decoding before every pairing is tried. With bytes,
    // only a Ctrl-Z that is the input's last byte is dropped: in the a, Ctrl-Z, b, Ctrl-Z, Ctrl-Z
    // case the earlier ones stay.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        intake::Decoding decoding;
        decoding.set(c.encoding);
        expect_layer(decoding, c.input, c.expected);
    }
}

// Only the exact leading signatures count. PK followed by a comma is no workbook, an empty start
// is none, the UTF-8 mark leaves the encoding as bytes, and a lone 0xFF gives bytes rather than
// little-endian UTF-16.
TEST(FileStart, WorkbooksAndEncodingsByTheirFirstBytes) {
    EXPECT_EQ(intake::workbook_of(std::string("PK\x03\x04", 4)), intake::Workbook::zip);
    EXPECT_EQ(intake::workbook_of("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"), intake::Workbook::ole2);
    EXPECT_EQ(intake::workbook_of("PK,Site,"), intake::Workbook::none);
    EXPECT_EQ(intake::workbook_of(""), intake::Workbook::none);
    EXPECT_EQ(intake::encoding_of("\xFF\xFE" "C"), intake::Encoding::utf16le);
    EXPECT_EQ(intake::encoding_of("\xFE\xFF"), intake::Encoding::utf16be);
    EXPECT_EQ(intake::encoding_of("\xEF\xBB\xBF"), intake::Encoding::bytes);
    EXPECT_EQ(intake::encoding_of("\xFF"), intake::Encoding::bytes);
}

// True needs both well-formed sequences throughout and at least one character beyond ASCII. So
// plain ASCII, code page 1253 bytes, a sequence cut off, an overlong form, an encoded surrogate
// and a code point past U+10FFFF are all false.
TEST(Utf8Header, WellFormedWithACharacterBeyondAscii) {
    EXPECT_TRUE(intake::is_utf8_beyond_ascii("Θέση,Cu,"));
    EXPECT_TRUE(intake::is_utf8_beyond_ascii("NO\xE2\x82\x83"));
    EXPECT_FALSE(intake::is_utf8_beyond_ascii("Cu,Pb,Site,"));         // ASCII alone
    EXPECT_FALSE(intake::is_utf8_beyond_ascii("\xC8\xDD\xF3\xE7,"));   // Θέση in code page 1253
    EXPECT_FALSE(intake::is_utf8_beyond_ascii("\xCE"));                // broken off
    EXPECT_FALSE(intake::is_utf8_beyond_ascii("\xC0\x80"));            // overlong
    EXPECT_FALSE(intake::is_utf8_beyond_ascii("\xED\xA0\x80"));        // a surrogate
    EXPECT_FALSE(intake::is_utf8_beyond_ascii("\xF4\x90\x80\x80"));    // beyond U+10FFFF
}

TEST(QuotedFields, MadeTheSemicolonFileTheyStandFor) {
    const struct {
        const char* what;
        char separator;
        std::string input, expected;
    } cases[] = {
        {"tabs become semicolons", '\t', "Cu\tPb\tSite\r\n1,5\t2\t1\r\n", "Cu;Pb;Site\r\n1,5;2;1\r\n"},
        {"Greek LibreOffice: quoted decimal commas", ',', "Cu,Pb,Site\n\"36,2\",\"13,5\",1\n",
         "Cu;Pb;Site\n36,2;13,5;1\n"},
        {"\"\" inside quotes is a quote; \"\" alone an empty cell", ',', "\"a \"\"b\"\"\",Site\n\"\",1\n",
         "a \"b\";Site\n;1\n"},
        {"in a name a comma or a semicolon cannot stand", ',', "\"Cu, total\",\"a;b\",Site\n1,2,1\n",
         "Cu? total;a?b;Site\n1;2;1\n"},
        {"in the rows a semicolon cannot stand, outside quotes too", '\t', "Cu\tSite\n1;2\t\"3;4\"\n",
         "Cu;Site\n1?2;3?4\n"},
        {"a quote inside a field is a character", '\t', "Cu\"\tSite\n1\"\t1\n", "Cu\";Site\n1\";1\n"},
        {"a line end closes a quoted field", '\t', "\"Cu\tSite\n\"1\t1\n", "Cu\tSite\n1\t1\n"},
        {"a carriage return alone ends the header too", ',', "\"a,b\"\r\"1,5\",1\r", "a?b\r1,5;1\r"},
        {"marks at the start come before the first field", '\t', "\xEF\xBB\xBF\xEF\xBB\xBF\"Cu\"\tSite\n",
         "\xEF\xBB\xBF\xEF\xBB\xBF" "Cu;Site\n"},
        {"text after the closing quote", ',', "Cu,Site\n\"1,5\"0,2\n", "Cu;Site\n1,50;2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The separator given per case is the one that becomes a semicolon. In the last case text
        // after a closing quote joins the field, so a quoted 1,5 followed by 0 becomes 1,50.
        intake::QuotedFields fields(c.separator);
        expect_layer(fields, c.input, c.expected);
    }
}

}  // namespace
