// Whole runs named on the command line: every fixture's data file run with
// the fixture's answers as options must leave the files of its run with the
// dialogue; and the cases of the command line itself: folders, refusals,
// several data files, exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "command_line/folders.hpp"
#include "command_line/options.hpp"
#include "command_line/summary.hpp"
#include "dialogue/answers.hpp"
#include "driver/run.hpp"
#include "e2e/fixture_run.hpp"
#include "records/greek.hpp"
#include "records/records.hpp"

namespace {

namespace fs = std::filesystem;
using command_line::Outcome;
using testing_support::slurp;

// --- every fixture through the command line ------------------------------------

constexpr std::string_view stopping = greek::console<"Η ΔΙΑΔΙΚΑΣΙΑ ΘΑ ΣΤΑΜΑΤΗΣΕΙ">;
constexpr std::string_view dialogue_lines[] = {
    greek::console<"ΔΩΣΤΕ ΤΟ ΑΡΧΕΙΟ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">,
    greek::console<"ΔΩΣΤΕ ΤΟΝ ΣΥΝΤΕΛΕΣΤΗ ΚΑΛΥΨΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">,
    greek::console<"ΔΩΣΤΕ ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">,
    greek::console<"            ΠΑΡΑΚΑΛΩ ΠΕΡΙΜΕΝΕΤΕ">,
    "            ",
    greek::console<".....ΠΑΤΗΣΤΕ ENTER ΓΙΑ ΝΑ ΣΥΝΕΧΙΣΕΤΕ.....">,
    greek::console<"Ο ΣΥΝΤΕΛΕΣΤΗΣ ΚΑΛΥΨΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΡΙΘΜΟΣ ΜΕΓΑΛΥΤΕΡΟΣ ΑΠΟ 0 (Π.Χ. 2 Ή 1,96)">,
    greek::console<"ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΡΙΘΜΟΣ ΑΝΑΜΕΣΑ ΣΤΟ 0 ΚΑΙ ΤΟ 100 (Π.Χ. 95)">,
};

struct Answers {
    std::string data_file;
    float cf = 0, cl = 0;
};

// The answers of a fixture's console input as the dialogue reads them;
// nothing for a run whose dialogue or pauses end it, which has no twin.
std::optional<Answers> answers_of(const fs::path& fixture) {
    // Ended at a prompt, or at a pause: the console's last line the call to
    // press Enter, and the end of the console input.
    const std::string console = slurp(fixture / "expected" / "console");
    const fs::path errors = fixture / "expected" / "errors";
    const bool input_ended = fs::exists(errors) && slurp(errors).find("Run-time error: End of file") != std::string::npos;
    if (console.find(dialogue_lines[3]) == std::string::npos ||
        (input_ended && console.ends_with(std::string(dialogue_lines[5]) + "\r\n")))
        return std::nullopt;
    Answers answers{testing_support::typed_data_file(fixture)};
    const std::vector<std::string> lines = testing_support::lines_of(slurp(fixture / "console.in"));
    std::size_t next = 1;
    const auto answer = [&](dialogue::Answer (*read)(std::string_view)) {
        for (; next < lines.size(); ++next) {
            std::string_view line = lines[next];
            if (line.ends_with('\n')) line.remove_suffix(1);
            const dialogue::Answer answer = read(line);
            if (answer.kind == dialogue::Answer::Kind::value) {
                ++next;
                return answer.value;
            }
        }
        return 0.0f;
    };
    answers.cf = answer(dialogue::coverage_factor);
    answers.cl = answer(dialogue::confidence_level);
    return answers;
}

// The console of the run without the dialogue: the interactive run's, less
// the prompts, the waiting banner and the calls to press Enter, its hint of
// the options of a design worded for the command line, and then the summary
// line.
std::string console_without_dialogue(const std::string& console, const std::string& summary) {
    const std::string_view dialogue_hint = greek::console<" ΓΡΑΜΜΕΣ: ΞΕΚΙΝΗΣΤΕ ΤΟ ΠΡΟΓΡΑΜΜΑ ΑΠΟ ΤΗ ΓΡΑΜΜΗ ΕΝΤΟΛΩΝ ΜΕ ">;
    std::string out;
    for (std::string line : testing_support::lines_of(console)) {
        bool dialogue = false;
        for (const std::string_view d : dialogue_lines) dialogue = dialogue || line == std::string(d) + "\r\n";
        if (const std::size_t at = line.find(dialogue_hint); at != std::string::npos)
            line.replace(at, dialogue_hint.size(), greek::console<" ΓΡΑΜΜΕΣ: ΞΑΝΑΔΟΚΙΜΑΣΤΕ ΜΕ ">);
        if (!dialogue) out += line;
    }
    return out + summary + "\r\n";
}

// The number after `label` in the console, where the label stands.
std::optional<int> number_after(const std::string& console, std::string_view label) {
    const std::size_t at = console.find(label);
    if (at == std::string::npos) return std::nullopt;
    std::size_t from = at + label.size();
    while (from < console.size() && console[from] == ' ') ++from;
    return std::stoi(console.substr(from));
}

// How the run of a fixture's data file on the command line ends, as the
// console of its run with the dialogue tells: a stop on the data file's
// form at the place its message names, a run-time error, or a run that
// analysed no variable or some.
command_line::Ending ending_shown(const std::string& console, int dialogue_status) {
    using command_line::Ending;
    if (console.find(greek::console<"Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΕΣΦΑΛΜΕΝΗ">) != std::string::npos) {
        Ending ending{Outcome::data_form};
        if (const auto line = number_after(console, greek::console<"ΥΠΑΡΧΕΙ ΛΑΘΟΣ ΣΤΗ ΓΡΑΜΜΗ ">)) {
            ending.line = *line;
            ending.column = number_after(console, greek::console<"\r\nΣΤΗΛΗ ">)
                                .value_or(number_after(console, greek::console<"ΠΡΙΝ ΑΠΟ ΤΗ ΣΤΗΛΗ ">).value_or(0));
        } else if (const auto site = number_after(console, greek::console<"ΥΠΑΡΧΕΙ ΛΑΘΟΣ ΣΤΟ ΔΕΙΓΜΑ:">)) {
            ending.site = *site;
        } else if (console.find(greek::console<"ΟΙ ΘΕΣΕΙΣ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΟΥΝ">) != std::string::npos) {
            ending.line = 8002;
        } else if (console.find(greek::console<"Η ΠΡΩΤΗ ΓΡΑΜΜΗ">) != std::string::npos ||
                   console.find(greek::console<"ΟΙ ΜΕΤΑΒΛΗΤΕΣ ΤΟΥ ΑΡΧΕΙΟΥ">) != std::string::npos) {
            ending.line = 1;
        }
        return ending;
    }
    if (dialogue_status != 0) return {Outcome::failed};
    int analysed = number_after(console, greek::console<"Ο ΑΡΙΘΜΟΣ ΤΩΝ ΜΕΤΑΒΛΗΤΩΝ ΕΙΝΑΙ:">).value_or(0);
    const std::string_view not_analysed = greek::console<"ΔΕΝ ΑΝΑΛΥΕΤΑΙ (">;
    for (std::size_t at = console.find(not_analysed); at != std::string::npos; at = console.find(not_analysed, at + 1))
        --analysed;
    return {analysed > 0 ? Outcome::analysed : Outcome::nothing_analysed};
}

// The runs of a command line in a scratch folder, each with its arguments.
testing_support::Run run_in(const fs::path& dir, std::vector<fs::path> arguments) {
    return testing_support::run_program(dir, "", arguments);
}

std::set<std::string> listing(const fs::path& dir) { return testing_support::files_in(dir); }

// Every file under dir, by its path relative to dir ('/' between names, and
// after the name of a folder).
std::set<std::string> tree(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        std::string name;
        for (const fs::path& part : fs::relative(entry.path(), dir)) {
            if (!name.empty()) name += '/';
            name += testing_support::os::name_bytes(part);
        }
        if (entry.is_directory()) name += '/';
        names.insert(name);
    }
    return names;
}

class CommandLineTwin : public testing::TestWithParam<std::string> {};

TEST_P(CommandLineTwin, LeavesTheFilesOfTheRunWithTheDialogue) {
    const fs::path fixture = fs::path(FIXTURE_DIR) / GetParam();
    if (fs::exists(fixture / "arguments")) GTEST_SKIP() << "a run of the command line already";
    const std::optional<Answers> answers = answers_of(fixture);
    if (!answers) GTEST_SKIP() << "the dialogue or a pause ends this run";
    const fs::path expected = fixture / "expected";
    const std::string data = answers->data_file;

    // Without the options of the design, and with those of the duplicate
    // design, which a run takes when none is given.
    for (const std::vector<fs::path>& design :
         {std::vector<fs::path>{}, std::vector<fs::path>{"--samples", "2", "--analyses", "2"}}) {
        SCOPED_TRACE(design.empty() ? "without the design's options" : "with --samples 2 --analyses 2");

        // The data file beside its folder, the other given files in the folder,
        // where the run with the dialogue found them beside the data file.
        testing_support::ScratchDir dir;
        const fs::path folder = command_line::output_folders(std::vector<fs::path>{data}, "", [](auto& a, auto& b) {
            return a == b;
        })[0];
        fs::create_directory(dir.path() / folder);
        bool data_given = false;
        if (fs::exists(fixture / "given")) {
            for (const auto& entry : fs::directory_iterator(fixture / "given")) {
                const bool is_data = entry.path().filename() == data;
                data_given = data_given || is_data;
                fs::copy(entry.path(), dir.path() / (is_data ? fs::path() : folder) / entry.path().filename());
            }
        }
        std::vector<std::unique_ptr<testing_support::os::WriteLock>> locks;
        if (fs::exists(fixture / "unwritable"))
            for (const std::string& name : testing_support::names_in(fixture / "unwritable"))
                locks.push_back(std::make_unique<testing_support::os::WriteLock>(dir.path() / folder / name));

        char k[32], p[32];
        std::snprintf(k, sizeof k, "%.9g", static_cast<double>(answers->cf));
        std::snprintf(p, sizeof p, "%.9g", static_cast<double>(answers->cl));
        const std::set<std::string> before = tree(dir.path());
        std::vector<fs::path> arguments = design;
        arguments.insert(arguments.end(), {"-k", k, "-p", p, data});
        const testing_support::Run run = run_in(dir.path(), arguments);

        // A data file that does not exist, or that is named like an output, is
        // refused before anything is written (the dialogue creates the one and
        // writes over the other).
        if (!data_given || command_line::named_like_an_output(data, driver::fixed_output_names)) {
            const Outcome why = data_given ? Outcome::named_like_an_output : Outcome::missing;
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.console, command_line::summary_line(data, {why}, folder) + "\r\n");
            EXPECT_EQ(run.errors, "");
            std::set<std::string> before;
            if (fs::exists(fixture / "given"))
                for (const auto& entry : fs::directory_iterator(fixture / "given"))
                    if (entry.path().filename() != data) before.insert(testing_support::os::name_bytes(entry.path().filename()));
            EXPECT_EQ(listing(dir.path() / folder), before);
            continue;
        }

        const command_line::Ending ending =
            ending_shown(slurp(expected / "console"), std::stoi(slurp(expected / "status")));
        EXPECT_EQ(run.status, command_line::status_of(ending.outcome));
        EXPECT_EQ(run.console,
                  console_without_dialogue(slurp(expected / "console"), command_line::summary_line(data, ending, folder)));
        testing_support::expect_errors(fs::exists(expected / "errors") ? slurp(expected / "errors") : "", run.errors);

        const fs::path files = testing_support::expected_files(fixture);
        if (fs::exists(files)) {
            for (const auto& entry : fs::directory_iterator(files)) {
                const std::string name = entry.path().filename().string();
                const fs::path file = name == data ? dir.path() / data : dir.path() / folder / name;
                EXPECT_EQ(slurp(file), slurp(entry.path())) << name;
            }
        }
        if (!fs::exists(files / "resultsX.html") && !fs::exists(fixture / "given" / "resultsX.html")) {
            EXPECT_FALSE(fs::exists(dir.path() / folder / "resultsX.html"));
        }
        if (fs::exists(expected / "listing")) {
            std::set<std::string> names = testing_support::names_in(expected / "listing");
            names.erase(data);
            EXPECT_EQ(listing(dir.path() / folder), names);
            EXPECT_EQ(listing(dir.path()), (std::set<std::string>{data, folder.string()}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CommandLineTwin, testing::ValuesIn(testing_support::case_names),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return testing_support::test_name(info.param);
                         });

// --- the command line's own cases ------------------------------------------------

// Two sites of the worked example; a file whose row count is wrong (an
// orderly stop); a file with a text where a number is due (the run-time
// error ending).
const std::string good = "Cu,Site,\n10,1\n12,1\n14,1\n16,1\n20,2\n22,2\n24,2\n26,2\n";
const std::string wrong_shape = "Cu,Site,\n10,1\n12,1\n14,1\n";
const std::string text_in_a_row = "Cu,Site,\n10,1\n12,1\nAu,1\n16,1\n";

const std::set<std::string> results = {"ANOV.TXT",      "ANOVLN.TXT",   "FILETP.CTL", "resultsX.txt",
                                       "resultsX.html", "resultsX.csv", "CuX.TXT",    "CuP.DAT",
                                       "CuS.html"};

// The files of an analysed run of good in a folder.
std::set<std::string> analysed_in(const std::string& folder) {
    std::set<std::string> names = {folder + "/"};
    for (const std::string& name : results) names.insert(folder + "/" + name);
    return names;
}

std::set<std::string> joined(std::initializer_list<std::set<std::string>> sets) {
    std::set<std::string> all;
    for (const auto& s : sets) all.insert(s.begin(), s.end());
    return all;
}

std::string line(const command_line::Ending& ending, const fs::path& data_file, const fs::path& folder = "",
                 int site_rows = 4) {
    return command_line::summary_line(data_file, ending, folder, site_rows) + "\r\n";
}

TEST(CommandLine, OneDataFileIntoAFolderBesideIt) {
    testing_support::ScratchDir dir;
    dir.write("example.csv", good);
    const testing_support::Run run = run_in(dir.path(), {"example.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(tree(dir.path()), joined({{"example.csv"}, analysed_in("example")}));
    // The verdict as in the dialogue, without its call to press Enter, and
    // the summary line.
    EXPECT_EQ(run.console, std::string(greek::console<"Ο ΑΡΙΘΜΟΣ ΘΕΣΕΩΝ ΜΕ ΔΙΠΛΑ ΔΕΙΓΜΑΤΑ ΕΙΝΑΙ:     2\r\n"
                                                       "Ο ΑΡΙΘΜΟΣ ΤΩΝ ΜΕΤΑΒΛΗΤΩΝ ΕΙΝΑΙ:     1\r\n\r\n\r\n"
                                                       "Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΟΡΘΗ\r\n\r\n">) +
                               line({Outcome::analysed}, "example.csv", "example"));
    // The defaults are the dialogue's usual answers: 2 and 95.
    const std::string report = dir.read("example/resultsX.txt");
    EXPECT_NE(report.find(std::string(greek::report<"Συντελεστής κάλυψης">) + "\"2.00"), std::string::npos);
    EXPECT_NE(report.find("95.00"), std::string::npos);
    // A second run writes over its own folder's files, and no other.
    EXPECT_EQ(run_in(dir.path(), {"-k", "1,96", "example.csv"}).status, 0);
    EXPECT_NE(dir.read("example/resultsX.txt").find(std::string(greek::report<"Συντελεστής κάλυψης">) + "\"1.96"),
              std::string::npos);
    EXPECT_EQ(tree(dir.path()), joined({{"example.csv"}, analysed_in("example")}));
    // The bootstrap's resamples, handed on to the file's run.
    const std::string resamples = "<dt>Επαναδειγματοληψίες (bootstrap)</dt><dd>";
    EXPECT_NE(dir.read("example/resultsX.html").find(resamples + "1000</dd>"), std::string::npos);
    EXPECT_EQ(run_in(dir.path(), {"--resamples", "250", "example.csv"}).status, 0);
    EXPECT_NE(dir.read("example/resultsX.html").find(resamples + "250</dd>"), std::string::npos);
}

TEST(CommandLine, FoldersOfSeveralDataFiles) {
    const struct {
        const char* name;
        std::vector<std::string> data_files;  // written with good
        std::vector<fs::path> arguments;
        std::vector<std::string> folders;  // where each is analysed
    } cases[] = {
        {"no extension", {"data"}, {"data"}, {"data_"}},
        {"the same stem in one folder", {"a.txt", "a.csv"}, {"a.txt", "a.csv"}, {"a_txt", "a_csv"}},
        {"the same stem in two folders", {"x/a.csv", "y/a.csv"}, {"x/a.csv", "y/a.csv"}, {"x/a", "y/a"}},
        {"several into -o", {"x/a.csv", "y/b.csv"}, {"-o", "out", "x/a.csv", "y/b.csv"}, {"out/a", "out/b"}},
        {"one into -o", {"x/a.csv"}, {"x/a.csv", "--output", "out/run 1"}, {"out/run 1"}},
        {"a path with blanks", {"lab data/day 1.csv"}, {"lab data/day 1.csv"}, {"lab data/day 1"}},
        {"Greek letters", {"πρωτεΐνη.csv"}, {u8"πρωτεΐνη.csv"}, {"πρωτεΐνη"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDir dir;
        std::set<std::string> expected;
        for (const std::string& name : c.data_files) {
            const fs::path path = dir.path() / fs::path(std::u8string(name.begin(), name.end()));
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << good;
        }
        const std::set<std::string> before = tree(dir.path());
        const testing_support::Run run = run_in(dir.path(), c.arguments);
        EXPECT_EQ(run.status, 0) << run.errors;
        for (const std::string& folder : c.folders) {
            expected.merge(analysed_in(folder));
            for (fs::path up = fs::path(folder).parent_path(); !up.empty(); up = up.parent_path())
                expected.insert(up.string() + "/");
        }
        // The names as tree() gives them, as the user sees them.
        std::set<std::string> as_bytes = before;
        for (const std::string& name : expected) {
            std::string bytes;
            for (const char32_t ch : greek::utf8_characters(name)) bytes += greek::cp1253_byte(ch);
            as_bytes.insert(bytes);
        }
        EXPECT_EQ(tree(dir.path()), as_bytes);
    }
}

TEST(CommandLine, SeveralDataFilesEachAsARunOfItsOwn) {
    testing_support::ScratchDir dir;
    dir.write("good.csv", good);
    dir.write("wrong.csv", wrong_shape);
    dir.write("text.csv", text_in_a_row);
    dir.write("also.csv", good);
    dir.write("held.csv", good);
    fs::create_directory(dir.path() / "held");
    const testing_support::os::Unreplaceable held(dir.path() / "held" / "resultsX.csv");
    const testing_support::Run run =
        run_in(dir.path(), {"good.csv", "wrong.csv", "missing.csv", "text.csv", "held.csv", "also.csv"});
    // The largest status: the fault of the system's (a results table that
    // cannot be replaced), above the stops' on the data files' form.
    EXPECT_EQ(run.status, 2);
    command_line::Ending not_replaceable{Outcome::not_replaceable};
    not_replaceable.file = "resultsX.csv";
    const std::string summary = line({Outcome::analysed}, "good.csv", "good") + line({Outcome::data_form}, "wrong.csv") +
                                line({Outcome::missing}, "missing.csv") + line({Outcome::data_form, 4, 1}, "text.csv") +
                                line(not_replaceable, "held.csv", "held") + line({Outcome::analysed}, "also.csv", "also");
    ASSERT_GE(run.console.size(), summary.size());
    EXPECT_EQ(run.console.substr(run.console.size() - summary.size()), summary);
    // Each file's messages under its heading; the orderly stop without its pause.
    EXPECT_NE(run.console.find(command_line::heading_line("wrong.csv") + "\r\n" +
                               std::string(greek::console<"Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΕΣΦΑΛΜΕΝΗ">)),
              std::string::npos);
    EXPECT_EQ(run.console.find(greek::console<"ΠΑΤΗΣΤΕ ENTER">), std::string::npos);
    EXPECT_NE(run.errors.find("Run-time error: Bad real number in item 1 of list input"), std::string::npos);
    EXPECT_NE(run.errors.find("file 'text.csv'"), std::string::npos);
    // The runs after the failures are whole, and the same as the first.
    for (const char* name : {"resultsX.txt", "CuX.TXT", "CuP.DAT"})
        EXPECT_EQ(dir.read(std::string("also/") + name), dir.read(std::string("good/") + name)) << name;
    // The stopped run wrote nothing but the folder made for it; the failed
    // one what it wrote before the failure.
    EXPECT_TRUE(fs::is_empty(dir.path() / "wrong"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_TRUE(fs::exists(dir.path() / "text" / "ANOV.TXT"));
}

// Every stop on a data file's form is status 1, and its line names the
// place that its message names; the console and the error stream hold the
// bytes of the run with the dialogue, without its pauses.
TEST(CommandLine, EveryStopOnTheDataFilesFormItsStatusAndLine) {
    std::string beyond_limits_header(10510, 'x');
    beyond_limits_header += ",Site,\n";
    std::string variables_500;
    for (int j = 0; j < 500; ++j) {
        variables_500 += 'V';
        variables_500 += std::to_string(j);
        variables_500 += ',';
    }
    variables_500 += "Site,\n";
    std::string sites_2001 = "Cu,Site,\n";
    for (int i = 1; i <= 2001; ++i)
        for (int k = 0; k < 4; ++k) sites_2001 += std::to_string(10 + k) + "," + std::to_string(i) + "\n";
    const struct {
        const char* name;
        std::string data;
        command_line::Ending ending;
    } cases[] = {
        {"a text in a cell", "Cu,Pb,Site,\n1,2,1\n1,2,1\n1,n.d.,1\n1,2,1\n", {Outcome::data_form, 4, 2}},
        {"a text in the site number", "Cu,Site,\n1,1\n1,one\n1,1\n1,1\n", {Outcome::data_form, 3, 2}},
        {"a short row", "Cu,Pb,Site,\n1,2,1\n1,2\n1,2,1\n1,2,1\n", {Outcome::data_form, 3, 3}},
        {"a separator-only row between sites", good.substr(0, 29) + ",,\n" + good.substr(29), {Outcome::data_form, 6}},
        {"an undecided thousands separator", "Fe;S\n1.012;1\n1055;1\n998;1\n1020;1\n", {Outcome::data_form, 2, 1}},
        {"decimals written both ways", "Fe;S\n1.5;1\n1.234,5;1\n1.012;1\n998;1\n", {Outcome::data_form, 4, 1}},
        {"an xlsx or ods workbook", std::string("PK\x03\x04\x14\x00\x06\x00", 8) + "[Content_Types].xml",
         {Outcome::data_form}},
        {"an xls workbook", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00", 10), {Outcome::data_form}},
        {"a first line without a comma", "Cu Site\n1 1\n1 1\n1 1\n1 1\n", {Outcome::data_form, 1}},
        {"a first line beyond 10501 characters", beyond_limits_header, {Outcome::data_form, 1}},
        {"more than 499 variables", variables_500, {Outcome::data_form, 1}},
        {"more than 2000 sites", sites_2001, {Outcome::data_form, 8002}},
        {"a site without its number", "Cu,Site,\n1,1\n1,1\n1,1\n1,1\n1,\n1,\n1,\n1,\n", {Outcome::data_form, 0, 0, 2}},
        {"site numbers that differ", "Cu,Site,\n1,1\n1,1\n1,1\n1,1\n1,2\n1,2\n1,3\n1,2\n", {Outcome::data_form, 0, 0, 2}},
        {"a row count that is no multiple of 4", wrong_shape + "1,1\n1,1\n", {Outcome::data_form}},
        {"no variable", "Site,\n1\n1\n1\n1\n", {Outcome::nothing_analysed}},
        {"no variable with two complete sites", "Cu,Site,\n1,1\n,1\n,1\n1,1\n1,2\n1,2\n1,2\n1,2\n",
         {Outcome::nothing_analysed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDir dir;
        dir.write("data.csv", c.data);
        const testing_support::Run dialogue = testing_support::run_program(dir.path(), "data.csv\n2\n95\n\n\n");
        const testing_support::Run run = run_in(dir.path(), {"data.csv"});
        EXPECT_EQ(run.status, command_line::status_of(c.ending.outcome));
        EXPECT_EQ(run.console, console_without_dialogue(dialogue.console, command_line::summary_line(
                                                                               "data.csv", c.ending, "data")));
        testing_support::expect_errors(dialogue.errors, run.errors);
    }
}

TEST(CommandLine, DataFilesRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        std::vector<fs::path> arguments;
        std::string console;
        int status;
    } cases[] = {
        {"missing, not created", {"missing.csv"}, line({Outcome::missing}, "missing.csv"), 1},
        {"a folder", {"folder.csv"}, line({Outcome::a_folder}, "folder.csv"), 1},
        {"named like the results file", {"resultsX.txt"}, line({Outcome::named_like_an_output}, "resultsX.txt"), 1},
        {"named like a work file", {"anov.txt"}, line({Outcome::named_like_an_output}, "anov.txt"), 1},
        {"its folder's name held by a file", {"held.csv"}, line({Outcome::folder_is_a_file}, "held.csv", "held"), 2},
        {"its folder cannot be made", {"-o", "held/out", "good.csv"},
         line({Outcome::folder_not_made}, "good.csv", "held/out"), 2},
        {"the option of the program's own runs", {"--run-in", "out", "good.csv"},
         std::string(greek::console<"ΑΓΝΩΣΤΗ ΕΠΙΛΟΓΗ: --run-in\r\nΓΙΑ ΒΟΗΘΕΙΑ: talvero4a_gr --help\r\n">), 3},
        {"an option's value not a number", {"-k", "abc", "good.csv"},
         std::string(greek::console<"Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ -k ΔΕΝ ΕΙΝΑΙ ΑΡΙΘΜΟΣ: abc\r\n"
                                    "ΓΙΑ ΒΟΗΘΕΙΑ: talvero4a_gr --help\r\n">),
         3},
        {"a coverage factor of 0", {"good.csv", "-k", "0"},
         std::string(greek::console<"Ο ΣΥΝΤΕΛΕΣΤΗΣ ΚΑΛΥΨΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟΣ: 0\r\n"
                                    "ΓΙΑ ΒΟΗΘΕΙΑ: talvero4a_gr --help\r\n">),
         3},
        {"a confidence level of 150", {"-p", "150", "good.csv"},
         std::string(greek::console<"ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΝΑΜΕΣΑ ΣΤΟ 0 ΚΑΙ ΤΟ 100: 150\r\n"
                                    "ΓΙΑ ΒΟΗΘΕΙΑ: talvero4a_gr --help\r\n">),
         3},
        {"a missing value", {"good.csv", "-p"},
         std::string(greek::console<"ΛΕΙΠΕΙ Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ -p\r\nΓΙΑ ΒΟΗΘΕΙΑ: talvero4a_gr --help\r\n">), 3},
        {"an unknown option", {"--coverage-factor", "2", "good.csv"},
         std::string(greek::console<"ΑΓΝΩΣΤΗ ΕΠΙΛΟΓΗ: --coverage-factor\r\nΓΙΑ ΒΟΗΘΕΙΑ: talvero4a_gr --help\r\n">), 3},
        {"eleven samples a site", {"--samples", "11", "good.csv"},
         std::string(greek::console<"ΤΑ ΔΕΙΓΜΑΤΑ ΑΝΑ ΘΕΣΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 2 ΕΩΣ 10: 11\r\n"
                                    "ΓΙΑ ΒΟΗΘΕΙΑ: talvero4a_gr --help\r\n">),
         3},
        {"one analysis a sample", {"good.csv", "--analyses=1"},
         std::string(greek::console<"ΟΙ ΑΝΑΛΥΣΕΙΣ ΑΝΑ ΔΕΙΓΜΑ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 2 ΕΩΣ 5: 1\r\n"
                                    "ΓΙΑ ΒΟΗΘΕΙΑ: talvero4a_gr --help\r\n">),
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDir dir;
        dir.write("good.csv", good);
        dir.write("resultsX.txt", good);
        dir.write("anov.txt", good);
        dir.write("held.csv", good);
        dir.write("held", "a file where the folder would be");
        fs::create_directory(dir.path() / "folder.csv");
        const std::set<std::string> before = tree(dir.path());
        const testing_support::Run run = run_in(dir.path(), c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.console, c.console);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(tree(dir.path()), before);
        EXPECT_EQ(dir.read("resultsX.txt"), good);
    }
}

// A data file is never written: a data file whose folder would hold a file
// named like a data file of the command line (an output of every run, or
// of one of its variables) is refused before any run starts; the others
// are analysed.
TEST(CommandLine, ADataFileIsNeverWrittenOver) {
    const std::string cu_and_pb = "Cu,Pb,Site,\n1,5,1\n2,6,1\n3,7,1\n4,8,1\n5,1,2\n6,2,2\n7,3,2\n8,4,2\n";
    const std::string two_cu = "Cu,cu,Site,\n1,5,1\n2,6,1\n3,7,1\n4,8,1\n5,1,2\n6,2,2\n7,3,2\n8,4,2\n";
    const std::string semicolons = "\xEF\xBB\xBF" "Cu;Pb;Site\n1;5;1\n2;6;1\n3;7;1\n4;8;1\n5;1;2\n6;2;2\n7;3;2\n8;4;2\n";
    using command_line::Ending;
    const auto over = [](const fs::path& data_file) { return Ending{Outcome::writes_over_a_data_file, 0, 0, 0, data_file}; };
    const Ending analysed{Outcome::analysed};
    const bool names_ignore_case = std::is_same_v<fs::path::value_type, wchar_t>;
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // name, bytes
        std::vector<fs::path> arguments;
        std::string summary;
        int status;
    } cases[] = {
        {"a variable's report",
         {{"d.csv", cu_and_pb}, {"d/CuX.TXT", good}},
         {"d/CuX.TXT", "d.csv"},
         line(analysed, "d/CuX.TXT", "d/CuX") + line(over("d/CuX.TXT"), "d.csv", "d"),
         1},
        {"a variable's report, in another letter case",
         {{"d.csv", cu_and_pb}, {"d/cux.txt", good}},
         {"d.csv", "d/cux.txt"},
         names_ignore_case ? line(over("d/cux.txt"), "d.csv", "d") + line(analysed, "d/cux.txt", "d/cux")
                           : line(analysed, "d.csv", "d") + line(analysed, "d/cux.txt", "d/cux"),
         names_ignore_case ? 1 : 0},
        {"a variance-share file, in -o",
         {{"a.csv", cu_and_pb}, {"out/a/PbP.DAT", good}},
         {"-o", "out", "a.csv", "out/a/PbP.DAT"},
         line(over("out/a/PbP.DAT"), "a.csv", "out/a") + line(analysed, "out/a/PbP.DAT", "out/PbP"),
         1},
        {"a numbered report",
         {{"d.csv", two_cu}, {"d/cu_2X.TXT", good}},
         {"d.csv", "d/cu_2X.TXT"},
         line(over("d/cu_2X.TXT"), "d.csv", "d") + line(analysed, "d/cu_2X.TXT", "d/cu_2X"),
         1},
        {"a semicolon file's report",
         {{"d.csv", semicolons}, {"d/PbX.TXT", good}},
         {"d.csv", "d/PbX.TXT"},
         line(over("d/PbX.TXT"), "d.csv", "d") + line(analysed, "d/PbX.TXT", "d/PbX"),
         1},
        {"a work file, itself refused",
         {{"d.csv", cu_and_pb}, {"d/ANOV.TXT", good}},
         {"d.csv", "d/ANOV.TXT"},
         line(over("d/ANOV.TXT"), "d.csv", "d") + line({Outcome::named_like_an_output}, "d/ANOV.TXT"),
         1},
        {"itself",
         {{"CuX.TXT", cu_and_pb}},
         {"-o", ".", "CuX.TXT"},
         line(over("CuX.TXT"), "CuX.TXT", "."),
         1},
        {"a variable's page",
         {{"d.csv", cu_and_pb}, {"d/PbS.html", good}},
         {"d/PbS.html", "d.csv"},
         line(analysed, "d/PbS.html", "d/PbS") + line(over("d/PbS.html"), "d.csv", "d"),
         1},
        {"a variable's page, itself",
         {{"CuS.html", cu_and_pb}},
         {"-o", ".", "CuS.html"},
         line(over("CuS.html"), "CuS.html", "."),
         1},
        {"a file no run writes",
         {{"d.csv", cu_and_pb}, {"d/notes.csv", good}},
         {"d.csv", "d/notes.csv"},
         line(analysed, "d.csv", "d") + line(analysed, "d/notes.csv", "d/notes"),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDir dir;
        for (const auto& [name, bytes] : c.files) {
            fs::create_directories((dir.path() / name).parent_path());
            dir.write(name, bytes);
        }
        const testing_support::Run run = run_in(dir.path(), c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.console.ends_with(c.summary)) << run.console;
        for (const auto& [name, bytes] : c.files) EXPECT_EQ(dir.read(name), bytes) << name;
    }
}

// --- larger designs ---------------------------------------------------------------------

// A data file of the given sites, each of `rows` rows numbered by the site;
// the values count up from 1. Merged: the number on a site's first row
// alone, as a spreadsheet saves a merged cell.
std::string sites_of(int sites, int rows, char separator = ',', bool merged = false) {
    std::string file = separator == ',' ? "Cu,Site,\n" : "Cu;Site\n";
    int value = 0;
    for (int i = 1; i <= sites; ++i)
        for (int k = 0; k < rows; ++k)
            ((file += std::to_string(++value)) += separator) += (k > 0 && merged ? "" : std::to_string(i)) + '\n';
    return file;
}

// The block of a stop on the form of the data file, its lines after the
// verdict, then the data file's summary line with the stop's place (a
// site of site_rows rows).
std::string stop_of(const command_line::Ending& place, std::initializer_list<std::string_view> lines,
                    int site_rows = 4) {
    std::string console(greek::console<"Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΕΣΦΑΛΜΕΝΗ\r\n">);
    for (const std::string_view l : lines) (console += l) += "\r\n";
    console += greek::console<"Η ΔΙΑΔΙΚΑΣΙΑ ΘΑ ΣΤΑΜΑΤΗΣΕΙ\r\n\r\n">;
    return console + line(place, "data.csv", "", site_rows);
}

constexpr std::string_view not_a_multiple = greek::console<"ΤΟ ΠΛΗΘΟΣ ΤΩΝ ΓΡΑΜΜΩΝ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΔΕΝ ΕΙΝΑΙ ΠΟΛΛΑΠΛΑΣΙΟ ΤΟΥ ">;
constexpr std::string_view check_it = greek::console<"ΠΑΡΑΚΑΛΩ ΝΑ ΚΑΝΕΤΕ ΕΛΕΓΧΟ ΣΤΟ ΑΡΧΕΙΟ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΚΑΙ ΝΑ ΞΑΝΑΔΟΚΙΜΑΣΕΤΕ">;
constexpr std::string_view staggered_line =
    greek::console<"ΑΝ ΛΕΙΠΕΙ ΜΙΑ ΤΙΜΗ ΑΝΑ ΘΕΣΗ, ΑΦΗΣΤΕ ΚΕΝΟ ΤΟ ΚΕΛΙ ΤΗΣ: 4 ΓΡΑΜΜΕΣ ΑΝΑ ΘΕΣΗ">;
// The line of the site whose numbers disagree, site 1 to 9.
std::string site_line(int site) {
    return std::string(greek::console<"ΥΠΑΡΧΕΙ ΛΑΘΟΣ ΣΤΟ ΔΕΙΓΜΑ:     ">) + std::to_string(site) +
           std::string(greek::console<"   ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ">);
}
constexpr std::string_view correct_it = greek::console<"ΠΑΡΑΚΑΛΩ ΔΙΟΡΘΩΣΤΕ ΤΟ ΛΑΘΟΣ ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ">;
constexpr std::string_view first_line_ends =
    greek::console<"Η ΠΡΩΤΗ ΓΡΑΜΜΗ ΤΕΛΕΙΩΝΕΙ ΜΕ ΤΟ ΟΝΟΜΑ ΤΗΣ ΣΤΗΛΗΣ ΤΟΥ ΑΡΙΘΜΟΥ ΤΗΣ ΘΕΣΗΣ ΚΑΙ ΚΟΜΜΑ (Π.Χ. Cu,Pb,ΘΕΣΗ,)">;

std::string joined(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

// A file read in the duplicate design whose sites have another number of
// rows stops at its row count or its site numbers, with a line naming the
// designs of that many rows where there are some; the staggered design's
// line stays for three rows a site. (Sites of 8 or 12 rows pass both checks
// as sites of four rows that share their numbers.) Read in a larger design,
// the rows of a site are that design's. Nothing but the empty work files is
// written.
TEST(CommandLine, TheRowsOfASiteAndTheHintOfTheDesignsThatHaveThem) {
    constexpr std::string_view hint_6 = greek::console<"ΟΙ ΘΕΣΕΙΣ ΕΧΟΥΝ ΑΠΟ 6 ΓΡΑΜΜΕΣ: ΞΑΝΑΔΟΚΙΜΑΣΤΕ ΜΕ --samples 3 "
                                                       "--analyses 2 Ή --samples 2 --analyses 3">;
    constexpr std::string_view hint_9 =
        greek::console<"ΟΙ ΘΕΣΕΙΣ ΕΧΟΥΝ ΑΠΟ 9 ΓΡΑΜΜΕΣ: ΞΑΝΑΔΟΚΙΜΑΣΤΕ ΜΕ --samples 3 --analyses 3">;
    constexpr std::string_view hint_10 = greek::console<"ΟΙ ΘΕΣΕΙΣ ΕΧΟΥΝ ΑΠΟ 10 ΓΡΑΜΜΕΣ: ΞΑΝΑΔΟΚΙΜΑΣΤΕ ΜΕ --samples 5 "
                                                        "--analyses 2 Ή --samples 2 --analyses 5">;
    constexpr std::string_view hint_15 = greek::console<"ΟΙ ΘΕΣΕΙΣ ΕΧΟΥΝ ΑΠΟ 15 ΓΡΑΜΜΕΣ: ΞΑΝΑΔΟΚΙΜΑΣΤΕ ΜΕ --samples 5 "
                                                        "--analyses 3 Ή --samples 3 --analyses 5">;
    constexpr std::string_view hint_8 = greek::console<"ΟΙ ΘΕΣΕΙΣ ΕΧΟΥΝ ΑΠΟ 8 ΓΡΑΜΜΕΣ: ΞΑΝΑΔΟΚΙΜΑΣΤΕ ΜΕ --samples 4 "
                                                       "--analyses 2 Ή --samples 2 --analyses 4">;
    // 2 x 6 is beyond the limit of five analyses.
    constexpr std::string_view hint_12 =
        greek::console<"ΟΙ ΘΕΣΕΙΣ ΕΧΟΥΝ ΑΠΟ 12 ΓΡΑΜΜΕΣ: ΞΑΝΑΔΟΚΙΜΑΣΤΕ ΜΕ --samples 6 --analyses 2, --samples 4 "
                       "--analyses 3 Ή --samples 3 --analyses 4">;
    const std::string four = joined(not_a_multiple, "4");
    const struct {
        const char* what;
        std::string file;
        std::vector<fs::path> design;
        std::string console;
    } cases[] = {
        {"six rows a site", sites_of(3, 6), {}, stop_of({Outcome::data_form}, {four, check_it, hint_6})},
        {"six rows a site, semicolons", sites_of(3, 6, ';'), {}, stop_of({Outcome::data_form}, {four, check_it, hint_6})},
        // 12 rows: the site numbers stop the run, in a comma file with the
        // line on how its first line ends.
        {"six rows a site, a multiple of four", sites_of(2, 6), {},
         stop_of({Outcome::data_form, 0, 0, 2}, {site_line(2), correct_it, first_line_ends, hint_6})},
        {"six rows a site, a multiple of four, semicolons", sites_of(2, 6, ';'), {},
         stop_of({Outcome::data_form, 0, 0, 2}, {site_line(2), correct_it, hint_6})},
        {"nine rows a site", sites_of(4, 9), {}, stop_of({Outcome::data_form, 0, 0, 3}, {site_line(3), correct_it, first_line_ends, hint_9})},
        {"ten rows a site", sites_of(2, 10), {}, stop_of({Outcome::data_form, 0, 0, 3}, {site_line(3), correct_it, first_line_ends, hint_10})},
        {"fifteen rows a site", sites_of(3, 15), {}, stop_of({Outcome::data_form}, {four, check_it, hint_15})},
        // 8 and 12 rows numbered on every row read as sites of four rows;
        // with merged site cells the second site has no number.
        {"eight rows a site, merged", sites_of(2, 8, ',', true), {},
         stop_of({Outcome::data_form, 0, 0, 2}, {site_line(2), correct_it, first_line_ends, hint_8})},
        {"twelve rows a site, merged, semicolons", sites_of(2, 12, ';', true), {},
         stop_of({Outcome::data_form, 0, 0, 2}, {site_line(2), correct_it, hint_12})},
        {"five rows a site", sites_of(3, 5), {}, stop_of({Outcome::data_form}, {four, staggered_line, check_it})},
        {"seven rows a site", sites_of(2, 7), {}, stop_of({Outcome::data_form}, {four, check_it})},
        {"eleven rows a site", sites_of(1, 11), {}, stop_of({Outcome::data_form}, {four, check_it})},
        {"three rows a site", sites_of(3, 3), {}, stop_of({Outcome::data_form}, {four, staggered_line, check_it})},
        {"sites of another length", sites_of(1, 6) + "1,2\n2,2\n3,2\n4,2\n5,2\n6,2\n7,2\n8,2\n9,2\n10,2\n", {},
         stop_of({Outcome::data_form, 0, 0, 2}, {site_line(2), correct_it, first_line_ends})},
        {"sites of four rows in another design", sites_of(2, 4), {"--samples", "3", "--analyses", "2"},
         stop_of({Outcome::data_form}, {joined(not_a_multiple, "6"), check_it})},
        {"sites of six rows in another design", sites_of(4, 6), {"--samples", "3", "--analyses", "4"},
         stop_of({Outcome::data_form, 0, 0, 1}, {site_line(1), correct_it, first_line_ends}, 12)},
        {"sites of six rows as three of two", sites_of(3, 6), {"--samples", "3", "--analyses", "2"}, ""},
        {"sites of six rows as two of three", sites_of(3, 6), {"--analyses", "3"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ScratchDir dir;
        dir.write("data.csv", c.file);
        std::vector<fs::path> arguments = c.design;
        arguments.insert(arguments.end(), {"--resamples", "0", "data.csv"});
        const testing_support::Run run = run_in(dir.path(), arguments);
        EXPECT_EQ(run.errors, "");
        if (c.console.empty()) {
            EXPECT_EQ(run.status, 0);
            EXPECT_TRUE(run.console.ends_with(line({Outcome::analysed}, "data.csv", "data"))) << run.console;
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.console, c.console);
        // At most the work files, opened before the site numbers are read.
        for (const auto& entry : fs::directory_iterator(dir.path() / "data"))
            EXPECT_EQ(fs::file_size(entry.path()), 0u) << entry.path();
    }
}

// In a larger design a site with an empty cell is left out of its variable,
// however many sites lack a single value (the staggered design is one of two
// samples of two analyses): the report is that of a file of the complete
// sites alone, and the console names the balanced design.
TEST(CommandLine, ALargerDesignIsAnalysedOnItsCompleteSites) {
    // Five sites of three samples of two analyses; sites 1, 3 and 4 lack one
    // value each, which in two of two would call for the staggered design.
    const auto file = [](bool complete_alone) {
        std::string text = "Cu,Site,\n";
        for (int i = 1; i <= 5; ++i) {
            const bool lacking = i == 1 || i == 3 || i == 4;
            if (complete_alone && lacking) continue;
            for (int r = 0; r < 6; ++r) {
                const bool empty = lacking && r == i;
                if (!empty) text += std::to_string(10 * i + r * r % 7 + (r < 2 ? 0 : r / 2));
                ((text += ',') += std::to_string(i)) += '\n';
            }
        }
        return text;
    };
    testing_support::ScratchDir dir;
    dir.write("gaps.csv", file(false));
    dir.write("complete.csv", file(true));
    const testing_support::Run run =
        run_in(dir.path(), {"--samples", "3", "--analyses", "2", "--resamples", "0", "gaps.csv", "complete.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.console.find(greek::console<"ΠΡΟΣΟΧΗ: Η ΜΕΤΑΒΛΗΤΗ Cu ΕΧΕΙ ΚΕΝΑ ΚΕΛΙΑ - ΑΝΑΛΥΕΤΑΙ ΣΕ 2 ΑΠΟ ΤΙΣ 5 ΘΕΣΕΙΣ, "
                                              "ΙΣΟΡΡΟΠΗΜΕΝΟΣ ΣΧΕΔΙΑΣΜΟΣ\r\n">),
              std::string::npos)
        << run.console;
    EXPECT_EQ(dir.read("gaps/CuX.TXT"), dir.read("complete/CuX.TXT"));
    EXPECT_EQ(dir.read("gaps/CuP.DAT"), dir.read("complete/CuP.DAT"));
}

// A variable holds at most 8000 values (sites x samples x analyses) and a
// run 2000 sites: a larger design takes fewer sites.
TEST(CommandLine, TheSitesOfALargerDesignUpToTheValuesOfAVariable) {
    const auto beyond = [](int sites, int rows) {
        // The place: the line of the first row beyond the last site taken.
        std::string why(greek::console<"ΟΙ ΘΕΣΕΙΣ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΞΕΠΕΡΝΟΥΝ ΤΙΣ ">);
        why += std::to_string(sites);
        why += greek::console<" (ΤΟ ΠΟΛΥ 8000 ΤΙΜΕΣ ΚΑΘΕ ΜΕΤΑΒΛΗΤΗΣ, ">;
        why += std::to_string(rows);
        why += greek::console<" ΣΕ ΚΑΘΕ ΘΕΣΗ)">;
        return stop_of({Outcome::data_form, sites * rows + 2}, {why, check_it});
    };
    const struct {
        int nbatch, nreps, sites;
        std::string console;  // empty: analysed
    } cases[] = {
        {3, 2, 1333, ""}, {3, 2, 1334, beyond(1333, 6)},
        {4, 5, 400, ""},  {4, 5, 401, beyond(400, 20)},
        {10, 5, 160, ""}, {10, 5, 161, beyond(160, 50)},
        {2, 3, 1334, beyond(1333, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nbatch << " x " << c.nreps << ", " << c.sites << " sites");
        testing_support::ScratchDir dir;
        dir.write("data.csv", sites_of(c.sites, c.nbatch * c.nreps));
        const testing_support::Run run =
            run_in(dir.path(), {"--samples", std::to_string(c.nbatch), "--analyses", std::to_string(c.nreps),
                                "--resamples", "0", "data.csv"});
        EXPECT_EQ(run.errors, "");
        if (c.console.empty()) {
            EXPECT_EQ(run.status, 0);
            const std::string sites = std::to_string(c.sites);
            EXPECT_NE(dir.read("data/resultsX.txt").find(std::string(greek::report<"Αριθμός θέσεων με διπλά δείγματα\"">) +
                                                         std::string(4 - sites.size(), ' ') + sites),
                      std::string::npos);
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.console, c.console);
        EXPECT_TRUE(fs::is_empty(dir.path() / "data"));
    }
}

// Windows leaves * and ? to the program, which expands them in the names of
// data files (files only, in the order of their names); on Linux the shell
// has expanded them, and a name that holds one is a name like any other.
TEST(CommandLine, WildcardsInTheNamesOfDataFiles) {
    testing_support::ScratchDir dir;
    fs::create_directory(dir.path() / "lab");
    fs::create_directory(dir.path() / "lab" / "old.csv");
    for (const char* name : {"lab/b.csv", "lab/a.csv", "lab/a.txt"}) dir.write(name, good);
    const testing_support::Run run = run_in(dir.path(), {"lab/?.csv", "lab/*.none"});
    EXPECT_EQ(run.status, 1);
    const fs::path lab = "lab";
    if constexpr (std::is_same_v<fs::path::value_type, wchar_t>) {
        EXPECT_TRUE(run.console.ends_with(line({Outcome::analysed}, lab / "a.csv", lab / "a") +
                                          line({Outcome::analysed}, lab / "b.csv", lab / "b") +
                                          line({Outcome::missing}, "lab/*.none")));
        EXPECT_TRUE(fs::exists(dir.path() / "lab" / "b" / "resultsX.txt"));
    } else {
        EXPECT_EQ(run.console, line({Outcome::missing}, "lab/?.csv") + line({Outcome::missing}, "lab/*.none"));
    }
}

// On Linux the command line's own texts and the consoles of its data files'
// runs are written in UTF-8 where the locale's codeset is UTF-8, redirected
// or not, and in code page 737 in any other locale; the dialogue keeps its
// code page 737 bytes wherever they go but a terminal. Windows writes code
// page 737 bytes to anything but a console window, whatever the locale.
TEST(CommandLine, TheConsoleInTheLocalesEncoding) {
    const bool linux_locale = !std::is_same_v<fs::path::value_type, wchar_t>;
    const struct {
        const char* name;
        std::vector<fs::path> arguments;
        std::string input;
        bool shows_text;
    } cases[] = {
        {"data files", {"good.csv", "text.csv", "missing.csv"}, "", linux_locale},
        {"a wrong command line", {"-k", "δύο", "good.csv"}, "", linux_locale},
        {"the usage text", {"--help"}, "", linux_locale},
        {"the dialogue", {}, "good.csv\n2\n95\n\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDir dir;
        dir.write("good.csv", good);
        dir.write("text.csv", text_in_a_row);
        const testing_support::Run bytes = testing_support::run_program(dir.path(), c.input, c.arguments);
        testing_support::os::set_environment("LC_ALL", "C.UTF-8");
        const testing_support::Run text = testing_support::run_program(dir.path(), c.input, c.arguments);
        testing_support::os::set_environment("LC_ALL", "C");
        EXPECT_EQ(text.status, bytes.status);
        std::string utf8;
        greek::append_cp737_as_utf8(bytes.console, utf8);
        EXPECT_EQ(text.console, c.shows_text ? utf8 : bytes.console);
        EXPECT_NE(bytes.console, utf8);
        testing_support::expect_errors(bytes.errors, text.errors);
    }
}

TEST(CommandLine, HelpAndVersion) {
    testing_support::ScratchDir dir;
    const testing_support::Run help = run_in(dir.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.console, command_line::help_text());
    const testing_support::Run version = run_in(dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.console, command_line::version_line() + "\r\n");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The page names the data file by its name alone, as the file system knows
// it, whether typed at the prompt (with its folder) or given as an argument.
TEST(CommandLine, ThePageNamesTheDataFileByItsName) {
    testing_support::ScratchDir dir;
    fs::create_directory(dir.path() / "lab");
    std::ofstream(dir.path() / "lab" / fs::path(u8"πρωτεΐνη.csv"), std::ios::binary) << good;
    std::ofstream(dir.path() / "lab" / "copper.csv", std::ios::binary) << good;
    ASSERT_EQ(run_in(dir.path(), {fs::path(u8"lab/πρωτεΐνη.csv")}).status, 0);
    const std::string page = slurp(dir.path() / "lab" / fs::path(u8"πρωτεΐνη") / "resultsX.html");
    EXPECT_NE(page.find("<title>Αποτελέσματα: πρωτεΐνη.csv</title>"), std::string::npos);
    ASSERT_EQ(testing_support::run_program(dir.path(), "lab/copper.csv\n2\n95\n\n").status, 0);
    EXPECT_NE(dir.read("resultsX.html").find("<title>Αποτελέσματα: copper.csv</title>"), std::string::npos);
}

}  // namespace
