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
    for (const std::string& word : words) arguments.emplace_back(std::u8string(word.begin(), word.end()));
    return command_line::parse(arguments);
}

// The float that the prompt reads from the text (with a decimal point).
float prompt_reads(const char* text) {
    float value = 0;
    EXPECT_EQ(records::read_number(text, value), records::NumberError::none) << text;
    return value;
}

TEST(Options, TakenInEveryForm) {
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
        ASSERT_EQ(p.refusal, "") << words;
        EXPECT_EQ(p.options.coverage, c.coverage) << words;
        EXPECT_EQ(p.options.confidence, c.confidence) << words;
        EXPECT_EQ(p.options.output, c.output) << words;
        EXPECT_EQ(p.options.data_files, c.data_files) << words;
        EXPECT_FALSE(p.options.help || p.options.version) << words;
    }
}

// The bootstrap's resamples: the program's default unless given, 0 for none.
TEST(Options, Resamples) {
    EXPECT_EQ(parsed({"a.csv"}).options.resamples, -1);
    EXPECT_EQ(parsed({"--resamples", "0", "a.csv"}).options.resamples, 0);
    EXPECT_EQ(parsed({"--resamples=250", "a.csv"}).options.resamples, 250);
    EXPECT_EQ(parsed({"--resamples", "100000", "a.csv"}).options.resamples, 100000);
}

// The design: two samples of two analyses unless given, each within its
// limits.
TEST(Options, SamplesAndAnalyses) {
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

TEST(Options, HelpAndVersion) {
    EXPECT_TRUE(parsed({"-h"}).options.help);
    EXPECT_TRUE(parsed({"--help", "a.csv"}).options.help);
    EXPECT_TRUE(parsed({"--version"}).options.version);
    EXPECT_EQ(parsed({"--version"}).refusal, "");
    EXPECT_EQ(command_line::version_line().rfind("talvero4a_gr ", 0), 0u);
    EXPECT_NE(command_line::version_line().find('.'), std::string::npos);
    // The usage text gives the defaults, an example and the exit statuses.
    const std::string_view help = command_line::help_text();
    for (const std::string_view part : {greek::console<"(ΠΡΟΕΠΙΛΟΓΗ 2)">, greek::console<"(ΠΡΟΕΠΙΛΟΓΗ 95)">,
                                        std::string_view("--samples J"), std::string_view("--analyses K"),
                                        std::string_view("talvero4a_gr -k 2 -p 95 example.csv"),
                                        std::string_view("  3  ")})
        EXPECT_NE(help.find(part), std::string_view::npos) << part;
}

TEST(Options, WrongCommandLinesRefusedWithTheirMessage) {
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
        // The first wrong option is the one told.
        {{"-k", "0", "-p", "150", "a.csv"},
         std::string(greek::console<"Ο ΣΥΝΤΕΛΕΣΤΗΣ ΚΑΛΥΨΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟΣ: 0">)},
        // A value with letters that code page 737 lacks.
        {{"-k", "ΐ", "a.csv"}, std::string(greek::console<"Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ -k ΔΕΝ ΕΙΝΑΙ ΑΡΙΘΜΟΣ: ?">)},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.words).refusal, c.refusal) << testing::PrintToString(c.words);
}

TEST(Options, NumbersWithADecimalPointOrComma) {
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
        float value = -7;
        const bool read = command_line::read_number(c.text, value);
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
