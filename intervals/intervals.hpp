// How reliable each uncertainty estimate is: confidence intervals of the
// variances of sampling, analysis and measurement, classical (normal theory,
// from the mean squares) and robust (a bootstrap over the sites), the
// coverage factor k_nu from the effective degrees of freedom, and the
// expanded relative uncertainties these give. Pure computation: no I/O; the
// bootstrap allocates its work space once, when it is made.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "analysis/anova.hpp"

namespace intervals {

inline constexpr float none = std::numeric_limits<float>::quiet_NaN();

// An interval [lower, upper]; `exists` is false where none can be formed
// (the bounds are then NaN). A bound that the arithmetic makes NaN or
// infinite (a zero mean) stays so in an interval that exists.
struct Bounds {
    bool exists = false;
    float lower = none;
    float upper = none;
};

// Intervals of the three variances, or of their expanded relative
// uncertainties.
struct Levels {
    Bounds measurement, sampling, analytical;
};

// The mean squares of a variable's classical analysis and how its variances
// are made of them: the sampling variance w_s*ms_s - w_a*ms_a, the
// analytical variance ms_a and the measurement variance w_s*ms_s +
// w_a_sum*ms_a; nu_s and nu_a are their degrees of freedom. The balanced
// design of n sites of J samples of K analyses has w_s = w_a = 1/K,
// w_a_sum = 1 - 1/K, nu_s = n(J - 1) and nu_a = nJ(K - 1) (the duplicate
// design: 1/2, 1/2, 1/2, n and 2n); the staggered design w_s = w_a = 3/4,
// w_a_sum = 1/4 and nu_s = nu_a = n.
struct MeanSquares {
    float ms_s, ms_a;
    double w_s, w_a, w_a_sum;
    double nu_s, nu_a;
    int sites;
};

// The mean squares msb (sampling) and mse (analytical) of a variable of the
// design.
MeanSquares mean_squares(const analysis::Design& design, float msb, float mse);

// The classical intervals of the variances at confidence level p (percent)
// and the coverage factor from the effective degrees of freedom of the
// measurement variance. Evaluated in double precision from the stored
// floats, each bound rounded once to a float. Nothing exists when p is not
// strictly between 0 and 100, there are fewer than 2 sites or a mean square
// is not finite; an interval whose variance (unclipped) is 0 does not
// exist, nor does k_nu when the measurement variance is 0. A bound below 0
// is 0.
struct Classical {
    Levels variance;
    double nu_eff = std::numeric_limits<double>::quiet_NaN();
    float k_nu = none;  // NaN where it does not exist
};

Classical classical(const MeanSquares& ms, float p);

// The lower-tail q-quantiles of the chi-squared, F and Student t
// distributions in double precision; NaN where they do not exist.
double chi_squared_quantile(double q, double nu);
double f_quantile(double q, double nu1, double nu2);
double t_quantile(double q, double nu);

// Variance intervals as expanded relative uncertainties in percent, by the
// formulas of the reports' figures: classical ones as the classical block's
// row of expanded relative uncertainties (coverage factor cf, the classical
// mean ybar), robust ones as the robust block's (the robust mean am; for
// measurement the eu% of one sample).
Levels classical_relative(const Levels& variance, float cf, float ybar);
Levels robust_relative(const Levels& variance, float cf, float am);

// The expanded relative uncertainty of measurement with k_nu in place of the
// typed coverage factor: classical (row 8's formula) and robust (eu%'s).
float classical_measurement_at(float k_nu, const analysis::ClassicalFigures& c);
float robust_measurement_at(float k_nu, const analysis::RobustFigures& r);

// What the results of a variable show of its intervals: the expanded
// relative uncertainties' intervals, k_nu with its degrees of freedom, and
// the expanded relative uncertainty of measurement at k_nu.
struct Figures {
    Levels classical, robust;
    float k_nu = none;  // NaN where it does not exist
    double nu_eff = std::numeric_limits<double>::quiet_NaN();
    float classical_at_k_nu = none, robust_at_k_nu = none;
};

// The figures from the classical intervals of the variable's mean squares
// and the bootstrap's robust variance intervals.
Figures figures_of(const Classical& classical, const Levels& robust_variance,
                   const analysis::ClassicalFigures& c, const analysis::RobustFigures& r, float cf);

// --- the bootstrap ---------------------------------------------------------------

#ifndef INTERVALS_DEFAULT_RESAMPLES
#define INTERVALS_DEFAULT_RESAMPLES 1000
#endif
// Resamples per variable unless the run says otherwise.
inline constexpr int default_resamples = INTERVALS_DEFAULT_RESAMPLES;
// Fewer sites than this give no robust interval.
inline constexpr int min_bootstrap_sites = 4;
// Threads at most; each holds about 1 MB of tables.
inline constexpr int max_threads = 8;

// The resampling sequence: splitmix64 from state 0. Draw m (from 0) gives
// mix(state_before(m) + increment); the state before draw m is m times the
// increment, so any resample can be drawn without the ones before it.
namespace splitmix {
inline constexpr std::uint64_t increment = 0x9E3779B97F4A7C15u;
inline std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}
inline std::uint64_t state_before(std::uint64_t draw) { return draw * increment; }

// x % n for a fixed n > 0, by a multiplication instead of a division: with
// m = floor((2^64 - 1) / n) >= 2^64 / n - 1, x m / 2^64 lies in
// (x / n - 1, x / n], so the high half of the product x m is floor(x / n)
// or one less, and one comparison corrects the remainder.
class Remainder {
public:
    explicit Remainder(std::uint64_t n) : n_(n), m_(~std::uint64_t{0} / n) {}
    std::uint64_t of(std::uint64_t x) const {
        __extension__ using wide = unsigned __int128;
        const auto q = static_cast<std::uint64_t>((static_cast<wide>(x) * m_) >> 64);
        const std::uint64_t r = x - q * n_;
        return r >= n_ ? r - n_ : r;
    }

private:
    std::uint64_t n_, m_;
};
}  // namespace splitmix

// Which of the B sorted values bound the interval at confidence level p:
// the k-th smallest and the k-th largest, k = ceil(B (10000 - P) / 20000)
// and at least 1, with P = p x 100 rounded to a whole number as the
// reports show p (two decimals, ties to even); 0 where p is not strictly
// between 0 and 100 or B < 1.
int order_of_bounds(int resamples, float p);

// The number of threads the machine offers, 1 to max_threads.
int machine_threads();

class Bootstrap {
public:
    // Work space for `resamples` resamples on `threads` threads (the calling
    // one included), allocated here once for every variable of a run.
    Bootstrap(int resamples, int threads);
    ~Bootstrap();
    Bootstrap(const Bootstrap&) = delete;
    Bootstrap& operator=(const Bootstrap&) = delete;

    int resamples() const { return resamples_; }

    // How far the resamples of the current variable are, for a progress
    // line: called on the calling thread now and then with the number done.
    class Progress {
    public:
        virtual void resamples_done(int done) = 0;

    protected:
        ~Progress() = default;
    };

    // The robust intervals of the variances of the variable in data (the
    // sites of design, two samples of two analyses each): the resamples of
    // design.nlabs sites drawn with replacement, each analysed by anova and
    // ranova as a variable's run analyses its data (the variances within
    // sites, which the coverage factor does not enter, the same bits).
    // Nothing exists with fewer than min_bootstrap_sites sites, no
    // resamples, p not strictly between 0 and 100, or a resample whose
    // variance is NaN. The same bits on any number of threads.
    //
    // With dataln (the variable's logarithms, every value positive) each
    // resample's sites are also taken from dataln, the same draws, and
    // analysed after the raw values; ln_variance receives the intervals of
    // the logarithms' robust variances, and the raw ones keep their bits.
    Levels robust(const analysis::Table& data, analysis::Design design, float p,
                  Progress* progress = nullptr, const analysis::Table* dataln = nullptr,
                  Levels* ln_variance = nullptr);

    // The robust variances of sampling, analysis and measurement of every
    // resample of the last call, in resample order.
    const std::vector<float>& sampling() const { return sampling_; }
    const std::vector<float>& analytical() const { return analytical_; }
    const std::vector<float>& measurement() const { return measurement_; }
    // The same of the logarithms, where the last call had them.
    const std::vector<float>& ln_sampling() const { return ln_sampling_; }
    const std::vector<float>& ln_analytical() const { return ln_analytical_; }
    const std::vector<float>& ln_measurement() const { return ln_measurement_; }

private:
    struct Worker;
    struct Means;
    void run_worker(Worker& worker, const analysis::Table& data, const analysis::Table* dataln,
                    analysis::Design design, Progress* progress);

    int resamples_;
    int threads_;
    std::unique_ptr<Worker[]> workers_;
    std::unique_ptr<Means> means_;
    std::vector<float> sampling_, analytical_, measurement_;
    std::vector<float> ln_sampling_, ln_analytical_, ln_measurement_;
    std::vector<float> sorted_;
    std::atomic<int> next_{0};
    std::atomic<int> done_{0};
};

}  // namespace intervals
