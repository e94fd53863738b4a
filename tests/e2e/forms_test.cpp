// The forms in which spreadsheets save a table, end to end: each fixture
// saved as a spreadsheet saves it leaves the files of its plain comma twin;
// a workbook is refused with a word on how to save it as CSV; values read
// with thousands separators are named and marked, and a file that writes
// its decimals both ways stops at a value whose point it does not decide;
// a Ctrl-Z at the end of a file ends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/fixture_run.hpp"
#include "e2e/program.hpp"
#include "records/greek.hpp"
#include "records/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDir;
using testing_support::slurp;

const std::string answers = "data.csv\n2\n95\n\n\n\n";

// A run of the dialogue on a data file of the given bytes.
testing_support::Run run_on(const ScratchDir& dir, const std::string& data) {
    dir.write("data.csv", data);
    return testing_support::run_program(dir.path(), answers);
}

// --- saved as spreadsheets save it --------------------------------------------------

struct Saved {
    const char* fixture;
    const char* twin;  // the plain comma file's fixture
};

const Saved saved[] = {
    {"english-locale-comma-csv-without-a-comma-after-the-site-column", "example-data"},
    {"greek-libreoffice-csv-with-quoted-decimal-commas-and-no-comma-after-the-site-column", "example-data"},
    {"excel-unicode-text-utf16-with-tabs", "example-data"},
    {"tab-separated-values-with-decimal-commas", "example-data"},
    {"utf8-names-without-the-byte-order-mark", "greek-variable-names"},
};

// Runs a fixture's case in dir.
testing_support::Run run_fixture(const fs::path& fixture, const ScratchDir& dir) {
    fs::copy(fixture / "given", dir.path(), fs::copy_options::recursive);
    return testing_support::run_program(dir.path(), slurp(fixture / "console.in"));
}

TEST(SpreadsheetSaved, LeavesTheFilesOfItsPlainCommaTwin) {
    for (const Saved& s : saved) {
        SCOPED_TRACE(s.fixture);
        const fs::path fixture = fs::path(FIXTURE_DIR) / s.fixture, twin = fs::path(FIXTURE_DIR) / s.twin;
        ScratchDir ours, theirs;
        EXPECT_EQ(run_fixture(fixture, ours).status, run_fixture(twin, theirs).status);
        const std::set<std::string> files = testing_support::files_in(theirs.path());
        ASSERT_EQ(testing_support::files_in(ours.path()), files);
        // Every file the run writes, reports, page and table included; the
        // data file itself is the one that differs.
        const std::string data = testing_support::typed_data_file(twin);
        for (const std::string& name : files) {
            if (name == data) continue;
            EXPECT_EQ(ours.read(name), theirs.read(name)) << name;
        }
    }
}

// --- workbooks -----------------------------------------------------------------------

TEST(Workbooks, RefusedWithAWordOnSavingThemAsCsvAndNothingWritten) {
    const std::string zip_line(greek::console<"ΤΟ ΑΡΧΕΙΟ ΕΙΝΑΙ ΒΙΒΛΙΟ ΕΡΓΑΣΙΑΣ ΛΟΓΙΣΤΙΚΟΥ ΦΥΛΛΟΥ (XLSX Ή ODS), ΟΧΙ ΚΕΙΜΕΝΟ CSV">);
    const std::string ole2_line(greek::console<"ΤΟ ΑΡΧΕΙΟ ΕΙΝΑΙ ΒΙΒΛΙΟ ΕΡΓΑΣΙΑΣ ΤΟΥ EXCEL (XLS), ΟΧΙ ΚΕΙΜΕΝΟ CSV">);
    const std::string advice(
        greek::console<"ΑΝΟΙΞΤΕ ΤΟ ΣΤΟ ΛΟΓΙΣΤΙΚΟ ΦΥΛΛΟ, ΑΠΟΘΗΚΕΥΣΤΕ ΤΟ ΩΣ CSV ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ ΜΕ ΤΟ ΑΡΧΕΙΟ CSV">);
    const struct {
        const char* what;
        std::string start;
        std::string line;  // empty: no workbook
    } cases[] = {
        {"xlsx or ods: a ZIP archive", std::string("PK\x03\x04\x14\x00\x06\x00", 8), zip_line},
        {"a ZIP archive of nothing more", std::string("PK\x03\x04", 4), zip_line},
        {"xls: an OLE2 compound document", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", ole2_line},
        {"an empty ZIP archive is no workbook", std::string("PK\x05\x06", 4), ""},
        {"PK as the start of a name", "PK,Site,\n", ""},
        {"three bytes of the OLE2 signature", "\xD0\xCF\x11,Site,\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const testing_support::Run run = run_on(dir, c.start + std::string(200, '\x01') + "\r\n");
        const bool refused = run.console.find(zip_line) != std::string::npos ||
                             run.console.find(ole2_line) != std::string::npos;
        if (c.line.empty()) {
            EXPECT_FALSE(refused) << run.console;
            continue;
        }
        EXPECT_NE(run.console.find(c.line + "\r\n" + advice + "\r\n"), std::string::npos) << run.console;
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(testing_support::files_in(dir.path()), std::set<std::string>{"data.csv"});
        // Named on the command line: not analysed, status 1.
        ScratchDir named;
        named.write("book.csv", c.start);
        EXPECT_EQ(testing_support::run_program(named.path(), "", {named.at("book.csv")}).status, 1);
    }
}

// --- thousands separators --------------------------------------------------------------

// Two sites of Cu and Pb, the value of a cell as given.
std::string two_sites(const std::string& header, const std::vector<std::string>& cells, char separator = ';') {
    std::string file = header + "\r\n";
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 2; ++column) (file += cells[static_cast<std::size_t>(row * 2 + column)]) += separator;
        file += std::to_string(row / 4 + 1) + "\r\n";
    }
    return file;
}

TEST(ThousandsSeparators, CountedNamedAndMarkedOrTheRunStopsAtTheCell) {
    const std::vector<std::string> plain = {"36,2", "13,5", "35,5", "13,6", "34,7", "13,8", "34,0", "12,4",
                                            "23,6", "28,5", "22,0", "27,4", "21,4", "27,7", "22,5", "27,9"};
    const auto with = [&plain](std::initializer_list<std::pair<int, std::string>> cells) {
        std::vector<std::string> out = plain;
        for (const auto& [at, text] : cells) out[static_cast<std::size_t>(at)] = text;
        return out;
    };
    const auto points = [](std::vector<std::string> cells) {
        for (std::string& c : cells)
            for (char& ch : c)
                if (ch == ',') ch = '.';
        return cells;
    };
    const std::string notice_cu(greek::console<"ΠΡΟΣΟΧΗ: Η ΜΕΤΑΒΛΗΤΗ Cu ΕΧΕΙ ">);
    const std::string notice_pb(greek::console<"ΠΡΟΣΟΧΗ: Η ΜΕΤΑΒΛΗΤΗ Pb ΕΧΕΙ ">);
    const std::string one(greek::console<" ΤΙΜΗ ΜΕ ΔΙΑΧΩΡΙΣΤΙΚΟ ΧΙΛΙΑΔΩΝ - ΓΡΑΜΜΗ ">);
    const std::string many(greek::console<" ΤΙΜΕΣ ΜΕ ΔΙΑΧΩΡΙΣΤΙΚΟ ΧΙΛΙΑΔΩΝ - ΠΡΩΤΗ ΣΤΗ ΓΡΑΜΜΗ ">);
    const std::string column(greek::console<", ΣΤΗΛΗ ">);
    const std::string read_as(greek::console<" ΔΙΑΒΑΣΤΗΚΕ ΩΣ ">);
    const std::string stop_line(greek::console<"ΥΠΑΡΧΕΙ ΛΑΘΟΣ ΣΤΗ ΓΡΑΜΜΗ ">);
    const std::string cell(greek::console<"ΤΟ ΚΕΛΙ ΠΕΡΙΕΧΕΙ: ">);
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> lines;  // on the console, in this order
        bool marked_cu, marked_pb;       // in resultsX.csv
        int status;
    } cases[] = {
        {"a cell typed as 23.600 in a file of decimal commas",
         two_sites("Cu;Pb;Site", with({{8, "23.600"}})),
         {notice_cu + "1" + one + "6" + column + "1: 23.600" + read_as + "23600"}, true, false, 0},
        {"values grouped in both ways, counted per variable with the first in file order",
         two_sites("Cu;Pb;Site", with({{13, "1.027,7"}, {3, "12.345.678"}, {15, "1.279"}})),
         {notice_pb + "3" + many + "3" + column + "2: 12.345.678" + read_as + "12345678"}, false, true, 0},
        {"points only: 1.012 is a decimal, no notice",
         two_sites("Cu;Pb;Site", points(with({{8, "23.600"}}))), {}, false, false, 0},
        {"decimals both ways: 1.012 is undecided and stops the run at its cell",
         two_sites("Cu;Pb;Site", with({{1, "13.5"}, {8, "23.600"}})),
         {stop_line + "6", cell + "23.600"}, false, false, 2},
        {"decimals both ways: a value grouped beyond doubt is still read",
         two_sites("Cu;Pb;Site", with({{1, "13.5"}, {8, "1.023,6"}})),
         {notice_cu + "1" + one + "6" + column + "1: 1.023,6" + read_as + "1023,6"}, true, false, 0},
        {"a tab file", two_sites("Cu\tPb\tSite", with({{8, "23.600"}}), '\t'),
         {notice_cu + "1" + one + "6" + column + "1: 23.600" + read_as + "23600"}, true, false, 0},
        {"a comma file read the spreadsheet way, its cells quoted",
         two_sites("Cu,Pb,Site", [&] {
             std::vector<std::string> quoted = with({{8, "23.600"}});
             for (std::string& c : quoted) c = '"' + c + '"';
             return quoted;
         }(), ','),
         {std::string(greek::console<"ΠΡΟΣΟΧΗ: ΤΟ ΑΡΧΕΙΟ ΔΙΑΒΑΣΤΗΚΕ ΟΠΩΣ ΤΟ ΑΠΟΘΗΚΕΥΕΙ ΛΟΓΙΣΤΙΚΟ ΦΥΛΛΟ">),
          notice_cu + "1" + one + "6" + column + "1: 23.600" + read_as + "23600"},
         true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const testing_support::Run run = run_on(dir, c.file);
        EXPECT_EQ(run.status, c.status) << run.errors;
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            at = run.console.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << run.console;
        }
        if (c.lines.empty()) {
            EXPECT_EQ(run.console.find(greek::console<"ΔΙΑΧΩΡΙΣΤΙΚΟ ΧΙΛΙΑΔΩΝ">), std::string::npos) << run.console;
        }
        if (c.status != 0) continue;
        const std::string table = dir.read("resultsX.csv");
        const std::size_t pb = table.find("\r\n2;Pb;");
        ASSERT_NE(pb, std::string::npos) << table;
        // The marks, then the data file's 2 sites (and the later columns).
        EXPECT_EQ(table.substr(0, pb).find("χιλ.;2;") != std::string::npos, c.marked_cu) << table;
        EXPECT_EQ(table.find("χιλ.;2;", pb) != std::string::npos, c.marked_pb) << table;
    }
}

// --- the end of a file ----------------------------------------------------------------------

TEST(FinalCtrlZ, EndsTheFileAsDosEditorsWriteIt) {
    const std::string example = slurp(fs::path(EXAMPLES_DIR) / "example.csv");
    ScratchDir plain, with_ctrl_z;
    const testing_support::Run expected = run_on(plain, example);
    const testing_support::Run run = run_on(with_ctrl_z, example + "\x1A");
    EXPECT_EQ(run.status, expected.status);
    EXPECT_EQ(run.console, expected.console);
    EXPECT_EQ(with_ctrl_z.read("resultsX.txt"), plain.read("resultsX.txt"));
    // Anywhere else it is a character of the file: here a row of its own.
    ScratchDir inner;
    const testing_support::Run stopped = run_on(inner, example + "\x1A\r\n");
    EXPECT_NE(stopped.console, expected.console);
}

}  // namespace
