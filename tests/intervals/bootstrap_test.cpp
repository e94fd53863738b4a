// The bootstrap: its sequence of draws, which resamples bound the interval,
// the same bits on any number of threads, and each resample analysed as a
// variable's run analyses its data.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/generated_sites.hpp"
#include "analysis/logarithm.hpp"
#include "intervals/intervals.hpp"

namespace {

using namespace intervals;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

struct Variable {
    analysis::Table data{};
    analysis::Design design{0, 2, 2};
};

std::unique_ptr<Variable> variable(const std::vector<generated::Site>& sites) {
    auto v = std::make_unique<Variable>();
    v->design.nlabs = static_cast<int>(sites.size());
    for (int i = 0; i < v->design.nlabs; ++i)
        for (int q = 0; q < 4; ++q) v->data[i][q / 2][q % 2] = sites[static_cast<std::size_t>(i)][q];
    return v;
}

TEST(Splitmix, TheSequenceFromZeroAndItsJumps) {
    // The first outputs of splitmix64 from state 0.
    std::uint64_t state = 0;
    const std::uint64_t first[] = {0xE220A8397B1DCDAFu, 0x6E789E6AA1B965F4u, 0x06C45D188009454Fu};
    for (const std::uint64_t want : first) {
        state += splitmix::increment;
        EXPECT_EQ(splitmix::mix(state), want);
    }
    // The state after m draws is m increments, the sum wrapping as it does.
    std::uint64_t walked = 0;
    for (int m = 0; m < 100000; ++m) walked += splitmix::increment;
    EXPECT_EQ(splitmix::state_before(100000), walked);
}

TEST(Splitmix, TheRemainderByMultiplicationIsTheRemainder) {
    // Every divisor a variable can have, and the largest ones, against
    // dividends at the ends of the range, next to multiples of the divisor
    // and from the sequence itself.
    std::vector<std::uint64_t> divisors;
    for (std::uint64_t n = 1; n <= static_cast<std::uint64_t>(analysis::mlabs); ++n) divisors.push_back(n);
    for (const std::uint64_t n : {std::uint64_t{1} << 32, (std::uint64_t{1} << 63) - 1, std::uint64_t{1} << 63,
                                  ~std::uint64_t{0} - 1, ~std::uint64_t{0}})
        divisors.push_back(n);
    for (const std::uint64_t n : divisors) {
        const splitmix::Remainder remainder(n);
        std::vector<std::uint64_t> xs = {0, 1, n - 1, n, n + 1, ~std::uint64_t{0}, ~std::uint64_t{0} - 1};
        const std::uint64_t top = ~std::uint64_t{0} / n * n;  // the largest multiple of n
        for (const std::uint64_t x : {top - 1, top, top + (n > 1 ? 1 : 0)}) xs.push_back(x);
        std::uint64_t state = n * splitmix::increment;
        for (int m = 0; m < 200; ++m) xs.push_back(splitmix::mix(state += splitmix::increment));
        for (const std::uint64_t x : xs) ASSERT_EQ(remainder.of(x), x % n) << x << " % " << n;
    }
}

TEST(Bootstrap, OrderOfTheBounds) {
    struct Case {
        int resamples;
        float p;
        int k;
    };
    const Case cases[] = {
        {1000, 95, 25},   {1000, 90, 50},   {1000, 99, 5},     {1000, 99.99f, 1}, {1000, 99.995f, 1},
        {999, 95, 25},    {1000, 2.5f, 488}, {1001, 0.001f, 501}, {1, 95, 1},     {20, 95, 1},
        {1000, 95.005f, 25},  // 95.00499725... shows as 95.00
        {1000, 94.995f, 25},  // 94.99500275... shows as 95.00
        {1000, 97.5f, 13},
        {1000, 0, 0},     {1000, 100, 0},   {1000, -5, 0},     {0, 95, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order_of_bounds(c.resamples, c.p), c.k) << c.resamples << " at " << c.p;
}

TEST(Bootstrap, TheSameBitsOnAnyNumberOfThreads) {
    const auto v = variable(generated::log_normal_sites(60));
    Bootstrap one(300, 1), two(300, 2), many(300, max_threads);
    const Levels a = one.robust(v->data, v->design, 95);
    const Levels b = two.robust(v->data, v->design, 95);
    const Levels c = many.robust(v->data, v->design, 95);
    for (const Bootstrap* other : {&two, &many}) {
        for (int r = 0; r < 300; ++r) {
            ASSERT_EQ(bits(one.measurement()[r]), bits(other->measurement()[r])) << r;
            ASSERT_EQ(bits(one.sampling()[r]), bits(other->sampling()[r])) << r;
            ASSERT_EQ(bits(one.analytical()[r]), bits(other->analytical()[r])) << r;
        }
    }
    for (const Levels* other : {&b, &c}) {
        EXPECT_EQ(bits(a.measurement.lower), bits(other->measurement.lower));
        EXPECT_EQ(bits(a.measurement.upper), bits(other->measurement.upper));
        EXPECT_EQ(bits(a.sampling.upper), bits(other->sampling.upper));
        EXPECT_EQ(bits(a.analytical.lower), bits(other->analytical.lower));
    }
    // The bounds are the 8th smallest and the 8th largest (k = ceil(300 x
    // 500 / 20000) = 8), and the interval holds the variable's own figure.
    std::vector<float> sorted = one.measurement();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(bits(a.measurement.lower), bits(sorted[7]));
    EXPECT_EQ(bits(a.measurement.upper), bits(sorted[292]));
    // A second variable on the same work space starts its sequence afresh.
    const Levels again = one.robust(v->data, v->design, 95);
    EXPECT_EQ(bits(again.sampling.lower), bits(a.sampling.lower));
}

TEST(Bootstrap, EachResampleIsAVariableOfTheDrawnSites) {
    // In every design a resample draws whole sites: all the values of each.
    for (const auto& [samples, analyses] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{2, 5}}) {
        SCOPED_TRACE(testing::Message() << samples << " x " << analyses);
        auto v = std::make_unique<Variable>();
        v->design = {23, samples, analyses};
        generated::Numbers numbers(7u);
        for (int i = 0; i < 23; ++i)
            for (int j = 0; j < samples; ++j)
                for (int k = 0; k < analyses; ++k) v->data[i][j][k] = 100 + 10 * numbers.unit() + j + k;
        Bootstrap bootstrap(40, 2);
        bootstrap.robust(v->data, v->design, 95);
        // Resample 37 drawn by hand: draws 37 x 23 to 38 x 23 - 1, each
        // site's values; then the whole classical analysis and the robust one.
        auto resample = std::make_unique<Variable>();
        resample->design = v->design;
        std::uint64_t state = 0;
        for (int m = 0; m < 37 * 23; ++m) state += splitmix::increment;
        for (int i = 0; i < 23; ++i) {
            state += splitmix::increment;
            const int site = static_cast<int>(splitmix::mix(state) % 23);
            for (int j = 0; j < samples; ++j)
                for (int k = 0; k < analyses; ++k) resample->data[i][j][k] = v->data[site][j][k];
        }
        auto work = std::make_unique<analysis::Work>();
        const auto logs = std::make_unique<Variable>();
        analysis::anova(resample->data, logs->data, resample->design, 2, *work);
        const analysis::RobustFigures r = analysis::ranova(resample->data, resample->design, 2, *work);
        EXPECT_EQ(bits(bootstrap.measurement()[37]), bits(r.sm));
        EXPECT_EQ(bits(bootstrap.sampling()[37]), bits(r.var_b));
        EXPECT_EQ(bits(bootstrap.analytical()[37]), bits(r.var_e));
    }
}

TEST(Bootstrap, EveryResampleOfTheValuesAndOfTheirLogarithmsAsARunAnalysesIt) {
    // Each resample's variances within sites, raw and of the logarithms (the
    // same draws), are those of the whole classical and robust analysis of
    // the drawn sites' values: in the balanced designs and the staggered
    // one, and where most values repeat, so that a level's median of
    // absolute residuals is zero and it starts from a mean square instead.
    struct Case {
        const char* name;
        analysis::Design design;
        float repeat;  // share of the sites whose values are all equal
    };
    const Case cases[] = {
        {"duplicate", {31, 2, 2}, 0},         {"3 samples", {27, 3, 2}, 0},
        {"5 analyses", {19, 2, 5}, 0},        {"staggered", {29, 2, 2, true}, 0},
        {"repeated duplicate", {33, 2, 2}, 0.8f}, {"repeated 3 x 3", {21, 3, 3}, 0.8f},
        {"repeated staggered", {25, 2, 2, true}, 0.9f},
    };
    constexpr int resamples = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const analysis::Design d = c.design;
        auto v = std::make_unique<Variable>();
        auto logs = std::make_unique<Variable>();
        v->design = d;
        generated::Numbers numbers(11u);
        for (int i = 0; i < d.nlabs; ++i) {
            const float site = 50 + 20 * numbers.unit();
            const bool equal = numbers.unit() < 2 * c.repeat - 1;
            for (int j = 0; j < d.nbatch; ++j) {
                const float sample = site + 4 * numbers.unit();
                for (int k = 0; k < d.nreps; ++k) {
                    v->data[i][j][k] = equal ? site : sample + numbers.unit();
                    logs->data[i][j][k] = analysis::ln(v->data[i][j][k]);
                }
            }
        }
        Bootstrap bootstrap(resamples, 2);
        Levels ln_variance;
        bootstrap.robust(v->data, d, 95, nullptr, &logs->data, &ln_variance);
        EXPECT_TRUE(ln_variance.measurement.exists);
        auto resample = std::make_unique<Variable>();
        auto resample_logs = std::make_unique<Variable>();
        auto work = std::make_unique<analysis::Work>();
        std::uint64_t state = 0;
        for (int b = 0; b < resamples; ++b) {
            for (int i = 0; i < d.nlabs; ++i) {
                state += splitmix::increment;
                const int site = static_cast<int>(splitmix::mix(state) % static_cast<std::uint64_t>(d.nlabs));
                for (int j = 0; j < d.nbatch; ++j)
                    for (int k = 0; k < d.nreps; ++k) {
                        resample->data[i][j][k] = v->data[site][j][k];
                        resample_logs->data[i][j][k] = logs->data[site][j][k];
                    }
            }
            analysis::anova(resample->data, resample_logs->data, d, 2, *work);
            const analysis::RobustFigures r = analysis::ranova(resample->data, d, 2, *work);
            analysis::anova_raw(resample_logs->data, d, *work);
            const analysis::RobustFigures ln = analysis::ranova(resample_logs->data, d, 2, *work);
            const auto at = static_cast<std::size_t>(b);
            ASSERT_EQ(bits(bootstrap.measurement()[at]), bits(r.sm)) << b;
            ASSERT_EQ(bits(bootstrap.sampling()[at]), bits(r.var_b)) << b;
            ASSERT_EQ(bits(bootstrap.analytical()[at]), bits(r.var_e)) << b;
            ASSERT_EQ(bits(bootstrap.ln_measurement()[at]), bits(ln.sm)) << b;
            ASSERT_EQ(bits(bootstrap.ln_sampling()[at]), bits(ln.var_b)) << b;
            ASSERT_EQ(bits(bootstrap.ln_analytical()[at]), bits(ln.var_e)) << b;
        }
    }
}

TEST(Bootstrap, NoIntervalWithoutEnoughSitesOrResamples) {
    const auto three = variable(generated::many_sites(3));
    const auto four = variable(generated::many_sites(4));
    Bootstrap bootstrap(50, 2), none(0, 2);
    EXPECT_FALSE(bootstrap.robust(three->data, three->design, 95).measurement.exists);
    const Levels at_four = bootstrap.robust(four->data, four->design, 95);
    EXPECT_TRUE(at_four.measurement.exists && at_four.sampling.exists && at_four.analytical.exists);
    EXPECT_FALSE(none.robust(four->data, four->design, 95).measurement.exists);
    EXPECT_FALSE(bootstrap.robust(four->data, four->design, 100).sampling.exists);
}

}  // namespace
