// Classical and robust analysis of one variable, checked as the report rows
// print the figures: each float rounded from its exact value to the row's
// number of decimals, ties to even.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/anova.hpp"
#include "analysis/classical.hpp"
#include "analysis/generated_sites.hpp"

namespace {

using analysis::ClassicalFigures;
using analysis::RobustFigures;
using analysis::Table;
using analysis::Work;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

using generated::Site;

// The printed digits of v with d decimals; "NaN" for any not-a-number.
std::string shown(float v, int d) {
    if (std::isnan(v)) return "NaN";
    char buf[80];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, d);
    return std::string(buf, r.ptr);
}

void expect_row(const char* row, std::initializer_list<float> values,
                std::initializer_list<const char*> expected, int d = 6) {
    ASSERT_EQ(values.size(), expected.size());
    auto e = expected.begin();
    int column = 1;
    for (float v : values) {
        EXPECT_EQ(shown(v, d), *e++) << row << ", value " << column++;
    }
}

// Natural logarithm as the data are read: extended, then double, then float.
float ln(float v) {
    return static_cast<float>(static_cast<double>(std::log(static_cast<long double>(v))));
}

struct Variable {
    Table data{};
    Table dataln{};
    Work work{};
    int nlabs = 0;
    ClassicalFigures classical{};
    RobustFigures robust{};

    bool staggered = false;

    void analyse(float cf = 2.0f) {
        const analysis::Design design{nlabs, 2, 2, staggered};
        classical = analysis::anova(data, dataln, design, cf, work);
        robust = analysis::ranova(data, design, cf, work);
    }
};

std::unique_ptr<Variable> variable(const std::vector<Site>& sites) {
    auto v = std::make_unique<Variable>();
    v->nlabs = static_cast<int>(sites.size());
    for (int i = 0; i < v->nlabs; ++i) {
        for (int q = 0; q < 4; ++q) {
            v->data[i][q / 2][q % 2] = sites[i][q];
            v->dataln[i][q / 2][q % 2] = ln(sites[i][q]);
        }
    }
    return v;
}

std::unique_ptr<Variable> analysed(const std::vector<Site>& sites) {
    auto v = variable(sites);
    v->analyse();
    return v;
}

void expect_passes(const RobustFigures& r, int analytical, int sampling, int geochemical,
                   bool unsettled = false) {
    EXPECT_EQ(r.passes[0], analytical);
    EXPECT_EQ(r.passes[1], sampling);
    EXPECT_EQ(r.passes[2], geochemical);
    EXPECT_EQ(r.unsettled, unsettled);
}

const std::vector<Site> two_sites = {{10, 12, 14, 16}, {20, 22, 24, 26}};

TEST(Classical, TwoSites) {
    const auto v = analysed(two_sites);
    const ClassicalFigures& c = v->classical;
    expect_row("row 4", {c.ssl, c.ssb, c.sse}, {"200.000000", "32.000000", "8.000000"});
    expect_row("row 5", {c.sl, c.sb, c.se, c.smo},
               {"6.782330", "2.645751", "1.414214", "3.000000"});
    // 7 in exact arithmetic; the float standard deviation squared is not.
    expect_row("row 6", {c.var_l, c.var_b, c.var_e, c.sm},
               {"46.0000000", "6.9999995", "1.9999999", "9.0000000"}, 7);
    expect_row("row 7", {c.share_l, c.share_b, c.share_e, c.smp},
               {"83.636368", "12.727272", "3.636364", "16.363636"});
    expect_row("row 8", {c.rel_b, c.rel_e, c.rel_m}, {"29.397236", "15.713484", "33.333332"});
    expect_row("row 9", {c.fac_b, c.fac_e, c.fac_m}, {"1.395939", "1.200132", "1.462570"});
    expect_row("rows 10, 11", {c.ybar, c.total_sd}, {"18.000000", "7.416198"});
}

TEST(Robust, TwoSites) {
    const auto v = analysed(two_sites);
    const RobustFigures& r = v->robust;
    expect_passes(r, 2, 2, 2);
    expect_row("R4", {r.sl, r.sb, r.se, r.smo}, {"7.686871", "2.998608", "1.602823", "3.400102"});
    expect_row("R5", {r.var_l, r.var_b, r.var_e, r.sm},
               {"59.0879860", "8.9916496", "2.5690427", "11.5606918"}, 7);
    // The first three are also the variance-share lines.
    expect_row("R6", {r.share_l, r.share_b, r.share_e, r.smp},
               {"83.636360", "12.727271", "3.636363", "16.363634"});
    expect_row("R7", {r.rel_b, r.rel_e, r.rel_m}, {"33.317863", "17.809149", "37.778908"});
    expect_row("R8 to R14", {r.am, r.total_sd, r.u, r.eu, r.eu_rel, r.u_site, r.eu_site_rel},
               {"18.000000", "8.405277", "3.400102", "6.800203", "37.778908", "2.404235",
                "26.713722"});
}

TEST(Robust, FiveSitesWithOneOutlyingAnalysis) {
    const auto v = analysed({{10.1f, 10.3f, 10.9f, 11.2f},
                             {12.0f, 12.2f, 12.6f, 12.4f},
                             {9.0f, 9.4f, 10.1f, 9.8f},
                             {14.2f, 14.0f, 13.1f, 13.3f},
                             {11.0f, 11.1f, 10.2f, 25.0f}});
    // The outlier raises the classical analytical mean square above the
    // sampling one: sb is 0, and so is the sampling factor's exponent.
    const ClassicalFigures& c = v->classical;
    expect_row("row 5", {c.sl, c.sb, c.se}, {"1.314606", "0.000000", "3.313533"});
    expect_row("row 6", {c.var_b}, {"0.0000000"}, 7);
    expect_row("row 8, 9", {c.rel_b, c.fac_b}, {"0.000000", "1.000000"});

    const RobustFigures& r = v->robust;
    expect_passes(r, 15, 27, 3);
    expect_row("R4", {r.sl, r.sb, r.se, r.smo}, {"2.185625", "0.813395", "0.222899", "0.843383"});
    expect_row("R6", {r.share_l, r.share_b, r.share_e, r.smp},
               {"87.039688", "12.055037", "0.905276", "12.960313"});
    expect_row("R8, R9", {r.am, r.total_sd}, {"12.095000", "2.342702"});
}

TEST(Robust, AnalyticalScaleShrinksThroughSubnormals) {
    // Five of the six samples have two identical analyses: the analytical
    // level starts from the classical sqrt(mse) and its scale shrinks by a
    // constant factor per pass down to exactly zero.
    const auto v = analysed({{10, 10, 11, 11}, {12, 12, 12.5f, 12.5f}, {9, 9.4f, 10, 10}});
    expect_row("classical se", {v->classical.se}, {"0.115470"});
    const RobustFigures& r = v->robust;
    expect_passes(r, 138, 2, 4);
    EXPECT_EQ(v->work.mse, 0.0f);
    expect_row("R4", {r.sl, r.sb, r.se, r.smo}, {"1.459508", "0.636101", "0.000000", "0.636101"});
    expect_row("R6", {r.share_l, r.share_b, r.share_e, r.smp},
               {"84.037155", "15.962845", "0.000000", "15.962845"});
    expect_row("R7", {r.rel_b, r.rel_e, r.rel_m}, {"11.797853", "0.000000", "11.797853"});
    expect_row("R8, R13, R14", {r.am, r.u_site, r.eu_site_rel}, {"10.783334", "0.449791", "8.342341"});
}

TEST(Robust, AllValuesEqual) {
    // Every level falls back to its (zero) classical scale and settles after
    // one pass; the shares are 0/0, and with a zero mean so are the relative
    // figures.
    for (const float value : {5.0f, 0.0f}) {
        SCOPED_TRACE(value);
        const Site site = {value, value, value, value};
        const auto v = analysed({site, site, site});
        const RobustFigures& r = v->robust;
        expect_passes(r, 1, 1, 1);
        const char* relative = value == 0 ? "NaN" : "0.000000";
        expect_row("R4", {r.sl, r.sb, r.se, r.smo},
                   {"0.000000", "0.000000", "0.000000", "0.000000"});
        expect_row("R5", {r.var_l, r.var_b, r.var_e, r.sm},
                   {"0.0000000", "0.0000000", "0.0000000", "0.0000000"}, 7);
        expect_row("R6", {r.share_l, r.share_b, r.share_e, r.smp}, {"NaN", "NaN", "NaN", "NaN"});
        expect_row("R7", {r.rel_b, r.rel_e, r.rel_m}, {relative, relative, relative});
        expect_row("R8", {r.am}, {value == 0 ? "0.000000" : "5.000000"});
        expect_row("R9 to R14", {r.total_sd, r.u, r.eu, r.eu_rel, r.u_site, r.eu_site_rel},
                   {"0.000000", "0.000000", "0.000000", relative, "0.000000", relative});

        const ClassicalFigures& c = v->classical;
        expect_row("row 4", {c.ssl, c.ssb, c.sse}, {"0.000000", "0.000000", "0.000000"});
        expect_row("row 7", {c.share_l, c.share_b, c.share_e, c.smp},
                   {"NaN", "NaN", "NaN", "NaN"});
        expect_row("row 8", {c.rel_b, c.rel_e, c.rel_m}, {relative, relative, relative});
        expect_row("row 11", {c.total_sd}, {"0.000000"});
        if (value > 0) {
            expect_row("row 9", {c.fac_b, c.fac_e, c.fac_m}, {"1.000000", "1.000000", "1.000000"});
        }
    }
}

TEST(Classical, ZeroOrNegativeValueSpoilsOnlyTheLogFigures) {
    // log 0 is -inf and the log of a negative value NaN: the sampling factor
    // is 1 by the zero rule, the others are NaN; the raw figures are as
    // without it.
    const auto reference = analysed({{1, 12, 14, 16}, {20, 22, 24, 26}});
    for (const float odd : {0.0f, -1.0f}) {
        SCOPED_TRACE(odd);
        const auto v = analysed({{odd, 12, 14, 16}, {20, 22, 24, 26}});
        const ClassicalFigures& c = v->classical;
        expect_row("row 9", {c.fac_b, c.fac_e, c.fac_m}, {"1.000000", "NaN", "NaN"});
        // The raw figures do not depend on the first value's logarithm.
        v->data[0][0][0] = 1;
        v->analyse();
        EXPECT_EQ(v->classical.sse, reference->classical.sse);
        EXPECT_EQ(v->classical.rel_m, reference->classical.rel_m);
        EXPECT_EQ(v->robust.sl, reference->robust.sl);
    }
}

TEST(Classical, ZeroAndNegativeMeans) {
    // Zero mean: nonzero numerators give infinities, a zero one NaN.
    const auto zero = analysed({{-1, -1, 1, 1}, {1, 1, -1, -1}});
    expect_row("row 8, zero mean", {zero->classical.rel_b, zero->classical.rel_e,
                                    zero->classical.rel_m},
               {"inf", "NaN", "inf"});
    // Negative mean: negative figures, and a zero numerator gives -0.
    const auto negative = analysed({{-10, -10, -14, -14}, {-20, -20, -24, -24}});
    expect_row("row 8, negative mean", {negative->classical.rel_b, negative->classical.rel_e,
                                        negative->classical.rel_m},
               {"-33.275612", "-0.000000", "-33.275612"});
    expect_row("row 10", {negative->classical.ybar}, {"-17.000000"});
}

TEST(Analysis, OneSite) {
    const auto v = analysed({{1, 2, 3, 4}});
    const ClassicalFigures& c = v->classical;
    // ssl is 0 and msl 0/0; the zero rule makes sl 0.
    expect_row("rows 4, 5, 10", {c.ssl, c.sl, c.ybar}, {"0.000000", "0.000000", "2.500000"});
    expect_row("row 5", {c.sb, c.se}, {"1.322876", "0.707107"});

    // The geochemical scale is NaN from its fallback on: the first pass
    // repeats the starting state, and the level stops there, unsettled, with
    // a NaN mean square.
    const RobustFigures& r = v->robust;
    expect_passes(r, 2, 2, 1, true);
    EXPECT_TRUE(std::isnan(v->work.msl));
    expect_row("R4", {r.sl}, {"0.000000"});
    expect_row("R8", {r.am}, {"2.500000"});
}

TEST(Analysis, NoSites) {
    const auto v = analysed({});
    const ClassicalFigures& c = v->classical;
    expect_row("row 4", {c.ssl, c.ssb, c.sse}, {"0.000000", "0.000000", "0.000000"});
    expect_row("rows 5, 6", {c.sl, c.sb, c.var_l, c.var_b, c.fac_b},
               {"0.000000", "0.000000", "0.000000", "0.000000", "1.000000"});
    for (const float x : {c.se, c.smo, c.var_e, c.sm, c.share_l, c.share_b, c.share_e, c.smp,
                          c.rel_b, c.rel_e, c.rel_m, c.fac_e, c.fac_m, c.ybar, c.total_sd}) {
        EXPECT_TRUE(std::isnan(x));
    }
    // Every scale is 0/0: a NaN from the median that turns into the NaN of
    // 0/0 after one pass and then repeats.
    const RobustFigures& r = v->robust;
    expect_passes(r, 2, 2, 2, true);
    expect_row("R4", {r.sl, r.sb}, {"0.000000", "0.000000"});
    for (const float x : {r.se, r.smo, r.var_e, r.sm, r.share_l, r.share_b, r.share_e, r.smp,
                          r.rel_b, r.rel_e, r.rel_m, r.am, r.total_sd, r.u, r.eu, r.eu_rel,
                          r.u_site, r.eu_site_rel}) {
        EXPECT_TRUE(std::isnan(x));
    }
}

TEST(Robust, NanInDataTerminates) {
    const auto v = analysed({{1, 2, 3, nan}, {2, 3, 4, 5}, {3, 4, 5, 7}});
    const RobustFigures& r = v->robust;
    EXPECT_FALSE(r.unsettled);
    for (const int p : r.passes) EXPECT_LT(p, 1000);
}

TEST(Robust, TwoThousandSites) {
    auto v = variable(generated::many_sites(analysis::mlabs));
    const auto start = std::chrono::steady_clock::now();
    v->analyse();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const RobustFigures& r = v->robust;
    EXPECT_FALSE(r.unsettled);
    for (const float x : {r.sl, r.sb, r.se, r.am, r.total_sd}) {
        EXPECT_TRUE(std::isfinite(x) && x > 0) << x;
    }
    // The outliers inflate the classical analytical figure, not the robust.
    EXPECT_LT(r.se, v->classical.se);
    EXPECT_NEAR(r.share_l + r.share_b + r.share_e, 100.0f, 1e-3f);
    // Generous: a variable of 2000 sites takes milliseconds.
    EXPECT_LT(seconds, 1.0) << "passes " << r.passes[0] << ", " << r.passes[1] << ", "
                            << r.passes[2];
    RecordProperty("seconds", std::to_string(seconds));
}

}  // namespace

namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Values of many shapes for whole classical analyses: one-decimal values
// with equal analyses, at magnitudes from subnormal to huge, values of both
// signs near zero, samples far apart, and signed zeros, infinities and NaNs.
class Tables {
public:
    explicit Tables(std::uint32_t seed) : rng_(seed) {}

    std::vector<Site> sites(int trial) {
        std::vector<Site> sites(static_cast<std::size_t>(
            trial % 40 == 0 ? 1 + pick(2000) : pick(trial % 7 == 0 ? 300 : 12)));
        const float scale = std::ldexp(1.0f, pick(276) - 149);
        const int shape = trial % 5;
        for (Site& s : sites) {
            const int location = (shape == 1 ? -20 : 50) + pick(100);
            for (int j = 0; j < 2; ++j) {
                const int sample = location + pick(11) - 5 + (shape == 2 && pick(8) == 0 ? 900 : 0);
                for (int k = 0; k < 2; ++k) {
                    const int tenths = sample + (k == 1 && pick(2) ? pick(5) - 2 : 0);
                    float& v = s[2 * j + k];
                    v = static_cast<float>(tenths / 10.0) * scale;
                    if (shape == 3 && pick(30) == 0) v = special();
                    if (shape == 4) v = std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
                }
            }
        }
        return sites;
    }

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    float special() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        const float values[] = {0.0f, -0.0f, inf, -inf, nan, -nan, 3e38f, -3e38f, 0x1p-149f};
        return values[pick(9)];
    }

    std::mt19937 rng_;
};

void expect_same(const ClassicalFigures& a, const ClassicalFigures& b, const std::string& what) {
    const float ClassicalFigures::*fields[] = {
        &ClassicalFigures::ssl,     &ClassicalFigures::ssb,     &ClassicalFigures::sse,
        &ClassicalFigures::sl,      &ClassicalFigures::sb,      &ClassicalFigures::se,
        &ClassicalFigures::smo,     &ClassicalFigures::var_l,   &ClassicalFigures::var_b,
        &ClassicalFigures::var_e,   &ClassicalFigures::sm,      &ClassicalFigures::share_l,
        &ClassicalFigures::share_b, &ClassicalFigures::share_e, &ClassicalFigures::smp,
        &ClassicalFigures::rel_b,   &ClassicalFigures::rel_e,   &ClassicalFigures::rel_m,
        &ClassicalFigures::fac_b,   &ClassicalFigures::fac_e,   &ClassicalFigures::fac_m,
        &ClassicalFigures::ybar,    &ClassicalFigures::total_sd};
    for (std::size_t f = 0; f < std::size(fields); ++f) {
        ASSERT_EQ(bits(a.*fields[f]), bits(b.*fields[f])) << what << ", figure " << f;
    }
}

// What anova leaves for ranova, bit for bit.
void expect_same(const Work& a, const Work& b, int nlabs, const std::string& what) {
    for (int i = 0; i < nlabs; ++i) {
        ASSERT_EQ(bits(a.labs[i]), bits(b.labs[i])) << what << ", site " << i;
        ASSERT_EQ(bits(a.labsln[i]), bits(b.labsln[i])) << what << ", site " << i;
        for (int j = 0; j < 2; ++j) {
            ASSERT_EQ(bits(a.batch[i][j]), bits(b.batch[i][j])) << what << ", site " << i;
            ASSERT_EQ(bits(a.batchln[i][j]), bits(b.batchln[i][j])) << what << ", site " << i;
        }
    }
    ASSERT_EQ(bits(a.msl), bits(b.msl)) << what;
    ASSERT_EQ(bits(a.msb), bits(b.msb)) << what;
    ASSERT_EQ(bits(a.mse), bits(b.mse)) << what;
}

// The non-finite values and signed zeros that meet in the means: NaNs of
// both signs and other payloads, a signalling one, infinities.
constexpr float inf = std::numeric_limits<float>::infinity();
const float odd_values[] = {nan, -nan, inf, -inf, -0.0f, 1.0f};
const float odd_nans[] = {nan, std::bit_cast<float>(0xFFC12345u), std::bit_cast<float>(0x7F800001u),
                          -inf, std::bit_cast<float>(0x7FD00000u), 1.0f};

// Every site whose four values are drawn from `values`, the first `from`
// of them left out.
template <std::size_t n>
std::vector<Site> every_site_of(const float (&values)[n], std::size_t from = 0) {
    std::vector<Site> sites;
    for (std::size_t code = from; code < n * n * n * n; ++code) {
        std::size_t c = code;
        Site s;
        for (float& v : s) {
            v = values[c % n];
            c /= n;
        }
        sites.push_back(s);
    }
    return sites;
}

TEST(Classical, FastFormGivesThePlainFigures) {
    using analysis::classical::Form;
    auto fast = std::make_unique<Work>();
    auto plain = std::make_unique<Work>();
    const analysis::Design design{0, 2, 2};
    Tables tables(2024u);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::vector<Site> sites = trial == 0   ? generated::many_sites(analysis::mlabs)
                                        : trial == 1 ? every_site_of(odd_values)
                                        : trial == 2 ? every_site_of(odd_nans, 2)
                                                    : tables.sites(trial);
        const auto v = variable(sites);
        const analysis::Design d{v->nlabs, design.nbatch, design.nreps};
        const std::string what = "trial " + std::to_string(trial);
        const ClassicalFigures f =
            analysis::classical::anova(v->data, v->dataln, d, 2.0f, *fast, Form::fast);
        const ClassicalFigures p =
            analysis::classical::anova(v->data, v->dataln, d, 2.0f, *plain, Form::plain);
        expect_same(f, p, what);
        expect_same(*fast, *plain, v->nlabs, what);
    }
}

}  // namespace

namespace {

// What anova leaves for ranova from the raw values, bit for bit.
void expect_same_raw(const Work& a, const Work& b, int nlabs, const std::string& what) {
    for (int i = 0; i < nlabs; ++i) {
        ASSERT_EQ(bits(a.labs[i]), bits(b.labs[i])) << what << ", site " << i;
        for (int j = 0; j < 2; ++j) ASSERT_EQ(bits(a.batch[i][j]), bits(b.batch[i][j])) << what << ", site " << i;
    }
    ASSERT_EQ(bits(a.msl), bits(b.msl)) << what;
    ASSERT_EQ(bits(a.msb), bits(b.msb)) << what;
    ASSERT_EQ(bits(a.mse), bits(b.mse)) << what;
}

// The bootstrap's entry: the raw values alone leave ranova the same start,
// and ranova the same figures, on the random tables, the odd values and the
// largest generated variable.
TEST(Classical, RawEntryLeavesWhatAnovaLeaves) {
    auto whole = std::make_unique<Work>();
    auto raw = std::make_unique<Work>();
    Tables tables(1917u);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::vector<Site> sites = trial == 0   ? generated::log_normal_sites(analysis::mlabs)
                                        : trial == 1 ? every_site_of(odd_values)
                                        : trial == 2 ? every_site_of(odd_nans, 2)
                                                    : tables.sites(trial);
        const auto v = variable(sites);
        const analysis::Design d{v->nlabs, 2, 2};
        const std::string what = "trial " + std::to_string(trial);
        analysis::anova(v->data, v->dataln, d, 2.0f, *whole);
        analysis::anova_raw(v->data, d, *raw);
        expect_same_raw(*whole, *raw, v->nlabs, what);
        if (trial == 1 || trial == 2 || (trial > 2 && v->nlabs > 64)) continue;  // ranova's own tests cover these
        const RobustFigures a = analysis::ranova(v->data, d, 2.0f, *whole);
        const RobustFigures b = analysis::ranova(v->data, d, 2.0f, *raw);
        ASSERT_EQ(bits(a.sm), bits(b.sm)) << what;
        ASSERT_EQ(bits(a.var_b), bits(b.var_b)) << what;
        ASSERT_EQ(bits(a.var_e), bits(b.var_e)) << what;
    }
}

}  // namespace

namespace {

// The staggered design: the first sample of a site analysed twice, the
// second once (its second analysis, data[i][1][1], not used).
std::unique_ptr<Variable> staggered(const std::vector<Site>& sites) {
    auto v = variable(sites);
    v->staggered = true;
    v->analyse();
    return v;
}

// Agreement to 6 significant digits.
void expect_6_digits(float got, double want, const char* what) {
    EXPECT_NEAR(got, want, 5e-6 * std::fabs(want)) << what;
}

TEST(Staggered, ClassicalWorkedExampleOfThreeSites) {
    // Sites (y11, y12, y21): (10, 12, 15), (20, 21, 25), (30, 33, 29).
    const auto v = staggered({{10, 12, 15, 0}, {20, 21, 25, 0}, {30, 33, 29, 0}});
    const ClassicalFigures& c = v->classical;
    // The mean squares: the sums of squares over n, n and n - 1.
    expect_6_digits(c.sse / 3, 2.333333, "MS_A");
    expect_6_digits(c.ssb / 3, 9.444444, "MS_S");
    expect_6_digits(c.ssl / 2, 252.3333, "MS_T");
    expect_6_digits(c.var_e, 2.333333, "analytical variance");
    expect_6_digits(c.var_b, 5.333333, "sampling variance");
    expect_6_digits(c.var_l, 80.37037, "between-site variance");
    expect_row("row 10, the mean of the nine values", {c.ybar}, {"21.666666"});
}

TEST(Staggered, ZeroRuleAppliesToTheSamplingVarianceBeforeTheSites) {
    // The second samples agree with the first samples' means: MS_S = 0, so
    // the sampling variance is 0 and the between-site one is
    // (MS_T - MS_A) / 3, not raised by a negative sampling variance.
    const auto v = staggered({{10, 12, 11, 0}, {20, 24, 22, 0}, {30, 30, 30, 0}});
    const ClassicalFigures& c = v->classical;
    EXPECT_EQ(c.var_b, 0.0f);
    expect_6_digits(c.var_l, (c.ssl / 2.0 - c.sse / 3.0) / 3.0, "between-site variance");
}

TEST(Staggered, TheSecondSamplesSecondAnalysisIsNotUsed) {
    const std::vector<Site> sites = generated::many_sites(40);
    std::vector<Site> other = sites;
    for (Site& s : other) s[3] = s[3] * 7 + 100;
    const auto a = staggered(sites);
    const auto b = staggered(other);
    const float ClassicalFigures::*classical[] = {&ClassicalFigures::ssl, &ClassicalFigures::ssb,
                                                  &ClassicalFigures::sse, &ClassicalFigures::sl,
                                                  &ClassicalFigures::sb,  &ClassicalFigures::se,
                                                  &ClassicalFigures::fac_m, &ClassicalFigures::ybar};
    for (const auto f : classical) EXPECT_EQ(a->classical.*f, b->classical.*f);
    const float RobustFigures::*robust[] = {&RobustFigures::sl, &RobustFigures::sb, &RobustFigures::se,
                                            &RobustFigures::am, &RobustFigures::eu_rel};
    for (const auto f : robust) EXPECT_EQ(a->robust.*f, b->robust.*f);
    // And the design differs from the balanced one on the same values.
    EXPECT_NE(a->classical.se, analysed(sites)->classical.se);
}

TEST(Staggered, RobustFiguresOfCleanAndOutlyingSites) {
    // Without outliers the robust figures stay near the classical ones; an
    // outlying single analysis of one second sample moves the classical
    // sampling deviation far more than the robust one.
    std::vector<Site> sites;
    generated::Numbers numbers(11u);
    for (int i = 0; i < 20; ++i) {
        const float site = 100 + 20 * numbers.unit();
        const float first = site + 2 * numbers.unit();
        const float second = site + 2 * numbers.unit();
        sites.push_back({first + numbers.unit(), first + numbers.unit(), second + numbers.unit(), 0});
    }
    const auto clean = staggered(sites);
    EXPECT_FALSE(clean->robust.unsettled);
    EXPECT_NEAR(clean->robust.se, clean->classical.se, 0.25 * clean->classical.se);
    EXPECT_NEAR(clean->robust.sb, clean->classical.sb, 0.5 * clean->classical.sb);
    sites[7][2] += 40;
    const auto outlying = staggered(sites);
    EXPECT_GT(outlying->classical.sb, 3 * clean->classical.sb);
    EXPECT_LT(outlying->robust.sb, 1.5 * clean->robust.sb);
    // The analytical level sees only the first samples: the outlier leaves
    // it as it was.
    EXPECT_EQ(outlying->robust.se, clean->robust.se);
}

}  // namespace
