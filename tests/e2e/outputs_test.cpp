// A results page or table that cannot be replaced (open in a spreadsheet on
// Windows; on Linux a folder of its name), and a folder that takes no files,
// found before any file of the run is written, with a Greek message that
// names it; and the same message where the page or table can no longer be
// replaced when the run puts it in place.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "command_line/summary.hpp"
#include "e2e/program.hpp"
#include "records/greek.hpp"

namespace {

namespace fs = std::filesystem;

// Header with a trailing comma after Site, then one variable, Cu, over two sites of four rows
// each: the smallest data file the run analyses.
const std::string two_sites = "Cu,Site,\n10,1\n12,1\n14,1\n16,1\n20,2\n22,2\n24,2\n26,2\n";

// The exact console text for a page or table the run cannot replace: the name, the advice to close
// it in the other program and the stop line, each line ending in CRLF.
std::string not_replaceable(const std::string& name) {
    return std::string(greek::console<"ΤΟ ΑΡΧΕΙΟ ">) + name +
           std::string(greek::console<" ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΑΝΤΙΚΑΤΑΣΤΑΘΕΙ\r\n"
                                      "ΑΝ ΕΙΝΑΙ ΑΝΟΙΧΤΟ ΣΕ ΑΛΛΟ ΠΡΟΓΡΑΜΜΑ (Π.Χ. ΣΕ ΛΟΓΙΣΤΙΚΟ ΦΥΛΛΟ), ΚΛΕΙΣΤΕ ΤΟ\r\n"
                                      "ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ\r\n"
                                      "Η ΔΙΑΔΙΚΑΣΙΑ ΘΑ ΣΤΑΜΑΤΗΣΕΙ\r\n">);
}

// The three prompts and the wait banner with its blank-padded lines; a dialogue run that stops at
// the check prints exactly this before the message.
const std::string dialogue_and_banner = std::string(greek::console<
    "ΔΩΣΤΕ ΤΟ ΑΡΧΕΙΟ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΚΑΙ ΠΑΤΗΣΤΕ ENTER\r\n"
    "ΔΩΣΤΕ ΤΟΝ ΣΥΝΤΕΛΕΣΤΗ ΚΑΛΥΨΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER\r\n"
    "ΔΩΣΤΕ ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER\r\n"
    "            \r\n            \r\n            \r\n            ΠΑΡΑΚΑΛΩ ΠΕΡΙΜΕΝΕΤΕ\r\n"
    "            \r\n            \r\n            \r\n">);

TEST(Outputs, APageOrTableThatCannotBeReplacedIsFoundBeforeAnythingIsWritten) {
    // Each name is held in turn, the table's temporary name among them, so a hold on any one of
    // the three stops the run.
    for (const std::string name : {"resultsX.csv", "resultsX.html", "resultsX.csv.tmp"}) {
        SCOPED_TRACE(name);
        {
            testing_support::ScratchDir dir;
            dir.write("data.csv", two_sites);
            const testing_support::os::Unreplaceable held(dir.at(name));
            // Asserting the hold keeps the test from passing on a run that was never blocked.
            ASSERT_TRUE(held.holds());
            const testing_support::Run run = testing_support::run_program(dir.path(), "data.csv\n2\n95\n\n");
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.console, dialogue_and_banner + not_replaceable(name));
            EXPECT_NE(run.errors.find("Run-time error: Cannot replace file '" + name + "': "), std::string::npos)
                << run.errors;
            // Only the data file and the held name remain: no report or work file was written
            // before the check.
            EXPECT_EQ(testing_support::files_in(dir.path()), (std::set<std::string>{"data.csv", name}));
        }
        {
            // On the command line: the data file's line names it, status 2.
            testing_support::ScratchDir dir;
            dir.write("data.csv", two_sites);
            // Named on the command line, the run writes into a folder called data for data.csv,
            // the folder the summary line names, so the held file goes there.
            fs::create_directory(dir.path() / "data");
            const testing_support::os::Unreplaceable held(dir.path() / "data" / name);
            const testing_support::Run run = testing_support::run_program(dir.path(), "", {"data.csv"});
            EXPECT_EQ(run.status, 2);
            // The summary line is built from the same outcome and file name, so the expected text
            // follows the program's own formatting.
            command_line::Ending ending{command_line::Outcome::not_replaceable};
            ending.file = name;
            EXPECT_EQ(run.console, not_replaceable(name) + command_line::summary_line("data.csv", ending, "data") + "\r\n");
            EXPECT_EQ(testing_support::files_in(dir.path() / "data"), std::set<std::string>{name});
        }
    }
}

// The table is held only once the run has begun to write (its work files
// are there), while the bootstrap takes its time: the run ends at the
// table, with the page and the reports written.
TEST(Outputs, ATableThatCanNoLongerBeReplacedGetsTheSameMessage) {
    // Ten sites of four rows, with values varying by site and row; for example, site 1, row 2
    // gives 13.2, 22 and 32, then site 1.
    std::string data = "Cu,Pb,Zn,Site,\n";
    for (int site = 1; site <= 10; ++site)
        for (int row = 0; row < 4; ++row)
            data += std::to_string(10 + site + row % 3) + "." + std::to_string(row) + "," +
                    std::to_string(20 + site * row) + ",3" + std::to_string(row) + "," + std::to_string(site) + "\n";
    testing_support::ScratchDir dir;
    dir.write("data.csv", data);
    testing_support::Run run;
    // The run goes on its own thread so the test can watch the folder while it works; 100000
    // resamples make the bootstrap last long enough to hold the table mid-run.
    std::thread program(
        [&] { run = testing_support::run_program(dir.path(), "", {"--resamples", "100000", "-o", ".", "data.csv"}); });
    std::unique_ptr<testing_support::os::Unreplaceable> held;
    // The folder is polled every 10 ms for up to 6000 tries, about 60 seconds; once the work file
    // ANOV.TXT appears, the table is held and the loop ends.
    for (int wait = 0; wait < 6000 && !held; ++wait) {
        if (dir.exists("ANOV.TXT")) held = std::make_unique<testing_support::os::Unreplaceable>(dir.at("resultsX.csv"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Joining first means run has been fully assigned by the thread before it is read.
    program.join();
    // If ANOV.TXT never appeared, or the hold failed, the late case was not exercised and the test
    // fails here.
    ASSERT_TRUE(held && held->holds());
    EXPECT_FALSE(dir.exists("resultsX.csv.tmp"));
    EXPECT_TRUE(dir.exists("resultsX.html"));
    EXPECT_EQ(run.status, 2);
    command_line::Ending ending{command_line::Outcome::not_replaceable};
    ending.file = "resultsX.csv";
    // Only the tail is fixed, because the output before the failed replacement depends on the
    // analysis.
    EXPECT_TRUE(run.console.ends_with(not_replaceable("resultsX.csv") +
                                      command_line::summary_line("data.csv", ending, ".") + "\r\n"))
        << run.console;
    EXPECT_NE(run.errors.find("Run-time error: Cannot replace file 'resultsX.csv': "), std::string::npos) << run.errors;
}

TEST(Outputs, AFolderThatTakesNoFilesIsFoundBeforeAnythingIsWritten) {
    testing_support::ScratchDir dir;
    dir.write("data.csv", two_sites);
    fs::create_directory(dir.path() / "out");
    // Both the output folder and the scratch folder are locked; where neither lock can be taken,
    // the test is skipped.
    const testing_support::os::FolderLock out_lock(dir.path() / "out");
    const testing_support::os::FolderLock lock(dir.path());
    if (!lock.holds() || !out_lock.holds()) GTEST_SKIP() << "a folder cannot be kept from taking files here";
    const std::string refused = std::string(greek::console<" ΔΕΝ ΔΕΧΕΤΑΙ ΑΡΧΕΙΑ\r\n"
                                                           "ΔΕΝ ΕΧΕΤΕ ΑΔΕΙΑ ΕΓΓΡΑΦΗΣ ΣΕ ΑΥΤΟΝ, Ή ΕΙΝΑΙ ΜΟΝΟ ΓΙΑ ΑΝΑΓΝΩΣΗ:\r\n"
                                                           "ΞΕΚΙΝΗΣΤΕ ΤΟ ΠΡΟΓΡΑΜΜΑ ΣΕ ΕΝΑΝ ΦΑΚΕΛΟ ΣΑΣ ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ\r\n"
                                                           "Η ΔΙΑΔΙΚΑΣΙΑ ΘΑ ΣΤΑΜΑΤΗΣΕΙ\r\n">);
    const std::string folder = std::string(greek::console<"Ο ΦΑΚΕΛΟΣ ">);

    // The dialogue run writes into the folder it starts in, so the message names the scratch
    // folder, and the first file it tries is ANOV.TXT.
    const testing_support::Run dialogue = testing_support::run_program(dir.path(), "data.csv\n2\n95\n\n");
    EXPECT_EQ(dialogue.status, 2);
    EXPECT_EQ(dialogue.console, dialogue_and_banner + folder + dir.path().string() + refused);
    EXPECT_NE(dialogue.errors.find("Run-time error: Cannot open file 'ANOV.TXT': "), std::string::npos)
        << dialogue.errors;

    // With -o out, the message names the out folder instead.
    const testing_support::Run named = testing_support::run_program(dir.path(), "", {"-o", "out", "data.csv"});
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.console, folder + (dir.path() / "out").string() + refused +
                                 command_line::summary_line("data.csv", {command_line::Outcome::folder_not_writable},
                                                            "out") +
                                 "\r\n");
    // The out folder stays empty, and the scratch folder holds only what the test put there.
    EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
    EXPECT_EQ(testing_support::files_in(dir.path()), (std::set<std::string>{"data.csv", "out"}));
}

}  // namespace
