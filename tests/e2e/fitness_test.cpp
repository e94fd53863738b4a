// Runs named on the command line with --target and --costs. Every file and
// the console are those of the run without them, but for the results page
// and table, which gain the fitness for purpose: those are the case's files
// in tests/e2e/fitness/CASE (to renew one, run the program with the case's
// options on its data file and review the page in a browser and the table's
// new columns before copying them). A target named for no variable of the
// data files is a wrong command line: status 3, nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/fixture_run.hpp"
#include "records/greek.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path cases_dir = fs::path(FIXTURE_DIR).parent_path() / "fitness";

struct Case {
    const char* name;
    fs::path data_file;
    std::vector<fs::path> options;
};

const fs::path example = fs::path(EXAMPLES_DIR) / "example.csv";
// Robust means of 0 and below: no verdict and no target's split.
const fs::path means = fs::path(FIXTURE_DIR) / "report-zero-and-negative-means" / "given" / "means.csv";
// A constant variable and one of a single site's values: zero variances.
const fs::path five = fs::path(FIXTURE_DIR) / "report-five-sites-outlier-constant-and-site-only" / "given" / "five.csv";

const Case cases[] = {
    {"both-options", example, {"--target", "20", "--target", "Zn=5", "--target", "Cu=16,4", "--costs", "100:25"}},
    {"target-alone", example, {"--target", "20"}},
    {"target-of-one-variable", example, {"--target", "Pb=15"}},
    {"costs-alone", example, {"--costs", "100:25"}},
    {"no-verdict-and-no-split", means, {"--target", "10", "--costs", "3:1"}},
    {"zero-variances", five, {"--target", "10", "--costs", "1:1"}},
};

std::vector<fs::path> with(std::vector<fs::path> options, const fs::path& data_file) {
    options.push_back(data_file.filename());
    return options;
}

TEST(Fitness, TheOptionsChangeThePageAndTheTableAlone) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDir plain, fit;
        for (const testing_support::ScratchDir* dir : {&plain, &fit})
            fs::copy_file(c.data_file, dir->path() / c.data_file.filename());
        const testing_support::Run without = testing_support::run_program(plain.path(), "", with({}, c.data_file));
        const testing_support::Run run = testing_support::run_program(fit.path(), "", with(c.options, c.data_file));
        EXPECT_EQ(run.status, without.status);
        EXPECT_EQ(run.console, without.console);
        EXPECT_EQ(run.errors, without.errors);
        const fs::path folder = c.data_file.stem();
        const std::set<std::string> files = testing_support::files_in(fit.path() / folder);
        ASSERT_EQ(files, testing_support::files_in(plain.path() / folder));
        for (const std::string& name : files) {
            const std::string got = testing_support::slurp(fit.path() / folder / name);
            if (name == "resultsX.html" || name == "resultsX.csv")
                EXPECT_EQ(got, testing_support::slurp(cases_dir / c.name / name)) << name;
            else
                EXPECT_EQ(got, testing_support::slurp(plain.path() / folder / name)) << name;
        }
    }
}

TEST(Fitness, ATargetNamedForNoVariableIsRefusedWithNothingWritten) {
    testing_support::ScratchDir dir;
    fs::copy_file(example, dir.path() / "example.csv");
    fs::copy_file(means, dir.path() / "means.csv");
    const auto refusal = [](std::string_view name) {
        return std::string(greek::console<"Η ΜΕΤΑΒΛΗΤΗ ΤΟΥ ΣΤΟΧΟΥ ΔΕΝ ΥΠΑΡΧΕΙ ΣΤΑ ΑΡΧΕΙΑ ΔΕΔΟΜΕΝΩΝ: ">) +
               std::string(name) + "\r\n" + std::string(greek::console<"ΓΙΑ ΒΟΗΘΕΙΑ: talvero4a_gr --help">) + "\r\n";
    };
    const struct {
        std::vector<fs::path> arguments;
        std::string console;  // empty: accepted
    } cases[] = {
        {{"--target", "Fe=3", "example.csv"}, refusal("Fe")},
        // Names as the page shows them, letter case kept.
        {{"--target", "cu=3", "example.csv"}, refusal("cu")},
        {{"--target", "Cu =3", "example.csv"}, refusal("Cu ")},
        // A name of any data file of the run is taken for all of them.
        {{"--target", "Zm=3", "example.csv", "means.csv"}, ""},
        {{"--target", "Zm=3", "--target", "Fe=1", "example.csv", "means.csv"}, refusal("Fe")},
    };
    for (const auto& c : cases) {
        const testing_support::Run run = testing_support::run_program(dir.path(), "", c.arguments);
        if (c.console.empty()) {
            EXPECT_EQ(run.status, 0) << c.arguments.front();
            fs::remove_all(dir.path() / "example");
            fs::remove_all(dir.path() / "means");
            continue;
        }
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.console, c.console);
        EXPECT_EQ(testing_support::files_in(dir.path()), (std::set<std::string>{"example.csv", "means.csv"}));
    }
}

}  // namespace
