#include "intake/work_files.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

}  // namespace
