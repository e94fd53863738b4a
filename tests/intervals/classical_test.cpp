// The classical intervals, k_nu and the figures they become: the worked
// example, the cases without an interval, the quantiles at their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "intervals/intervals.hpp"

namespace {

using namespace intervals;

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Agreement to 6 significant digits.
void expect_6_digits(double got, double want, const char* what) {
    // The tolerance is 5e-6 of the expected value, so 1.774983 may be off by about 8.9e-6. The
    // 1e-30 term keeps the bound positive when the expected value is 0; even then, the result must
    // be 0 to within 1e-30.
    EXPECT_NEAR(got, want, 5e-6 * std::fabs(want) + 1e-30) << what;
}

TEST(Classical, WorkedExampleOfEightSites) {
    const Classical c = classical(mean_squares({8, 2, 2}, 12.5f, 3.2f), 95);
    ASSERT_TRUE(c.variance.analytical.exists);
    expect_6_digits(c.variance.analytical.lower, 1.774983, "analytical lower");
    expect_6_digits(c.variance.analytical.upper, 7.412057, "analytical upper");
    ASSERT_TRUE(c.variance.sampling.exists);
    expect_6_digits(c.variance.sampling.lower, 0.694028, "sampling lower");
    expect_6_digits(c.variance.sampling.upper, 21.2830, "sampling upper");
    ASSERT_TRUE(c.variance.measurement.exists);
    expect_6_digits(c.variance.measurement.lower, 4.377627, "measurement lower");
    expect_6_digits(c.variance.measurement.upper, 24.670974, "measurement upper");
    expect_6_digits(c.nu_eff, 12.21987, "nu_eff");
    expect_6_digits(c.k_nu, 2.174473, "k_nu");
}

TEST(Classical, StaggeredDesignOfEightSites) {
    // Sampling variance 3/4 (MS_S - MS_A), measurement 3/4 MS_S + 1/4 MS_A,
    // n degrees of freedom each.
    const Classical c = classical(mean_squares({8, 2, 2, true}, 12.5f, 3.2f), 95);
    expect_6_digits(c.variance.analytical.lower, 1.459975, "analytical lower");
    expect_6_digits(c.variance.analytical.upper, 11.74457, "analytical upper");
    ASSERT_TRUE(c.variance.sampling.exists);
    // The point sampling variance here is 3/4*(12.5 - 3.2) = 6.975, yet the interval around it
    // still reaches below zero and is clipped.
    EXPECT_EQ(c.variance.sampling.lower, 0.0f) << "a lower bound below 0 is 0";
    expect_6_digits(c.variance.sampling.upper, 31.92485, "sampling upper");
    // The point measurement variance, 3/4*12.5 + 1/4*3.2 = 10.175, lies between these bounds.
    expect_6_digits(c.variance.measurement.lower, 5.058744, "measurement lower");
    expect_6_digits(c.variance.measurement.upper, 35.2989, "measurement upper");
    expect_6_digits(c.nu_eff, 9.355463, "nu_eff");
    expect_6_digits(c.k_nu, 2.249123, "k_nu");
}

TEST(Classical, LargerBalancedDesigns) {
    // Analytical: nu_A = nJ(K - 1); sampling MS_S/K - MS_A/K, nu_S = n(J - 1);
    // measurement MS_S/K + (1 - 1/K) MS_A.
    const struct {
        analysis::Design design;
        float ms_s, ms_a;
        double analytical[2], sampling[2], measurement[2], nu_eff, k_nu;
    } cases[] = {
        // Three sites of three samples of two analyses (the classical
        // analysis's worked example): MS_S = 5, MS_A = 7/9.
        {{3, 3, 2}, 5, 7.0f / 9, {0.367980, 2.592219}, {0.443893, 11.710178}, {1.412707, 12.554298},
         7.884659, 2.311889},
        {{8, 2, 3}, 12.5f, 3.2f, {2.069505, 5.598454}, {0.685706, 14.195452}, {3.912279, 17.540055},
         17.16427, 2.108278},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.design.nbatch << " x " << k.design.nreps);
        const Classical c = classical(mean_squares(k.design, k.ms_s, k.ms_a), 95);
        // Each expected array decays to a pointer in the pair, so want[0] is the lower bound and
        // want[1] the upper.
        for (const auto& [b, want] : {std::pair{c.variance.analytical, k.analytical},
                                      std::pair{c.variance.sampling, k.sampling},
                                      std::pair{c.variance.measurement, k.measurement}}) {
            ASSERT_TRUE(b.exists);
            expect_6_digits(b.lower, want[0], "lower");
            expect_6_digits(b.upper, want[1], "upper");
        }
        expect_6_digits(c.nu_eff, k.nu_eff, "nu_eff");
        expect_6_digits(c.k_nu, k.k_nu, "k_nu");
    }
}

// The table checks which of the three intervals exist. Each bound that is missing must be NaN, and
// each existing one must satisfy 0 <= lower <= upper.
TEST(Classical, NoIntervalWhereNoneCanBeFormed) {
    struct Case {
        const char* what;
        float ms_s, ms_a;
        int sites;
        float p;
        bool sampling, analytical, measurement;
    };
    const Case cases[] = {
        {"p of 0", 12.5f, 3.2f, 8, 0, false, false, false},
        {"p of 100", 12.5f, 3.2f, 8, 100, false, false, false},
        {"p above 100", 12.5f, 3.2f, 8, 150, false, false, false},
        {"p negative", 12.5f, 3.2f, 8, -95, false, false, false},
        {"p NaN", 12.5f, 3.2f, 8, nan_value, false, false, false},
        {"one site", 12.5f, 3.2f, 1, 95, false, false, false},
        {"no sites", nan_value, nan_value, 0, 95, false, false, false},
        {"a mean square NaN", nan_value, 3.2f, 8, 95, false, false, false},
        {"a mean square infinite", 12.5f, infinity, 8, 95, false, false, false},
        {"every value equal", 0, 0, 8, 95, false, false, false},
        {"no analytical variation", 4, 0, 8, 95, true, false, true},
        {"sampling variance exactly 0", 3.2f, 3.2f, 8, 95, false, true, true},
        {"two sites", 12.5f, 3.2f, 2, 95, true, true, true},
        {"p just inside", 12.5f, 3.2f, 8, 99.99f, true, true, true},
    };
    for (const Case& k : cases) {
        const Classical c = classical(mean_squares({k.sites, 2, 2}, k.ms_s, k.ms_a), k.p);
        EXPECT_EQ(c.variance.sampling.exists, k.sampling) << k.what;
        EXPECT_EQ(c.variance.analytical.exists, k.analytical) << k.what;
        EXPECT_EQ(c.variance.measurement.exists, k.measurement) << k.what;
        // k_nu is NaN in exactly the cases where the measurement interval is missing.
        EXPECT_EQ(std::isnan(c.k_nu), !k.measurement) << k.what;
        for (const Bounds* b : {&c.variance.sampling, &c.variance.analytical, &c.variance.measurement}) {
            if (!b->exists) {
                EXPECT_TRUE(std::isnan(b->lower) && std::isnan(b->upper)) << k.what;
            } else {
                EXPECT_GE(b->lower, 0) << k.what;
                EXPECT_LE(b->lower, b->upper) << k.what;
            }
        }
    }
}

TEST(Classical, IntervalsHoldTheirVarianceAndClipAtZero) {
    // The sampling variance below 0: the point value shows 0, the interval
    // is that of the negative difference, its lower bound clipped to 0.
    const Classical c = classical(mean_squares({8, 2, 2}, 2.0f, 3.2f), 95);
    ASSERT_TRUE(c.variance.sampling.exists);
    EXPECT_EQ(c.variance.sampling.lower, 0.0f);
    EXPECT_GT(c.variance.sampling.upper, 0.0f);
    // Many sites: the intervals close in on the variances.
    const Classical wide = classical(mean_squares({2000, 2, 2}, 12.5f, 3.2f), 95);
    for (const auto& [b, theta] : {std::pair{wide.variance.sampling, 4.65},
                                   std::pair{wide.variance.analytical, 3.2},
                                   std::pair{wide.variance.measurement, 7.85}}) {
        EXPECT_LT(b.lower, theta);
        EXPECT_GT(b.upper, theta);
        EXPECT_LT(b.upper - b.lower, 0.2 * theta);
    }
    // As the degrees of freedom grow, k_nu approaches 1.96, the 0.975 normal quantile.
    EXPECT_NEAR(wide.k_nu, 1.96, 0.002);
}

TEST(Quantiles, ReportInsteadOfThrowing) {
    EXPECT_NEAR(chi_squared_quantile(0.975, 16), 28.845350, 1e-6);
    EXPECT_NEAR(f_quantile(0.975, 8, 16), 3.124822, 1e-6);
    EXPECT_NEAR(t_quantile(0.975, 8), 2.306004, 1e-6);
    // A degree of freedom of 0, a negative or NaN degree, and p outside the open interval (0, 1)
    // all give NaN rather than an exception.
    EXPECT_TRUE(std::isnan(chi_squared_quantile(0.5, 0)));
    EXPECT_TRUE(std::isnan(chi_squared_quantile(1.5, 3)));
    EXPECT_TRUE(std::isnan(f_quantile(0.5, -1, 3)));
    EXPECT_TRUE(std::isnan(t_quantile(0.975, std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(t_quantile(0, 5)));
}

TEST(Relative, BoundsBecomeFiguresByTheReportsFormulas) {
    analysis::ClassicalFigures c{};
    c.sb = 2.645751f;
    c.se = 1.414214f;
    c.ybar = 18;
    analysis::RobustFigures r{};
    r.sb = 2.998608f;
    r.se = 1.602823f;
    r.am = 18;
    const Levels v{{true, 9, 9}, {true, 7, 7}, {true, 2, 2}};
    const Levels cl = classical_relative(v, 2, c.ybar);
    // A variance equal to the point value's gives the row's figure.
    EXPECT_FLOAT_EQ(cl.measurement.upper, 33.333332f);
    EXPECT_FLOAT_EQ(cl.sampling.lower, 29.397236f);
    EXPECT_FLOAT_EQ(cl.analytical.upper, 15.713484f);
    const Levels rb = robust_relative(v, 2, r.am);
    EXPECT_FLOAT_EQ(rb.measurement.lower, 33.333332f);
    // An empty Levels has no existing level, so no relative interval is formed.
    EXPECT_FALSE(classical_relative(Levels{}, 2, 18).sampling.exists);
    // At k_nu = cf the figures of measurement are the reports'.
    EXPECT_FLOAT_EQ(classical_measurement_at(2, c), 33.333336f);
    // The robust measurement figure is sqrt(2.998608^2 + 1.602823^2) = 3.4001, and 200*3.4001/18 =
    // 37.779.
    EXPECT_FLOAT_EQ(robust_measurement_at(2, r), 37.778908f);
    // A zero mean: the bounds exist and are not numbers or infinite.
    const Levels zero = classical_relative(v, 2, 0);
    EXPECT_TRUE(zero.sampling.exists);
    // Dividing by the zero mean makes the bound infinite, yet the level is still marked as
    // existing.
    EXPECT_TRUE(std::isinf(zero.sampling.lower));
}

}  // namespace
