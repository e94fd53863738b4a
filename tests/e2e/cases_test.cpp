// Whole runs of the program, each described by a folder of fixtures:
//   console.in         what the user types
//   given/             files in the working directory before the run
//   expected/status    the exit status
//   expected/console   the bytes on the standard output
//   expected/errors    the bytes on the error stream (if absent: nothing); a
//                      line "At line * of *" stands for any locating line
//   expected/files/    files that must hold exactly these bytes afterwards
//   expected/listing   if present: every file in the directory afterwards
//   unwritable         if present: given files that the run finds read-only
//
// A run that analyses a variable leaves the results page resultsX.html, and
// its fixture holds the page as expected/files/resultsX.html (and in its
// listing); a run that leaves no page must not have one. To make or renew a
// fixture's page, run the fixture with tests/e2e/run_fixture.sh, look at
// the page in a browser and compare its figures with the fixture's
// resultsX.txt before it becomes the expected page: it is reviewed like
// every other expected file, not copied over blindly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "e2e/program.hpp"
#include "records/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::slurp;

// The case folders, as the build found them.
const std::vector<std::string> case_names = {
#include "e2e_cases.inc"
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(text.substr(start, lf + 1 - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The error stream as expected, the locating line matched by its shape.
void expect_errors(const std::string& expected, const std::string& got) {
    const auto want = lines_of(expected), have = lines_of(got);
    ASSERT_EQ(want.size(), have.size()) << got;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i] == "At line * of *\r\n") {
            EXPECT_EQ(have[i].rfind("At line ", 0), 0u) << have[i];
            EXPECT_NE(have[i].find(" of "), std::string::npos) << have[i];
        } else {
            EXPECT_EQ(have[i], want[i]);
        }
    }
}

// The names of a file of names, one a line.
std::set<std::string> names_in(const fs::path& file) {
    std::istringstream lines(slurp(file));
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) names.insert(line);
    return names;
}

class Run : public testing::TestWithParam<std::string> {};

TEST_P(Run, LeavesExactlyTheExpectedBytes) {
    const fs::path fixture = fs::path(FIXTURE_DIR) / GetParam();
    testing_support::ScratchDir dir;
    if (fs::exists(fixture / "given"))
        fs::copy(fixture / "given", dir.path(), fs::copy_options::recursive);
    std::vector<std::unique_ptr<testing_support::os::WriteLock>> locks;
    if (fs::exists(fixture / "unwritable")) {
        for (const std::string& name : names_in(fixture / "unwritable")) {
            locks.push_back(std::make_unique<testing_support::os::WriteLock>(dir.at(name)));
            if (!locks.back()->holds()) GTEST_SKIP() << name << " cannot be made read-only here";
        }
    }
    const testing_support::Run run = testing_support::run_program(dir.path(), slurp(fixture / "console.in"));

    const fs::path expected = fixture / "expected";
    EXPECT_EQ(run.status, std::stoi(slurp(expected / "status")));
    EXPECT_EQ(run.console, slurp(expected / "console"));
    expect_errors(fs::exists(expected / "errors") ? slurp(expected / "errors") : "", run.errors);
    if (fs::exists(expected / "files")) {
        for (const auto& entry : fs::directory_iterator(expected / "files")) {
            const std::string name = entry.path().filename().string();
            ASSERT_TRUE(dir.exists(name)) << name;
            EXPECT_EQ(dir.read(name), slurp(entry.path())) << name;
        }
    }
    // The results page only where one is expected.
    if (!fs::exists(expected / "files" / "resultsX.html") && !fs::exists(fixture / "given" / "resultsX.html")) {
        EXPECT_FALSE(dir.exists("resultsX.html")) << "a results page that no fixture file expects";
    }
    if (fs::exists(expected / "listing")) {
        EXPECT_EQ(testing_support::files_in(dir.path()), names_in(expected / "listing"));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Run, testing::ValuesIn(case_names),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace_if(name.begin(), name.end(),
                                             [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

}  // namespace
