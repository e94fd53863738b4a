// The dialogue's answers to mistakes: each gets a Greek line that says what
// is expected and its question again, and the run goes on with the answer
// that follows; the end of the console input at a question ends the run
// with nothing created.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "e2e/program.hpp"
#include "records/greek.hpp"

namespace {

// Every case writes this as data.csv: a header naming Cu and Site, then four values at site 1 and
// four at site 2. The run that follows the mistakes therefore has one variable to report on, and
// its report is CuX.TXT.
const std::string two_sites = "Cu,Site,\n10,1\n12,1\n14,1\n16,1\n20,2\n22,2\n24,2\n26,2\n";

// Every console line is compared with its carriage return and line feed, so each expected line is
// built with the same ending.
std::string line(std::string_view text) { return std::string(text) + "\r\n"; }

const std::string data_file_prompt = line(greek::console<"ΔΩΣΤΕ ΤΟ ΑΡΧΕΙΟ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">);
const std::string coverage_prompt = line(greek::console<"ΔΩΣΤΕ ΤΟΝ ΣΥΝΤΕΛΕΣΤΗ ΚΑΛΥΨΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">);
const std::string confidence_prompt = line(greek::console<"ΔΩΣΤΕ ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">);
const std::string coverage_expected =
    line(greek::console<"Ο ΣΥΝΤΕΛΕΣΤΗΣ ΚΑΛΥΨΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΡΙΘΜΟΣ ΜΕΓΑΛΥΤΕΡΟΣ ΑΠΟ 0 (Π.Χ. 2 Ή 1,96)">);
const std::string confidence_expected =
    line(greek::console<"ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΡΙΘΜΟΣ ΑΝΑΜΕΣΑ ΣΤΟ 0 ΚΑΙ ΤΟ 100 (Π.Χ. 95)">);

// Builds the answer to a data file name that does not exist by putting the typed name between the
// two fixed parts; missing("data") is the first answer of the first case.
std::string missing(const std::string& name) {
    return line(std::string(greek::console<"ΤΟ ΑΡΧΕΙΟ ">) + name +
                std::string(greek::console<" ΔΕΝ ΥΠΑΡΧΕΙ: ΓΡΑΨΤΕ ΤΟ ΟΝΟΜΑ ΜΕ ΤΗΝ ΚΑΤΑΛΗΞΗ ΤΟΥ (Π.Χ. example.csv)">));
}

TEST(Dialogue, MistakesAreAnsweredAndAskedAgain) {
    const struct {
        const char* name;
        std::string input;
        std::string dialogue;  // the console up to the waiting banner; empty: the run ends before it
        // These defaults match the answers 2 and 95 that most inputs end with. A case with other
        // final answers overrides both in order, so "1,96" and "97,5" must show as 1.96 and 97.50.
        std::string coverage = "2.00", confidence = "95.00";  // as the report shows them
    } cases[] = {
        {"a missing data file", "data\nlab/data.csv\ndata.csv\n2\n95\n\n",
         data_file_prompt + missing("data") + data_file_prompt + missing("lab/data.csv") + data_file_prompt +
             coverage_prompt + confidence_prompt},
        {"a folder for the data file", "lab\ndata.csv\n2\n95\n\n",
         data_file_prompt +
             line(std::string(greek::console<"ΤΟ lab ΕΙΝΑΙ ΦΑΚΕΛΟΣ, ΟΧΙ ΑΡΧΕΙΟ: ΓΡΑΨΤΕ ΤΟ ΟΝΟΜΑ ΕΝΟΣ ΑΡΧΕΙΟΥ ΔΕΔΟΜΕΝΩΝ">)) +
             data_file_prompt + coverage_prompt + confidence_prompt},
        {"a decimal comma", "data.csv\n1,96\n97,5\n\n", data_file_prompt + coverage_prompt + confidence_prompt,
         "1.96", "97.50"},
        {"a percent sign", "data.csv\n2\n95%\n\n", data_file_prompt + coverage_prompt + confidence_prompt},
        {"a percent sign after a blank", "data.csv\n2\n99 %\n\n",
         data_file_prompt + coverage_prompt + confidence_prompt, "2.00", "99.00"},
        {"a word", "data.csv\n" + std::string(greek::console<"δύο">) + "\n2\n95\n\n",
         data_file_prompt + coverage_prompt + coverage_expected + coverage_prompt + confidence_prompt},
        {"null answers", "data.csv\n,\n/\n2\n,\n95\n\n",
         data_file_prompt + coverage_prompt + coverage_expected + coverage_prompt + coverage_expected +
             coverage_prompt + confidence_prompt + confidence_expected + confidence_prompt},
        {"nothing typed: still waiting", "data.csv\n\n  \n2\n\n95\n\n",
         data_file_prompt + coverage_prompt + confidence_prompt},
        {"a factor of -1 and of 0", "data.csv\n-1\n0\n2,5\n95\n\n",
         data_file_prompt + coverage_prompt + coverage_expected + coverage_prompt + coverage_expected +
             coverage_prompt + confidence_prompt,
         "2.50"},
        {"a level of 120 and of 100", "data.csv\n2\n120\n100\n90\n\n",
         data_file_prompt + coverage_prompt + confidence_prompt + confidence_expected + confidence_prompt +
             confidence_expected + confidence_prompt,
         "2.00", "90.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh scratch folder, so no file left by one case can satisfy the
        // checks of the next.
        testing_support::ScratchDir dir;
        dir.write("data.csv", two_sites);
        // The lab folder makes the answer "lab" name a folder and "lab/data.csv" name a missing
        // file inside an existing folder.
        std::filesystem::create_directory(dir.path() / "lab");
        const testing_support::Run run = testing_support::run_program(dir.path(), c.input);
        EXPECT_EQ(run.status, 0) << run.errors;
        // Only the prefix as long as the expected dialogue is compared; what follows it is checked
        // on the next line.
        EXPECT_EQ(run.console.substr(0, c.dialogue.size()), c.dialogue);
        // The 14 bytes after the dialogue must be twelve blanks followed by a carriage return and
        // a line feed.
        EXPECT_EQ(run.console.substr(c.dialogue.size(), 14), "            \r\n");
        const std::string report = dir.read("CuX.TXT");
        // In the report, the coverage factor follows its label and a double quote and ends the
        // record, so the answer "2,5" must be found as the label, a quote and 2.50.
        EXPECT_NE(report.find(std::string(greek::report<"Συντελεστής κάλυψης">) + "\"" + c.coverage + "\r\n"),
                  std::string::npos);
        // The confidence level is followed by a percent sign, for example 97.50%.
        EXPECT_NE(report.find(c.confidence + "%"), std::string::npos);
        // No file of a name typed by mistake.
        EXPECT_EQ(testing_support::files_in(dir.path()).count("data"), 0u);
        // The path typed by mistake must not be created inside the existing folder either.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "lab" / "data.csv"));
    }
}

// The end of the console input at any question ends the run as it always
// has ("End of file", status 2), with nothing created.
TEST(Dialogue, EndOfInputAtAQuestionCreatesNothing) {
    const struct {
        const char* name;
        std::string input;
        // Unlike the first test, the whole console is given and compared exactly. In the last case
        // the blank answer gets no correction line; the run asks again, and the input then ends.
        std::string console;
    } cases[] = {
        {"at the data file", "", data_file_prompt},
        {"after a missing data file", "missing.csv\n", data_file_prompt + missing("missing.csv") + data_file_prompt},
        {"at the coverage factor", "data.csv\n", data_file_prompt + coverage_prompt},
        {"after a mistake", "data.csv\n0\n", data_file_prompt + coverage_prompt + coverage_expected + coverage_prompt},
        {"at the confidence level", "data.csv\n2\n \n",
         data_file_prompt + coverage_prompt + confidence_prompt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDir dir;
        dir.write("data.csv", two_sites);
        const testing_support::Run run = testing_support::run_program(dir.path(), c.input);
        // Status 2 marks a run ended by the end of the console input.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.console, c.console);
        // The error line is searched for rather than compared, so other lines may surround it in
        // the error stream.
        EXPECT_NE(run.errors.find("Run-time error: End of file\r\n"), std::string::npos) << run.errors;
        // Only the data file written by the test may remain in the folder.
        EXPECT_EQ(testing_support::files_in(dir.path()), std::set<std::string>{"data.csv"});
    }
}

}  // namespace
