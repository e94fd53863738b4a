// Larger balanced designs (more samples of a site, more analyses of a
// sample) beside the duplicate one: the time of their analyses, and how well
// they estimate on simulated studies. Benchmarks, not tests.
//
//   build/tests/benchmarks --benchmark_filter=DesignAnalysis
//       --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//   build/tests/benchmarks --benchmark_filter=DesignAccuracy         (about 1 min)
//   build/tests/benchmarks --benchmark_filter=DesignRobustCoverage   (some minutes)
//
// DesignAnalysis times the classical and the robust analysis (no bootstrap)
// of 100 variables of 150 sites, as a run analyses a file of 150 sites x 100
// variables; its counter "per value" is the time per value of the file.
// The variables are like those of tests/bench/make_data.py.
//
// DesignAccuracy simulates studies of 20 and 50 sites in the designs 3 x 2,
// 4 x 2, 2 x 3, 2 x 5, 3 x 3 and 10 x 2 (samples x analyses), and in the
// duplicate design 2 x 2 for comparison: site levels
// N(100, 10^2), sampling and analytical deviations N(0, 1). Over 2000 data
// sets per case it gives the median and the root-mean-square of the
// relative error (in % of the truth) of the classical and the robust s_a and
// s_s, and the share of data sets whose classical 95 % intervals hold the
// true analytical, sampling and measurement variances; over 500 more data
// sets with 5 % outlying values (each value alone, with that chance, lies 10
// measurement standard deviations off, either way) the same errors. It
// reports an error where a median at 50 sites lies beyond +-2 % or the
// analytical interval's coverage outside 93 % to 97 %.
//
// DesignRobustCoverage gives the coverage of the robust (bootstrap) 95 %
// intervals of the same clean studies: 200 data sets per case, 1000
// resamples each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/anova.hpp"
#include "analysis/generated_sites.hpp"
#include "analysis/logarithm.hpp"
#include "intervals/intervals.hpp"

namespace {

struct Variable {
    analysis::Table data{};
    analysis::Table dataln{};

    void load(const generated::Study& s) {
        s.fill(data);
        const analysis::Design& d = s.design;
        for (int i = 0; i < d.nlabs; ++i)
            for (int j = 0; j < d.nbatch; ++j)
                for (int k = 0; k < d.nreps; ++k) dataln[i][j][k] = analysis::ln(data[i][j][k]);
    }
};

// --- time ------------------------------------------------------------------------

void BM_DesignAnalysis(benchmark::State& state) {
    constexpr int sites = 150, variables = 100;
    const analysis::Design design{sites, static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    std::vector<std::unique_ptr<Variable>> file;
    std::mt19937_64 random(2026u);
    std::uniform_real_distribution<double> level(0.0, 6.0);
    for (int v = 0; v < variables; ++v) {
        file.push_back(std::make_unique<Variable>());
        file.back()->load(generated::log_normal_study(random, design, level(random)));
    }
    auto work = std::make_unique<analysis::Work>();
    for (auto _ : state) {
        for (const auto& v : file) {
            benchmark::DoNotOptimize(analysis::anova(v->data, v->dataln, design, 2, *work));
            benchmark::DoNotOptimize(analysis::ranova(v->data, design, 2, *work));
        }
    }
    using benchmark::Counter;
    state.counters["per value"] = Counter(static_cast<double>(sites) * variables * design.nbatch * design.nreps,
                                          Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.SetLabel(std::to_string(sites) + " sites x " + std::to_string(variables) + " variables");
}
// Samples and analyses per site.
BENCHMARK(BM_DesignAnalysis)->Args({2, 2})->Args({4, 5})->Args({3, 2})->Args({2, 3})->Args({10, 2})
    ->Unit(benchmark::kMillisecond);

// --- accuracy ----------------------------------------------------------------------

// The relative errors (estimate / truth - 1) of one figure over the data sets.
struct Errors {
    std::vector<double> e;

    void add(float estimate, double truth) { e.push_back(estimate / truth - 1); }
    double median() {
        std::sort(e.begin(), e.end());
        const std::size_t m = e.size() / 2;
        return 100 * (e.size() % 2 ? e[m] : (e[m - 1] + e[m]) / 2);
    }
    double rms() const {
        double s = 0;
        for (const double x : e) s += x * x;
        return 100 * std::sqrt(s / static_cast<double>(e.size()));
    }
};

// s_a and s_s, classical and robust.
struct Estimates {
    Errors classical_a, classical_s, robust_a, robust_s;
};

struct Case {
    analysis::Design design;
    Estimates clean, outlying;
    int covered[3] = {};  // analytical, sampling, measurement
    int sets = 0;
};

bool covers(const intervals::Bounds& b, double truth) {
    return b.exists && b.lower <= truth && truth <= b.upper;
}

std::mt19937_64 random_of(const analysis::Design& d, int kind) {
    return std::mt19937_64(static_cast<unsigned>(100000 * kind + 1000 * d.nlabs + 10 * d.nbatch + d.nreps));
}

// Analyses `sets` simulated studies of the case into `into`; with coverage,
// also counts the classical intervals that hold the truth.
void simulate(Case& c, Estimates& into, int sets, double outliers, bool coverage, Variable& v,
              analysis::Work& work) {
    std::mt19937_64 random = random_of(c.design, outliers > 0 ? 2 : 1);
    for (int set = 0; set < sets; ++set) {
        v.load(generated::normal_study(random, c.design, {}, outliers));
        const analysis::ClassicalFigures classical = analysis::anova(v.data, v.dataln, c.design, 2, work);
        if (coverage) {
            const intervals::Classical i =
                intervals::classical(intervals::mean_squares(c.design, work.msb, work.mse), 95);
            c.covered[0] += covers(i.variance.analytical, 1);
            c.covered[1] += covers(i.variance.sampling, 1);
            c.covered[2] += covers(i.variance.measurement, 2);
            ++c.sets;
        }
        const analysis::RobustFigures robust = analysis::ranova(v.data, c.design, 2, work);
        into.classical_a.add(classical.se, 1);
        into.classical_s.add(classical.sb, 1);
        into.robust_a.add(robust.se, 1);
        into.robust_s.add(robust.sb, 1);
    }
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const auto& [samples, analyses] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{4, 2}, std::pair{2, 3}, std::pair{2, 5},
                                            std::pair{3, 3}, std::pair{10, 2}})
        for (const int sites : {20, 50}) all.push_back({{sites, samples, analyses}, {}, {}});
    return all;
}

std::string cell(Errors& e) {
    char text[40];
    std::snprintf(text, sizeof text, "%+.1f / %.1f", e.median(), e.rms());
    return text;
}

void print_errors(std::vector<Case>& all, bool outlying) {
    std::printf("\n%s: median relative error / RMS error, %% of the true value\n\n"
                "| design | sites | s_a classical | s_a robust | s_s classical | s_s robust |\n"
                "|:---:|---:|---:|---:|---:|---:|\n",
                outlying ? "5 % outlying values" : "No outlying values");
    for (Case& c : all) {
        Estimates& e = outlying ? c.outlying : c.clean;
        std::printf("| %d x %d | %d | %s | %s | %s | %s |\n", c.design.nbatch, c.design.nreps, c.design.nlabs,
                    cell(e.classical_a).c_str(), cell(e.robust_a).c_str(), cell(e.classical_s).c_str(),
                    cell(e.robust_s).c_str());
    }
}

void BM_DesignAccuracy(benchmark::State& state) {
    const int sets = static_cast<int>(state.range(0));
    constexpr int outlying_sets = 500;
    for (auto _ : state) {
        auto v = std::make_unique<Variable>();
        auto work = std::make_unique<analysis::Work>();
        std::vector<Case> all = cases();
        bool holds = true;
        for (Case& c : all) {
            simulate(c, c.clean, sets, 0, true, *v, *work);
            simulate(c, c.outlying, outlying_sets, 0.05, false, *v, *work);
            if (c.design.nlabs == 50) {
                for (Errors* e : {&c.clean.classical_a, &c.clean.classical_s, &c.clean.robust_a, &c.clean.robust_s})
                    holds = holds && std::fabs(e->median()) <= 2;
            }
            const double analytical = 100.0 * c.covered[0] / c.sets;
            holds = holds && analytical >= 93 && analytical <= 97;
        }
        std::printf("\n%d data sets per case without outlying values, %d with; site levels N(100, 10^2), "
                    "s_s = s_a = 1\n", sets, outlying_sets);
        print_errors(all, false);
        print_errors(all, true);
        std::printf("\nCoverage of the classical 95 %% intervals, %% of %d data sets\n\n"
                    "| design | sites | analytical | sampling | measurement |\n|:---:|---:|---:|---:|---:|\n", sets);
        for (const Case& c : all) {
            std::printf("| %d x %d | %d | %.1f | %.1f | %.1f |\n", c.design.nbatch, c.design.nreps, c.design.nlabs,
                        100.0 * c.covered[0] / c.sets, 100.0 * c.covered[1] / c.sets, 100.0 * c.covered[2] / c.sets);
        }
        std::printf("\n");
        std::fflush(stdout);
        if (!holds) state.SkipWithError("a median at 50 sites beyond +-2 %, or a coverage outside 93 % to 97 %");
    }
}
BENCHMARK(BM_DesignAccuracy)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_DesignRobustCoverage(benchmark::State& state) {
    const int sets = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto v = std::make_unique<Variable>();
        intervals::Bootstrap bootstrap(1000, intervals::machine_threads());
        std::printf("\nCoverage of the robust (bootstrap) 95 %% intervals, %% of %d data sets, 1000 resamples "
                    "each\n\n| design | sites | analytical | sampling | measurement |\n|:---:|---:|---:|---:|---:|\n",
                    sets);
        for (const Case& c : cases()) {
            std::mt19937_64 random = random_of(c.design, 1);
            int covered[3] = {};
            for (int set = 0; set < sets; ++set) {
                v->load(generated::normal_study(random, c.design, {}));
                const intervals::Levels r = bootstrap.robust(v->data, c.design, 95);
                covered[0] += covers(r.analytical, 1);
                covered[1] += covers(r.sampling, 1);
                covered[2] += covers(r.measurement, 2);
            }
            std::printf("| %d x %d | %d | %.1f | %.1f | %.1f |\n", c.design.nbatch, c.design.nreps, c.design.nlabs,
                        100.0 * covered[0] / sets, 100.0 * covered[1] / sets, 100.0 * covered[2] / sets);
            std::fflush(stdout);
        }
    }
}
BENCHMARK(BM_DesignRobustCoverage)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
