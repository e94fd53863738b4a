// The uncertainty factor F_U: a value x of a skewed variable lies within
// x / F_U ... x x F_U. Classical, from the classical analysis of the
// logarithms (row 9), and robust, from the robust analysis run on the
// logarithms in the same design; each with its confidence interval,
// en^(cf x sqrt(bound)) of the interval of the logarithms' variance:
// classical from their mean squares, robust from the bootstrap that
// resamples the raw values' sites (the same draws).
#pragma once

#include "analysis/anova.hpp"
#include "intervals/intervals.hpp"

namespace intervals {

// Levels: 0 measurement, 1 sampling, 2 analysis.
struct Factors {
    bool exists = false;  // false: a value is zero or negative, and has no logarithm
    float classical[3] = {none, none, none};
    Bounds classical_interval[3];
    float robust[3] = {none, none, none};
    Bounds robust_interval[3];
    float geometric_mean = none;  // en^(robust mean of the logarithms)
};

// The factor of a bound on a variance of the logarithms: en^(cf x sqrt(v)),
// the root and the exponent each rounded to a float, as row 9 rounds them.
float factor_of_variance(float cf, float variance);

// The factors of a variable whose values are all positive, from its
// logarithms dataln: the classical ones of its classical figures (row 9),
// the classical intervals at confidence level p from the logarithms' mean
// squares, the robust figures from ranova on the logarithms (work is the
// logarithms' own work space), and the robust intervals from the
// bootstrap's variance intervals of the logarithms (`robust_variance`;
// none exist without a bootstrap).
Factors factors(const analysis::Table& dataln, analysis::Design design, float cf, float p,
                const analysis::ClassicalFigures& classical, analysis::Work& work);
void add_robust_intervals(Factors& f, const Levels& robust_variance, float cf);

}  // namespace intervals
