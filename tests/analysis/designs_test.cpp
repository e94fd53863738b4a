// Larger balanced designs: more samples of a site, more analyses of a
// sample. The classical analysis against its worked example and against
// sums of squares computed exactly from the totals; the robust analysis
// consistent on large normal data, its fast passes equal to the plain ones,
// and the uncertainty of a site's measurements.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/anova.hpp"
#include "analysis/generated_sites.hpp"
#include "analysis/logarithm.hpp"
#include "analysis/robust.hpp"

namespace {

using analysis::ClassicalFigures;
using analysis::Design;
using analysis::RobustFigures;
using generated::Study;

// Agreement to 6 significant digits.
void expect_6_digits(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 5e-6 * std::fabs(want)) << what;
}

struct Variable {
    analysis::Table data{};
    analysis::Table dataln{};
    analysis::Work work{};
    Design design{};
    ClassicalFigures classical{};
    RobustFigures robust{};

    void load(const Study& s) {
        design = s.design;
        s.fill(data);
        for (int i = 0; i < design.nlabs; ++i)
            for (int j = 0; j < design.nbatch; ++j)
                for (int k = 0; k < design.nreps; ++k) dataln[i][j][k] = analysis::ln(data[i][j][k]);
    }
    void analyse(analysis::robust::Pass pass = analysis::robust::fast_pass) {
        classical = analysis::anova(data, dataln, design, 2.0f, work);
        robust = analysis::robust::ranova(data, design, 2.0f, work, pass);
    }
};

// Three sites of three samples of two analyses, each sample's pair in turn.
const Study worked_example = {{3, 3, 2},
                              {10, 11, 12, 12, 9, 10, 20, 22, 19, 20, 23, 21, 30, 29, 33, 34, 31, 30}};

TEST(LargerDesigns, ClassicalWorkedExampleOfThreeSamplesOfTwoAnalyses) {
    auto v = std::make_unique<Variable>();
    v->load(worked_example);
    const ClassicalFigures c = analysis::anova(v->data, v->dataln, v->design, 2.0f, v->work);
    expect_6_digits(c.sse, 7, "SS_A");
    expect_6_digits(c.ssb, 30, "SS_S");
    expect_6_digits(c.ssl, 1260.778, "SS_T");
    // The mean squares that ranova and the intervals start from.
    expect_6_digits(v->work.mse, 0.7777778, "MS_A");
    expect_6_digits(v->work.msb, 5, "MS_S");
    expect_6_digits(v->work.msl, 630.3889, "MS_T");
    expect_6_digits(c.var_e, 0.7777778, "s_a^2");
    expect_6_digits(c.var_b, 2.111111, "s_s^2");
    expect_6_digits(c.var_l, 104.2315, "s_t^2");
    expect_6_digits(c.ybar, 20.88889, "mean");
}

// The sums of squares of the balanced nested design from the totals, in
// exact integer arithmetic: with every value y an integer Y times 2^-S,
// T_ij the total of a sample, T_i of a site and T of all N = nJK values,
//   K 2^2S SS_A = K sum Y^2 - sum T_ij^2
//   JK 2^2S SS_S = J sum T_ij^2 - sum T_i^2
//   N 2^2S SS_T = n sum T_i^2 - T^2.
struct Sums {
    long double ssl, ssb, sse;
};

Sums exact_sums(const Study& s) {
    const auto [n, J, K, staggered] = s.design;
    int shift = 0;  // S: every value times 2^S is a whole number
    for (const float y : s.values)
        if (y != 0) shift = std::max(shift, 23 - std::ilogb(y));
    __extension__ using wide = __int128;
    wide squares = 0, sample_totals = 0, site_totals = 0, total = 0;
    for (int i = 0; i < n; ++i) {
        wide site = 0;
        for (int j = 0; j < J; ++j) {
            wide sample = 0;
            for (int k = 0; k < K; ++k) {
                const auto y = static_cast<wide>(std::llrint(std::ldexp(static_cast<double>(s.at(i, j, k)), shift)));
                squares += y * y;
                sample += y;
            }
            sample_totals += sample * sample;
            site += sample;
        }
        site_totals += site * site;
        total += site;
    }
    const long double unit = std::ldexp(1.0L, 2 * shift);
    auto quotient = [unit](wide numerator, long long denominator) {
        return static_cast<long double>(numerator) / (static_cast<long double>(denominator) * unit);
    };
    return {quotient(n * site_totals - total * total, static_cast<long long>(n) * J * K),
            quotient(J * sample_totals - site_totals, static_cast<long long>(J) * K),
            quotient(K * squares - sample_totals, K)};
}

// Values of one decimal, as a laboratory reports them: site levels 5 to 40,
// samples within 3, analyses within 1 of them.
Study one_decimal_study(Design design, unsigned seed) {
    generated::Numbers numbers(seed);
    Study s{design, {}};
    for (int i = 0; i < design.nlabs; ++i) {
        const int site = 50 + static_cast<int>(numbers.next() % 351);
        for (int j = 0; j < design.nbatch; ++j) {
            const int sample = site + static_cast<int>(numbers.next() % 61) - 30;
            for (int k = 0; k < design.nreps; ++k) {
                const int tenths = sample + static_cast<int>(numbers.next() % 21) - 10;
                s.values.push_back(static_cast<float>(tenths / 10.0));
            }
        }
    }
    return s;
}

TEST(LargerDesigns, ClassicalSumsOfSquaresAgreeWithTheExactOnes) {
    // Studies of the sizes laboratories run agree to 1e-6 (6e-7 at most
    // here). The largest tables (8000 values) agree less closely: a float
    // running sum of N squares errs by about 2^-24 sqrt(N / 3) of itself,
    // 1.4e-6 at most here.
    const struct {
        Design design;
        double tolerance;
    } cases[] = {
        {{12, 2, 2}, 1e-6},  {{20, 3, 2}, 1e-6}, {{15, 4, 2}, 1e-6},   {{20, 2, 3}, 1e-6},
        {{10, 2, 5}, 1e-6},  {{15, 3, 3}, 1e-6}, {{8, 10, 2}, 1e-6},   {{6, 4, 5}, 1e-6},
        {{8, 5, 4}, 1e-6},   {{4, 10, 5}, 1e-6}, {{7, 2, 4}, 1e-6},    {{3, 6, 3}, 1e-6},
        {{1333, 3, 2}, 2e-5}, {{400, 4, 5}, 2e-5}, {{160, 10, 5}, 2e-5},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        const Design& d = c.design;
        const Study s = one_decimal_study(d, seed++);
        auto v = std::make_unique<Variable>();
        v->load(s);
        const ClassicalFigures f = analysis::anova(v->data, v->dataln, d, 2.0f, v->work);
        const Sums exact = exact_sums(s);
        const std::string what = std::to_string(d.nlabs) + " sites of " + std::to_string(d.nbatch) + " x " +
                                 std::to_string(d.nreps);
        EXPECT_NEAR(f.ssl, exact.ssl, c.tolerance * exact.ssl) << what << ", SS_T";
        EXPECT_NEAR(f.ssb, exact.ssb, c.tolerance * exact.ssb) << what << ", SS_S";
        EXPECT_NEAR(f.sse, exact.sse, c.tolerance * exact.sse) << what << ", SS_A";
    }
    // The worked example exactly: 1260.777... is 11347/9.
    const Sums worked = exact_sums(worked_example);
    EXPECT_EQ(worked.sse, 7);
    EXPECT_EQ(worked.ssb, 30);
    EXPECT_NEAR(worked.ssl, 11347.0L / 9, 1e-15L);
}

TEST(LargerDesigns, RobustStandardDeviationsAreConsistentAtTheNormal) {
    // Without its consistency factor the robust s_s falls 10 % short at
    // 3 x 2, and the robust s_a 7 % at 2 x 3 and 3 % at 2 x 5. Averaged over
    // 16 data sets of 8000 values (s_s = s_a = 1), the robust figures lie
    // within 1.5 % (s_a) and 2.5 % (s_s) of the truth, as the classical
    // ones do.
    const Design designs[] = {{1333, 3, 2}, {1000, 4, 2}, {1333, 2, 3}, {800, 2, 5},
                              {888, 3, 3},  {400, 10, 2}, {400, 4, 5}};
    auto v = std::make_unique<Variable>();
    for (const Design& d : designs) {
        SCOPED_TRACE(testing::Message() << d.nbatch << " x " << d.nreps);
        std::mt19937_64 random(static_cast<unsigned>(10 * d.nbatch + d.nreps));
        double robust_a = 0, robust_s = 0, classical_a = 0, classical_s = 0;
        constexpr int sets = 16;
        for (int set = 0; set < sets; ++set) {
            v->load(generated::normal_study(random, d, {}));
            v->analyse();
            EXPECT_FALSE(v->robust.unsettled);
            robust_a += v->robust.se / sets;
            robust_s += v->robust.sb / sets;
            classical_a += v->classical.se / sets;
            classical_s += v->classical.sb / sets;
        }
        EXPECT_NEAR(robust_a, 1, 0.015);
        EXPECT_NEAR(robust_s, 1, 0.025);
        EXPECT_NEAR(classical_a, 1, 0.015);
        EXPECT_NEAR(classical_s, 1, 0.025);
    }
}

TEST(LargerDesigns, SiteUncertaintyIsThatOfTheMeanOfTheSitesValues) {
    // R13: sqrt(s_s^2 / J + s_a^2 / (JK)); R14: ((cf x 100) x R13) / mean.
    std::mt19937_64 random(5u);
    for (const Design& d : {Design{3, 3, 2}, Design{30, 2, 5}, Design{30, 10, 2}}) {
        SCOPED_TRACE(testing::Message() << d.nbatch << " x " << d.nreps);
        auto v = std::make_unique<Variable>();
        v->load(d.nlabs == 3 ? worked_example : generated::normal_study(random, d, {}));
        v->analyse();
        const RobustFigures& r = v->robust;
        const double sb = r.sb, se = r.se;
        const double u_site = std::sqrt(sb * sb / d.nbatch + se * se / (d.nbatch * d.nreps));
        expect_6_digits(r.u_site, u_site, "R13");
        expect_6_digits(r.eu_site_rel, 200 * u_site / r.am, "R14");
        // Not the duplicate design's u / sqrt(2).
        EXPECT_GT(std::fabs(r.u_site - r.u / std::sqrt(2.0)), 1e-3 * r.u);
    }
}

TEST(LargerDesigns, WhatTheTablesHold) {
    const struct {
        Design design;
        bool fits;
    } cases[] = {
        {{2000, 2, 2}, true},   {{2001, 2, 2}, false}, {{1333, 3, 2}, true}, {{1334, 3, 2}, false},
        {{400, 4, 5}, true},    {{401, 4, 5}, false},  {{160, 10, 5}, true}, {{10, 11, 2}, false},
        {{10, 2, 6}, false},    {{0, 2, 2}, true},     {{-1, 2, 2}, false},  {{10, 0, 2}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(analysis::fits(c.design), c.fits)
            << c.design.nlabs << " sites of " << c.design.nbatch << " x " << c.design.nreps;
    }
}

}  // namespace
