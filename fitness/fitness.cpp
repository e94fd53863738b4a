/*
 * Computes the fitness verdict, the survey check and the least-cost plan of a variable. Each
 * figure is computed in long double from its operands and rounded once to float by `narrow` when
 * stored. `target_of` picks the target that `verdict` and `plan` receive. `plan` uses `split_of`
 * twice: once for today's total variance and once for the target's variance.
 */
#include "fitness/fitness.hpp"

#include <cmath>
#include <limits>

namespace fitness {

namespace {

using wide = long double;
// This is the single rounding step of every stored figure.
float narrow(wide v) { return static_cast<float>(v); }

// The least-cost split of the variance u2 between the levels, sa and sb
// being sqrt(A) and sqrt(B); the effort factors against today's variances.
Split split_of(float u2, wide sa, wide sb, float sampling_variance, float analytical_variance) {
    Split s;
    // For example, u2 = 10, sa = 1 and sb = 3 give a sampling variance of 2.5, an analytical
    // variance of 7.5 and a cost of 16 / 10 = 1.6. A current sampling variance of 5 then gives a
    // sampling effort of 2.
    s.sampling_variance = narrow((wide(u2) * sa) / (sa + sb));
    s.analytical_variance = narrow((wide(u2) * sb) / (sa + sb));
    s.cost = narrow(((sa + sb) * (sa + sb)) / wide(u2));
    s.sampling_effort = narrow(wide(sampling_variance) / wide(s.sampling_variance));
    s.analytical_effort = narrow(wide(analytical_variance) / wide(s.analytical_variance));
    return s;
}

}  // namespace

double Settings::target_of(std::u32string_view name) const {
    double target = std::numeric_limits<double>::quiet_NaN();
    for (const Target& t : targets) {
        // An exact name match wins at once. Among unnamed entries, the last one seen is kept as
        // the default.
        if (t.name == name) return t.percent;
        if (t.name.empty()) target = t.percent;
    }
    return target;
}

Verdict verdict(float eu, const intervals::Bounds& interval, float mean, double target) {
    // A NaN mean fails `!(mean > 0)` and so also gives `none`.
    if (std::isnan(target) || !(mean > 0) || !std::isfinite(eu)) return Verdict::none;
    const bool below = static_cast<double>(eu) <= target;
    // A missing interval, or one with a non-finite bound, falls back to the point estimate alone.
    if (!interval.exists || !std::isfinite(interval.lower) || !std::isfinite(interval.upper))
        return below ? Verdict::below_without_interval : Verdict::above_without_interval;
    // An upper bound equal to the target still counts as fit. A lower bound equal to the target
    // does not make it not fit.
    if (static_cast<double>(interval.upper) <= target) return Verdict::fit;
    if (static_cast<double>(interval.lower) > target) return Verdict::not_fit;
    return below ? Verdict::undecided_below : Verdict::undecided_above;
}

Survey survey(float measurement_share) {
    if (std::isnan(measurement_share)) return Survey::none;
    return measurement_share <= survey_share_limit ? Survey::suitable : Survey::unsuitable;
}

Plan plan(float sampling_variance, float analytical_variance, const Costs& costs, float mean, float cf,
          double target) {
    Plan p;
    // Without both costs, `no_split` stays `no_costs` and `today` stays 0.
    if (!costs.given()) return p;
    p.today = narrow(wide(costs.sampling) + wide(costs.analysis));
    // The checks run in order, so a plan with both variances zero reports `zero_sampling`.
    if (!std::isfinite(sampling_variance) || !std::isfinite(analytical_variance) || sampling_variance < 0 ||
        analytical_variance < 0) {
        p.no_split = NoSplit::not_a_number;
        return p;
    }
    if (sampling_variance == 0) {
        p.no_split = NoSplit::zero_sampling;
        return p;
    }
    if (analytical_variance == 0) {
        p.no_split = NoSplit::zero_analytical;
        return p;
    }
    p.no_split = NoSplit::none;
    const wide sa = std::sqrt(wide(costs.sampling) * wide(sampling_variance));
    const wide sb = std::sqrt(wide(costs.analysis) * wide(analytical_variance));
    const float u2 = narrow(wide(sampling_variance) + wide(analytical_variance));
    p.same = split_of(u2, sa, sb, sampling_variance, analytical_variance);
    // For example, today = 2 and a least cost of 1.6 give a saving of 20 percent.
    p.saving = narrow(((wide(p.today) - wide(p.same.cost)) / wide(p.today)) * 100);
    if (std::isnan(target) || !(mean > 0) || !std::isfinite(mean)) return p;
    // For example, a target of 10, a mean of 50 and cf 2 give ut = 2.5 and a target variance of
    // 6.25.
    const wide ut = (wide(target) * wide(mean)) / (100 * wide(cf));
    p.target_variance = narrow(ut * ut);
    // An underflow to zero or an overflow leaves the plan without a target split.
    if (!(p.target_variance > 0) || !std::isfinite(p.target_variance)) return p;
    p.at_target = true;
    p.target = split_of(p.target_variance, sa, sb, sampling_variance, analytical_variance);
    p.change = narrow(((wide(p.target.cost) - wide(p.today)) / wide(p.today)) * 100);
    return p;
}

}  // namespace fitness
