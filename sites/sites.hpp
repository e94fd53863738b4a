// Which sites drive a variable's results: the standardised residuals of the
// robust analysis at each level, the probable outliers among them, the
// spread of each site's samples and analyses against its mean, and Spearman's
// rank correlation that tells whether the spread grows or falls with the
// concentration. Pure computation: no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/anova.hpp"

namespace sites {

// A standardised residual beyond the limit of its level, in magnitude, marks
// a probable outlier. The limit has, under Student's t with the degrees of
// freedom of the level's scale, the two-sided tail probability that 3 has
// under the normal law, 2 (1 - Phi(3)): 3 where the scale rests on many
// values, more where it rests on few (4.53 for the site locations of 8
// sites), so that a normal study flags about the same share of its values
// whatever its size.
inline constexpr double outlier_z = 3.0;
double outlier_limit(double degrees_of_freedom);

enum class Level : int { analytical = 0, sampling = 1, geochemical = 2 };

// A probable outlier: one value, or the two members of a group of two
// (a pair), whose residuals from the group's location are equal and
// opposite, so that the pair is one item. Indices are 0-based, among the
// sites the variable was analysed on; -1 where the item is a larger unit.
//
//   analytical, single: the analysis `analysis` of sample `sample`
//   analytical, pair:   the two analyses of sample `sample`
//   sampling, single:   the location of sample `sample`
//   sampling, pair:     the two samples of the site
//   geochemical:        the site (a pair: the two sites of a study of two)
struct Item {
    Level level;
    int site;
    int sample;
    int analysis;
    bool pair;
    double z;           // |z|; of a pair, half the difference standardised
    double difference;  // of a pair, the first member less the second
};

// The standardised residuals of a variable at each level, from the stored
// scale that the robust analysis's last pass at that level started from
// (analysis::LastPasses), each value's residual from the mean of its group:
//   analytical  (value - mean of the sample's values) / (scale x sqrt((nreps - 1) / nreps))
//   sampling    (sample location - mean of the site's) / (scale x sqrt((nbatch - 1) / nbatch))
//   geochemical (site location - mean of the sites') / (scale x sqrt((nlabs - 1) / nlabs))
// The unit is that of a residual from the mean of n normal values, whose
// mean does not lean away from a far value as the group's robust location
// does (in a group of three that would lengthen its residual and flag four
// times as many values of a normal study). Of two members the mean is the
// midpoint, so either residual is half their difference. In the staggered
// design the analytical level has the first samples alone. A level of
// groups of one member has none.
class Residuals {
public:
    void compute(const analysis::Table& data, analysis::Design design, const analysis::LastPasses& last);

    analysis::Design design() const { return design_; }
    // Whether a level holds the value: the staggered design's second
    // samples are not at the analytical level.
    bool at_analytical(int j) const { return !(design_.staggered && j > 0); }

    // z of a value, NaN where the level does not hold it; and whether that
    // pass's clip test winsorised it.
    double analytical(int i, int j, int k) const { return z_[0][index(i, j, k)]; }
    bool analytical_clipped(int i, int j, int k) const { return clipped_[0][index(i, j, k)] != 0; }
    double sampling(int i, int j) const { return z_[1][index(i, j)]; }
    bool sampling_clipped(int i, int j) const { return clipped_[1][index(i, j)] != 0; }
    double geochemical(int i) const { return z_[2][static_cast<std::size_t>(i)]; }
    bool geochemical_clipped(int i) const { return clipped_[2][static_cast<std::size_t>(i)] != 0; }

    // The probable outliers (|z| beyond the limit of its level), largest |z|
    // first; of equal ones, the inner level first, then the data file's
    // order.
    std::span<const Item> outliers() const { return outliers_; }
    // The limit of a level (outlier_limit of its degrees of freedom), NaN
    // where the level has no groups of two or more.
    double limit(Level level) const { return limit_[static_cast<int>(level)]; }
    // How many values the clip tests winsorised, at all levels.
    int clipped_count() const { return clipped_total_; }

private:
    // The place of sample j of site i, and of its analysis k.
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(design_.nbatch) + static_cast<std::size_t>(j);
    }
    std::size_t index(int i, int j, int k) const {
        return index(i, j) * static_cast<std::size_t>(design_.nreps) + static_cast<std::size_t>(k);
    }
    analysis::Design design_{};
    std::vector<double> z_[3];
    std::vector<unsigned char> clipped_[3];
    std::vector<Item> outliers_;
    double limit_[3] = {};
    double degrees_[3] = {-1, -1, -1};  // the degrees of freedom limit_ is for
    int clipped_total_ = 0;
};

// The spread of one site against its mean: of its samples, |y1 - y2| of the
// two sample means, or the standard deviation of the sample means where a
// site has more samples; of its analyses, the mean over its samples of each
// sample's |x1 - x2|, or of the standard deviation of its analyses where a
// sample has more (the staggered design: the first sample's two). The mean
// is that of all the values the design uses.
struct Spread {
    double mean;
    double sample;
    double analytical;
};

// The spreads of the design's sites, into `out` (resized).
void spreads(const analysis::Table& data, analysis::Design design, std::vector<Spread>& out);

// A spread relative to the site mean, in percent: NaN where the mean is 0.
inline double relative(double spread, double mean) { return spread / mean * 100; }

// Spearman's rank correlation of x and y (equal lengths; pairs where either
// is not a finite number are left out), ties taking their mean rank, with
// its two-sided p: exact, from the distribution of the sum of squared rank
// differences over every ordering, where n <= exact_up_to and there are no
// ties; otherwise from t = rho sqrt((n - 2) / (1 - rho^2)) with n - 2
// degrees of freedom. rho and p are NaN below 3 pairs, and rho where either
// side is constant.
inline constexpr int exact_up_to = 10;
struct Correlation {
    int n = 0;
    double rho = 0;
    double p = 0;
    bool exact = false;
};
// The buffers of the correlations, kept between calls so that a run's
// variables rank their sites without allocating once the buffers have grown.
struct RankWork {
    // A value as an unsigned key in the values' order, and its place.
    struct Keyed {
        std::uint64_t key;
        std::uint32_t place;
    };
    std::vector<double> xs, ys, rx, ry;
    std::vector<Keyed> order, sorted;
    std::vector<double> mean, spread, rel, mean_rank;
};
// The ranks of v (numbers, no NaN), 1 to n, ties taking their mean rank,
// into `ranks` (resized); whether there were ties.
bool mean_ranks(std::span<const double> v, std::vector<double>& ranks, RankWork& work);
Correlation spearman(std::span<const double> x, std::span<const double> y, RankWork& work);
Correlation spearman(std::span<const double> x, std::span<const double> y);

// The significance level of the statements on the spreads.
inline constexpr double significance = 0.05;

// What the spreads of a variable say, each statement where it applies.
struct Dependence {
    Correlation absolute[2];  // 0 sampling, 1 analytical: the spread with the site means
    Correlation relative[2];  // the relative spread with the site means
    // The absolute spread grows with the concentration (rho > 0, p < 0.05)
    // at either level: read the relative uncertainty or the uncertainty
    // factor.
    bool grows() const;
    // The relative spread falls with the concentration (rho < 0, p < 0.05)
    // at either level: the absolute uncertainty is the steadier figure.
    bool relative_falls() const;
};
Dependence dependence(std::span<const Spread> spreads, RankWork& work);
Dependence dependence(std::span<const Spread> spreads);

}  // namespace sites
