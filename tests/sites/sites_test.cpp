// The sites behind a variable's results: planted outliers found at their
// level, few false flags on normal studies, the spreads of the sites, and
// Spearman's rho and p against a computation apart from the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/anova.hpp"
#include "analysis/generated_sites.hpp"
#include "analysis/logarithm.hpp"
#include "sites/sites.hpp"

namespace {

using analysis::Design;
using sites::Item;
using sites::Level;

// A variable analysed as a run analyses it, with the record of its last
// passes and the residuals from it.
struct Variable {
    analysis::Table data{};
    analysis::Table dataln{};
    analysis::Work work{};
    analysis::LastPasses last{};
    sites::Residuals residuals;
    Design design{};

    void load(const generated::Study& s) {
        design = s.design;
        s.fill(data);
        for (int i = 0; i < design.nlabs; ++i)
            for (int j = 0; j < design.nbatch; ++j)
                for (int k = 0; k < design.nreps; ++k) dataln[i][j][k] = analysis::ln(data[i][j][k]);
    }
    void analyse() {
        analysis::anova(data, dataln, design, 2.0f, work);
        analysis::ranova(data, design, 2.0f, work, last);
        residuals.compute(data, design, last);
    }
};

std::string shown(const Item& it) {
    return testing::PrintToString(static_cast<int>(it.level)) + " site " + std::to_string(it.site) + " sample " +
           std::to_string(it.sample) + " analysis " + std::to_string(it.analysis) + (it.pair ? " pair" : "") +
           " |z| " + std::to_string(it.z);
}

TEST(Residuals, PlantedOutlierIsListedAtItsLevel) {
    // 20 sites N(100, 10^2), samples and analyses N(0, 1); one site gets an
    // analysis 12 off, a whole sample 12 off, or is itself 60 off. It is
    // listed first, at its level: as the pair where its group has two
    // members, as a single value where it has more.
    const Design designs[] = {{20, 2, 2}, {20, 3, 2}, {20, 2, 3}, {20, 4, 5}, {20, 10, 2}, {20, 2, 2, true}};
    auto v = std::make_unique<Variable>();
    for (const Design& d : designs) {
        for (const Level level : {Level::analytical, Level::sampling, Level::geochemical}) {
            SCOPED_TRACE(testing::Message() << d.nbatch << " x " << d.nreps << (d.staggered ? " staggered" : "")
                                            << ", level " << static_cast<int>(level));
            std::mt19937_64 random(7u + static_cast<unsigned>(d.nbatch * 10 + d.nreps));
            generated::Study study = generated::normal_study(random, {d.nlabs, d.nbatch, d.nreps}, {});
            study.design = d;
            v->load(study);
            const int site = 5, sample = d.staggered ? 0 : 1;
            for (int j = 0; j < d.nbatch; ++j)
                for (int k = 0; k < d.nreps; ++k) {
                    if (level == Level::analytical && j == sample && k == 0) v->data[site][j][k] += 12;
                    if (level == Level::sampling && j == 1) v->data[site][j][k] += 12;
                    if (level == Level::geochemical) v->data[site][j][k] += 60;
                }
            if (d.staggered) v->data[site][1][1] = v->data[site][1][0];
            v->analyse();
            const auto outliers = v->residuals.outliers();
            ASSERT_FALSE(outliers.empty());
            const Item& first = outliers[0];
            EXPECT_EQ(first.level, level) << shown(first);
            EXPECT_EQ(first.site, site) << shown(first);
            EXPECT_GT(first.z, 3);
            const int members = level == Level::analytical ? d.nreps : level == Level::sampling ? d.nbatch : d.nlabs;
            EXPECT_EQ(first.pair, members == 2) << shown(first);
            if (level == Level::analytical) {
                EXPECT_EQ(first.sample, sample);
                EXPECT_EQ(first.analysis, members == 2 ? -1 : 0);
                EXPECT_NEAR(std::fabs(first.difference), members == 2 ? 12 : 0, 5);
                EXPECT_TRUE(v->residuals.analytical_clipped(site, sample, 0));
            } else if (level == Level::sampling) {
                EXPECT_EQ(first.sample, members == 2 ? -1 : 1);
                EXPECT_TRUE(v->residuals.sampling_clipped(site, 1));
            } else {
                EXPECT_EQ(first.sample, -1);
                EXPECT_TRUE(v->residuals.geochemical_clipped(site));
            }
            // A pair is one item.
            for (const Item& it : outliers) {
                if (it.pair) {
                    EXPECT_EQ(it.analysis, -1);
                }
            }
        }
    }
}

TEST(Residuals, FalseFlagsOnNormalStudiesStayNearTheNominalRate) {
    // 400 studies with no outlier for each design: the share of the listed
    // items (a pair counted once) among those that could be listed stays
    // within 3 times the nominal rate 2 (1 - Phi(3)) at every level, the
    // site locations of 8 sites and groups of three included (residuals from
    // a group's robust location, against 3 at every level, flagged up to
    // 4.5 times the nominal rate there).
    const double nominal = std::erfc(3 / std::sqrt(2.0));
    const struct {
        Design design;
        double bound[3];  // in multiples of the nominal rate, per level
    } cases[] = {
        {{8, 2, 2}, {3, 3, 3}},  {{20, 2, 2}, {3, 3, 3}}, {{20, 2, 2, true}, {3, 3, 3}}, {{20, 2, 5}, {3, 3, 3}},
        {{20, 5, 2}, {3, 3, 3}}, {{8, 3, 3}, {3, 3, 3}},  {{20, 3, 3}, {3, 3, 3}},       {{8, 4, 4}, {3, 3, 3}},
    };
    auto v = std::make_unique<Variable>();
    for (const auto& c : cases) {
        const Design& d = c.design;
        SCOPED_TRACE(testing::Message() << d.nlabs << " sites of " << d.nbatch << " x " << d.nreps
                                        << (d.staggered ? " staggered" : ""));
        std::mt19937_64 random(2026u + static_cast<unsigned>(d.nlabs));
        double flags[3] = {}, items[3] = {};
        for (int study = 0; study < 400; ++study) {
            generated::Study s = generated::normal_study(random, {d.nlabs, d.nbatch, d.nreps}, {});
            s.design = d;
            v->load(s);
            v->analyse();
            for (const Item& it : v->residuals.outliers()) flags[static_cast<int>(it.level)] += 1;
            const int analysed = d.staggered ? 1 : d.nbatch;
            items[0] += d.nlabs * analysed * (d.nreps == 2 ? 1 : d.nreps);
            items[1] += d.nlabs * (d.nbatch == 2 ? 1 : d.nbatch);
            items[2] += d.nlabs;
        }
        for (int level = 0; level < 3; ++level) {
            EXPECT_LE(flags[level] / items[level], c.bound[level] * nominal)
                << "level " << level << ": " << flags[level] << " of " << items[level];
        }
    }
}

TEST(Residuals, TheLimitOfALevelGrowsAsItsScaleRestsOnFewerValues) {
    // Student's t quantiles of the two-sided tail 2 (1 - Phi(3)) = 0.0026998.
    const struct {
        double degrees_of_freedom, limit;
    } cases[] = {{7, 4.52997}, {19, 3.44723}, {120, 3.06372}, {1e9, 3.0}};
    for (const auto& c : cases) EXPECT_NEAR(sites::outlier_limit(c.degrees_of_freedom), c.limit, 1e-4);
    EXPECT_TRUE(std::isnan(sites::outlier_limit(0)));

    // The levels of 8 sites of 3 samples of 2 analyses: 24 pairs of
    // analyses, 8 groups of 3 samples, the 8 sites.
    auto v = std::make_unique<Variable>();
    std::mt19937_64 random(11);
    v->load(generated::normal_study(random, {8, 3, 2}, {}));
    v->analyse();
    EXPECT_DOUBLE_EQ(v->residuals.limit(Level::analytical), sites::outlier_limit(24));
    EXPECT_DOUBLE_EQ(v->residuals.limit(Level::sampling), sites::outlier_limit(16));
    EXPECT_DOUBLE_EQ(v->residuals.limit(Level::geochemical), sites::outlier_limit(7));
}

TEST(Spreads, OfSamplesAndAnalysesAgainstTheSiteMean) {
    auto v = std::make_unique<Variable>();
    analysis::Table& t = v->data;
    // Site 0: samples (10, 12) and (15, 13); site 1: three samples of three
    // analyses; the staggered site: (4, 6) and 8.
    t[0][0][0] = 10, t[0][0][1] = 12, t[0][1][0] = 15, t[0][1][1] = 13;
    std::vector<sites::Spread> s;
    sites::spreads(t, {1, 2, 2}, s);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_DOUBLE_EQ(s[0].mean, 12.5);
    EXPECT_DOUBLE_EQ(s[0].sample, 3);
    EXPECT_DOUBLE_EQ(s[0].analytical, 2);
    EXPECT_DOUBLE_EQ(sites::relative(s[0].sample, s[0].mean), 24);

    const float three[3][3] = {{1, 2, 3}, {4, 4, 4}, {7, 8, 9}};
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) t[0][j][k] = three[j][k];
    sites::spreads(t, {1, 3, 3}, s);
    EXPECT_DOUBLE_EQ(s[0].mean, 42.0 / 9);
    EXPECT_NEAR(s[0].sample, std::sqrt(((2 - 14.0 / 3) * (2 - 14.0 / 3) + (4 - 14.0 / 3) * (4 - 14.0 / 3) +
                                        (8 - 14.0 / 3) * (8 - 14.0 / 3)) / 2),
                1e-12);
    EXPECT_NEAR(s[0].analytical, 2.0 / 3, 1e-12);  // (1 + 0 + 1) / 3

    t[0][0][0] = 4, t[0][0][1] = 6, t[0][1][0] = t[0][1][1] = 8;
    sites::spreads(t, {1, 2, 2, true}, s);
    EXPECT_DOUBLE_EQ(s[0].mean, 6);
    EXPECT_DOUBLE_EQ(s[0].sample, 3);
    EXPECT_DOUBLE_EQ(s[0].analytical, 2);
}

TEST(Spearman, AgreesWithAComputationApartFromTheProgram) {
    // The table of tests/sites/check_spearman.py.
    const struct {
        std::string name;
        std::vector<double> x, y;
        double rho, p;
        bool exact;
    } cases[] = {
{"increasing with noise", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0},
 {1.2, 1.9, 3.5, 3.1, 5.6, 6.2, 6.0, 8.8}, 0.9523809523809523, 0.001140873015873016, true},
{"five, reversed pair", {10.0, 20.0, 30.0, 40.0, 50.0},
 {5.0, 4.0, 3.0, 1.0, 2.0}, -0.9, 0.08333333333333333, true},
{"ten, weak", {3.0, 1.0, 4.0, 1.5, 5.0, 9.0, 2.0, 6.0, 5.3, 8.9},
 {2.0, 7.0, 1.0, 8.0, 2.8, 1.8, 2.84, 5.9, 0.45, 2.35}, -0.5393939393939394, 0.11385416666666667, true},
{"seven with ties", {1.0, 2.0, 2.0, 3.0, 4.0, 4.0, 5.0},
 {2.0, 1.0, 3.0, 3.0, 5.0, 4.0, 4.0}, 0.8333333333333334, 0.01986805152338711, false},
{"twelve", {12.0, 7.0, 3.0, 9.0, 1.0, 5.0, 8.0, 11.0, 2.0, 6.0, 10.0, 4.0},
 {10.0, 8.0, 2.0, 11.0, 3.0, 4.0, 9.0, 12.0, 1.0, 7.0, 5.0, 6.0}, 0.8321678321678322, 0.0007854416778524387, false},
{"four, independent", {1.0, 2.0, 3.0, 4.0},
 {2.0, 4.0, 1.0, 3.0}, 0.0, 1.0, true},
{"three, exact", {1.0, 2.0, 3.0},
 {1.0, 3.0, 2.0}, 0.5, 1.0, true},
{"thirty, ties", {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 0.0, 1.0},
 {0.0, 6.0, 12.0, 7.0, 13.0, 8.0, 14.0, 2.0, 8.0, 3.0, 9.0, 4.0, 10.0, 16.0, 4.0, 10.0, 5.0, 11.0, 6.0, 12.0, 7.0, 6.0, 1.0, 7.0, 13.0, 8.0, 14.0, 9.0, 8.0, 3.0}, 0.613086865791675, 0.00031567483524075346, false},
    };
    for (const auto& c : cases) {
        const sites::Correlation r = sites::spearman(c.x, c.y);
        EXPECT_EQ(r.n, static_cast<int>(c.x.size())) << c.name;
        EXPECT_NEAR(r.rho, c.rho, 1e-12) << c.name;
        EXPECT_NEAR(r.p, c.p, 1e-6 * std::max(c.p, 1e-3)) << c.name;
        EXPECT_EQ(r.exact, c.exact) << c.name;
    }
}

TEST(Spearman, LeavesOutWhatIsNoNumberAndNeedsThreePairs) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    const sites::Correlation left_out = sites::spearman(std::vector<double>{1, 2, nan, 3, 4, inf},
                                                        std::vector<double>{2, 4, 5, 6, 8, 1});
    EXPECT_EQ(left_out.n, 4);
    EXPECT_DOUBLE_EQ(left_out.rho, 1);
    EXPECT_NEAR(left_out.p, 2.0 / 24, 1e-15);
    EXPECT_TRUE(std::isnan(sites::spearman(std::vector<double>{1, 2}, std::vector<double>{1, 2}).p));
    EXPECT_TRUE(std::isnan(sites::spearman(std::vector<double>{1, 2, 3}, std::vector<double>{5, 5, 5}).rho));
}

// The plain ranking: an index sort that keeps equal values in their order,
// each run of equal values given its mean rank.
bool plain_ranks(const std::vector<double>& v, std::vector<double>& ranks) {
    const std::size_t n = v.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return v[a] < v[b]; });
    ranks.assign(n, 0);
    bool ties = false;
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first + 1;
        while (end < n && v[order[end]] == v[order[first]]) ++end;
        if (end - first > 1) ties = true;
        for (std::size_t t = first; t < end; ++t) ranks[order[t]] = static_cast<double>(first + 1 + end) / 2;
        first = end;
    }
    return ties;
}

TEST(Spearman, RanksAsThePlainIndexSortOnLargeSamples) {
    // Samples with many ties (few distinct values, signed zeros) and without,
    // ranked through one reused work space, shrinking and growing.
    std::mt19937_64 random(20261215);
    sites::RankWork work;
    std::vector<double> ranks, expected;
    for (int sample = 0; sample < 400; ++sample) {
        const std::size_t n = 1 + random() % 3000;
        const int distinct = sample % 4 == 0 ? 0 : 1 << (random() % 14);
        std::vector<double> v(n);
        for (double& x : v) {
            x = distinct == 0 ? std::normal_distribution<double>(0, 1)(random)
                              : static_cast<double>(static_cast<int>(random() % static_cast<unsigned>(distinct)) - distinct / 2);
            if (x == 0 && random() % 2 == 0) x = -0.0;
        }
        const bool ties = sites::mean_ranks(v, ranks, work);
        ASSERT_EQ(ties, plain_ranks(v, expected)) << sample;
        ASSERT_EQ(ranks, expected) << sample;
    }
}

TEST(Spearman, TheSpreadsCorrelationsAreThoseOfEachPairOfColumns) {
    // The means ranked once for the four correlations where every pair is
    // whole; sites with a mean or a spread that is no number (or a mean of
    // 0, no relative spread) leave pairs out and take the general way.
    const double nan = std::nan("");
    std::mt19937_64 random(11);
    sites::RankWork work;
    for (int sample = 0; sample < 300; ++sample) {
        std::vector<sites::Spread> spreads(random() % 400);
        const int gaps = sample % 3;
        for (sites::Spread& s : spreads) {
            s.mean = std::floor(std::normal_distribution<double>(50, sample % 2 == 0 ? 3 : 30)(random));
            s.sample = std::fabs(std::normal_distribution<double>(0, 1 + s.mean / 20)(random));
            s.analytical = std::floor(std::fabs(std::normal_distribution<double>(0, 4)(random)));
            if (gaps > 0 && random() % 40 == 0) s.mean = gaps == 1 ? nan : 0;
            if (gaps > 1 && random() % 40 == 0) s.sample = nan;
        }
        const sites::Dependence d = sites::dependence(spreads, work);
        for (int level = 0; level < 2; ++level) {
            std::vector<double> mean, spread, rel;
            for (const sites::Spread& s : spreads) {
                mean.push_back(s.mean);
                spread.push_back(level == 0 ? s.sample : s.analytical);
                rel.push_back(sites::relative(spread.back(), s.mean));
            }
            for (const auto& [got, y] : {std::pair{d.absolute[level], spread}, std::pair{d.relative[level], rel}}) {
                const sites::Correlation want = sites::spearman(mean, y);
                ASSERT_EQ(got.n, want.n) << sample << " " << level;
                ASSERT_TRUE(got.rho == want.rho || (std::isnan(got.rho) && std::isnan(want.rho))) << sample;
                ASSERT_TRUE(got.p == want.p || (std::isnan(got.p) && std::isnan(want.p))) << sample;
                ASSERT_EQ(got.exact, want.exact) << sample;
            }
        }
    }
}

TEST(Spearman, AReusedWorkSpaceGivesTheSameCorrelations) {
    std::mt19937_64 random(7);
    sites::RankWork work;
    for (int sample = 0; sample < 200; ++sample) {
        const std::size_t n = 3 + random() % 1600;
        std::vector<double> x(n), y(n);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = std::floor(std::normal_distribution<double>(0, 20)(random));
            y[i] = x[i] * 0.3 + std::normal_distribution<double>(0, 5)(random);
            if (random() % 50 == 0) y[i] = std::nan("");
        }
        const sites::Correlation fresh = sites::spearman(x, y), reused = sites::spearman(x, y, work);
        EXPECT_EQ(fresh.n, reused.n);
        EXPECT_EQ(fresh.rho, reused.rho);
        EXPECT_EQ(fresh.p, reused.p);
        EXPECT_EQ(fresh.exact, reused.exact);
    }
}

}  // namespace
