/*
 * Turns a variable's logarithms into uncertainty factors and their confidence intervals. factors
 * takes the classical factors from the given figures, runs anova_raw into work, builds classical
 * intervals from the resulting mean squares, then runs ranova for the robust factors and the
 * geometric mean. Robust intervals come later, through add_robust_intervals, from the bootstrap's
 * intervals of the logarithms' variances.
 */
#include "intervals/factors.hpp"

#include <cmath>

namespace intervals {

float factor_of_variance(float cf, float variance) {
    // The root is taken in long double and rounded to a float before the factor is formed.
    return analysis::uncertainty_factor(cf, static_cast<float>(std::sqrt(static_cast<long double>(variance))));
}

namespace {

Bounds factor_bounds(const Bounds& variance, float cf) {
    // A missing variance interval gives a missing factor interval, with NaN bounds.
    if (!variance.exists) return {};
    return {true, factor_of_variance(cf, variance.lower), factor_of_variance(cf, variance.upper)};
}

}  // namespace

Factors factors(const analysis::Table& dataln, analysis::Design d, float cf, float p,
                const analysis::ClassicalFigures& c, analysis::Work& work) {
    Factors f;
    f.exists = true;
    f.classical[0] = c.fac_m;
    f.classical[1] = c.fac_b;
    f.classical[2] = c.fac_e;
    // This fills work.msb and work.mse, which mean_squares reads next, so it must come first.
    analysis::anova_raw(dataln, d, work);
    const Classical ci = classical(mean_squares(d, work.msb, work.mse), p);
    f.classical_interval[0] = factor_bounds(ci.variance.measurement, cf);
    f.classical_interval[1] = factor_bounds(ci.variance.sampling, cf);
    f.classical_interval[2] = factor_bounds(ci.variance.analytical, cf);
    const analysis::RobustFigures r = analysis::ranova(dataln, d, cf, work);
    f.robust[0] = analysis::uncertainty_factor(cf, r.smo);
    f.robust[1] = analysis::uncertainty_factor(cf, r.sb);
    f.robust[2] = analysis::uncertainty_factor(cf, r.se);
    f.geometric_mean = static_cast<float>(std::exp(static_cast<long double>(r.am)));
    return f;
}

void add_robust_intervals(Factors& f, const Levels& v, float cf) {
    f.robust_interval[0] = factor_bounds(v.measurement, cf);
    f.robust_interval[1] = factor_bounds(v.sampling, cf);
    f.robust_interval[2] = factor_bounds(v.analytical, cf);
}

}  // namespace intervals
