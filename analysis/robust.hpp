// The iteration core of the robust analysis. ranova runs it for the
// analytical, sampling and geochemical levels in turn; the tests and the
// benchmarks reach it here.
#pragma once

#include <cmath>

#include "analysis/anova.hpp"

namespace analysis::robust {

using ext = long double;

// One level: `groups` groups of `per` values, stored group after group, and
// one location per group. A pass from scale as1 winsorises the residual of
// every value from its group's location at clip * as1, renews each location
// by the mean winsorised residual of its group, and the scale by
// sqrt(sum of the squared winsorised residuals / divisor).
//
//   analytical:  groups = samples, per = nreps,  locations batch(i,j)
//   sampling:    groups = sites,   per = nbatch, locations labs(i)
//   geochemical: groups = 1,       per = nlabs,  location am
struct Level {
    const float* values;
    int groups;
    int per;
    float clip;
    ext divisor;    // degrees of freedom times beta (and the consistency
                    // factor of larger groups), unrounded
    bool tolerant;  // a relative change below 1e-7 also settles the scale
};

// One pass from scale as1: renews locations[0..groups-1] in place and returns
// the new scale. plain_pass evaluates every step as written, in extended
// precision rounded once on store, and uses no tables; fast_pass gives the
// same bits, moving the steps where that is provably exact to float and
// double arithmetic.
float plain_pass(const Level& level, float as1, float* locations, Tables& tables);
float fast_pass(const Level& level, float as1, float* locations, Tables& tables);

using Pass = float (*)(const Level&, float, float*, Tables&);

// |v - b| rounded once to float, as the medians that start a level take it:
// plain_distance in the extended format as written, fast_distance in float
// arithmetic. The float difference of two floats is the float nearest the
// exact one, as the extended difference rounded to float is (robust.cpp,
// (b)), and the absolute value is exact; the two differ only in the payload
// of a NaN, where two NaNs meet.
inline float plain_distance(float v, float b) {
    return static_cast<float>(std::fabs(static_cast<ext>(v) - static_cast<ext>(b)));
}
inline float fast_distance(float v, float b) { return std::fabs(v - b); }

// Whether a pass that turned scale as1 into as settles the level: as equals
// as1, or, at a tolerant level, differs from it by less than 1e-7 of as.
bool settles(const Level& level, float as1, float as);

struct Outcome {
    int passes;
    bool settled;  // false: stopped on a repeated state
};

// Passes from scale `as` and `locations` until the scale settles, or until
// the state (the scale and every location, bit for bit) equals the state
// after an earlier pass or the starting one: from there the passes would
// repeat for ever. Leaves the state after the last pass in `as` and
// `locations`; on a repeat that is the first repeated state, and `passes`
// the number of the pass that reached it.
//
// With a `last` record, it also keeps there the scale and the locations that
// the last pass started from (last->locations holds room for `groups`).
struct Start {
    float scale;
    float* locations;
};
Outcome iterate(const Level& level, float& as, float* locations, Tables& tables,
                Pass pass = fast_pass, Start* last = nullptr);

// ranova with the given pass at every level, and the record of the last
// passes where `last` is given; given `spare`, ranova_within (the figures
// other than var_b, var_e and sm left zero).
RobustFigures ranova(const Table& data, Design design, float cf, Work& work, Pass pass,
                     LastPasses* last = nullptr, Work* spare = nullptr);

}  // namespace analysis::robust
