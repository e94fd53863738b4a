// The options of the command line: each in every form, the defaults, and
// every kind of wrong command line with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_line/options.hpp"
#include "records/greek.hpp"
#include "records/numbers.hpp"

namespace {

namespace fs = std::filesystem;
using command_line::Options;
using command_line::Parsed;

Parsed parsed(std::vector<std::string> words) {
    std::vector<fs::path> arguments;
    // Building each path from a std::u8string makes fs::path read the bytes as UTF-8, so a word
    // like "πρωτεΐνη.csv" reaches parse as the same name on Linux and Windows and not in the
    // narrow locale's encoding.
    for (const std::string& word : words) arguments.emplace_back(std::u8string(word.begin(), word.end()));
    return command_line::parse(arguments);
}

// The float that the prompt reads from the text (with a decimal point).
float prompt_reads(const char* text) {
    // The value starts at 0, so a failing read returns 0 and the EXPECT_EQ names the text, and the
    // case that used it fails too.
    float value = 0;
    EXPECT_EQ(records::read_number(text, value), records::NumberError::none) << text;
    // Expected floats come from the same reader as the prompt, not from literals such as 1.96f, so
    // "-k 1,96" must give exactly the float that the prompt reads from "1.96".
    return value;
}

TEST(Options, TakenInEveryForm) {
    // One row per accepted command line, with the coverage, confidence, output folder and data
    // files that parse must leave; the float fields are compared exactly with EXPECT_EQ.
    const struct {
        std::vector<std::string> words;
        float coverage, confidence;
        fs::path output;
        std::vector<fs::path> data_files;
    } cases[] = {
        {{"a.csv"}, 2, 95, "", {"a.csv"}},  // the defaults
        {{"-k", "3", "a.csv"}, 3, 95, "", {"a.csv"}},
        {{"--coverage", "3", "a.csv"}, 3, 95, "", {"a.csv"}},
        {{"--coverage=3", "a.csv"}, 3, 95, "", {"a.csv"}},
        {{"-k3", "a.csv"}, 3, 95, "", {"a.csv"}},
        {{"-k", "1,96", "a.csv"}, prompt_reads("1.96"), 95, "", {"a.csv"}},
        {{"-k1.96", "a.csv"}, prompt_reads("1.96"), 95, "", {"a.csv"}},
        {{"-p", "99,73", "a.csv"}, 2, prompt_reads("99.73"), "", {"a.csv"}},
        {{"--confidence=90", "a.csv"}, 2, 90, "", {"a.csv"}},
        {{"-p", "0,1e1", "a.csv"}, 2, 1, "", {"a.csv"}},
        {{"-o", "out", "a.csv"}, 2, 95, "out", {"a.csv"}},
        {{"--output", "out dir", "a.csv"}, 2, 95, "out dir", {"a.csv"}},
        {{"--output=out", "a.csv"}, 2, 95, "out", {"a.csv"}},
        {{"-oout", "a.csv"}, 2, 95, "out", {"a.csv"}},
        // Options anywhere, the last of each counts; "--" ends them; a lone
        // "-" is a name.
        {{"a.csv", "-k", "3", "b.csv", "-k", "4"}, 4, 95, "", {"a.csv", "b.csv"}},
        {{"-p", "90", "--", "-k", "a.csv"}, 2, 90, "", {"-k", "a.csv"}},
        {{"-"}, 2, 95, "", {"-"}},
        {{"πρωτεΐνη.csv", "with blanks.csv"}, 2, 95, "", {u8"πρωτεΐνη.csv", "with blanks.csv"}},
    };
    for (const auto& c : cases) {
        const Parsed p = parsed(c.words);
        const std::string words = testing::PrintToString(c.words);
        // ASSERT_EQ returns from the whole test, so the first refused line stops every later case;
        // the printed words name that line.
        ASSERT_EQ(p.refusal, "") << words;
        EXPECT_EQ(p.options.coverage, c.coverage) << words;
        EXPECT_EQ(p.options.confidence, c.confidence) << words;
        EXPECT_EQ(p.options.output, c.output) << words;
        EXPECT_EQ(p.options.data_files, c.data_files) << words;
        // None of these lines names -h, --help or --version, so both flags must stay false.
        EXPECT_FALSE(p.options.help || p.options.version) << words;
    }
}

// The bootstrap's resamples: the program's default unless given, 0 for none.
TEST(Options, Resamples) {
    // -1 marks resamples not given, so the run falls back on the program's own default; 0 is a
    // real value (no resampling), and 100000 is the top of the accepted range, with 100001 refused
    // among the wrong command lines.
    EXPECT_EQ(parsed({"a.csv"}).options.resamples, -1);
    EXPECT_EQ(parsed({"--resamples", "0", "a.csv"}).options.resamples, 0);
    EXPECT_EQ(parsed({"--resamples=250", "a.csv"}).options.resamples, 250);
    EXPECT_EQ(parsed({"--resamples", "100000", "a.csv"}).options.resamples, 100000);
}

// The design: two samples of two analyses unless given, each within its
// limits.
TEST(Options, SamplesAndAnalyses) {
    // The last row shows that a later --samples counts even after a data file, and that "03" reads
    // as 3.
    const struct {
        std::vector<std::string> words;
        int samples, analyses;
    } cases[] = {
        {{"a.csv"}, 2, 2},
        {{"--samples", "3", "a.csv"}, 3, 2},
        {{"--analyses=3", "a.csv"}, 2, 3},
        {{"--samples=10", "--analyses", "5", "a.csv"}, 10, 5},
        {{"--samples", "2", "--analyses", "2", "a.csv"}, 2, 2},
        {{"--samples", "4", "a.csv", "--samples", "03"}, 3, 2},
    };
    for (const auto& c : cases) {
        const Parsed p = parsed(c.words);
        const std::string words = testing::PrintToString(c.words);
        ASSERT_EQ(p.refusal, "") << words;
        EXPECT_EQ(p.options.samples, c.samples) << words;
        EXPECT_EQ(p.options.analyses, c.analyses) << words;
    }
}

// --target U is the default for every variable, --target NAME=U one
// variable's (the last '=' ends the name); the last target of a name counts.
// The targets are the typed decimals as doubles; the costs floats. They go
// to the run of each data file as arguments that read back the same.
TEST(Options, TargetsAndCosts) {
    using fitness::Target;
    // A Target pairs a name, empty for the default of every variable, with a percent as a double;
    // the four-target row keeps one entry per name, each with the last value given ({"", 20} and
    // {"Cu", 9}).
    const struct {
        std::vector<std::string> words;
        std::vector<Target> targets;
        float sampling, analysis;
    } cases[] = {
        {{"a.csv"}, {}, 0, 0},
        {{"--target", "16", "a.csv"}, {{U"", 16}}, 0, 0},
        {{"--target=12,5", "a.csv"}, {{U"", 12.5}}, 0, 0},
        {{"--target", "Cu=0.1", "a.csv"}, {{U"Cu", 0.1}}, 0, 0},
        {{"--target", "a=b=3", "a.csv"}, {{U"a=b", 3}}, 0, 0},
        {{"--target", "Νιτρικά NO₃=7,25", "a.csv"}, {{U"Νιτρικά NO₃", 7.25}}, 0, 0},
        {{"--target", "16", "--target", "Cu=8", "--target", "20", "--target", "Cu=9", "a.csv"},
         {{U"", 20}, {U"Cu", 9}},
         0,
         0},
        {{"--costs", "100:25", "a.csv"}, {}, 100, 25},
        {{"--costs=2,5:0.75", "a.csv"}, {}, 2.5f, 0.75f},
        {{"--costs", "1:1", "--costs", "3:4", "a.csv"}, {}, 3, 4},
    };
    for (const auto& c : cases) {
        const Parsed p = parsed(c.words);
        const std::string words = testing::PrintToString(c.words);
        ASSERT_EQ(p.refusal, "") << words;
        EXPECT_EQ(p.options.fitness.targets, c.targets) << words;
        EXPECT_EQ(p.options.fitness.costs.sampling, c.sampling) << words;
        EXPECT_EQ(p.options.fitness.costs.analysis, c.analysis) << words;
        // fitness_arguments gives only the options, so "a.csv" is appended; without a data file
        // parse would refuse the line, as the "-k 2" case among the refusals shows.
        std::vector<fs::path> again = command_line::fitness_arguments(p.options);
        again.emplace_back("a.csv");
        const Parsed back = command_line::parse(again);
        EXPECT_EQ(back.options.fitness.targets, c.targets) << words;
        EXPECT_EQ(back.options.fitness.costs.sampling, c.sampling) << words;
        EXPECT_EQ(back.options.fitness.costs.analysis, c.analysis) << words;
    }
    // A target with more digits than a float holds stays the typed double.
    EXPECT_EQ(parsed({"--target", "16.000000001", "a.csv"}).options.fitness.targets[0].percent, 16.000000001);
}

TEST(Options, HelpAndVersion) {
    // -h and --version alone are taken without a data file, and --help still sets help when a data
    // file follows.
    EXPECT_TRUE(parsed({"-h"}).options.help);
    EXPECT_TRUE(parsed({"--help", "a.csv"}).options.help);
    EXPECT_TRUE(parsed({"--version"}).options.version);
    EXPECT_EQ(parsed({"--version"}).refusal, "");
    // rfind from position 0 can only match at the start, so this checks that the version line
    // begins with the program's name and a blank.
    EXPECT_EQ(command_line::version_line().rfind("talvero4a_gr ", 0), 0u);
    EXPECT_NE(command_line::version_line().find('.'), std::string::npos);
    // The usage text gives the defaults, an example and the exit statuses.
    const std::string_view help = command_line::help_text();
    // Each piece must occur somewhere in the usage text; the blank-padded "  3  " looks for the
    // listing of exit status 3, the status that the end-to-end runs give a refused command line.
    for (const std::string_view part : {greek::console<"(ΠΡΟΕΠΙΛΟΓΗ 2)">, greek::console<"(ΠΡΟΕΠΙΛΟΓΗ 95)">,
                                        std::string_view("--samples J"), std::string_view("--analyses K"),
                                        std::string_view("talvero4a_gr -k 2 -p 95 example.csv"),
                                        std::string_view("  3  ")})
        EXPECT_NE(help.find(part), std::string_view::npos) << part;
}

TEST(Options, WrongCommandLinesRefusedWithTheirMessage) {
    // Each refusal names the option as typed (short or long) and ends with the value as typed; an
    // empty value after "=" counts as a missing one, and "--help=yes" is unknown because --help
    // takes no value.
    const struct {
        std::vector<std::string> words;
        std::string refusal;
    } cases[] = {
        {{"-k", "abc", "a.csv"}, std::string(greek::console<"Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ -k ΔΕΝ ΕΙΝΑΙ ΑΡΙΘΜΟΣ: abc">)},
        {{"--coverage=1.9.6", "a.csv"},
         std::string(greek::console<"Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ --coverage ΔΕΝ ΕΙΝΑΙ ΑΡΙΘΜΟΣ: 1.9.6">)},
        {{"-k", "1e39", "a.csv"}, std::string(greek::console<"Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ -k ΔΕΝ ΕΙΝΑΙ ΑΡΙΘΜΟΣ: 1e39">)},
        {{"-p", "95%", "a.csv"}, std::string(greek::console<"Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ -p ΔΕΝ ΕΙΝΑΙ ΑΡΙΘΜΟΣ: 95%">)},
        {{"-k", "0", "a.csv"}, std::string(greek::console<"Ο ΣΥΝΤΕΛΕΣΤΗΣ ΚΑΛΥΨΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟΣ: 0">)},
        {{"-k", "-1,5", "a.csv"}, std::string(greek::console<"Ο ΣΥΝΤΕΛΕΣΤΗΣ ΚΑΛΥΨΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟΣ: -1,5">)},
        {{"-p", "150", "a.csv"},
         std::string(greek::console<"ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΝΑΜΕΣΑ ΣΤΟ 0 ΚΑΙ ΤΟ 100: 150">)},
        {{"-p", "100", "a.csv"},
         std::string(greek::console<"ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΝΑΜΕΣΑ ΣΤΟ 0 ΚΑΙ ΤΟ 100: 100">)},
        {{"-p", "0", "a.csv"},
         std::string(greek::console<"ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΝΑΜΕΣΑ ΣΤΟ 0 ΚΑΙ ΤΟ 100: 0">)},
        {{"a.csv", "-k"}, std::string(greek::console<"ΛΕΙΠΕΙ Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ -k">)},
        {{"a.csv", "--output="}, std::string(greek::console<"ΛΕΙΠΕΙ Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ --output">)},
        {{"--bogus", "a.csv"}, std::string(greek::console<"ΑΓΝΩΣΤΗ ΕΠΙΛΟΓΗ: --bogus">)},
        {{"-x", "a.csv"}, std::string(greek::console<"ΑΓΝΩΣΤΗ ΕΠΙΛΟΓΗ: -x">)},
        {{"--help=yes"}, std::string(greek::console<"ΑΓΝΩΣΤΗ ΕΠΙΛΟΓΗ: --help=yes">)},
        {{"-k", "2"}, std::string(greek::console<"ΔΕΝ ΔΟΘΗΚΕ ΑΡΧΕΙΟ ΔΕΔΟΜΕΝΩΝ">)},
        {{"--resamples", "1,5", "a.csv"},
         std::string(greek::console<"ΟΙ ΕΠΑΝΑΔΕΙΓΜΑΤΟΛΗΨΙΕΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 0 ΕΩΣ 100000: 1,5">)},
        {{"--resamples=-1", "a.csv"},
         std::string(greek::console<"ΟΙ ΕΠΑΝΑΔΕΙΓΜΑΤΟΛΗΨΙΕΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 0 ΕΩΣ 100000: -1">)},
        {{"--resamples", "100001", "a.csv"},
         std::string(greek::console<"ΟΙ ΕΠΑΝΑΔΕΙΓΜΑΤΟΛΗΨΙΕΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 0 ΕΩΣ 100000: 100001">)},
        {{"a.csv", "--resamples"}, std::string(greek::console<"ΛΕΙΠΕΙ Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ --resamples">)},
        {{"--samples", "1", "a.csv"},
         std::string(greek::console<"ΤΑ ΔΕΙΓΜΑΤΑ ΑΝΑ ΘΕΣΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 2 ΕΩΣ 10: 1">)},
        {{"--samples=11", "a.csv"},
         std::string(greek::console<"ΤΑ ΔΕΙΓΜΑΤΑ ΑΝΑ ΘΕΣΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 2 ΕΩΣ 10: 11">)},
        {{"--samples", "2,5", "a.csv"},
         std::string(greek::console<"ΤΑ ΔΕΙΓΜΑΤΑ ΑΝΑ ΘΕΣΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 2 ΕΩΣ 10: 2,5">)},
        {{"--samples", "99999999999999999999", "a.csv"},
         std::string(greek::console<"ΤΑ ΔΕΙΓΜΑΤΑ ΑΝΑ ΘΕΣΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 2 ΕΩΣ 10: 99999999999999999999">)},
        {{"--analyses", "6", "a.csv"},
         std::string(greek::console<"ΟΙ ΑΝΑΛΥΣΕΙΣ ΑΝΑ ΔΕΙΓΜΑ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 2 ΕΩΣ 5: 6">)},
        {{"--analyses=0", "a.csv"},
         std::string(greek::console<"ΟΙ ΑΝΑΛΥΣΕΙΣ ΑΝΑ ΔΕΙΓΜΑ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 2 ΕΩΣ 5: 0">)},
        {{"--analyses", "-3", "a.csv"},
         std::string(greek::console<"ΟΙ ΑΝΑΛΥΣΕΙΣ ΑΝΑ ΔΕΙΓΜΑ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 2 ΕΩΣ 5: -3">)},
        {{"a.csv", "--analyses"}, std::string(greek::console<"ΛΕΙΠΕΙ Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ --analyses">)},
        // Targets: a positive percentage, with a name before '=' for one variable.
        {{"--target", "0", "a.csv"}, std::string(greek::console<"Ο ΣΤΟΧΟΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟ ΠΟΣΟΣΤΟ (Π.Χ. 16 Ή Cu=12,5): 0">)},
        {{"--target", "-5", "a.csv"}, std::string(greek::console<"Ο ΣΤΟΧΟΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟ ΠΟΣΟΣΤΟ (Π.Χ. 16 Ή Cu=12,5): -5">)},
        {{"--target", "16%", "a.csv"}, std::string(greek::console<"Ο ΣΤΟΧΟΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟ ΠΟΣΟΣΤΟ (Π.Χ. 16 Ή Cu=12,5): 16%">)},
        {{"--target", "Cu", "a.csv"}, std::string(greek::console<"Ο ΣΤΟΧΟΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟ ΠΟΣΟΣΤΟ (Π.Χ. 16 Ή Cu=12,5): Cu">)},
        {{"--target", "Cu=", "a.csv"}, std::string(greek::console<"Ο ΣΤΟΧΟΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟ ΠΟΣΟΣΤΟ (Π.Χ. 16 Ή Cu=12,5): Cu=">)},
        {{"--target", "=16", "a.csv"}, std::string(greek::console<"Ο ΣΤΟΧΟΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟ ΠΟΣΟΣΤΟ (Π.Χ. 16 Ή Cu=12,5): =16">)},
        {{"--target", "1e400", "a.csv"}, std::string(greek::console<"Ο ΣΤΟΧΟΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟ ΠΟΣΟΣΤΟ (Π.Χ. 16 Ή Cu=12,5): 1e400">)},
        {{"a.csv", "--target"}, std::string(greek::console<"ΛΕΙΠΕΙ Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ --target">)},
        // Costs: two positive numbers with ':' between them.
        {{"--costs", "100;25", "a.csv"},
         std::string(greek::console<"ΤΑ ΚΟΣΤΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΔΥΟ ΘΕΤΙΚΟΙ ΑΡΙΘΜΟΙ, ΔΕΙΓΜΑ:ΑΝΑΛΥΣΗ (Π.Χ. 100:25): 100;25">)},
        {{"--costs", "100", "a.csv"},
         std::string(greek::console<"ΤΑ ΚΟΣΤΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΔΥΟ ΘΕΤΙΚΟΙ ΑΡΙΘΜΟΙ, ΔΕΙΓΜΑ:ΑΝΑΛΥΣΗ (Π.Χ. 100:25): 100">)},
        {{"--costs", "100:0", "a.csv"},
         std::string(greek::console<"ΤΑ ΚΟΣΤΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΔΥΟ ΘΕΤΙΚΟΙ ΑΡΙΘΜΟΙ, ΔΕΙΓΜΑ:ΑΝΑΛΥΣΗ (Π.Χ. 100:25): 100:0">)},
        {{"--costs", "-1:5", "a.csv"},
         std::string(greek::console<"ΤΑ ΚΟΣΤΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΔΥΟ ΘΕΤΙΚΟΙ ΑΡΙΘΜΟΙ, ΔΕΙΓΜΑ:ΑΝΑΛΥΣΗ (Π.Χ. 100:25): -1:5">)},
        {{"--costs", "1:2:3", "a.csv"},
         std::string(greek::console<"ΤΑ ΚΟΣΤΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΔΥΟ ΘΕΤΙΚΟΙ ΑΡΙΘΜΟΙ, ΔΕΙΓΜΑ:ΑΝΑΛΥΣΗ (Π.Χ. 100:25): 1:2:3">)},
        {{"--costs", ":25", "a.csv"},
         std::string(greek::console<"ΤΑ ΚΟΣΤΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΔΥΟ ΘΕΤΙΚΟΙ ΑΡΙΘΜΟΙ, ΔΕΙΓΜΑ:ΑΝΑΛΥΣΗ (Π.Χ. 100:25): :25">)},
        {{"a.csv", "--costs="}, std::string(greek::console<"ΛΕΙΠΕΙ Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ --costs">)},
        // The first wrong option is the one told.
        {{"-k", "0", "-p", "150", "a.csv"},
         std::string(greek::console<"Ο ΣΥΝΤΕΛΕΣΤΗΣ ΚΑΛΥΨΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟΣ: 0">)},
        // A value with letters that code page 737 lacks.
        {{"-k", "ΐ", "a.csv"}, std::string(greek::console<"Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ -k ΔΕΝ ΕΙΝΑΙ ΑΡΙΘΜΟΣ: ?">)},
    };
    // Each case compares the whole message; a line that parse accepts leaves the refusal empty,
    // which fails here against the expected text.
    for (const auto& c : cases) EXPECT_EQ(parsed(c.words).refusal, c.refusal) << testing::PrintToString(c.words);
}

TEST(Options, NumbersWithADecimalPointOrComma) {
    // Accepted forms: an optional sign, one '.' or ',' with digits on at least one side, and an
    // optional exponent with digits. Refused: blanks on either side, inf, nan, a float overflow
    // such as 1e39, a 'd' exponent and non-ASCII digits such as U+0661.
    const struct {
        const char32_t* text;
        const char* as_the_prompt_reads;  // nullptr: refused
    } cases[] = {
        {U"2", "2"},       {U"1,96", "1.96"}, {U"1.96", "1.96"},   {U"+3", "3"},     {U"-0,5", "-0.5"},
        {U",5", "0.5"},    {U"5.", "5"},      {U"1,5E-1", "0.15"}, {U"2e+0", "2"},   {U"0.1", "0.1"},
        {U"", nullptr},    {U"abc", nullptr}, {U"1,96,1", nullptr}, {U"1.9.6", nullptr}, {U"1e", nullptr},
        {U"e1", nullptr},  {U",", nullptr},   {U"-", nullptr},     {U"inf", nullptr}, {U"nan", nullptr},
        {U" 1", nullptr},  {U"1 ", nullptr},  {U"1e39", nullptr},  {U"1d2", nullptr}, {U"\u0661", nullptr},
    };
    for (const auto& c : cases) {
        // -7 is read from no case, so a refusal must leave the output untouched and not clear it
        // to 0.
        float value = -7;
        const bool read = command_line::read_number(c.text, value);
        // console_bytes turns the char32_t text into bytes that a failure message can print, since
        // gtest's streaming cannot show it directly.
        const std::string shown = command_line::console_bytes(c.text);
        if (c.as_the_prompt_reads == nullptr) {
            EXPECT_FALSE(read) << shown;
            EXPECT_EQ(value, -7) << shown;
        } else {
            EXPECT_TRUE(read) << shown;
            EXPECT_EQ(value, prompt_reads(c.as_the_prompt_reads)) << shown;
        }
    }
}

}  // namespace
