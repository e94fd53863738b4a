// The results table for spreadsheets: names that a spreadsheet would split
// or read as a formula, a number, a date or a truth value, numbers with
// decimal commas, the values that are not numbers, the figures that do not
// exist, and the bytes of a whole table.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "records/channel.hpp"
#include "records/greek.hpp"
#include "records/scratch_dir.hpp"
#include "summary/table.hpp"

namespace {

using namespace summary;

TEST(Table, NamesAreQuotedOrGuardedWhereASpreadsheetWouldMisreadThem) {
    struct Case {
        std::string cp1253;
        std::string field;
    };
    const Case cases[] = {
        {"Cu", "Cu"},
        {std::string(greek::report<"Κάδμιο">), "Κάδμιο"},
        {"a;b", "\"a;b\""},
        {"say \"x\"", "\"say \"\"x\"\"\""},
        {"=SUM(A1)", "'=SUM(A1)"},
        {"+1", "'+1"},
        {"-Cu", "'-Cu"},
        {"@x", "'@x"},
        {"=a;b", "\"'=a;b\""},
        {"Cu\tTot", "\"Cu\tTot\""},
        {"\tCu", "\"'\tCu\""},
        {"x=1", "x=1"},
        {"\x80\x81", "€\uFFFD"},  // a byte that code page 1253 leaves undefined
    };
    for (const Case& c : cases) EXPECT_EQ(table_name_field(c.cp1253), c.field) << c.field;
}

// Every text that LibreOffice's Greek or English import with "detect special
// numbers" would turn into a number, a date, a time or a truth value, and
// texts beside them that it keeps as text (tests/summary/table_in_libreoffice.py
// checks the same names in LibreOffice itself).
TEST(Table, TextsASpreadsheetWouldReadAsValuesKeptAsText) {
    struct Case {
        std::u32string_view text;
        bool guarded;
    };
    const Case cases[] = {
        // numbers, in either regional setting
        {U"0001", true}, {U"12", true}, {U"1E5", true}, {U"1e-3", true}, {U"1,5", true}, {U"1.234,5", true},
        {U".5", true}, {U"5.", true}, {U"(5)", true}, {U"50%", true}, {U"$5", true}, {U"€5", true},
        {U"5 €", true}, {U"1 234", true}, {U"1.5E+3", true},
        // dates and times
        {U"12/3", true}, {U"4/8", true}, {U"3 1/2", true}, {U"1-2", true}, {U"2024-01-02", true},
        {U"2024-01-02T10:30", true}, {U"12:30", true}, {U"12:30 PM", true}, {U"10:30 μμ", true},
        {U"Jan 5", true}, {U"5-MAR", true}, {U"May 2024", true}, {U"5 Ιαν", true}, {U"5 Μαΐου", true},
        {U"Δευτέρα 3", true}, {U"Sat 5", true},
        // truth values, in any letter case
        {U"TRUE", true}, {U"false", true}, {U"ΑΛΗΘΕΣ", true}, {U"Ψευδές", true},
        // formulas
        {U"=SUM(A1)", true}, {U"+1", true}, {U"-Cu", true}, {U"@x", true}, {U"\tCu", true},
        // names that stay as they are
        {U"Cu", false}, {U"Cu63", false}, {U"Pb206", false}, {U"NO3", false}, {U"Fe2O3", false},
        {U"E1", false}, {U"T1", false}, {U"1st", false}, {U"May", false}, {U"Mar", false},
        {U"Element-005_analyzed", false}, {U"Pb-210 (µg/kg)", false}, {U"Cu 2", false}, {U"2 Fe", false},
        {U"#5", false}, {U"5_1", false}, {U"NaN", false}, {U"inf", false}, {U"TRUE 5", false},
        {U"≤0 ≠", false}, {U"(.)", false}, {U"Χαλκός", false}, {U"Θέση 2", false}, {U"", false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char32_t ch : c.text) greek::append_utf8(ch, shown);
        EXPECT_EQ(read_as_value(c.text), c.guarded) << shown;
    }
    EXPECT_EQ(table_text_field("12/3"), "'12/3");
    EXPECT_EQ(table_text_field("Cu63"), "Cu63");
    EXPECT_EQ(table_text_field("1;2"), "\"1;2\"");  // quoted, but no number
}

TEST(Table, NumbersAsThePageShowsThemWithDecimalCommas) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(table_number(37.778908f, 6), "37,778908");
    EXPECT_EQ(table_number(-0.0f, 6), "-0,000000");
    EXPECT_EQ(table_number(123456789.0f, 6), "123456792,000000");
    EXPECT_EQ(table_number(95, 2), "95,00");
    EXPECT_EQ(table_number(nan, 6), "NaN");
    EXPECT_EQ(table_number(inf, 6), "inf");
    EXPECT_EQ(table_number(-inf, 6), "-inf");
}

TEST(Table, AWholeTable) {
    analysis::ClassicalFigures c{};
    c.ybar = 18;
    c.rel_m = 33.333332f;
    analysis::RobustFigures r{};
    r.am = 18;
    r.eu_rel = 37.778908f;
    r.share_l = 83.63636f;
    intervals::Figures iv;
    iv.classical.measurement = {true, 19.668711f, 197.849121f};
    iv.k_nu = 3.562842f;
    iv.nu_eff = 2.5;
    iv.classical_at_k_nu = 59.380699f;
    iv.robust_at_k_nu = 67.300140f;
    Row rows[] = {row_of("=Cu;x             ", c, r, false, 2, iv), row_of("Pb                ", c, r, true, 2, {})};
    rows[0].number = 1;
    rows[1].number = 2;
    // The first has its page, three probable outliers and a robust factor
    // with its interval that is the better statement; the second, with a
    // value not above zero, its page without a factor.
    SitesSummary& sites = rows[0].sites_summary;
    sites.page_length = 8;
    std::memcpy(sites.page, "CuS.html", 8);
    sites.outliers = 3;
    sites.factor_exists = true;
    sites.factor = 1.65f;
    sites.factor_interval = {true, 1.5f, 1.9f};
    sites.prefer_factor = true;
    rows[1].sites_summary.page_length = 8;
    std::memcpy(rows[1].sites_summary.page, "PbS.html", 8);
    testing_support::ScratchDir dir;
    records::File file;
    file.open(dir.file("resultsX.csv"));
    write_table(file, rows, 2, 2, 95);
    file.close();
    const std::string table = dir.read("resultsX.csv");
    ASSERT_EQ(table.rfind("\xEF\xBB\xBF" "α/α;Στοιχείο;Θέσεις;Μέση τιμή RANOVA;", 0), 0u);
    const std::size_t first = table.find("\r\n") + 2, second = table.find("\r\n", first) + 2;
    EXPECT_EQ(table.substr(first, second - first),
              "1;\"'=Cu;x\";2;18,000000;18,000000;37,778908;;;33,333332;19,668711;197,849121;0,000000;"
              "3,562842;59,380699;67,300140;0,000000;;;0,000000;;;0,000000;NaN;0,000000;;;0,000000;;;"
              "0,000000;NaN;2,500000;83,636360;0,000000;0,000000;2,00;95,00;;2;;;0,000000;0,000000;ναι"
              ";;;;;;;;;;;;;;;;CuS.html;3;1,650000;1,500000;1,900000;ναι\r\n");
    EXPECT_EQ(table.substr(second),
              "2;Pb;2;18,000000;18,000000;37,778908;;;33,333332;;;0,000000;;;;0,000000;;;0,000000;;;"
              "0,000000;NaN;0,000000;;;0,000000;;;0,000000;NaN;;83,636360;0,000000;0,000000;2,00;95,00;"
              "≤0;2;;;0,000000;0,000000;ναι;;;;;;;;;;;;;;;;PbS.html;0;;;;\r\n");
}

// The fitness columns after the earlier ones: the worked example of the
// split (s_s² = 9, s_a² = 16, costs 100:25, mean 50, k = 2, target 16 %), a
// verdict, the survey criterion, and a variable with no sampling variance.
TEST(Table, FitnessColumnsAppended) {
    analysis::ClassicalFigures c{};
    c.smp = 30;
    analysis::RobustFigures r{};
    r.am = 50;
    r.eu_rel = 10;
    r.var_b = 9;
    r.var_e = 16;
    r.smp = 20;
    intervals::Figures iv;
    iv.robust.measurement = {true, 8, 16};
    Row rows[] = {row_of("Cu                ", c, r, false, 2, iv), row_of("Pb                ", c, r, false, 2, {})};
    rows[0].number = 1;
    rows[0].target = 16;
    rows[1].number = 2;
    rows[1].target = 9.5;
    rows[1].sampling_variance = 0;
    testing_support::ScratchDir dir;
    records::File file;
    file.open(dir.file("resultsX.csv"));
    write_table(file, rows, 2, 2, 95, {}, fitness::Costs{100, 25});
    file.close();
    const std::string table = dir.read("resultsX.csv");
    const auto fields_from = [&](std::size_t line, std::string_view after) {
        std::size_t at = 0;
        for (std::size_t n = 0; n < line; ++n) at = table.find("\r\n", at) + 2;
        const std::string row = table.substr(at, table.find("\r\n", at) - at);
        return row.substr(row.find(after) + after.size());
    };
    EXPECT_EQ(fields_from(0, "Θέσεις αρχείου;"),
              "Στόχος eu (%);Καταλληλότητα;Μέτρησης % ολικής διασποράς RANOVA;Μέτρησης % ολικής διασποράς ANOVA;"
              "Έρευνα, χαρτογράφηση (έως 20 %);Κόστος σήμερα;Κόστος ίδιας αβεβαιότητας;Εξοικονόμηση (%);"
              "Δειγματοληπτική διασπορά ίδιας αβεβαιότητας;Αναλυτική διασπορά ίδιας αβεβαιότητας;"
              "m_s ίδιας αβεβαιότητας;m_a ίδιας αβεβαιότητας;Διασπορά στόχου u_t²;Κόστος στον στόχο;"
              "Κόστος στον στόχο έναντι σήμερα (%);Δειγματοληπτική διασπορά στον στόχο;"
              "Αναλυτική διασπορά στον στόχο;m_s στον στόχο;m_a στον στόχο;Χωρίς κατανομή κόστους;"
              "Σελίδα θέσεων;Πιθανές έκτροπες τιμές;Μέτρησης F_U RANOVA;Μέτρησης F_U RANOVA κάτω;"
              "Μέτρησης F_U RANOVA άνω;Προτιμάται ο F_U");
    EXPECT_EQ(fields_from(1, ";95,00;≠;2;"),
              "16;κατάλληλη;20,000000;30,000000;ναι;125,000000;100,000000;20,000000;15,000000;10,000000;"
              "0,600000;1,600000;16,000000;156,250000;25,000000;9,600000;6,400000;0,937500;2,500000;;;;;;;");
    EXPECT_EQ(fields_from(2, ";95,00;≠;2;"),
              "9,5;πάνω από τον στόχο (χωρίς διάστημα);20,000000;30,000000;ναι;125,000000;;;;;;;;;;;;;;"
              "δειγματοληπτική διασπορά 0;;;;;;");
}

}  // namespace
