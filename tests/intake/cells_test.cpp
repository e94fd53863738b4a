// The cells of a data file as the user knows them: a variable's name shown
// on the console, a cell's text as the file holds it, and the block that
// names a bad cell before the run ends.
#include "intake/cells.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/greek.hpp"
#include "records/scratch_dir.hpp"

namespace {

using testing_support::ScratchDir;

TEST(ConsoleNames, CodePage1253NamesShownInCodePage737) {
    const struct {
        std::string field;
        std::string shown;
    } cases[] = {
        {"Cu                  ", "Cu"},
        {std::string(greek::report<"Ψευδάργυρος">), std::string(greek::console<"Ψευδάργυρος">)},
        // Cut to the 18 characters of the name field.
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqr"},
        // A control character, a character code page 737 lacks (the euro
        // sign), a byte code page 1253 leaves undefined.
        {"Cu\tppm \x80 \xAA", "Cu?ppm ? ?"},
        {"\"Cu\" (mg/kg)", "\"Cu\" (mg/kg)"},
    };
    for (const auto& c : cases) EXPECT_EQ(intake::console_name(c.field), c.shown) << c.field;
}

TEST(CellsAsWritten, TheFieldOfTheLineAsTheFileHoldsIt) {
    ScratchDir dir;
    const struct {
        std::string file;
        int line, field;
        std::string text;
    } cases[] = {
        {"Cu,Pb,Site,\n1.5,2,1\r\n1.5, n.d. ,1\r\n", 3, 2, "n.d."},
        {"Cu,Pb,Site,\n1.5,2;#N/A\n", 2, 3, "#N/A"},
        {"Cu;Pb;Site\r\n1,5;<0,5;1\r\n", 2, 2, "<0,5"},
        {"\xEF\xBB\xBF" "Cu;Site\n\xCF\x8C\xCF\x87\xCE\xB9;1\n", 2, 1, std::string(greek::report<"όχι">)},
        {"Cu,Site,\n1,1\n", 3, 1, ""},
        {"Cu,Site,\n1,1\n", 2, 4, ""},
        // A tab file: its quoted cells without their quotes.
        {"Cu\tPb\tSite\n1,5\t\"<0,5\"\t1\n", 2, 2, "<0,5"},
        // UTF-16 with tabs, its names in UTF-8 as read.
        {std::string("\xFF\xFE" "C\0u\0\t\0S\0\n\0n\0.\0d\0.\0\t\0" "1\0\n\0", 24), 2, 1, "n.d."},
    };
    for (const auto& c : cases) {
        dir.write("data.csv", c.file);
        records::File data;
        data.open(dir.file("data.csv"));
        intake::SpreadsheetReading reading;
        intake::read_as_comma_file(data, reading);
        EXPECT_EQ(intake::cell_as_written(data, reading, c.line, c.field), c.text) << c.file;
        data.close();
    }
}

intake::Header header_of(const std::string& line) {
    intake::Header header{};
    std::memset(header.af, ' ', sizeof header.af);
    std::memcpy(header.af, line.data(), line.size());
    for (int p = 1; p <= intake::header_width; ++p)
        if (header.af[p - 1] == ',') header.ikoma[header.npi++] = p;
    return header;
}

// The block of each kind of advice, and the run-time error ending after it
// with the message given.
TEST(BadCells, NamedByLineColumnAndTextWithWhatToDo) {
    const intake::Header header = header_of("Cu,Pb,Site,");
    const std::string common =
        std::string(greek::console<"Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΕΣΦΑΛΜΕΝΗ">) + "\r\n" +
        std::string(greek::console<"ΥΠΑΡΧΕΙ ΛΑΘΟΣ ΣΤΗ ΓΡΑΜΜΗ 102 ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ">) + "\r\n";
    const std::string stop = std::string(greek::console<"Η ΔΙΑΔΙΚΑΣΙΑ ΘΑ ΣΤΑΜΑΤΗΣΕΙ">) + "\r\n";
    const std::string long_text(40, 'x');
    const struct {
        intake::BadCell cell;
        std::string shown;
    } cases[] = {
        {{102, 3, "\x01" "a", intake::CellAdvice::site_number},
         std::string(greek::console<"ΣΤΗΛΗ 3: Ο ΑΡΙΘΜΟΣ ΤΗΣ ΘΕΣΗΣ">) + "\r\n" +
             std::string(greek::console<"ΤΟ ΚΕΛΙ ΠΕΡΙΕΧΕΙ: ?a">) + "\r\n" +
             std::string(greek::console<"ΓΡΑΨΤΕ ΣΤΟ ΚΕΛΙ ΤΟΝ ΑΡΙΘΜΟ ΤΗΣ ΘΕΣΗΣ">) + "\r\n"},
        {{102, 2, long_text, intake::CellAdvice::grouping},
         std::string(greek::console<"ΣΤΗΛΗ 2: Pb">) + "\r\n" + std::string(greek::console<"ΤΟ ΚΕΛΙ ΠΕΡΙΕΧΕΙ: ">) +
             std::string(30, 'x') + "...\r\n" +
             std::string(greek::console<"ΓΡΑΨΤΕ ΤΟΝ ΑΡΙΘΜΟ ΧΩΡΙΣ ΔΙΑΧΩΡΙΣΤΙΚΟ ΧΙΛΙΑΔΩΝ">) + "\r\n" +
             std::string(greek::console<"ΚΑΙ ΜΕ ΚΟΜΜΑ ΓΙΑ ΥΠΟΔΙΑΣΤΟΛΗ (Π.Χ. 1234,5 Ή 1,012)">) + "\r\n"},
        {{102, 1, {}, intake::CellAdvice::short_row},
         std::string(greek::console<"Η ΓΡΑΜΜΗ ΤΕΛΕΙΩΝΕΙ ΠΡΙΝ ΑΠΟ ΤΗ ΣΤΗΛΗ 1: Cu">) + "\r\n" +
             std::string(greek::console<"ΣΥΜΠΛΗΡΩΣΤΕ ΤΗ ΓΡΑΜΜΗ: ΜΙΑ ΤΙΜΗ Ή ΕΝΑ ΚΕΝΟ ΚΕΛΙ ΓΙΑ ΚΑΘΕ ΜΕΤΑΒΛΗΤΗ,">) +
             "\r\n" + std::string(greek::console<"ΚΑΙ ΣΤΟ ΤΕΛΟΣ ΤΟΝ ΑΡΙΘΜΟ ΤΗΣ ΘΕΣΗΣ">) + "\r\n"},
    };
    for (const auto& c : cases) {
        const testing_support::Ending ending = testing_support::run_in_child([&] {
            intake::report_bad_cell(header, 2, c.cell, records::console_in(),
                                    "Bad real number in item 2 of list input");
        });
        EXPECT_EQ(ending.status, 2);
        EXPECT_EQ(ending.output, common + c.shown + stop);
        EXPECT_NE(ending.errors.find("\r\nRun-time error: Bad real number in item 2 of list input\r\n"),
                  std::string::npos);
    }
}

}  // namespace
