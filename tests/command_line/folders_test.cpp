// The output folder of each data file of a command line, and the data files
// named like an output; the summary lines, the exit statuses and the end on
// a console window of the program's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_line/folders.hpp"
#include "command_line/options.hpp"
#include "command_line/summary.hpp"
#include "records/greek.hpp"

namespace {

namespace fs = std::filesystem;
using command_line::Ending;
using command_line::Outcome;
using command_line::told;

// Linux's way with names, and Windows', which ignores letter case (ASCII
// letters are enough here).
bool same_bytes(const fs::path& a, const fs::path& b) { return a.lexically_normal() == b.lexically_normal(); }
bool same_ignoring_case(const fs::path& a, const fs::path& b) {
    std::string x = a.lexically_normal().string(), y = b.lexically_normal().string();
    for (std::string* s : {&x, &y})
        for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return x == y;
}

TEST(OutputFolders, NamedAfterTheDataFiles) {
    const struct {
        std::vector<fs::path> data_files;
        fs::path output;
        std::vector<fs::path> folders;
        bool ignoring_case = false;
    } cases[] = {
        {{"example.csv"}, "", {"example"}},
        {{"lab/2026/example.csv"}, "", {"lab/2026/example"}},
        {{"a.tar.csv"}, "", {"a.tar"}},
        // The stem is the whole name: no extension, or a name that starts
        // with its only dot.
        {{"data"}, "", {"data_"}},
        {{"lab/.csv"}, "", {"lab/_csv"}},
        // Two data files that would share a folder: both whole names.
        {{"a.txt", "a.csv", "b.csv"}, "", {"a_txt", "a_csv", "b"}},
        {{"A.txt", "a.csv"}, "", {"A", "a"}},
        {{"A.txt", "a.csv"}, "", {"A_txt", "a_csv"}, true},
        // The same stem in two folders: a folder beside each.
        {{"x/a.csv", "y/a.csv"}, "", {"x/a", "y/a"}},
        {{"x/a.csv", "./x/b/../a.txt"}, "", {"x/a_csv", "./x/b/../a_txt"}},
        // One data file with -o: the folder itself; several: one inside it each.
        {{"x/a.csv"}, "out", {"out"}},
        {{"x/a.csv", "y/b.csv"}, "out", {"out/a", "out/b"}},
        // Still shared: numbered.
        {{"x/a.csv", "y/a.csv", "z/a.csv"}, "out", {"out/a_csv", "out/a_csv_2", "out/a_csv_3"}},
        {{"a.csv", "a.csv"}, "", {"a_csv", "a_csv_2"}},
        {{"A.csv", "a.csv"}, "", {"A_csv", "a_csv_2"}, true},
    };
    for (const auto& c : cases) {
        const command_line::SameFolder same = c.ignoring_case ? same_ignoring_case : same_bytes;
        EXPECT_EQ(command_line::output_folders(c.data_files, c.output, same), c.folders)
            << testing::PrintToString(c.data_files) << " -o " << c.output;
    }
}

TEST(OutputFolders, DataFilesNamedLikeAnOutput) {
    const std::string_view outputs[] = {"ANOV.TXT", "resultsX.txt", "resultsX.html"};
    const struct {
        fs::path data_file;
        bool refused;
    } cases[] = {
        {"resultsX.txt", true},  {"lab/RESULTSX.TXT", true}, {"anov.txt", true},    {"resultsX.html", true},
        {"resultsX.txt.csv", false}, {"ANOV.TXT.bak", false}, {"data.csv", false}, {"resultsX", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(command_line::named_like_an_output(c.data_file, outputs), c.refused) << c.data_file;
}

TEST(Summary, OneLinePerDataFileAndTheExitStatus) {
    // The line: the data file as given, then why, the folder (as the system
    // writes it: lab\\a on Windows) where it is named, and the rest.
    const struct {
        Ending ending;
        std::string_view why, after_folder;
        int status;
    } cases[] = {
        {{Outcome::analysed}, greek::console<"ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΕΙΝΑΙ ΣΤΟ ΦΑΚΕΛΟ ">, "", 0},
        {{Outcome::nothing_analysed}, greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ ΚΑΜΙΑ ΜΕΤΑΒΛΗΤΗ (ΤΑ ΑΡΧΕΙΑ ΕΙΝΑΙ ΣΤΟ ΦΑΚΕΛΟ ">,
         ")", 1},
        {{Outcome::named_like_an_output}, greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: ΕΧΕΙ ΤΟ ΟΝΟΜΑ ΕΝΟΣ ΑΡΧΕΙΟΥ ΑΠΟΤΕΛΕΣΜΑΤΩΝ">, {},
         1},
        {{Outcome::missing}, greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: ΤΟ ΑΡΧΕΙΟ ΔΕΝ ΥΠΑΡΧΕΙ">, {}, 1},
        {{Outcome::a_folder}, greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: ΕΙΝΑΙ ΦΑΚΕΛΟΣ, ΟΧΙ ΑΡΧΕΙΟ">, {}, 1},
        {{Outcome::writes_over_a_data_file, 0, 0, 0, "lab/a/CuX.TXT"}, greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: ΣΤΟ ΦΑΚΕΛΟ ">,
         greek::console<" ΘΑ ΕΓΡΑΦΕ ΠΑΝΩ ΣΤΟ ΑΡΧΕΙΟ ΔΕΔΟΜΕΝΩΝ lab/a/CuX.TXT">, 1},
        {{Outcome::data_form, 4, 2}, greek::console<"ΣΤΑΜΑΤΗΣΕ: ΣΦΑΛΜΑ ΔΕΔΟΜΕΝΩΝ ΣΤΗ ΓΡΑΜΜΗ 4, ΣΤΗΛΗ 2">, {}, 1},
        {{Outcome::data_form, 7}, greek::console<"ΣΤΑΜΑΤΗΣΕ: ΣΦΑΛΜΑ ΔΕΔΟΜΕΝΩΝ ΣΤΗ ΓΡΑΜΜΗ 7">, {}, 1},
        {{Outcome::data_form, 0, 0, 3}, greek::console<"ΣΤΑΜΑΤΗΣΕ: ΣΦΑΛΜΑ ΔΕΔΟΜΕΝΩΝ ΣΤΗ ΘΕΣΗ 3 (ΓΡΑΜΜΕΣ 10 ΕΩΣ 13)">,
         {}, 1},
        {{Outcome::data_form}, greek::console<"ΣΤΑΜΑΤΗΣΕ: Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΕΣΦΑΛΜΕΝΗ">, {}, 1},
        {{Outcome::folder_is_a_file}, greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: ΤΟ ΟΝΟΜΑ ">,
         greek::console<" ΑΝΗΚΕΙ ΣΕ ΑΡΧΕΙΟ, ΟΧΙ ΣΕ ΦΑΚΕΛΟ">, 2},
        {{Outcome::folder_not_made}, greek::console<"ΔΕΝ ΑΝΑΛΥΘΗΚΕ: Ο ΦΑΚΕΛΟΣ ">,
         greek::console<" ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΔΗΜΙΟΥΡΓΗΘΕΙ">, 2},
        {{Outcome::folder_not_writable}, greek::console<"ΣΤΑΜΑΤΗΣΕ: ΔΕΝ ΓΙΝΕΤΑΙ ΕΓΓΡΑΦΗ ΣΤΟ ΦΑΚΕΛΟ ">, "", 2},
        {{Outcome::failed},
         greek::console<"ΣΤΑΜΑΤΗΣΕ ΑΠΟ ΣΦΑΛΜΑ ΚΑΤΑ ΤΗΝ ΕΚΤΕΛΕΣΗ (ΤΟ ΜΗΝΥΜΑ ΣΤΗΝ ΕΞΟΔΟ ΣΦΑΛΜΑΤΩΝ)">, {}, 2},
        {{Outcome::ended_otherwise}, greek::console<"ΣΤΑΜΑΤΗΣΕ ΑΠΡΟΣΔΟΚΗΤΑ">, {}, 2},
    };
    const std::string folder = (fs::path("lab") / "a").string();
    for (const auto& c : cases) {
        std::string line = "lab/a.csv: " + std::string(c.why);
        if (c.after_folder.data() != nullptr) line += folder + std::string(c.after_folder);
        EXPECT_EQ(command_line::summary_line("lab/a.csv", c.ending, "lab/./a"), line);
        EXPECT_EQ(command_line::status_of(c.ending.outcome), c.status) << line;
    }
    // The results table that cannot be replaced, named in its folder.
    EXPECT_EQ(command_line::summary_line("a.csv", {Outcome::not_replaceable, 0, 0, 0, "resultsX.csv"}, "a"),
              "a.csv: " + std::string(greek::console<"ΣΤΑΜΑΤΗΣΕ: ΤΟ ΑΡΧΕΙΟ ">) +
                  (fs::path("a") / "resultsX.csv").string() +
                  std::string(greek::console<" ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΑΝΤΙΚΑΤΑΣΤΑΘΕΙ (ΚΛΕΙΣΤΕ ΤΟ ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ)">));
    // A name and a folder with letters that code page 737 lacks, and the
    // current folder.
    EXPECT_EQ(command_line::summary_line(u8"πρωτεΐνη.csv", {Outcome::analysed}, ""),
              std::string(greek::console<"πρωτε?νη.csv: ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΕΙΝΑΙ ΣΤΟ ΦΑΚΕΛΟ .">));
}

// A run's exit status and what it told, as its ending: anything but the
// program's own statuses (a crash, or no start at all) is an unexpected
// end; words that do not fit the status are not taken.
TEST(Summary, TheEndingOfARunFromItsStatusAndWords) {
    const struct {
        int status;
        std::string told;
        Ending ending;
    } cases[] = {
        {0, "", {Outcome::analysed}},
        {1, "", {Outcome::data_form}},
        {2, "", {Outcome::failed}},
        {3, "", {Outcome::ended_otherwise}},
        {-1, "", {Outcome::ended_otherwise}},
        {134, "data-form 4 2 0 ", {Outcome::ended_otherwise}},
        {1, told({Outcome::data_form, 4, 2}), {Outcome::data_form, 4, 2}},
        {1, told({Outcome::data_form, 0, 0, 12}), {Outcome::data_form, 0, 0, 12}},
        {1, told({Outcome::nothing_analysed}), {Outcome::nothing_analysed}},
        {2, told({Outcome::not_replaceable, 0, 0, 0, "resultsX.csv"}), {Outcome::not_replaceable, 0, 0, 0, "resultsX.csv"}},
        {2, told({Outcome::folder_not_writable}), {Outcome::folder_not_writable}},
        {0, told({Outcome::data_form, 4, 2}), {Outcome::analysed}},
        {2, told({Outcome::data_form, 4, 2}), {Outcome::failed}},
        {1, "data-form x -3 ", {Outcome::data_form}},
        {1, "something else", {Outcome::data_form}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        const Ending ending = command_line::ending_of(c.status, c.told);
        EXPECT_EQ(ending.outcome, c.ending.outcome) << c.status;
        EXPECT_EQ(ending.line, c.ending.line);
        EXPECT_EQ(ending.column, c.ending.column);
        EXPECT_EQ(ending.site, c.ending.site);
        EXPECT_EQ(ending.file, c.ending.file);
    }
}

TEST(WindowEnd, OnlyOnAWindowOfTheProgramsOwn) {
    const struct {
        bool own, dialogue;
        std::size_t data_files;
        bool page_written;
        bool say_folder, open_page, wait;
    } cases[] = {
        // A console the program shares with its shell, or none: nothing.
        {false, true, 1, true, false, false, false},
        {false, false, 1, true, false, false, false},
        // A double click: where the results are, the page, Enter.
        {true, true, 1, true, true, true, true},
        {true, true, 1, false, true, false, true},  // no variable analysed, no page
        // A drop of one data file: its summary line says where; its page.
        {true, false, 1, true, false, true, true},
        {true, false, 1, false, false, false, true},  // not analysed
        // A drop of several: the summary lines, no page.
        {true, false, 3, true, false, false, true},
    };
    for (const auto& c : cases) {
        const command_line::WindowEnd end = command_line::window_end(c.own, c.dialogue, c.data_files, c.page_written);
        EXPECT_EQ(end.say_folder, c.say_folder);
        EXPECT_EQ(end.open_page, c.open_page);
        EXPECT_EQ(end.wait, c.wait);
    }
}

}  // namespace
