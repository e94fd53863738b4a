// Whether a variable's measurement is fit for its purpose, and what the
// cheapest split of its cost between sampling and analysis would be. Pure
// computation on the figures of a variable's robust analysis and its
// intervals; the results page and the results table show what it gives.
//
// Every figure is evaluated in extended precision from its 32-bit (or, for a
// typed target, 64-bit) operands and rounded once to a float on store, in the
// order the comments give; the page's script repeats the same steps in double
// precision, each stored figure rounded to a float, so that both show the
// same digits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "intervals/intervals.hpp"

namespace fitness {

// The largest measurement share of the total variance (percent) at which a
// survey can tell its sites apart and map them.
inline constexpr float survey_share_limit = 20;

// The verdict on a variable's robust eu% against a target.
enum class Verdict {
    none,                // no target, a robust mean <= 0, or an eu% that is not finite
    fit,                 // the interval's upper bound is at most the target
    not_fit,             // the interval's lower bound is above the target
    undecided_below,     // the interval holds the target, the point estimate at most the target
    undecided_above,     // the interval holds the target, the point estimate above it
    below_without_interval,  // no interval: the point estimate at most the target
    above_without_interval,  // no interval: the point estimate above the target
};

// The verdict from the robust eu% (R12), its robust interval, the robust
// mean and the target in percent (NaN: none). The bounds, as floats widened
// exactly, and the point estimate are compared with the target as doubles.
Verdict verdict(float eu, const intervals::Bounds& interval, float mean, double target);

enum class Survey { none, suitable, unsuitable };

// Whether the measurement share of the total variance (percent) is at most
// survey_share_limit; none where it is not a number.
Survey survey(float measurement_share);

// The two costs: of taking one sample with all its preparation, and of one
// analysis, both positive; zero where none were given.
struct Costs {
    float sampling = 0, analysis = 0;
    bool given() const { return sampling > 0 && analysis > 0; }
};

// A target: the largest acceptable expanded relative uncertainty of
// measurement in percent, for the variable of that name as the results page
// shows it, or (name empty) for every other variable.
struct Target {
    std::u32string name;
    double percent;
    bool operator==(const Target&) const = default;
};

// What a run is asked: its targets (one per name) and its costs.
struct Settings {
    std::vector<Target> targets;
    Costs costs;

    // The target of the variable of that name: its own, else the default,
    // else NaN.
    double target_of(std::u32string_view name) const;
};

// A split of a measurement variance between sampling and analysis: the two
// variances, its cost, and the effort factors against today's variances
// (m_s = s_s^2 / s_s'^2, m_a = s_a^2 / s_a'^2).
struct Split {
    float sampling_variance, analytical_variance;
    float cost;
    float sampling_effort, analytical_effort;
};

// Why a variable has no split.
enum class NoSplit {
    none,                   // it has one
    no_costs,               // no costs were given
    zero_sampling,          // s_s = 0: sampling costs nothing to reduce, or cannot be reduced
    zero_analytical,        // s_a = 0
    not_a_number,           // a variance that is not a finite number
};

// The cheapest splits of a variable: the same variance at least cost and,
// with a target, the target's variance at least cost.
struct Plan {
    NoSplit no_split = NoSplit::no_costs;
    float today = 0;        // C_s + C_a
    Split same{};           // u^2 = s_s^2 + s_a^2 at least cost
    float saving = 0;       // (today - same.cost) / today x 100
    bool at_target = false;  // a target, and a variance for it (a positive, finite mean)
    float target_variance = 0;  // u_t^2 = (target x am / (100 x cf))^2
    Split target{};          // u_t^2 at least cost
    float change = 0;        // (target.cost - today) / today x 100
};

// The plan from the robust sampling and analytical variances (s_s^2 and
// s_a^2, R5), the costs, the robust mean, the coverage factor and the target
// in percent (NaN: none). The cost of a level is taken as inversely
// proportional to its variance: with A = C_s s_s^2 and B = C_a s_a^2, a
// variance u^2 costs at least (sqrt A + sqrt B)^2 / u^2, split as
// s_s'^2 = u^2 sqrt A / (sqrt A + sqrt B) and s_a'^2 = u^2 sqrt B / (sqrt A + sqrt B).
Plan plan(float sampling_variance, float analytical_variance, const Costs& costs, float mean, float cf,
          double target);

}  // namespace fitness
