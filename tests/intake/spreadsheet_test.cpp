// Data files in the forms spreadsheets save: how the form is found from the
// file's start, and the comma file that the translation hands to the reader,
// through reads of every size.
#include "intake/spreadsheet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "intake/data_file.hpp"
#include "records/greek.hpp"
#include "records/memory_input.hpp"
#include "records/records.hpp"

namespace {

using intake::SpreadsheetForm;

const std::string mark = "\xEF\xBB\xBF";

// Only the mark count, the semicolon flag and the first-row width are set here; every other field
// of the form keeps its default. A width of 0 is how the cases without a known first row are
// written.
SpreadsheetForm form_of(int marks, bool semicolons, int row_fields = 0) {
    SpreadsheetForm form;
    form.marks = marks;
    form.semicolons = semicolons;
    form.row_fields = row_fields;
    return form;
}

// These are the three forms the tables share: semicolons with no mark, a comma file behind one
// mark, and a semicolon file behind one mark.
const SpreadsheetForm semicolons = form_of(0, true), marked = form_of(1, false), both = form_of(1, true);

using testing_support::MemorySource;

// Everything the translation hands over, read n bytes at a time; every read
// before the end must give at least one byte.
std::string read_through(intake::SpreadsheetReading& reading, MemorySource& source, std::size_t n) {
    // The output is compared whole, so a read that gives zero before the end shows up as a short
    // translation and not as a hang.
    std::string out;
    std::vector<char> buffer(n);
    for (long got; (got = reading.read(source, buffer.data(), n)) != 0;) {
        if (got < 0) ADD_FAILURE() << "read failed";
        // A negative count has already been reported, so the loop stops rather than append a
        // negative length.
        if (got <= 0) break;
        out.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return out;
}

// The translation of input in form, the same through the file's bytes
// coming in chunks of any size, a look-ahead of any size and reads of any
// size, and again after a restart.
void expect_translation(const std::string& input, SpreadsheetForm form, const std::string& expected) {
    // Chunks of 4096 bytes are smaller than the 5000-semicolon inputs below, so each run of
    // semicolons is split across fetches from the source.
    for (const std::size_t chunk : {1, 2, 3, 5, 4096}) {
        for (const std::size_t lookahead : {1, 2, 3, 16, 4096}) {
            for (const std::size_t n : {1, 2, 7, 65536}) {
                SCOPED_TRACE(testing::Message() << "chunk " << chunk << ", look-ahead " << lookahead
                                                << ", reads of " << n);
                // The look-ahead is fixed at construction, and the form must be set before the
                // first read.
                intake::SpreadsheetReading reading(lookahead);
                reading.set_form(form);
                MemorySource source(input, chunk);
                ASSERT_EQ(read_through(reading, source, n), expected);
                // The second pass runs on the same reading object, after a rewind and a restart.
                // Its output must match the first, so restart has to bring back header handling,
                // dropped empty fields and any half-read character as a fresh reading would.
                source.rewind();
                reading.restart();
                ASSERT_EQ(read_through(reading, source, n), expected);
            }
        }
    }
}

// The description names the case in failures. The input holds the file's bytes, the form goes to
// set_form, and expected is the exact comma text that the reads must give.
struct Case {
    const char* what;
    std::string input;
    SpreadsheetForm form;
    std::string expected;
};

TEST(SpreadsheetReading, SemicolonFilesReadAsTheirCommaTwins) {
    // Worked case: "Cu;Pb;Site\r\n12,5;3,75;1\r\n" becomes "Cu,Pb,Site,\r\n12.5,3.75,1\r\n". Each
    // semicolon becomes a comma, each header field is followed by a comma, and decimal commas in
    // the rows become points. With width 3, the header "Cu;Pb;" keeps its third, empty field, so
    // it gives "Cu,Pb,,". With width 4000, "A" followed by 5000 semicolons keeps 4000 fields,
    // which gives "A" and 4000 commas.
    const Case cases[] = {
        {"the site-number column gets its comma", "Cu;Pb;Site\r\n12,5;3,75;1\r\n", semicolons,
         "Cu,Pb,Site,\r\n12.5,3.75,1\r\n"},
        {"empty fields at the end of the header dropped, in rows kept", "Cu;Pb;Site;;;\n1,5;2;1;;;\n",
         semicolons, "Cu,Pb,Site,\n1.5,2,1,,,\n"},
        {"empty fields before a name kept", ";Cu;;Site;\n", semicolons, ",Cu,,Site,\n"},
        {"a field of a blank is no empty field", "Cu;Site; \n", semicolons, "Cu,Site, ,\n"},
        {"a point stays a decimal mark", "A;S\n1.5;2,5;1\n", semicolons, "A,S,\n1.5,2.5,1\n"},
        {"a comma in the header stays a comma", "A;B,C\n", semicolons, "A,B,C,\n"},
        {"header alone, no line end", "A;B", semicolons, "A,B,"},
        {"header alone, empty fields up to the end", "A;B;;", semicolons, "A,B,"},
        {"no names at all", ";;;\n1\n", semicolons, ",\n1\n"},
        {"lines ended by a carriage return alone", "A;B\r1,5;2\r", semicolons, "A,B,\r1.5,2\r"},
        {"an empty header line", "\n1;2\n", semicolons, ",\n1,2\n"},
        {"a run of semicolons longer than any buffer, then a name",
         "A" + std::string(5000, ';') + "B\n1;2", semicolons, "A" + std::string(5000, ',') + "B,\n1,2"},
        {"a run of semicolons longer than any buffer up to the line end",
         "A" + std::string(5000, ';') + "\r\n1", semicolons, "A,\r\n1"},
        {"a site-number column without a heading, kept by the width of the first row",
         "Cu;Pb;\n36,2;13,5;1\n", form_of(0, true, 3), "Cu,Pb,,\n36.2,13.5,1\n"},
        {"empty fields beyond the width of the first row dropped", "Cu;Pb;Site;;;\n1,5;2;1;;;\n",
         form_of(0, true, 3), "Cu,Pb,Site,\n1.5,2,1,,,\n"},
        {"empty fields kept up to the width, not beyond the header's own",
         "A;;;\r\n", form_of(0, true, 9), "A,,,,\r\n"},
        {"a header of semicolons alone kept to the width", ";;\n1;2;3;4\n", form_of(0, true, 4), ",,,\n1,2,3,4\n"},
        {"a run of empty fields longer than any buffer, kept to the width",
         "A" + std::string(5000, ';') + "\n", form_of(0, true, 4000), "A" + std::string(4000, ',') + "\n"},
        {"marks, any number of them", mark + mark + "A;B\n1,5;2\n", form_of(2, true), "A,B,\n1.5,2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_translation(c.input, c.form, c.expected);
    }
}

TEST(SpreadsheetReading, MarkDroppedAndNamesTurnedIntoCodePage1253) {
    // The expected header is built by greek::report from the same text that the input spells in
    // UTF-8. Only the header is compared against it; the rows are compared byte for byte.
    const std::string copper_site = std::string(greek::report<"Χαλκός,Θέση,">);
    const Case cases[] = {
        {"comma file", mark + "Cu,Pb,Site,\r\n1.5,2,1\r\n", marked, "Cu,Pb,Site,\r\n1.5,2,1\r\n"},
        {"Greek names; the rows not decoded", mark + "Χαλκός,Θέση,\nΧ,1\n", marked,
         copper_site + "\nΧ,1\n"},
        {"characters of the code page beyond Greek", mark + "€µ³‰–\n", marked, "\x80\xB5\xB3\x89\x96\n"},
        {"characters the code page lacks, one '?' each", mark + "Cr⁶⁺,Öl,😀,\n", marked, "Cr??,?l,?,\n"},
        {"a stray continuation byte and impossible bytes", mark + "a\x80" "b\xC0\xC1\xF5\xFF,\n", marked,
         "a?b????,\n"},
        {"overlong forms and surrogates break off at their second byte",
         mark + "\xC0\xAF|\xE0\x80\xAF|\xED\xA0\x80|\xF4\x90\x80\x80\n", marked, "??|???|???|????\n"},
        {"a character broken off by a comma and by a line end; the rows not decoded", mark + "\xCE,\xE2\x82\r\n\xCE", marked,
         "?,?\r\n\xCE"},
        {"a character broken off by a new character", mark + "\xCE\xCE\xA7\n", marked, "?\xD7\n"},
        {"the end of the file within a character", mark + "A\xE2\x82", marked, "A?"},
        {"nothing after the mark", mark, marked, ""},
        {"semicolon file with UTF-8 names", mark + "Χαλκός;Cr⁶⁺;Θέση;;\r\n12,5;0,8;1;;\r\n", both,
         std::string(greek::report<"Χαλκός,Cr??,Θέση,">) + "\r\n12.5,0.8,1,,\r\n"},
        {"a broken character makes the last field no empty one", mark + "A;;\xCE;\n", both, "A,,?,\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_translation(c.input, c.form, c.expected);
    }
}

// A semicolon file whose rows hold points: each point that groups thousands
// goes, once the value it stands in has ended.
TEST(SpreadsheetReading, PointsThatGroupThousandsGo) {
    // Both forms start as the plain semicolon form and both have points set. Only grouped also
    // reads an ambiguous value such as "1.012" as grouping.
    SpreadsheetForm grouped = semicolons, decimal = semicolons;
    grouped.thousands.points = decimal.thousands.points = true;
    grouped.thousands.ambiguous_grouped = true;
    // At 204 characters this value passes unchanged, except that its comma becomes a point.
    const std::string long_value = "1." + std::string(200, '2') + ",5";
    // Worked cases: "1.234,5" becomes "1234.5" and "-1.012" becomes "-1012" under grouped. Under
    // decimal, "1.012" stays, but "1.000.000" loses both its points because it holds two. A point
    // that does not group, as in "1.23,4", stays, and the comma still becomes a point.
    const Case cases[] = {
        {"grouped values, ambiguous ones grouped",
         "A;B;C;D;E;S\r\n1.234,5;1.012;12.345.678;-1.012;1,5;1\r\n", grouped,
         "A,B,C,D,E,S,\r\n1234.5,1012,12345678,-1012,1.5,1\r\n"},
        {"grouped values, ambiguous ones decimal", "A;S\n1.234,5 1.012 12.5;1.000.000\n", decimal,
         "A,S,\n1234.5 1.012 12.5,1000000\n"},
        {"points that do not group stay, as do texts", "A;S\n1.23,4;0.123,5;n.d.;<0,5;1,5.2\n", grouped,
         "A,S,\n1.23.4,0.123.5,n.d.,<0.5,1.5.2\n"},
        {"a repeat count, a slash, the end of the file within a value",
         "A;S\n2*1.234,5/9.999;1.012", grouped, "A,S,\n2*1234.5/9999,1012"},
        {"a value too long to be a number passes as it stands", "A;S\n" + long_value + ";1\n", grouped,
         "A,S,\n1." + std::string(200, '2') + ".5,1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_translation(c.input, c.form, c.expected);
    }
}

// --- the form ----------------------------------------------------------------

struct FormCase {
    // The start holds the file's first bytes as find_form sees them. Only the form's marks, utf8,
    // semicolons and fields are compared.
    const char* what;
    std::string start;
    SpreadsheetForm form;
};

TEST(SpreadsheetForm, FoundFromTheHeadersFirst10501Characters) {
    // The tab form differs from the default only in its field separator. The UTF-8 variants differ
    // only in utf8.
    SpreadsheetForm utf8_semicolons = semicolons, utf8_commas, tabs;
    utf8_semicolons.utf8 = utf8_commas.utf8 = true;
    tabs.fields = '\t';
    std::string greek_chi;
    // Each "Χ" in this string takes two bytes of UTF-8. That gives 21000 bytes, but only 10500
    // characters when they are counted as UTF-8.
    for (int i = 0; i < 10500; ++i) greek_chi += "Χ";
    // The header ends at its first carriage return or line feed, and any comma within the first
    // 10501 characters makes a comma file. Worked: 10499 x's, then ";x," puts the semicolon at
    // character 10500 and the comma at 10502, beyond the window, so the file is a semicolon file.
    // In the case ";" + 10499 x's + ",", the comma is character 10501, so it counts.
    const FormCase cases[] = {
        {"comma file", "Cu,Pb,Site,\n1,2,1\n", {}},
        {"semicolon file", "Cu;Pb;Site\n1,5;2;1\n", semicolons},
        {"neither: refused later as a header without a comma", "Cu Pb Site\n", {}},
        {"a comma among the names decides", "Cu;Pb,total;Site\n", {}},
        {"commas of the rows do not count", "Cu;Site\n1,5;1\n", semicolons},
        {"a carriage return ends the header", "Cu;Site\r1,5;1\r", semicolons},
        {"comma file with the mark", mark + "Cu,Site,\n", marked},
        {"semicolon file with the mark", mark + "Cu;Site\n", both},
        {"the start of a mark is no mark", "\xEF\xBB" "Cu;Site\n", semicolons},
        {"marks, any number of them", mark + mark + mark + "Cu;Site\n", form_of(3, true)},
        {"the start of a second mark is the header's", mark + "\xEF\xBB" "Cu,Site,\n", marked},
        {"empty file", "", {}},
        {"the mark alone", mark, marked},
        {"a comma as character 10502 is beyond",
         std::string(10499, 'x') + ";x," + std::string(9, 'y'), semicolons},
        {"a comma as character 10501 counts", ";" + std::string(10499, 'x') + ",", {}},
        {"a semicolon as character 10502 is beyond", std::string(10501, 'x') + ";", {}},
        {"with the mark the characters of UTF-8 are counted", mark + greek_chi + ";,", both},
        {"so are those of a UTF-8 header without it", greek_chi + ";,", utf8_semicolons},
        {"in code page 1253 each byte is a character", std::string(10500, '\xD7') + ",;", {}},
        {"UTF-8 without the mark", "\xCE\xB8\xCE\xAD\xCF\x83\xCE\xB7,Cu,\n", utf8_commas},
        {"a byte that breaks UTF-8 makes the header code page 1253", "\xC8\xDD\xF3\xE7,Cu,\n", {}},
        {"a tab file", "Cu\tPb\tSite\n1,5\t2\t1\n", tabs},
        {"a tab file with a comma in a quoted name", "\"Cu, total\"\tSite\n", tabs},
        {"a comma outside quotes makes a comma file", "Cu,\tSite\n", {}},
        {"a semicolon without a comma still makes a semicolon file", "Cu;\tSite\n", semicolons},
    };
    for (const FormCase& c : cases) {
        // A buffer of 65536 bytes holds every start in the table whole. The smaller buffers make
        // the header span many fills.
        for (const std::size_t buffer : {1, 2, 7, 65536}) {
            SCOPED_TRACE(testing::Message() << c.what << ", buffer " << buffer);
            testing_support::MemoryInput data(c.start, buffer);
            const intake::FoundForm found = intake::find_form(data);
            EXPECT_EQ(found.form.marks, c.form.marks);
            EXPECT_EQ(found.form.utf8, c.form.utf8);
            EXPECT_EQ(found.form.semicolons, c.form.semicolons);
            EXPECT_EQ(found.form.fields, c.form.fields);
            // A file whose form is known within the bytes buffered is read
            // from its start without a rewind.
            if (!found.moved && !c.start.empty()) {
                // When find_form did not move the input, the next byte must be the file's very
                // first one, so even a marked file is left before its mark.
                char first[1];
                records::read_text(data, first);
                EXPECT_EQ(first[0], c.start[0]);
            }
            // A header line that ends within one buffer is read without
            // moving; a semicolon file is read to its end.
            if (buffer == 65536 && c.start.find_first_of("\r\n") != std::string::npos && !c.form.semicolons) {
                // A semicolon file is exempt because its form is only known after reading to the
                // end, so the input may have moved.
                EXPECT_FALSE(found.moved);
            }
        }
    }
}

// A semicolon file is read to its end: the width of its first data row, and
// what its points are, with the first cell whose points cannot be read.
TEST(SpreadsheetForm, SemicolonFileReadToItsEnd) {
    const std::string many_rows = [] {
        std::string rows;
        for (int i = 0; i < 3000; ++i) rows += "12;3;1\n";
        return rows;
    }();
    // row_fields is the expected width of the first data row. points and grouped are the expected
    // thousands settings. line, item and text name the first cell whose points cannot be read, and
    // undecided flags a file where only ambiguous values were seen.
    const struct {
        const char* what;
        std::string file;
        int row_fields;
        bool points, grouped;
        int line, item;
        std::string text;
        bool undecided;
    } cases[] = {
        {"no points", "Cu;Pb;\n36,2;13,5;1\n", 3, false, true, 0, 0, "", false},
        {"the width up to the last field with more than blanks", "A;B;S;;\r\n 1 ; ; 2 ; \t;\r\n", 3,
         false, false, 0, 0, "", false},
        {"no data row", "A;S", 0, false, false, 0, 0, "", false},
        {"an ambiguous value and a decimal comma: grouped", "A;S\n1.012;1\n2,5;1\n", 2, true, true, 0, 0,
         "", false},
        {"an ambiguous value and a decimal point: decimal", "A;S\n1.012;1\n2.5;1\n", 2, true, false, 0, 0,
         "", false},
        {"an ambiguous value alone: undecided, named", "A;B;S\n1;2;1\n" + many_rows + "1;;1.012;1\n", 3, true,
         false, 3003, 3, "1.012", true},
        {"points that do not group, named before a later ambiguous one",
         "A;B;S\n1;1.23,4;1\n1.012;2;1\n", 3, true, true, 2, 2, "1.23,4", false},
        {"values beyond the header's fields are not read", "A;S\n1;1;1.23,4;n.d.\n", 4, false, false, 0, 0,
         "", false},
        {"nor after a slash", "A;B;S\n1/1.23,4\n", 1, false, false, 0, 0, "", false},
        {"a repeat count stands for its values", "A;B;C;S\n2*1;1.23,4;1\n", 3, true, true, 2, 3, "1.23,4",
         false},
    };
    // Worked: in " 1 ; ; 2 ; \t;" the last field with more than blanks is " 2 ", so the width is
    // 3, because a tab counts as a blank. In "2*1;1.23,4;1" the count stands for two values, so
    // the bad cell is item 3.
    for (const auto& c : cases) {
        for (const std::size_t buffer : {1, 2, 7, 65536}) {
            SCOPED_TRACE(testing::Message() << c.what << ", buffer " << buffer);
            testing_support::MemoryInput data(c.file, buffer);
            const intake::SpreadsheetForm form = intake::find_form(data).form;
            // Every file in this table is a semicolon file, so each one is read to its end.
            EXPECT_TRUE(form.semicolons);
            EXPECT_EQ(form.row_fields, c.row_fields);
            EXPECT_EQ(form.thousands.points, c.points);
            EXPECT_EQ(form.thousands.ambiguous_grouped, c.grouped);
            EXPECT_EQ(form.thousands.line, c.line);
            EXPECT_EQ(form.thousands.item, c.item);
            EXPECT_EQ(form.thousands.text, c.text);
            EXPECT_EQ(form.thousands.undecided, c.undecided);
        }
    }
}

}  // namespace
