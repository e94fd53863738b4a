// Greek file names in a whole run: the data file's name typed at the console
// (code page 737 bytes) opens that file, and a Greek variable name from the
// data file (code page 1253 bytes) names its report files. The file system
// knows them by their Greek letters: as UTF-16 text on Windows, as UTF-8 on
// Linux.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/program.hpp"
#include "records/greek.hpp"
#include "records/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(GreekNames, TypedDataFileAndVariableNames) {
    testing_support::ScratchDir dir;
    const std::string typed = std::string(greek::console<"Δεδομένα">) + ".csv";
    const std::string variable(greek::report<"Χαλκός">);
    const fs::path data = dir.path() / fs::path(u8"Δεδομένα.csv");
    std::ofstream(data, std::ios::binary) << variable + ",Site,\n10,1\n12,1\n14,1\n16,1\n20,2\n22,2\n24,2\n26,2\n";

    const testing_support::Run run = testing_support::run_program(dir.path(), typed + "\n2\n95\n\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.console.find(greek::console<"Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΟΡΘΗ">), std::string::npos);
    EXPECT_EQ(dir.read("FILETP.CTL"), variable + "X.TXT\r\n" + variable + "P.DAT\r\n");
    const fs::path report = dir.path() / fs::path(u8"ΧαλκόςX.TXT");
    EXPECT_TRUE(fs::exists(report));
    EXPECT_EQ(testing_support::slurp(report).rfind(std::string(greek::report<"Στοιχείο">) + variable, 0), 0u);
}

}  // namespace
