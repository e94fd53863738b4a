// The standardised residuals of the robust analysis's last passes and the
// probable outliers among them.
#include <algorithm>
#include <cmath>

#include <boost/math/distributions/students_t.hpp>

#include "sites/sites.hpp"

namespace sites {

double outlier_limit(double degrees_of_freedom) {
    // The two-sided tail probability of 3 under the normal law, and the
    // quantile of Student's t with that tail.
    const double tail = std::erfc(outlier_z / std::sqrt(2.0)) / 2;
    if (!(degrees_of_freedom >= 1)) return std::nan("");
    const boost::math::students_t_distribution<double> student(degrees_of_freedom);
    return std::max(outlier_z, boost::math::quantile(boost::math::complement(student, tail)));
}

namespace {

using ext = long double;

// The standardised residuals of one group of n members, value(m) each:
// out(m, z, clipped) for each member, and the group's items beyond `limit`,
// made by item(m) (m = -1: the pair), into `items`. z is the residual from
// the group's mean; the clip test is the pass's own: the extended residual
// from the pass's location b beyond the extended limit clip x scale, or not
// a number.
template <class Value, class Out, class MakeItem>
int standardise(int n, Value value, float b, float scale, float clip, double limit, Out out, MakeItem item,
                std::vector<Item>& items) {
    if (n < 2) {
        for (int m = 0; m < n; ++m) out(m, std::nan(""), false);
        return 0;
    }
    const ext clip_limit = static_cast<ext>(clip) * static_cast<ext>(scale);
    const ext unit = static_cast<ext>(scale) * std::sqrt(static_cast<ext>(n - 1) / static_cast<ext>(n));
    ext mean = 0;
    for (int m = 0; m < n; ++m) mean += static_cast<ext>(value(m));
    mean /= n;
    int clipped_count = 0;
    for (int m = 0; m < n; ++m) {
        const ext r = static_cast<ext>(value(m)) - static_cast<ext>(b);
        const bool clipped = std::isnan(r) || r > clip_limit || r < -clip_limit;
        clipped_count += clipped ? 1 : 0;
        const double z = static_cast<double>((static_cast<ext>(value(m)) - mean) / unit);
        out(m, z, clipped);
        if (n > 2 && std::fabs(z) > limit) {
            Item it = item(m);
            it.z = std::fabs(z);
            items.push_back(it);
        }
    }
    if (n == 2) {
        // The pair's residuals from its midpoint are equal and opposite: half
        // the difference, standardised, is the |z| of either.
        const ext difference = static_cast<ext>(value(0)) - static_cast<ext>(value(1));
        const double z = static_cast<double>(std::fabs(difference) / 2 / unit);
        if (z > limit) {
            Item it = item(-1);
            it.pair = true;
            it.z = z;
            it.difference = static_cast<double>(difference);
            items.push_back(it);
        }
    }
    return clipped_count;
}

// The degrees of freedom of a level of `groups` groups of n members; 0
// where it has no group of two or more.
double level_degrees(int groups, int n) { return groups > 0 && n > 1 ? static_cast<double>(groups) * (n - 1) : 0; }

}  // namespace

void Residuals::compute(const analysis::Table& data, analysis::Design d, const analysis::LastPasses& last) {
    design_ = d;
    const std::size_t values = index(d.nlabs, 0, 0);
    for (int l = 0; l < 3; ++l) {
        const std::size_t size = l == 0 ? values : l == 1 ? static_cast<std::size_t>(d.nlabs * d.nbatch)
                                                          : static_cast<std::size_t>(d.nlabs);
        z_[l].assign(size, std::nan(""));
        clipped_[l].assign(size, 0);
    }
    outliers_.clear();
    clipped_total_ = 0;

    // Analytical level: the analyses of each sample the level holds.
    const int analysed = d.staggered ? 1 : d.nbatch;
    // The variables of a run mostly share their sites, so a level's limit
    // is computed again only where its degrees of freedom change.
    const double degrees[3] = {level_degrees(d.nlabs * analysed, d.nreps), level_degrees(d.nlabs, d.nbatch),
                               level_degrees(1, d.nlabs)};
    for (int l = 0; l < 3; ++l) {
        if (degrees[l] == degrees_[l]) continue;
        degrees_[l] = degrees[l];
        limit_[l] = outlier_limit(degrees[l]);
    }
    for (int i = 0; i < d.nlabs; ++i) {
        for (int j = 0; j < analysed; ++j) {
            clipped_total_ += standardise(
                d.nreps, [&](int k) { return data[i][j][k]; }, last.start_batch[i][j], last.scale[0], last.clip[0],
                limit_[0],
                [&](int k, double z, bool clipped) {
                    z_[0][index(i, j, k)] = z;
                    clipped_[0][index(i, j, k)] = clipped;
                },
                [&](int k) { return Item{Level::analytical, i, j, k, false, 0, 0}; }, outliers_);
        }
    }
    // Sampling level: the sample locations of each site.
    for (int i = 0; i < d.nlabs; ++i) {
        clipped_total_ += standardise(
            d.nbatch, [&](int j) { return last.batch[i][j]; }, last.start_labs[i], last.scale[1], last.clip[1],
            limit_[1],
            [&](int j, double z, bool clipped) {
                z_[1][index(i, j)] = z;
                clipped_[1][index(i, j)] = clipped;
            },
            [&](int j) { return Item{Level::sampling, i, j, -1, false, 0, 0}; }, outliers_);
    }
    // Geochemical level: the site locations.
    clipped_total_ += standardise(
        d.nlabs, [&](int i) { return last.labs[i]; }, last.start_am, last.scale[2], last.clip[2], limit_[2],
        [&](int i, double z, bool clipped) {
            z_[2][static_cast<std::size_t>(i)] = z;
            clipped_[2][static_cast<std::size_t>(i)] = clipped;
        },
        [&](int i) { return Item{Level::geochemical, std::max(i, 0), -1, -1, false, 0, 0}; }, outliers_);

    std::stable_sort(outliers_.begin(), outliers_.end(), [](const Item& a, const Item& b) { return a.z > b.z; });
}

}  // namespace sites
