/*
 * Tests the report writers (header rows, classical block, robust block with its variance-share
 * file, closing rows) by writing real files in a scratch directory and comparing their bytes with
 * fixture files or with the byte lengths of their records. VariableFiles opens the three files of
 * one variable, so a test can check what each file receives. OneFile passes one file for every
 * argument, so the order in which a writer's rows reach the different files shows up in one byte
 * stream. records_of splits bytes at CR LF, and joined rebuilds them, so expected streams can be
 * assembled from fixture rows. The whole-variable tests call the writers in the program's order:
 * header, classical, robust, then closing rows to the results file only.
 */
#include "report/report.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "records/channel.hpp"
#include "records/scratch_dir.hpp"

namespace {

using records::File;
using testing_support::ScratchDir;

// Stands for shares that have no spread to divide by (0/0); the shares file is expected to show it
// as NaN.
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();

// Expected files: code page 1253 bytes, CR LF after every record.
std::string fixture(const std::string& name) {
    // FIXTURE_DIR must be defined when this file is compiled; binary mode keeps each CR LF as two
    // bytes.
    std::ifstream in(std::string(FIXTURE_DIR) + "/" + name, std::ios::binary);
    // A missing fixture is reported but yields an empty string, so the test goes on and fails at
    // its comparison instead of stopping.
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The records of a file's bytes, without their CR LF; every record must end
// with CR LF.
std::vector<std::string> records_of(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Example: "ab\r\nc\r\n" gives {"ab", "c"}; "ab\r\nc" records a failure and gives {"ab"};
    // empty bytes give no records.
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "bytes after the last CR LF: " << bytes.substr(start);
            break;
        }
        out.push_back(bytes.substr(start, end - start));
        // Skips the two bytes of CR LF, so the next record starts right after them.
        start = end + 2;
    }
    return out;
}

// The lengths check the fixed field widths apart from the text, so a shifted column fails even
// when a fixture was regenerated.
std::vector<std::size_t> lengths_of(const std::vector<std::string>& records) {
    std::vector<std::size_t> out;
    for (const std::string& r : records) out.push_back(r.size());
    return out;
}

// The inverse of records_of: for well-formed bytes, joined(records_of(b)) == b.
std::string joined(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& r : records) out += r + "\r\n";
    return out;
}

// The three files of one variable in a fresh directory.
class VariableFiles {
public:
    // All three are plain openings, not replacing ones; the shares file stays empty unless the
    // robust block writes to it.
    VariableFiles() {
        results.open(dir.file("resultsX.txt"));
        variable.open(dir.file("CuX.TXT"));
        shares.open(dir.file("CuP.DAT"));
    }
    // Closes the files and gives back their bytes.
    struct Bytes {
        std::string results, variable, shares;
    };
    // Each file is closed before it is read, so the reads see every byte written.
    Bytes close() {
        results.close();
        variable.close();
        shares.close();
        return {dir.read("resultsX.txt"), dir.read("CuX.TXT"), dir.read("CuP.DAT")};
    }

private:
    // Declared before the File members, so it is built before them and destroyed after them: the
    // files are gone before the directory is removed.
    ScratchDir dir;

public:
    // Public so that tests pass the files straight to the report functions.
    File results, variable, shares;
};

// One file standing for every file, to see the order of all writes.
class OneFile {
public:
    // One file takes every writer argument, so its bytes hold all writes in the order they were
    // made.
    OneFile() { file.open(dir.file("all.txt")); }
    std::string close() {
        file.close();
        return dir.read("all.txt");
    }

private:
    ScratchDir dir;

public:
    File file;
};

// The name padded to the 18-byte name field; the other cases in NameFieldShownAsItStands are also
// 18 bytes long.
const std::string cu_field = "Cu" + std::string(16, ' ');

// n sites of two samples of two analyses each.
constexpr analysis::Design duplicate(int n) { return {n, 2, 2}; }

// Two sites, 10, 12, 14, 16 and 20, 22, 24, 26; cf = 2.
constexpr analysis::ClassicalFigures two_site_classical{
    .ssl = 200.0f, .ssb = 32.0f, .sse = 8.0f,
    .sl = 6.782330f, .sb = 2.645751f, .se = 1.414214f, .smo = 3.0f,
    .var_l = 46.0f, .var_b = 6.9999995f, .var_e = 1.9999999f, .sm = 9.0f,
    .share_l = 83.636368f, .share_b = 12.727272f, .share_e = 3.636364f, .smp = 16.363636f,
    .rel_b = 29.397236f, .rel_e = 15.713484f, .rel_m = 33.333332f,
    .fac_b = 1.395939f, .fac_e = 1.200132f, .fac_m = 1.462570f,
    .ybar = 18.0f,
    .total_sd = 7.416198f};

// Every value of the variable 5: no spread, so the shares are 0/0.
constexpr analysis::ClassicalFigures all_equal_classical{
    .ssl = 0, .ssb = 0, .sse = 0,
    .sl = 0, .sb = 0, .se = 0, .smo = 0,
    .var_l = 0, .var_b = 0, .var_e = 0, .sm = 0,
    .share_l = nan_value, .share_b = nan_value, .share_e = nan_value, .smp = nan_value,
    .rel_b = 0, .rel_e = 0, .rel_m = 0,
    .fac_b = 1.0f, .fac_e = 1.0f, .fac_m = 1.0f,
    .ybar = 5.0f,
    .total_sd = 0};

// The robust figures of the same two sites; the writer is fed them as they stand, so the fixture
// rows follow from these numbers.
constexpr analysis::RobustFigures two_site_robust{
    .sl = 7.686871f, .sb = 2.998608f, .se = 1.602823f, .smo = 3.400102f,
    .var_l = 59.0879860f, .var_b = 8.9916496f, .var_e = 2.5690427f, .sm = 11.5606918f,
    .share_l = 83.636360f, .share_b = 12.727271f, .share_e = 3.636363f, .smp = 16.363634f,
    .rel_b = 33.317863f, .rel_e = 17.809149f, .rel_m = 37.778908f,
    .am = 18.0f,
    .total_sd = 8.405277f,
    .u = 3.400102f,
    .eu = 6.800203f,
    .eu_rel = 37.778908f,
    .u_site = 2.404235f,
    .eu_site_rel = 26.713722f,
    .passes = {2, 2, 2},
    .unsettled = false};

// No spread at all: every spread figure is zero, the shares are NaN and each pass count is 1.
constexpr analysis::RobustFigures all_fives_robust{
    .sl = 0, .sb = 0, .se = 0, .smo = 0,
    .var_l = 0, .var_b = 0, .var_e = 0, .sm = 0,
    .share_l = nan_value, .share_b = nan_value, .share_e = nan_value, .smp = nan_value,
    .rel_b = 0, .rel_e = 0, .rel_m = 0,
    .am = 5.0f,
    .total_sd = 0,
    .u = 0,
    .eu = 0,
    .eu_rel = 0,
    .u_site = 0,
    .eu_site_rel = 0,
    .passes = {1, 1, 1},
    .unsettled = false};

// Byte lengths of each fixture record: 11 classical records and 14 robust ones; the 81-byte first
// record matches the 81 asterisks of the closing row.
const std::vector<std::size_t> classical_lengths = {81, 34, 47, 67, 85, 72, 86, 116, 121, 25, 43};
const std::vector<std::size_t> robust_lengths = {81, 35, 47, 85, 72, 86, 116,
                                                 25, 43, 46, 95, 104, 96, 98};

// --- header rows -----------------------------------------------------------------

TEST(HeaderRows, CuWithTenSitesToBothFiles) {
    // The header goes unchanged to both files; the shares file gets nothing from it.
    VariableFiles files;
    report::write_header_rows(files.results, files.variable, cu_field, duplicate(10), 2.0f);
    const auto bytes = files.close();
    EXPECT_EQ(bytes.results, fixture("header_cu.txt"));
    EXPECT_EQ(bytes.variable, fixture("header_cu.txt"));
    EXPECT_EQ(lengths_of(records_of(bytes.results)), (std::vector<std::size_t>{26, 37, 24}));
    EXPECT_EQ(bytes.shares, "");
}

TEST(HeaderRows, NameFieldShownAsItStands) {
    // The first 8 bytes of the name row are its label; the field follows byte for byte, quotes and
    // blanks included.
    const std::string label = records_of(fixture("header_cu.txt"))[0].substr(0, 8);
    for (const std::string& field : {std::string("\"Cu\"") + std::string(14, ' '),
                                    std::string("ABCDEFGHIJKLMNOPQR"), std::string(18, ' ')}) {
        OneFile out;
        report::write_header_rows(out.file, out.file, field, duplicate(10), 2.0f);
        const auto records = records_of(out.close());
        // Six records with the name at 0 and 3: the header writes all three of its rows to the
        // first file, then all three to the second, without interleaving.
        ASSERT_EQ(records.size(), 6u);
        EXPECT_EQ(records[0], label + field);
        EXPECT_EQ(records[3], label + field);
    }
}

TEST(HeaderRows, SitesAndCoverageFactorInTheirFields) {
    const auto worked = records_of(fixture("header_cu.txt"));
    // The site count is right-aligned in 4 bytes and the coverage factor is shown in 4 bytes with
    // two decimals: -0.5 drops its leading zero to "-.50", while 10.00 and -1.00 need 5 bytes and
    // so become "****".
    const std::string sites_label = worked[1].substr(0, 33);  // with its double quote
    const std::string cf_label = worked[2].substr(0, 20);
    const struct {
        int nsample;
        float cf;
        const char* sites;
        const char* cf_shown;
    } cases[] = {
        {10, 2.0f, "  10", "2.00"},   {2000, 1.96f, "2000", "1.96"}, {0, 0.0f, "   0", "0.00"},
        {10, 10.0f, "  10", "****"},  {10, -0.5f, "  10", "-.50"},   {10, -1.0f, "  10", "****"},
    };
    for (const auto& c : cases) {
        VariableFiles files;
        report::write_header_rows(files.results, files.variable, cu_field, duplicate(c.nsample), c.cf);
        const auto bytes = files.close();
        const auto records = records_of(bytes.results);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[1], sites_label + c.sites) << c.nsample;
        EXPECT_EQ(records[2], cf_label + c.cf_shown) << c.cf;
        EXPECT_EQ(bytes.variable, bytes.results);
    }
}

TEST(HeaderRows, LargerDesignNamedAfterTheSiteCount) {
    VariableFiles files;
    report::write_header_rows(files.results, files.variable, cu_field, {10, 3, 2}, 2.0f);
    const auto bytes = files.close();
    EXPECT_EQ(bytes.results, fixture("header_cu_3x2.txt"));
    EXPECT_EQ(bytes.variable, fixture("header_cu_3x2.txt"));

    // "Δείγματα ανά θέση: " and ", αναλύσεις ανά δείγμα: " around the counts.
    const std::string line = records_of(fixture("header_cu_3x2.txt"))[2];
    // From the start of the row to the first colon and its blank, i.e. the text before the samples
    // count.
    const std::string samples = line.substr(0, line.find(':') + 2);
    // From the comma up to the last colon and its blank: the text between the two counts.
    const std::string analyses = line.substr(line.find(','), line.rfind(':') + 2 - line.find(','));
    const struct {
        analysis::Design design;
        // Null counts mean no extra row: the duplicate design, with or without its fourth field
        // set, writes only the three rows.
        const char* counts[2];  // none: the duplicate design's three rows
    } cases[] = {
        {{10, 2, 2}, {}},           {{10, 2, 2, true}, {}},      {{10, 2, 3}, {"2", "3"}},
        {{10, 10, 5}, {"10", "5"}}, {{10, 10, 2}, {"10", "2"}}, {{10, 4, 5}, {"4", "5"}},
    };
    const auto duplicate_rows = records_of(fixture("header_cu.txt"));
    for (const auto& c : cases) {
        OneFile out;
        report::write_header_rows(out.file, out.file, cu_field, c.design, 2.0f);
        const auto records = records_of(out.close());
        std::vector<std::string> expected = duplicate_rows;
        // The design row goes at index 2, after the sites row and before the coverage-factor row.
        if (c.counts[0] != nullptr)
            expected.insert(expected.begin() + 2, samples + c.counts[0] + analyses + c.counts[1]);
        // The same rows to the results file and to the variable report.
        const std::vector<std::string> once = expected;
        // Doubled because the header writes all its rows to the results file before it writes any
        // to the variable report.
        expected.insert(expected.end(), once.begin(), once.end());
        EXPECT_EQ(records, expected) << c.design.nbatch << " x " << c.design.nreps;
    }
}

// --- classical block -------------------------------------------------------------

TEST(ClassicalBlock, WholeBlockToBothFiles) {
    // The confidence level is passed apart from the figures; cases use 95 and 100.
    const struct {
        const analysis::ClassicalFigures& figures;
        float cl;
        const char* expected;
    } cases[] = {
        {two_site_classical, 95.0f, "classical_two_sites.txt"},
        {all_equal_classical, 100.0f, "classical_all_equal_cl100.txt"},
    };
    for (const auto& c : cases) {
        VariableFiles files;
        report::write_classical_block(files.results, files.variable, c.figures, c.cl);
        const auto bytes = files.close();
        EXPECT_EQ(bytes.results, fixture(c.expected)) << c.expected;
        EXPECT_EQ(bytes.variable, fixture(c.expected)) << c.expected;
        EXPECT_EQ(lengths_of(records_of(bytes.results)), classical_lengths) << c.expected;
        EXPECT_EQ(bytes.shares, "");
    }
}

TEST(ClassicalBlock, ResultsFileLeadsByTheHeadingThenByOneRow) {
    OneFile out;
    report::write_classical_block(out.file, out.file, two_site_classical, 95.0f);
    const auto rows = records_of(fixture("classical_two_sites.txt"));
    // The two heading rows go to the results file and then to the variable report; after that each
    // row goes to both before the next, e.g. r0 r1 r0 r1 r2 r2 r3 r3.
    std::vector<std::string> expected = {rows[0], rows[1], rows[0], rows[1]};
    for (std::size_t i = 2; i < rows.size(); ++i) expected.insert(expected.end(), {rows[i], rows[i]});
    EXPECT_EQ(out.close(), joined(expected));
}

// --- robust block and variance-share file ----------------------------------------

TEST(RobustBlock, WholeBlockAndVarianceShares) {
    const struct {
        const analysis::RobustFigures& figures;
        float cl;
        const char* expected;
        const char* expected_shares;
    } cases[] = {
        {two_site_robust, 95.0f, "robust_two_sites.txt", "shares_two_sites_cu.txt"},
        {all_fives_robust, 100.0f, "robust_all_fives_cl100.txt", "shares_all_fives.txt"},
    };
    for (const auto& c : cases) {
        // duplicate(2) matches the two sites from which the figures come; the shares file must get
        // exactly four records.
        VariableFiles files;
        report::write_robust_block(files.results, files.variable, files.shares, c.figures, duplicate(2), c.cl,
                                   "\"Cu");
        const auto bytes = files.close();
        EXPECT_EQ(bytes.results, fixture(c.expected)) << c.expected;
        EXPECT_EQ(bytes.variable, fixture(c.expected)) << c.expected;
        EXPECT_EQ(lengths_of(records_of(bytes.results)), robust_lengths) << c.expected;
        EXPECT_EQ(bytes.shares, fixture(c.expected_shares)) << c.expected_shares;
        EXPECT_EQ(records_of(bytes.shares).size(), 4u);
    }
}

TEST(RobustBlock, VarianceSharesComeBetweenR7AndR8) {
    OneFile out;
    report::write_robust_block(out.file, out.file, out.file, two_site_robust, duplicate(2), 95.0f, "\"Cu");
    const auto rows = records_of(fixture("robust_two_sites.txt"));
    const auto shares = records_of(fixture("shares_two_sites_cu.txt"));
    std::vector<std::string> expected = {rows[0], rows[1], rows[0], rows[1]};
    for (std::size_t i = 2; i < rows.size(); ++i) {
        // All four share records come after both copies of row 6 and before row 7, the eighth row
        // when counting from one.
        if (i == 7) expected.insert(expected.end(), shares.begin(), shares.end());
        expected.insert(expected.end(), {rows[i], rows[i]});
    }
    EXPECT_EQ(out.close(), joined(expected));
}

TEST(RobustBlock, SiteRowCountsTheMeasurementsOfALargerDesign) {
    // R13 names the design's samples times analyses in place of the four
    // measurements of the duplicate design; every other row is as it was.
    const auto rows = records_of(fixture("robust_two_sites.txt"));
    // Row 12 (R13) holds this word; the expected row swaps it for samples times analyses, e.g. 3 x
    // 2 = 6, 4 x 5 = 20, 10 x 5 = 50.
    const std::string four = std::string(greek::report<"τέσσερις">);
    const struct {
        analysis::Design design;
        const char* measurements;
    } cases[] = {{{2, 3, 2}, "6"}, {{2, 2, 3}, "6"}, {{2, 4, 5}, "20"}, {{2, 10, 5}, "50"},
                 {{2, 2, 2, true}, nullptr}};
    for (const auto& c : cases) {
        VariableFiles files;
        report::write_robust_block(files.results, files.variable, files.shares, two_site_robust,
                                   c.design, 95.0f, "\"Cu");
        const auto bytes = files.close();
        std::vector<std::string> expected = rows;
        // The duplicate design with its fourth field set keeps the word, so that case expects the
        // fixture rows unchanged.
        if (c.measurements != nullptr) expected[12].replace(expected[12].find(four), four.size(), c.measurements);
        EXPECT_EQ(records_of(bytes.results), expected) << c.design.nbatch << " x " << c.design.nreps;
        EXPECT_EQ(bytes.variable, bytes.results);
        // The design changes no share record.
        EXPECT_EQ(bytes.shares, fixture("shares_two_sites_cu.txt"));
    }
}

// The name argument starts with a double quote and has no closing one; the heading adds
// _RANOVA%","Variance" (20 bytes), e.g. 3 + 20 = 23 bytes for "\"Cu".
TEST(VarianceShares, HeadingIsTheShortNameThenE1) {
    const struct {
        const char* ff;
        const char* heading;
    } cases[] = {
        {"\"Cu", "\"Cu_RANOVA%\",\"Variance\""},
        {"\"", "\"_RANOVA%\",\"Variance\""},  // a name field of blanks and double quotes
        {"\"Fe-2(t)", "\"Fe-2(t)_RANOVA%\",\"Variance\""},
        {"\"ABCDEFGHIJKLMNOPQR", "\"ABCDEFGHIJKLMNOPQR_RANOVA%\",\"Variance\""},
    };
    for (const auto& c : cases) {
        VariableFiles files;
        report::write_robust_block(files.results, files.variable, files.shares, two_site_robust,
                                   duplicate(2), 95.0f, c.ff);
        const auto records = records_of(files.close().shares);
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(records[0], c.heading);
        EXPECT_EQ(records[0].size(), std::string_view(c.ff).size() + 20);
    }
}

// Each worked share row is a 9-byte figure (six decimals) followed by its label, so substr(9)
// keeps the label.
TEST(VarianceShares, EachShareInFixedNinePointSixBeforeItsLabel) {
    // The labels after the figures, as in the two-site file.
    const auto worked = records_of(fixture("shares_two_sites_cu.txt"));
    const struct {
        float geochemical, sampling, analytical;
        const char* shown[3];
    } cases[] = {
        {83.636360f, 12.727271f, 3.636363f, {"83.636360", "12.727271", " 3.636363"}},
        {nan_value, nan_value, nan_value, {"      NaN", "      NaN", "      NaN"}},
        {100.0f, 0.0f, 0.0f, {"*********", " 0.000000", " 0.000000"}},
        {0.0f, 99.99999f, 1e-7f, {" 0.000000", "99.999992", " 0.000000"}},
    };
    // NaN is right-aligned in the 9 bytes, and 100.000000 needs 10 bytes so it shows as stars;
    // 99.99999f prints as the float it holds, 99.999992, and 1e-7 rounds to 0.000000.
    for (const auto& c : cases) {
        analysis::RobustFigures figures = two_site_robust;
        figures.share_l = c.geochemical;
        figures.share_b = c.sampling;
        figures.share_e = c.analytical;
        VariableFiles files;
        report::write_robust_block(files.results, files.variable, files.shares, figures, duplicate(2), 95.0f,
                                   "\"Cu");
        const auto records = records_of(files.close().shares);
        ASSERT_EQ(records.size(), 4u);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(records[k + 1], c.shown[k] + worked[k + 1].substr(9)) << c.shown[k];
    }
}

// --- closing rows and a whole variable ---------------------------------------------

TEST(ClosingRows, EmptyLineThenAsterisks) {
    // Closing rows go to the results file only: an empty record, then 81 asterisks.
    VariableFiles files;
    report::write_closing_rows(files.results);
    const auto bytes = files.close();
    EXPECT_EQ(bytes.results, "\r\n" + std::string(81, '*') + "\r\n");
    EXPECT_EQ(bytes.variable, "");
}

// 3 header + 11 classical + 14 robust = 28 records in the report; the results file adds the empty
// row and the asterisk row for 30.
TEST(WholeVariable, ResultsFileHoldsThirtyRecordsAndTheReportTwentyEight) {
    VariableFiles files;
    // Here the robust block gets duplicate(10) rather than duplicate(2), and the robust fixture
    // still matches.
    report::write_header_rows(files.results, files.variable, cu_field, duplicate(10), 2.0f);
    report::write_classical_block(files.results, files.variable, two_site_classical, 95.0f);
    report::write_robust_block(files.results, files.variable, files.shares, two_site_robust, duplicate(10), 95.0f,
                               "\"Cu");
    report::write_closing_rows(files.results);
    const auto bytes = files.close();
    const std::string report = fixture("header_cu.txt") + fixture("classical_two_sites.txt") +
                               fixture("robust_two_sites.txt");
    EXPECT_EQ(bytes.results, report + "\r\n" + std::string(81, '*') + "\r\n");
    EXPECT_EQ(bytes.variable, report);
    EXPECT_EQ(records_of(bytes.results).size(), 30u);
    EXPECT_EQ(records_of(bytes.variable).size(), 28u);
    EXPECT_EQ(bytes.shares, fixture("shares_two_sites_cu.txt"));
}

// The 3 x 2 design adds one header row to each file: 31 and 29 records, with the variable report
// still a prefix of the results file.
TEST(WholeVariable, LargerDesignAddsItsRowToBothFiles) {
    VariableFiles files;
    const analysis::Design design{10, 3, 2};
    report::write_header_rows(files.results, files.variable, cu_field, design, 2.0f);
    report::write_classical_block(files.results, files.variable, two_site_classical, 95.0f);
    report::write_robust_block(files.results, files.variable, files.shares, two_site_robust, design, 95.0f,
                               "\"Cu");
    report::write_closing_rows(files.results);
    const auto bytes = files.close();
    EXPECT_EQ(records_of(bytes.results).size(), 31u);
    EXPECT_EQ(records_of(bytes.variable).size(), 29u);
    EXPECT_EQ(bytes.results.substr(0, bytes.variable.size()), bytes.variable);
}

}  // namespace
