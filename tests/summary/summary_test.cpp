// The results page's pieces: numbers as the reports write them but never as
// asterisks, names from their code pages escaped for HTML, the shares of the
// measurement variance, the marks, the common scale and the bars on it, and
// the page as a whole.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "records/channel.hpp"
#include "records/greek.hpp"
#include "records/render.hpp"
#include "records/scratch_dir.hpp"
#include "summary/figures.hpp"
#include "summary/markup.hpp"
#include "summary/page.hpp"

namespace {

using namespace summary;

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

std::string number(float v, int decimals) {
    char out[number_capacity];
    return std::string(out, static_cast<std::size_t>(render_number(out, v, decimals)));
}

std::string decimal(long long n, int exponent) {
    char out[48];
    return std::string(out, static_cast<std::size_t>(render_decimal(out, n, exponent)));
}

std::string pixels(double x) {
    char out[48];
    return std::string(out, static_cast<std::size_t>(render_pixels(out, x)));
}

// What an Out writes into a file, read back.
template <class Write>
std::string written(Write write) {
    testing_support::ScratchDir dir;
    records::File file;
    file.open(dir.file("page.html"));
    {
        Out out(file);
        write(out);
    }
    file.close();
    return dir.read("page.html");
}

TEST(Numbers, AsTheReportsWriteThemWithoutBlanksAndNeverAsAsterisks) {
    struct Case {
        float v;
        int decimals;
        const char* shown;
    };
    const Case cases[] = {
        {37.778908f, 6, "37.778908"},
        {0.5f, 6, "0.500000"},
        {-0.0f, 6, "-0.000000"},       // the sign of a negative zero stays
        {-2e-7f, 6, "-0.000000"},
        {2.0f, 2, "2.00"},
        {-0.5f, 2, "-0.50"},           // the report's 4.2 field has no room for the 0
        {123456789.0f, 6, "123456792.000000"},  // overflows 15.6 in the reports
        {1e10f, 7, "10000000000.0000000"},
        {-338833344.0f, 6, "-338833344.000000"},
        {std::numeric_limits<float>::max(), 6,
         "340282346638528859811704183484516925440.000000"},
        {nan_value, 6, "NaN"},
        {infinity, 6, "Infinity"},
        {-infinity, 2, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(number(c.v, c.decimals), c.shown) << c.shown;
}

TEST(Numbers, EqualTheReportsFieldWhereverItHoldsThem) {
    const float values[] = {0.0f, 1e-7f, 0.1f, 1.0f / 3, 99999.5f, 12345678.9f, 99999999.0f,
                            -9999999.0f, 3.4e-39f, 83.636368f};
    for (const float v : values)
        for (const int d : {6, 7}) {
            char field[15];
            records::render_fixed(field, v, 15, d);
            std::string report(field, 15);
            if (report.find('*') != std::string::npos) continue;
            report.erase(0, report.find_first_not_of(' '));
            EXPECT_EQ(number(v, d), report) << v;
        }
}

TEST(Numbers, DecimalsAndPixels) {
    EXPECT_EQ(decimal(0, 0), "0");
    EXPECT_EQ(decimal(25, 0), "25");
    EXPECT_EQ(decimal(10, 1), "100");
    EXPECT_EQ(decimal(125, -1), "12.5");
    EXPECT_EQ(decimal(150, -1), "15");
    EXPECT_EQ(decimal(5, -3), "0.005");
    EXPECT_EQ(decimal(10, -22), "0.000000000000000000001");
    EXPECT_EQ(pixels(0), "0");
    EXPECT_EQ(pixels(200), "200");
    EXPECT_EQ(pixels(28.78), "28.78");
    EXPECT_EQ(pixels(1.5), "1.5");
    EXPECT_EQ(pixels(0.004), "0");
}

TEST(Numbers, TenthsAsTheDecimalFormOfTheRoundedTenths) {
    const auto tenths = [](double x) {
        char out[48];
        return std::string(out, static_cast<std::size_t>(render_tenths(out, x)));
    };
    const struct {
        double x;
        std::string text;
    } cases[] = {{0, "0"}, {0.04, "0"}, {0.05, "0.1"}, {0.96, "1"}, {7, "7"}, {12.25, "12.3"},
                 {176.68, "176.7"}, {1664, "1664"}, {99999999.94, "99999999.9"}, {999999999.9, "999999999.9"}};
    for (const auto& c : cases) EXPECT_EQ(tenths(c.x), c.text) << c.x;
    std::mt19937_64 random(3);
    for (int n = 0; n < 200000; ++n) {
        const double x = std::ldexp(static_cast<double>(random() >> 11), -53) * std::pow(10.0, static_cast<double>(random() % 10));
        ASSERT_EQ(tenths(x), decimal(static_cast<long long>(x * 10 + 0.5), -1)) << x;
    }
}

TEST(Names, FromTheirCodePagesEscapedForHtml) {
    const std::string page = written([](Out& out) {
        out.escaped_cp1253(std::string(greek::report<"Κάδμιο">) + "&<>\"'");
        out.raw('|');
        // € and Ά are defined; 0x81, 0xAA, 0xD2 and 0xFF are not.
        out.escaped_cp1253("\x80\xA2\x81\xAA\xD2\xFF");
        out.raw('|');
        // Control characters become their pictures.
        out.escaped_cp1253(std::string("a\x00\tb\x1F\x7F", 6));
        out.raw('|');
        // A file name's characters, one beyond 16 bits among them.
        out.escaped(U"πρωτεΐνη<\U0001F9EA>\t.csv");
        out.raw('|');
        out.escaped("Α & Ω");
    });
    EXPECT_EQ(page,
              "Κάδμιο&amp;&lt;&gt;&quot;&#39;|€Ά\uFFFD\uFFFD\uFFFD\uFFFD|a\u2400\u2409b\u241F\u2421|"
              "πρωτεΐνη&lt;\U0001F9EA&gt;\u2409.csv|Α &amp; Ω");
}

TEST(Names, CodePage1253AgreesWithTheReportTexts) {
    // Every Greek letter the reports write reads back as itself.
    const std::string_view text = "ΆΈΉΊΌΎΏΐΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΪΫάέήίΰαβγδεζηθικλμνξοπρςστυφχψωϊϋόύώ";
    const std::string_view bytes = greek::report<
        "ΆΈΉΊΌΎΏΐΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΪΫάέήίΰαβγδεζηθικλμνξοπρςστυφχψωϊϋόύώ">;
    EXPECT_EQ(written([&](Out& out) { out.escaped_cp1253(bytes); }), text);
}

TEST(Marks, ClassicalAndRobustDifferByMoreThanAFactorOf1_5) {
    struct Case {
        float robust, classical;
        bool differ;
    };
    const Case cases[] = {
        {10, 15, false},          // exactly 1.5 times
        {10, 15.000001f, true},
        {15.000001f, 10, true},
        {10, 6.7f, false},
        {0, 0, false},
        {0, 0.000001f, true},     // a zero beside a nonzero value
        {-10, 20, true},          // magnitudes are compared
        {-10, -12, false},
        {nan_value, 1, false},
        {1, infinity, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(differ_by_more_than_1_5(c.robust, c.classical), c.differ)
            << c.robust << " " << c.classical;
}

TEST(SharesOfMeasurement, FromTheVariancesInExtendedPrecisionRoundedOnce) {
    struct Case {
        float variance, sm;
        const char* shown;
    };
    const Case cases[] = {
        // The two-site worked example: R5 8.9916496, 2.5690427, 11.5606918.
        {8.9916496f, 11.5606918f, "77.777779"},
        {2.5690427f, 11.5606918f, "22.222223"},
        // Float arithmetic, quotient and product each rounded, gives 39.120438.
        {16.3140812f, 41.702198f, "39.120434"},
        {0.0f, 0.0565611f, "0.000000"},
        {4.7527299f, 4.7527299f, "100.000000"},
        {1e-45f, 1e-45f, "100.000000"},  // the smallest variances still divide
        {0.0f, 0.0f, "NaN"},             // no measurement variance
    };
    for (const Case& c : cases)
        EXPECT_EQ(number(share_of_measurement(c.variance, c.sm), 6), c.shown) << c.variance << " " << c.sm;
}

analysis::ClassicalFigures classical_of(float v) {
    analysis::ClassicalFigures c{};
    for (float* f : {&c.rel_b, &c.rel_e, &c.rel_m, &c.fac_b, &c.fac_e, &c.fac_m, &c.ybar}) *f = v;
    return c;
}

analysis::RobustFigures robust_of(float v) {
    analysis::RobustFigures r{};
    for (float* f : {&r.share_l, &r.share_b, &r.share_e, &r.rel_b, &r.rel_e, &r.am, &r.eu_rel}) *f = v;
    r.var_b = r.var_e = v;
    r.sm = 2 * v;
    return r;
}

TEST(Marks, OnTheRowsThatNeedALook) {
    const std::string_view name = "Cu";
    EXPECT_FALSE(marks_of(row_of(name, classical_of(10), robust_of(10), false)).any());

    // A zero or negative value: no factors, which alone are no NaN mark.
    analysis::ClassicalFigures c = classical_of(10);
    c.fac_e = c.fac_m = nan_value;
    Marks m = marks_of(row_of(name, c, robust_of(10), true));
    EXPECT_TRUE(m.nonpositive);
    EXPECT_FALSE(m.not_a_number);
    // Without a zero or negative value the same NaN factors are marked.
    EXPECT_TRUE(marks_of(row_of(name, c, robust_of(10), false)).not_a_number);
    // Any other figure that is not a number, or infinite, is.
    analysis::RobustFigures r = robust_of(10);
    r.share_b = nan_value;
    EXPECT_TRUE(marks_of(row_of(name, classical_of(10), r, true)).not_a_number);
    EXPECT_TRUE(marks_of(row_of(name, classical_of(infinity), robust_of(10), false)).not_a_number);
    // The shares of a zero measurement variance, 0/0, are no figures of the
    // reports: NaN on the page, but not marked.
    r = robust_of(10);
    r.var_b = r.var_e = r.sm = 0;
    const Row row = row_of(name, classical_of(10), r, false);
    EXPECT_TRUE(std::isnan(row.figure[sampling_of_measurement]));
    EXPECT_TRUE(std::isnan(row.figure[analytical_of_measurement]));
    EXPECT_FALSE(marks_of(row).any());

    r = robust_of(10);
    r.unsettled = true;
    m = marks_of(row_of(name, classical_of(10), r, false));
    EXPECT_TRUE(m.unsettled && !m.differ && !m.nonpositive && !m.not_a_number);
    // eu% against the classical measurement uncertainty.
    c = classical_of(10);
    c.rel_m = 16;
    EXPECT_TRUE(marks_of(row_of(name, c, robust_of(10), false)).differ);
}

TEST(Marks, ZeroOrNegativeValuesInTheData) {
    static analysis::Table data;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) data[i][j][k] = 1;
    data[2][1][1] = nan_value;
    data[3][0][0] = -1;  // beyond the sites
    const analysis::Design duplicate{3, 2, 2};
    EXPECT_FALSE(holds_zero_or_negative(data, duplicate));
    data[1][1][0] = -0.0f;
    EXPECT_TRUE(holds_zero_or_negative(data, duplicate));
    data[1][1][0] = -1e-45f;
    EXPECT_TRUE(holds_zero_or_negative(data, duplicate));
    EXPECT_FALSE(holds_zero_or_negative(data, {1, 2, 2}));
}

// A larger design: every sample and analysis of it is looked at, and
// nothing beyond it.
TEST(Marks, ZeroOrNegativeValuesOfALargerDesign) {
    static analysis::Table data;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < analysis::mbatch; ++j)
            for (int k = 0; k < analysis::mrep; ++k) data[i][j][k] = 1;
    const analysis::Design design{4, 3, 4};
    for (const auto& [j, k] : {std::pair{2, 3}, std::pair{0, 2}, std::pair{2, 0}}) {
        data[3][j][k] = 0;
        EXPECT_TRUE(holds_zero_or_negative(data, design)) << j << ' ' << k;
        EXPECT_FALSE(holds_zero_or_negative(data, {3, 3, 4})) << j << ' ' << k;
        EXPECT_FALSE(holds_zero_or_negative(data, {4, 2, 2})) << j << ' ' << k;  // beyond two of two
        data[3][j][k] = 1;
    }
    data[0][3][0] = -1;  // a fourth sample, beyond the design
    data[0][0][4] = -1;  // a fifth analysis
    EXPECT_FALSE(holds_zero_or_negative(data, design));
}

TEST(Scale, TheLargestValueRoundedUpToAStepAndCappedAt100) {
    struct Case {
        std::vector<float> values;
        int digits, exponent;
        double top;
    };
    const Case cases[] = {
        {{23.3f, 7.0f}, 25, 0, 25},
        {{25.0f}, 25, 0, 25},
        {{25.000002f}, 30, 0, 30},
        {{8.1f, nan_value, -50}, 10, 0, 10},  // NaN and negative values do not count
        {{0.0123f}, 15, -3, 0.015},
        {{80.5f}, 10, 1, 100},
        {{500, infinity}, 10, 1, 100},
        {{0, nan_value}, 10, -1, 1},
        {{1e-30f}, 10, -22, 1e-21},
    };
    for (const Case& c : cases) {
        std::vector<Row> rows;
        for (const float v : c.values) {
            analysis::ClassicalFigures classical = classical_of(0);
            classical.rel_e = v;  // any of the six uncertainties counts
            rows.push_back(row_of("X", classical, robust_of(0), false));
        }
        const Scale s = scale_of(rows);
        EXPECT_EQ(s.digits, c.digits) << c.values[0];
        EXPECT_EQ(s.exponent, c.exponent) << c.values[0];
        EXPECT_EQ(s.top, c.top) << c.values[0];
    }
}

TEST(Scale, BarsAsLongAsTheirValues) {
    EXPECT_EQ(bar_length(12.5f, 25, 200), 100);
    EXPECT_EQ(bar_length(0.0f, 25, 200), 0);
    EXPECT_EQ(bar_length(-3.0f, 25, 200), 0);
    EXPECT_EQ(bar_length(-infinity, 25, 200), 0);
    EXPECT_EQ(bar_length(25.0f, 25, 200), 200);
    EXPECT_EQ(bar_length(30.0f, 25, 200), 200);
    EXPECT_EQ(bar_length(infinity, 25, 200), 200);
    EXPECT_NEAR(bar_length(83.636360f, 100, 200), 167.27272, 1e-4);
}

// The bytes of a page as its file holds them.
std::string written_page(const Page& page) {
    testing_support::ScratchDir dir;
    records::File file;
    file.open(dir.file("resultsX.html"));
    page.write(file);
    file.close();
    return dir.read("resultsX.html");
}

// A page of the two-site worked example and of variables that call for
// marks; the third variable has no measurement variance.
std::string page_of(int variables, float beyond_scale) {
    static Page page;  // large: every row of a run
    page.start(U"Δεδομένα.csv", 2, 2, 95);
    for (int i = 0; i < variables; ++i) {
        analysis::ClassicalFigures c = classical_of(10);
        c.rel_m = 20;
        analysis::RobustFigures r = robust_of(10);
        r.share_l = 83.636360f;
        r.share_b = 12.727271f;
        r.share_e = 3.636363f;
        r.eu_rel = i == 0 ? beyond_scale : 20.0f;
        r.var_b = 8.9916496f;
        r.var_e = 2.5690427f;
        r.sm = 11.5606918f;
        if (i == 2) r.var_b = r.var_e = r.sm = 0;
        char field[name_field + 1];
        std::snprintf(field, sizeof field, "V%-17d", i + 1);
        page.add({field, name_field}, c, r, false, 2);
    }
    return written_page(page);
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The part of a page between two marks, the first included.
std::string between(const std::string& page, const std::string& from, const std::string& to) {
    const std::size_t start = page.find(from);
    if (start == std::string::npos) return {};
    return page.substr(start, page.find(to, start) - start);
}

// The text a reader sees: the page without its style, script and tags.
std::string visible_text(const std::string& page) {
    std::string text;
    const std::size_t body = page.find("<body>");
    bool in_tag = false;
    for (std::size_t i = body; i < page.size(); ++i) {
        if (page.compare(i, 7, "<script") == 0) i = page.find("</script>", i);
        if (page[i] == '<') in_tag = true;
        if (!in_tag) text += page[i];
        if (page[i] == '>') in_tag = false;
    }
    return text;
}

TEST(Page, SelfContainedWithCrLfLineEnds) {
    const std::string page = page_of(3, 20.0f);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\r\n<html lang=\"el\">\r\n", 0), 0u);
    EXPECT_TRUE(page.ends_with("</html>\r\n"));
    EXPECT_EQ(count(page, "\n"), count(page, "\r\n"));
    EXPECT_EQ(count(page, "\r"), count(page, "\r\n"));
    // Nothing fetched from anywhere.
    for (const char* outside : {"http", "src=", "url(", "@import", "<link", "//"})
        EXPECT_EQ(count(page, outside), 0u) << outside;
    EXPECT_NE(page.find("<title>Αποτελέσματα: Δεδομένα.csv</title>"), std::string::npos);
    EXPECT_NE(page.find("<dt>Συντελεστής κάλυψης k</dt><dd>2</dd>"), std::string::npos);
    EXPECT_NE(page.find("<dt>Επίπεδο εμπιστοσύνης</dt><dd>95&nbsp;%</dd>"), std::string::npos);
}

TEST(Page, ARowLinksItsVariablesPageWithItsOutliersAndFactor) {
    // A name whose page holds a quote and a Greek letter: the link is
    // percent-encoded UTF-8; the factor with its interval, marked where it
    // is the better statement; a variable whose page was not written (listed
    // as not analysed) adds nothing.
    static Page page;
    page.start(U"d.csv", 2, 2, 95);
    page.add({"A'Κ               ", name_field}, classical_of(10), robust_of(10), false, 2);
    SitesSummary s;
    const std::string name = "A'\xCAS.html";  // code page 1253: Κ
    std::memcpy(s.page, name.data(), name.size());
    s.page_length = static_cast<int>(name.size());
    s.outliers = 4;
    s.factor_exists = true;
    s.factor = 1.5f;
    s.factor_interval = {true, 1.25f, 2.0f};
    s.prefer_factor = true;
    page.add_sites(s);
    page.add_not_analysed({"B                 ", name_field}, 1);
    page.add_sites(s);
    const std::string summary = between(written_page(page), "<table id=\"s\"", "</table>");
    EXPECT_NE(summary.find("<td class=\"sp\"><a href=\"A%27%CE%9AS.html\" title=\"Η σελίδα των θέσεων της "
                           "μεταβλητής\">4</a></td><td class=\"fu\">1,50 (1,25 – 2,00) <span class=\"mk w\""),
              std::string::npos)
        << summary;
    EXPECT_EQ(count(summary, "<td class=\"sp\">"), 1u);
}

TEST(Page, TheSummaryAnswersFirstAndTheFullTableHoldsEveryFigure) {
    const std::string page = page_of(3, 20.0f);
    const std::string summary = between(page, "<table id=\"s\"", "</table>");
    const std::string full = between(page, "<table id=\"t\"", "</table>");
    EXPECT_LT(page.find("<table id=\"s\""), page.find("id=\"charts\""));
    EXPECT_LT(page.find("id=\"charts\""), page.find("<table id=\"t\""));
    EXPECT_EQ(count(summary, "<tr><td>"), 3u);
    EXPECT_EQ(count(full, "<tr><td>"), 3u);
    // Per variable: eu% and its interval (here none), the sampling and the
    // analytical part, the classical figure, to 3 significant digits.
    EXPECT_NE(summary.find("<tr><td>2</td><td class=\"nm\">V2</td><td>2</td><td class=\"eu\">20,0</td>"
                           "<td class=\"no\">—</td><td>10,0</td><td>10,0</td><td>20,0</td><td class=\"mks\"></td>"
                           "<td class=\"no\">—</td><td class=\"no\" title="),
              std::string::npos);
    // Number, name, sites and marks, then 29 figures: the means to 4 digits,
    // each uncertainty with its interval, ν_eff and k_ν after the factor of
    // measurement, the shares of the measurement variance after the
    // sampling and the analytical factor; 0/0 is — there and no mark.
    EXPECT_EQ(count(full, "<button type=\"button\" data-c="), 32u);  // all but the marks sort
    const std::string second = between(full, "<tr><td>2</td>", "</tr>");
    EXPECT_EQ(count(second, "<td"), 33u);
    EXPECT_EQ(second.rfind("<tr><td>2</td><td class=\"nm\">V2</td><td>2</td><td class=\"mks\"></td>"
                           "<td>10,00</td><td>10,00</td><td>20,0</td><td>—</td><td>—</td><td>20,0</td>", 0),
              0u);
    EXPECT_NE(second.find("<td>10,0</td><td>77,8</td><td>10,0</td><td>—</td>"), std::string::npos);
    EXPECT_TRUE(second.ends_with("<td>10,0</td><td>22,2</td>"));
    const std::string third = between(full, "<tr><td>3</td>", "</tr>");
    EXPECT_EQ(count(third, "<td>—</td>"), count(second, "<td>—</td>") + 2);
    // No number a reader sees has a decimal point.
    const std::string text = visible_text(page);
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        EXPECT_FALSE(text[i] == '.' && std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
                     std::isdigit(static_cast<unsigned char>(text[i + 1])))
            << text.substr(i - 10, 20);
}

TEST(Page, ChartsOfTheSharesAndOfTheThreeUncertaintiesOnACommonScale) {
    const std::string page = page_of(3, 20.0f);
    EXPECT_EQ(count(page, "<div id=\"c"), 4u);
    EXPECT_EQ(count(page, "<g transform=\"translate(0,"), 12u);
    // On the common scale to 20 % each uncertainty of 10 % is a bar of 100
    // units, the shares stacked; every row names its variable, its level and
    // its figures.
    EXPECT_NE(page.find("data-top=\"20\""), std::string::npos);
    const std::string analysis = between(page, "<div id=\"c3\"", "</div>");
    EXPECT_NE(analysis.find("<g transform=\"translate(0,16)\"><title>V2, ανάλυση: RANOVA 10,0 %, ANOVA 10,0 %"
                            "</title><text x=\"116\" y=\"12\">V2</text><rect x=\"122\" y=\"3\" width=\"100\" "
                            "height=\"10\"/><path class=\"k\" d=\"M222 1V15\"/></g>"),
              std::string::npos);
    const std::string shares = between(page, "<div id=\"c0\"", "</div>");
    EXPECT_NE(shares.find("<title>V2: γεωχημική 83,6 %, δειγματοληπτική 12,7 %, αναλυτική 3,64 % της ολικής "
                          "διασποράς</title>"),
              std::string::npos);
    EXPECT_NE(shares.find("<rect class=\"s2\" x=\"289.27\" y=\"3\" width=\"25.45\" height=\"10\"/>"),
              std::string::npos);
    EXPECT_EQ(count(page, "class=\"x\""), 0u);
}

TEST(Page, ValuesBeyondTheScaleDrawnToItsEndAndMarked) {
    const std::string page = page_of(2, 5000);
    const std::string measurement = between(page, "<div id=\"c1\"", "</div>");
    EXPECT_NE(measurement.find("data-top=\"100\""), std::string::npos);
    EXPECT_NE(measurement.find("<title>V1, μέτρηση: RANOVA 5000 %, ANOVA 20,0 %</title><text x=\"116\" "
                               "y=\"12\">V1</text><rect x=\"122\" y=\"3\" width=\"200\" height=\"10\"/>"),
              std::string::npos);
    EXPECT_EQ(count(page, "<path class=\"x\""), 1u);
    // 5000 % against a classical 20 %: a warning in both tables, explained
    // in the legend.
    EXPECT_EQ(count(page, "<a class=\"mk w\" href=\"#m3\">≠ RANOVA/ANOVA</a>"), 2u);
    EXPECT_NE(page.find("<li id=\"m3\"><span class=\"mk w\">≠ RANOVA/ANOVA</span> "), std::string::npos);
}

// A run of 8 sites in which a variable lost two sites to missing values and
// one was left with a single complete site: the first shows the sites it
// was analysed on, the second is listed as not analysed; rows keep the
// variables' places in the data file. Without any such variable the page
// holds neither.
std::string page_with_missing_values(bool analysed) {
    static Page page;
    page.start(U"data.csv", 8, 2, 95);
    const analysis::ClassicalFigures c = classical_of(10);
    const analysis::RobustFigures r = robust_of(10);
    if (analysed) page.add("Cu                ", c, r, false, 8);
    page.add_not_analysed("Pb                ", 1);
    if (analysed) page.add("Zn                ", c, r, false, 6);
    return written_page(page);
}

TEST(Page, VariablesThatLostSitesShowTheirSitesAndThoseNotAnalysedListed) {
    const std::string page = page_with_missing_values(true);
    EXPECT_NE(page.find("<dt>Μεταβλητές</dt><dd>3</dd>"), std::string::npos);
    EXPECT_NE(page.find("<ul id=\"na\">\r\n<li>Pb: κενά κελιά, πλήρεις θέσεις 1 από 8</li>\r\n</ul>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td>1</td><td class=\"nm\">Cu</td><td>8</td>"), std::string::npos);
    EXPECT_EQ(count(page, "<tr><td>3</td><td class=\"nm\">Zn</td><td><span title=\"κενά κελιά: αναλύθηκε σε 6 "
                          "από τις 8 θέσεις\">6 από 8</span></td>"),
              3u);  // the summary, the full table and the fitness table
    EXPECT_EQ(count(page, "<li id=\"m7\">"), 1u);
    EXPECT_EQ(count(page, "<div id=\"c1\""), 1u);

    const std::string none_analysed = page_with_missing_values(false);
    EXPECT_NE(none_analysed.find("<li>Pb: κενά κελιά, πλήρεις θέσεις 1 από 8</li>"), std::string::npos);
    for (const char* absent : {"<table", "<svg", "<script>", "<nav>", "id=\"legend\""})
        EXPECT_EQ(count(none_analysed, absent), 0u) << absent;
    EXPECT_TRUE(none_analysed.ends_with("</ul>\r\n</section>\r\n</body>\r\n</html>\r\n"));

    const std::string complete = page_of(3, 20.0f);
    EXPECT_EQ(count(complete, "id=\"na\""), 0u);
    EXPECT_EQ(count(complete, "id=\"m7\""), 0u);
}

// A file of fewer than 2 sites: its reports hold no real figures, so its
// variables are listed as not analysed, and the table has its header alone.
TEST(Page, AFileOfFewerThanTwoSitesHasNoFigures) {
    static Page page;
    for (const int sites : {0, 1}) {
        page.start(U"data.csv", sites, 2, 95);
        page.add("Cu                ", classical_of(10), robust_of(10), false, sites);
        page.name_files("Cu_2X.TXT", "Cu_2P.DAT");
        page.add("Zn                ", classical_of(10), robust_of(10), false, sites);
        EXPECT_EQ(page.variables(), 2);
        const std::string html = written_page(page);
        const std::string reason = sites == 0 ? ": το αρχείο δεν έχει καμία θέση" : ": το αρχείο έχει μόνο 1 θέση";
        EXPECT_NE(html.find("<li>Cu" + reason + "</li>\r\n<li>Zn" + reason + "</li>"), std::string::npos);
        EXPECT_NE(html.find("<li>Cu: Cu_2X.TXT, Cu_2P.DAT</li>"), std::string::npos);
        EXPECT_EQ(count(html, "<table"), 0u);
        testing_support::ScratchDir dir;
        records::File file;
        file.open(dir.file("resultsX.csv"));
        page.write_table(file);
        file.close();
        const std::string table = dir.read("resultsX.csv");
        EXPECT_EQ(count(table, "\r\n"), 1u);
    }
}

// The staggered design is information: a plain label, no warning look and
// no tint of the row; the warnings look like warnings.
TEST(Page, TheDesignIsInformationAndTheWarningsLookLikeWarnings) {
    static Page page;
    page.start(U"data.csv", 8, 2, 95);
    page.add("Cu                ", classical_of(10), robust_of(10), false, 8, {}, true);
    analysis::RobustFigures unsettled = robust_of(10);
    unsettled.unsettled = true;
    page.add("Zn                ", classical_of(10), unsettled, false, 8);
    const std::string html = written_page(page);
    EXPECT_EQ(count(html, "<td class=\"mks\"><a class=\"mk\" href=\"#m6\">◐ μη ισορροπημένος</a></td>"), 2u);
    EXPECT_EQ(count(html, "<td class=\"mks\"><a class=\"mk w\" href=\"#m1\">↻ χωρίς σύγκλιση</a></td>"), 2u);
    EXPECT_EQ(count(html, "<tr class="), 0u);
    EXPECT_NE(html.find("<li id=\"m6\"><span class=\"mk\">◐ μη ισορροπημένος</span>"), std::string::npos);
    EXPECT_EQ(count(page_of(3, 20.0f), "id=\"m6\""), 0u);
}

TEST(Page, HoldsEveryVariableARunCanHave) {
    const std::string page = page_of(max_rows + 1, 20.0f);
    EXPECT_EQ(count(page, "<g transform=\"translate(0,"), 4u * max_rows);
    // In blocks of 10 rows, so that a printed chart breaks between rows.
    EXPECT_EQ(count(page, "<svg viewBox=\"0 0 334 160\""), 4u * (max_rows / 10));
    EXPECT_EQ(count(page, "<svg viewBox=\"0 0 334 144\""), 4u);
    EXPECT_EQ(count(between(page, "<table id=\"s\"", "</table>"), "<tr><td>"), static_cast<std::size_t>(max_rows));
    // About 2.4 kB a variable, the fitness section's row and its field in
    // the panel about 0.3 kB of it, the cells of the variable's page 0.05 kB.
    EXPECT_LT(page.size(), 1300000u);
}

}  // namespace
