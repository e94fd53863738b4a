// Whole runs of the program, each described by a folder of fixtures:
//   console.in         what the user types
//   arguments          if present: the run is started with these arguments,
//                      one a line (the data file last), and reads console.in
//                      only where there is one
//   given/             files in the working directory before the run
//   expected/status    the exit status
//   expected/console   the bytes on the standard output
//   expected/errors    the bytes on the error stream (if absent: nothing); a
//                      line "At line * of *" stands for any locating line
//   expected/files/    files that must hold exactly these bytes afterwards
//   expected/listing   if present: every file in the directory afterwards
//   unwritable         if present: given files that the run finds read-only
//   twin               if present: the name of another case folder whose
//                      expected/files this case's run must leave (a data
//                      file saved in another form)
//
// A run that analyses a variable leaves the results page resultsX.html, and
// its fixture holds the page as expected/files/resultsX.html (and in its
// listing); a run that leaves no page must not have one. To make or renew a
// fixture's page, run the fixture with tests/e2e/run_fixture.sh, look at
// the page in a browser and compare its figures with the fixture's
// resultsX.txt before it becomes the expected page: it is reviewed like
// every other expected file, not copied over blindly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/fixture_run.hpp"

namespace {

class Run : public testing::TestWithParam<std::string> {};

TEST_P(Run, LeavesExactlyTheExpectedBytes) {
    testing_support::expect_case_run(std::filesystem::path(FIXTURE_DIR) / GetParam());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Run, testing::ValuesIn(testing_support::case_names),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return testing_support::test_name(info.param);
                         });

}  // namespace
