#include "intake/work_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "records/records.hpp"
#include "records/scratch_dir.hpp"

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

// A variable of a larger design through the work files: each site's values
// in one record in the order of its rows, a missing value as a null, read
// back into samples of analyses; the complete sites kept in their order.
TEST(WorkFiles, ASiteOfEveryRowOfADesignInOneRecord) {
    static intake::MeasurementTable a, aln;
    static intake::MissingValues missing;
    static analysis::Table data, dataln;
    static intake::SiteGaps gaps;
    const intake::Header header = header_of("Cu,Site,");
    testing_support::ScratchDir dir;
    for (const intake::SiteRows site : {intake::SiteRows{3, 2}, intake::SiteRows{2, 3}, intake::SiteRows{10, 5}}) {
        SCOPED_TRACE(testing::Message() << site.nbatch << " x " << site.nreps);
        const int rows = site.rows(), nsample = 4;
        for (int r = 0; r < nsample * rows; ++r) {
            a[0][r] = static_cast<float>(r + 1);
            aln[0][r] = -static_cast<float>(r + 1);
        }
        // Site 2 lacks its last value, site 3 its first: null values, which
        // the tables hold as zeros.
        missing.any[0] = true;
        std::fill(std::begin(missing.nulls[0]), std::end(missing.nulls[0]), 0);
        for (const int r : {2 * rows - 1, 2 * rows}) {
            a[0][r] = aln[0][r] = 0;
            missing.nulls[0][r / 64] |= std::uint64_t{1} << (r % 64);
        }
        EXPECT_EQ(missing.site_nulls(0, 1, rows), std::uint64_t{1} << (rows - 1));
        EXPECT_EQ(missing.site_nulls(0, 2, rows), 1u);
        EXPECT_EQ(missing.site_nulls(0, 0, rows) | missing.site_nulls(0, 3, rows), 0u);
        {
            records::File anov, anovln;
            anov.open(dir.file("ANOV.TXT"));
            anovln.open(dir.file("ANOVLN.TXT"));
            intake::printe(anov, anovln, a, aln, nsample, 1, header, missing, site);
            anov.close();
            anovln.close();
        }
        const std::string written = dir.read("ANOV.TXT");
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1 + nsample);
        EXPECT_NE(written.find("          1*    \r\n"), std::string::npos);  // site 2's last

        records::File anov, anovln;
        anov.open(dir.file("ANOV.TXT"));
        anovln.open(dir.file("ANOVLN.TXT"));
        char name[1];
        records::read_text(anov, name);
        records::read_text(anovln, name);
        intake::read_values_with_gaps(anov, anovln, nsample, data, dataln, gaps, site);
        anov.close();
        anovln.close();
        EXPECT_EQ(gaps[0] | gaps[3], 0u);
        EXPECT_EQ(gaps[1], std::uint64_t{1} << (rows - 1));
        EXPECT_EQ(gaps[2], 1u);
        EXPECT_EQ(intake::keep_complete_sites(data, dataln, gaps, nsample, site), 2);
        for (const auto& [i, from] : {std::pair{0, 0}, std::pair{1, 3}}) {
            for (int j = 0; j < site.nbatch; ++j) {
                for (int k = 0; k < site.nreps; ++k) {
                    const auto value = static_cast<float>(from * rows + j * site.nreps + k + 1);
                    EXPECT_EQ(data[i][j][k], value) << i << ' ' << j << ' ' << k;
                    EXPECT_EQ(dataln[i][j][k], -value) << i << ' ' << j << ' ' << k;
                }
            }
        }
    }
}

}  // namespace
