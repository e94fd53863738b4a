// The rows of a site: the runs of site numbers that tell the rows of every
// site of a file, and the line that names the designs of that many rows.
#include <gtest/gtest.h>

#include <string>

#include "intake/data_file.hpp"
#include "records/greek.hpp"
#include "records/scratch_dir.hpp"

namespace {

using testing_support::ScratchDir;

TEST(SiteRows, TheDesignsOfTheRowsOfASite) {
    const struct {
        int rows;
        std::string options;  // what follows the line's opening, empty: no line
    } cases[] = {
        {6, "--samples 3 --analyses 2 Ή --samples 2 --analyses 3"},
        {8, "--samples 4 --analyses 2 Ή --samples 2 --analyses 4"},
        {9, "--samples 3 --analyses 3"},
        {10, "--samples 5 --analyses 2 Ή --samples 2 --analyses 5"},
        // 2 x 6 has more analyses than the limit.
        {12, "--samples 6 --analyses 2, --samples 4 --analyses 3 Ή --samples 3 --analyses 4"},
        {20, "--samples 10 --analyses 2, --samples 5 --analyses 4 Ή --samples 4 --analyses 5"},
        {50, "--samples 10 --analyses 5"},
        {14, "--samples 7 --analyses 2"},
        {4, ""}, {3, ""}, {5, ""}, {7, ""}, {11, ""}, {2, ""}, {1, ""}, {0, ""}, {13, ""}, {22, ""}, {51, ""},
    };
    for (const auto& c : cases) {
        const std::string command_line = intake::site_rows_hint(c.rows, true);
        const std::string dialogue = intake::site_rows_hint(c.rows, false);
        if (c.options.empty()) {
            EXPECT_EQ(command_line, "") << c.rows;
            EXPECT_EQ(dialogue, "") << c.rows;
            continue;
        }
        const std::string rows = std::to_string(c.rows);
        std::string options;
        for (const char32_t ch : greek::utf8_characters(c.options)) options += greek::cp737_byte(ch);
        const std::string opening = std::string(greek::console<"ΟΙ ΘΕΣΕΙΣ ΕΧΟΥΝ ΑΠΟ ">) + rows;
        EXPECT_EQ(command_line, opening + std::string(greek::console<" ΓΡΑΜΜΕΣ: ΞΑΝΑΔΟΚΙΜΑΣΤΕ ΜΕ ">) + options);
        EXPECT_EQ(dialogue,
                  opening + std::string(greek::console<" ΓΡΑΜΜΕΣ: ΞΕΚΙΝΗΣΤΕ ΤΟ ΠΡΟΓΡΑΜΜΑ ΑΠΟ ΤΗ ΓΡΑΜΜΗ ΕΝΤΟΛΩΝ ΜΕ ">) +
                      options);
    }
}

TEST(SiteRows, RunsOfSiteNumbersOfOneLength) {
    const struct {
        const char* what;
        std::string file;
        int rows;
    } cases[] = {
        {"six rows a site", "Cu,Site,\n1,7\n2,7\n3,7\n4,7\n5,7\n6,7\n1,8\n2,8\n3,8\n4,8\n5,8\n6,8\n", 6},
        {"one site", "Cu,Site,\n1,7\n2,7\n3,7\n4,7\n5,7\n6,7\n7,7\n8,7\n", 8},
        {"the last site short", "Cu,Site,\n1,7\n2,7\n3,7\n1,8\n2,8\n", 0},
        {"a site long", "Cu,Site,\n1,7\n2,7\n1,8\n2,8\n3,8\n1,9\n2,9\n", 0},
        {"the same number for two sites", "Cu,Site,\n1,7\n2,7\n1,7\n2,7\n1,8\n2,8\n", 0},
        // Merged cells: the number on a site's first row alone.
        {"merged site numbers", "Cu,Site,\n1,1\n2,\n3,\n1,2\n2,\n3,\n", 3},
        {"a site starting without its number", "Cu,Site,\n1,\n2,1\n3,1\n", 0},
        {"an empty value", "Cu,Pb,Site,\n1,,1\n2,3,1\n,4,2\n2,3,2\n", 2},
        {"numbers written alike", "Cu,Site,\n1,3\n2,3.0\n3,3e0\n", 3},
        {"a row that cannot be read", "Cu,Site,\n1,1\nn.d.,1\n", 0},
        {"a blank row among the rows", "Cu,Site,\n1,1\n\n1,1\n", 0},
        {"no rows", "Cu,Site,\n", 0},
        {"blank rows below the table", "Cu,Site,\n1,1\n1,1\n;;\n\n", 2},
        {"semicolons", "Cu;Site\n1,5;1\n2,5;1\n1,5;2\n2,5;2\n", 2},
        // A comma file saved by a spreadsheet: its own reading takes Cu for
        // the site number (or stops at a quoted value), the spreadsheet way
        // reads Site; it counts where that gives the rows of a design, or
        // where the file's own reading gives nothing.
        {"a comma file the spreadsheet way", "Cu,Site\n1.5,1\n2.5,1\n3.5,1\n4.5,1\n5.5,1\n6.5,1\n", 6},
        {"a spreadsheet's quoted decimal commas",
         "Cu,Site\n\"1,5\",1\n\"2,5\",1\n\"3,5\",1\n\"1,5\",2\n\"2,5\",2\n\"3,5\",2\n", 3},
        {"four quoted values a site", "Cu,Site\n\"1,5\",1\n\"2,5\",1\n\"3,5\",1\n\"4,5\",1\n", 4},
        {"no design the spreadsheet way either", "Cu,Site\n1.5,1\n2.5,1\n3.5,1\n", 1},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        dir.write("data.csv", c.file);
        records::File data;
        data.open(dir.file("data.csv"));
        intake::SpreadsheetReading reading;
        intake::read_as_comma_file(data, reading);
        EXPECT_EQ(intake::rows_of_every_site(data, reading), c.rows) << c.what;
        data.close();
    }
}

}  // namespace
