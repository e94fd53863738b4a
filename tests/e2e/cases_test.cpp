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
