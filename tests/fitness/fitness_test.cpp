// Verdicts against a target, the survey criterion, and the cheapest split of
// the cost between sampling and analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fitness/fitness.hpp"

namespace {

using fitness::Costs;
using fitness::NoSplit;
using fitness::Plan;
using fitness::Verdict;

constexpr double no_target = std::numeric_limits<double>::quiet_NaN();

void expect_6_digits(float actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * 5e-6) << what;
}

// s_s = 3, s_a = 4, C_s = 100, C_a = 25: A = 900, B = 400, today 125; at the
// same u^2 = 25 the split 15 + 10 costs 100; at the target 16 % with am = 50
// and k = 2, u_t^2 = 16, split 9.6 + 6.4 at 156.25.
TEST(Plan, TheWorkedExample) {
    const Plan p = fitness::plan(9, 16, Costs{100, 25}, 50, 2, 16);
    ASSERT_EQ(p.no_split, NoSplit::none);
    expect_6_digits(p.today, 125, "today");
    expect_6_digits(p.same.sampling_variance, 15, "s_s'^2");
    expect_6_digits(p.same.analytical_variance, 10, "s_a'^2");
    expect_6_digits(p.same.cost, 100, "cost");
    expect_6_digits(p.saving, 20, "saving");
    expect_6_digits(p.same.sampling_effort, 0.6, "m_s");
    expect_6_digits(p.same.analytical_effort, 1.6, "m_a");
    ASSERT_TRUE(p.at_target);
    expect_6_digits(p.target_variance, 16, "u_t^2");
    expect_6_digits(p.target.sampling_variance, 9.6, "target s_s'^2");
    expect_6_digits(p.target.analytical_variance, 6.4, "target s_a'^2");
    expect_6_digits(p.target.cost, 156.25, "target cost");
    expect_6_digits(p.change, 25, "target change");
    expect_6_digits(p.target.sampling_effort, 0.9375, "target m_s");
    expect_6_digits(p.target.analytical_effort, 2.5, "target m_a");
}

// A / x + B / (u^2 - x) over a fine grid of the sampling part x, refined
// around the best point: no split of the same variance is cheaper than the
// plan's, and the best one found costs the same.
TEST(Plan, TheSplitIsTheLeastCostOne) {
    const struct {
        float vs, va, cs, ca;
    } cases[] = {{9, 16, 100, 25}, {0.04f, 2.5f, 7, 300}, {1e-6f, 3e-7f, 1, 1}, {120, 0.5f, 2.5f, 40}};
    for (const auto& c : cases) {
        const Plan p = fitness::plan(c.vs, c.va, Costs{c.cs, c.ca}, 1, 2, no_target);
        ASSERT_EQ(p.no_split, NoSplit::none);
        const double a = double(c.cs) * c.vs, b = double(c.ca) * c.va, u2 = double(c.vs) + double(c.va);
        const auto cost = [&](double x) { return a / x + b / (u2 - x); };
        double lo = 0, hi = u2, best = u2 / 2;
        for (int round = 0; round < 6; ++round) {
            const int steps = 1000;
            double best_cost = INFINITY;
            for (int i = 1; i < steps; ++i) {
                const double x = lo + (hi - lo) * i / steps;
                if (cost(x) < best_cost) best_cost = cost(x), best = x;
            }
            const double step = (hi - lo) / steps;
            lo = std::max(0.0, best - step), hi = std::min(u2, best + step);
        }
        EXPECT_NEAR(cost(best), p.same.cost, p.same.cost * 1e-6) << c.vs << " " << c.va;
        EXPECT_NEAR(best, p.same.sampling_variance, u2 * 1e-5) << c.vs << " " << c.va;
        // Today's split is never cheaper, and costs C_s + C_a in the model.
        EXPECT_LE(p.same.cost, cost(c.vs) * (1 + 1e-6));
        EXPECT_NEAR(cost(c.vs), p.today, p.today * 1e-6);
    }
}

TEST(Plan, NoSplitAndWhy) {
    EXPECT_EQ(fitness::plan(9, 16, Costs{}, 50, 2, 16).no_split, NoSplit::no_costs);
    EXPECT_EQ(fitness::plan(0, 16, Costs{1, 1}, 50, 2, 16).no_split, NoSplit::zero_sampling);
    EXPECT_EQ(fitness::plan(9, 0, Costs{1, 1}, 50, 2, 16).no_split, NoSplit::zero_analytical);
    EXPECT_EQ(fitness::plan(NAN, 16, Costs{1, 1}, 50, 2, 16).no_split, NoSplit::not_a_number);
    EXPECT_EQ(fitness::plan(9, INFINITY, Costs{1, 1}, 50, 2, 16).no_split, NoSplit::not_a_number);
    // The same variance but no target's: without a target, or a mean that is
    // not above 0.
    for (const auto& [mean, target] : {std::pair{50.0f, no_target}, std::pair{0.0f, 16.0}, std::pair{-3.0f, 16.0},
                                       std::pair{NAN, 16.0}}) {
        const Plan p = fitness::plan(9, 16, Costs{100, 25}, mean, 2, target);
        EXPECT_EQ(p.no_split, NoSplit::none);
        EXPECT_FALSE(p.at_target) << mean << " " << target;
    }
}

TEST(Verdict, TheCases) {
    const float target = 16;
    const float below = std::nextafter(target, 0.0f), above = std::nextafter(target, 100.0f);
    const intervals::Bounds none{};
    const struct {
        const char* what;
        float eu, lower, upper;
        bool interval;
        float mean;
        double target;
        Verdict verdict;
    } cases[] = {
        {"upper bound equal to the target", 12, 9, target, true, 50, 16, Verdict::fit},
        {"upper bound one float below", 12, 9, below, true, 50, 16, Verdict::fit},
        {"upper bound one float above", 12, 9, above, true, 50, 16, Verdict::undecided_below},
        {"lower bound equal to the target", 20, target, 25, true, 50, 16, Verdict::undecided_above},
        {"lower bound one float above", 20, above, 25, true, 50, 16, Verdict::not_fit},
        {"lower bound above", 30, 20, 45, true, 50, 16, Verdict::not_fit},
        {"point equal to the target, interval across it", target, 10, 25, true, 50, 16, Verdict::undecided_below},
        {"point above, interval across", 17, 10, 25, true, 50, 16, Verdict::undecided_above},
        // A target typed with more digits than a float holds: the float of
        // the bound against the double of the target.
        {"upper bound the float nearest 16.1", 12, 9, 16.1f, true, 50, 16.1, Verdict::undecided_below},
        {"no interval, point below", 12, 0, 0, false, 50, 16, Verdict::below_without_interval},
        {"no interval, point above", 17, 0, 0, false, 50, 16, Verdict::above_without_interval},
        {"an interval of NaN bounds", 12, NAN, NAN, true, 50, 16, Verdict::below_without_interval},
        {"robust mean 0", 12, 9, 14, true, 0, 16, Verdict::none},
        {"robust mean below 0", 12, 9, 14, true, -5, 16, Verdict::none},
        {"eu% infinite", INFINITY, 9, 14, true, 50, 16, Verdict::none},
        {"eu% NaN", NAN, 9, 14, true, 50, 16, Verdict::none},
        {"no target", 12, 9, 14, true, 50, no_target, Verdict::none},
        // Zero sampling variance leaves the verdict as it is (only the split
        // needs both levels).
        {"zero sampling variance: the analytical part alone", 4, 3, 5, true, 50, 16, Verdict::fit},
    };
    for (const auto& c : cases) {
        const intervals::Bounds b = c.interval ? intervals::Bounds{true, c.lower, c.upper} : none;
        EXPECT_EQ(fitness::verdict(c.eu, b, c.mean, c.target), c.verdict) << c.what;
    }
}

TEST(Survey, AtMostTwentyPercent) {
    EXPECT_EQ(fitness::survey(20), fitness::Survey::suitable);
    EXPECT_EQ(fitness::survey(std::nextafter(20.0f, 100.0f)), fitness::Survey::unsuitable);
    EXPECT_EQ(fitness::survey(0), fitness::Survey::suitable);
    EXPECT_EQ(fitness::survey(NAN), fitness::Survey::none);
}

}  // namespace
