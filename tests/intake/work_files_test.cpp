#include "intake/work_files.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

intake::Header header_of(const std::string& line) {
    intake::Header header{};
    std::memset(header.af, ' ', sizeof header.af);
    std::memcpy(header.af, line.data(), std::min(line.size(), sizeof header.af));
    header.npi = 0;
    for (int p = 1; p <= intake::header_width; ++p)
        if (header.af[p - 1] == ',') header.ikoma[header.npi++] = p;
    return header;
}

TEST(HeaderFields, TextBetweenCommasCutToTwentyCharacters) {
    const intake::Header h =
        header_of(",\"Cu\", Pb ,abcdefghijklmnopqrstuvwxyz,12345678901234567890,Site,rest");
    EXPECT_EQ(intake::header_field(h, 1), "");
    EXPECT_EQ(intake::header_field(h, 2), "\"Cu\"");
    EXPECT_EQ(intake::header_field(h, 3), " Pb ");
    EXPECT_EQ(intake::header_field(h, 4), "abcdefghijklmnopqrst");
    EXPECT_EQ(intake::header_field(h, 5), "12345678901234567890");
    EXPECT_EQ(intake::header_field(h, 6), "Site");
}

TEST(FileStems, ExcludedAndControlCharactersAreLeftOut) {
    const struct {
        std::string field;
        std::string stem;
    } cases[] = {
        {"\"Cu\"", "Cu"},
        {" Pb (ppm)", "Pbppm"},
        {"a\"b ,c<d.e>f/g?h;i:j\\k|l[m{n]o}p=q+r-s_t)u(v*w&x^y%z$1#2@3!4", "abcdefghijklmnopqrstuvwxyz1234"},
        {"\xC1\xF3~`'", "\xC1\xF3~`'"},
        {"--__..", ""},
        {"", ""},
        {"Cu\tppm", "Cuppm"},
        {std::string("a\0b\x01\x1F\x7F c", 8), "ab\x7F" "c"},
    };
    for (const auto& c : cases) {
        char stem[64];
        const int nc = intake::file_stem(c.field, stem);
        EXPECT_EQ(std::string(stem, static_cast<std::size_t>(nc)), c.stem) << c.field;
    }
}

// "results" would name the results file where letter case is ignored, and
// "Au" (gold) the reserved device AUX of Windows.
TEST(FileStems, AReportNamedLikeTheResultsFileOrADeviceTakesAnUnderscore) {
    const struct {
        const char* stem;
        const char* name;
    } cases[] = {{"results", "results_X.TXT"}, {"RESULTS", "RESULTS_X.TXT"}, {"ReSuLtS", "ReSuLtS_X.TXT"},
                 {"result", "resultX.TXT"},    {"results2", "results2X.TXT"}, {"", "X.TXT"},
                 {"Au", "Au_X.TXT"},           {"AU", "AU_X.TXT"},            {"au", "au_X.TXT"},
                 {"aU", "aU_X.TXT"},           {"A", "AX.TXT"},               {"Aux", "AuxX.TXT"},
                 {"Cu", "CuX.TXT"}};
    std::string name;
    for (const auto& c : cases) {
        intake::report_name(c.stem, name);
        EXPECT_EQ(name, c.name);
    }
}

// The stems of a run in header order, each as it is taken: a stem that an
// earlier one holds in any letter case gets the first free number.
TEST(FileStems, AStemThatAnEarlierOneHoldsTakesTheFirstFreeNumber) {
    const struct {
        std::vector<std::string> stems, taken;
    } runs[] = {
        {{"NO", "NO", "NO", "Cu"}, {"NO", "NO_2", "NO_3", "Cu"}},
        {{"Cu", "cu", "CU", "Pb"}, {"Cu", "cu_2", "CU_3", "Pb"}},
        {{"", "", "X"}, {"", "_2", "X"}},
        // Greek letters in code page 1253: final sigma and sigma, accents.
        {{"\xE1\xF2", "\xC1\xD3", "\xDC", "\xA2"}, {"\xE1\xF2", "\xC1\xD3_2", "\xDC", "\xA2_2"}},
        // Twenty characters leave no room: the stem's last characters give way.
        {{"abcdefghijklmnopqrst", "ABCDEFGHIJKLMNOPQRST", "abcdefghijklmnopqrsT"},
         {"abcdefghijklmnopqrst", "ABCDEFGHIJKLMNOPQR_2", "abcdefghijklmnopqr_3"}},
    };
    for (const auto& run : runs) {
        intake::DistinctStems stems;
        for (std::size_t i = 0; i < run.stems.size(); ++i) {
            char stem[intake::max_field];
            run.stems[i].copy(stem, run.stems[i].size());
            const int nc = stems.take(stem, static_cast<int>(run.stems[i].size()));
            EXPECT_EQ(std::string(stem, static_cast<std::size_t>(nc)), run.taken[i]) << i;
        }
    }
}

}  // namespace
