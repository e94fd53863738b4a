// The example data shipped with the program: a run leaves the results file,
// a report and a variance-share file per variable, the work files and the
// results page, with the number of records each must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "e2e/program.hpp"
#include "records/greek.hpp"
#include "records/scratch_dir.hpp"

namespace {

long records_in(const std::string& bytes) {
    EXPECT_TRUE(bytes.empty() || bytes.back() == '\n');
    return std::count(bytes.begin(), bytes.end(), '\n');
}

TEST(ExampleData, EveryFileHoldsItsRecords) {
    testing_support::ScratchDir dir;
    std::filesystem::copy_file(std::filesystem::path(EXAMPLES_DIR) / "example.csv", dir.path() / "example.csv");
    const testing_support::Run run = testing_support::run_program(dir.path(), "example.csv\n2\n95\n\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    const std::set<std::string> files = {"example.csv", "ANOV.TXT",   "ANOVLN.TXT", "FILETP.CTL",
                                         "resultsX.txt", "CuX.TXT",   "CuP.DAT",    "PbX.TXT",
                                         "PbP.DAT",      "ZnX.TXT",   "ZnP.DAT",    "resultsX.html",
                                         "resultsX.csv", "CuS.html",  "PbS.html",   "ZnS.html"};
    EXPECT_EQ(testing_support::files_in(dir.path()), files);
    EXPECT_EQ(records_in(dir.read("resultsX.txt")), 3 * 30);
    for (const char* stem : {"Cu", "Pb", "Zn"}) {
        EXPECT_EQ(records_in(dir.read(std::string(stem) + "X.TXT")), 28) << stem;
        EXPECT_EQ(records_in(dir.read(std::string(stem) + "P.DAT")), 4) << stem;
    }
    // Eight sites: a name record and eight value records per variable.
    EXPECT_EQ(records_in(dir.read("ANOV.TXT")), 3 * 9);
    EXPECT_EQ(records_in(dir.read("ANOVLN.TXT")), 3 * 9);
    EXPECT_EQ(records_in(dir.read("FILETP.CTL")), 3 * 2);
    // Every record ends with a carriage return and a line feed.
    const std::string results = dir.read("resultsX.txt");
    EXPECT_EQ(std::count(results.begin(), results.end(), '\r'), 3 * 30);
}

// The example of three samples of two analyses a site, run as the README
// shows: each report has the design's row after the number of sites.
TEST(ExampleData, ThreeSamplesOfTwoAnalyses) {
    testing_support::ScratchDir dir;
    std::filesystem::copy_file(std::filesystem::path(EXAMPLES_DIR) / "example-3-samples.csv",
                               dir.path() / "example-3-samples.csv");
    const testing_support::Run run = testing_support::run_program(
        dir.path(), "", {"--samples", "3", "--analyses", "2", "example-3-samples.csv"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string results = dir.read("example-3-samples/resultsX.txt");
    EXPECT_EQ(records_in(results), 2 * 31);
    // The third line of each report.
    EXPECT_NE(results.find(std::string("\r\n") + std::string(greek::report<"Δείγματα ανά θέση: 3, αναλύσεις ανά δείγμα: 2">) +
                           "\r\n" + std::string(greek::report<"Συντελεστής κάλυψης">)),
              std::string::npos);
}

}  // namespace
