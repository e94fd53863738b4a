// The confidence intervals: the time of a variable's bootstrap, and how
// often the intervals cover the true variances on simulated data (a
// benchmark, not a test: it takes minutes).
//
//   build/tests/benchmarks --benchmark_filter=Coverage
//
// Each coverage case simulates balanced duplicate studies without or with
// 5 % outlying values: site levels N(100, 10^2), sampling deviations
// N(0, ratio), analytical N(0, 1); an outlying value lies 6 measurement
// standard deviations off, either way. Its counters give the shares of data
// sets whose 95 % interval holds the true sampling, analytical and
// measurement variance: classical (over 2000 data sets; without outliers
// they must lie between 93 % and 97 %, else the case reports an error) and
// robust (over 300 data sets, 1000 resamples each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "analysis/anova.hpp"
#include "analysis/generated_sites.hpp"
#include "intervals/intervals.hpp"

namespace {

struct Variable {
    analysis::Table data{};
    analysis::Table dataln{};
    analysis::Work work{};
};

void fill(Variable& v, const std::vector<generated::Site>& sites) {
    for (std::size_t i = 0; i < sites.size(); ++i)
        for (int q = 0; q < 4; ++q) {
            v.data[i][q / 2][q % 2] = sites[i][q];
            v.dataln[i][q / 2][q % 2] = static_cast<float>(std::log(sites[i][q]));
        }
}

// A variable's bootstrap of the raw values (logs 0), or of the raw values
// and of their logarithms on the same draws (logs 1), as a run makes it.
void BM_Bootstrap(benchmark::State& state) {
    const int nlabs = static_cast<int>(state.range(0));
    const bool logs = state.range(2) != 0;
    auto v = std::make_unique<Variable>();
    fill(*v, generated::log_normal_sites(nlabs));
    intervals::Bootstrap bootstrap(intervals::default_resamples, static_cast<int>(state.range(1)));
    intervals::Levels ln_variance;
    for (auto _ : state) {
        const intervals::Levels l = bootstrap.robust(v->data, {nlabs, 2, 2}, 95, nullptr,
                                                     logs ? &v->dataln : nullptr, &ln_variance);
        benchmark::DoNotOptimize(l);
        benchmark::DoNotOptimize(ln_variance);
    }
    state.SetLabel(std::to_string(state.range(1)) + " threads, 1000 resamples" +
                   (logs ? ", with the logarithms" : ""));
}
BENCHMARK(BM_Bootstrap)
    ->ArgsProduct({{8, 100, 2000}, {1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

bool covers(const intervals::Bounds& b, double truth) {
    return b.exists && b.lower <= truth && truth <= b.upper;
}

void BM_Coverage(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double ratio = static_cast<double>(state.range(1)) / 10;  // sampling / analytical variance
    const bool outliers = state.range(2) != 0;
    constexpr int classical_sets = 2000, robust_sets = 300;
    const double truth_s = ratio, truth_a = 1, truth_m = ratio + 1;
    for (auto _ : state) {
        std::mt19937_64 random(static_cast<unsigned>(1000 * n + state.range(1) + (outliers ? 7 : 0)));
        std::normal_distribution<double> normal;
        std::uniform_real_distribution<double> unit;
        auto v = std::make_unique<Variable>();
        intervals::Bootstrap bootstrap(1000, intervals::machine_threads());
        int classical[3] = {}, robust[3] = {};
        for (int set = 0; set < classical_sets; ++set) {
            std::vector<generated::Site> sites(static_cast<std::size_t>(n));
            for (generated::Site& site : sites) {
                const double level = 100 + 10 * normal(random);
                for (int j = 0; j < 2; ++j) {
                    const double sample = level + std::sqrt(truth_s) * normal(random);
                    for (int k = 0; k < 2; ++k) {
                        double x = sample + normal(random);
                        if (outliers && unit(random) < 0.05)
                            x += (unit(random) < 0.5 ? -6 : 6) * std::sqrt(truth_m);
                        site[2 * j + k] = static_cast<float>(x);
                    }
                }
            }
            fill(*v, sites);
            const analysis::Design d{n, 2, 2};
            analysis::anova(v->data, v->dataln, d, 2, v->work);
            const intervals::Classical c =
                intervals::classical(intervals::mean_squares(d, v->work.msb, v->work.mse), 95);
            classical[0] += covers(c.variance.sampling, truth_s);
            classical[1] += covers(c.variance.analytical, truth_a);
            classical[2] += covers(c.variance.measurement, truth_m);
            if (set < robust_sets) {
                const intervals::Levels r = bootstrap.robust(v->data, d, 95);
                robust[0] += covers(r.sampling, truth_s);
                robust[1] += covers(r.analytical, truth_a);
                robust[2] += covers(r.measurement, truth_m);
            }
        }
        const char* names[3] = {"sampling", "analytical", "measurement"};
        for (int l = 0; l < 3; ++l) {
            const double share = 100.0 * classical[l] / classical_sets;
            state.counters[std::string("classical_") + names[l]] = share;
            state.counters[std::string("robust_") + names[l]] = 100.0 * robust[l] / robust_sets;
            if (!outliers && (share < 93 || share > 97))
                state.SkipWithError("a classical interval's coverage lies outside 93 % to 97 %");
        }
    }
}
// n sites, the variance ratio times 10, outliers or not.
BENCHMARK(BM_Coverage)
    ->ArgsProduct({{8, 20}, {1, 10, 100}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
