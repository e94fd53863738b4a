// Time of the classical and robust analysis of one variable, of a robust
// level that needs many passes, and of medians. Only the
// analyses' public interface is used, so that the same program can time an
// earlier build of them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/anova.hpp"
#include "analysis/generated_sites.hpp"

namespace {

struct Variable {
    analysis::Table data{};
    analysis::Table dataln{};
    analysis::Work work{};
};

std::unique_ptr<Variable> variable(const std::vector<generated::Site>& sites) {
    auto v = std::make_unique<Variable>();
    for (std::size_t i = 0; i < sites.size(); ++i) {
        for (int q = 0; q < 4; ++q) {
            const float x = sites[i][q];
            v->data[i][q / 2][q % 2] = x;
            v->dataln[i][q / 2][q % 2] =
                static_cast<float>(static_cast<double>(std::log(static_cast<long double>(x))));
        }
    }
    return v;
}

void analyse(benchmark::State& state, const std::vector<generated::Site>& sites) {
    const int nlabs = static_cast<int>(sites.size());
    auto v = variable(sites);
    const analysis::Design design{nlabs, 2, 2};
    analysis::RobustFigures r{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(analysis::anova(v->data, v->dataln, design, 2.0f, v->work));
        r = analysis::ranova(v->data, design, 2.0f, v->work);
        benchmark::DoNotOptimize(r);
    }
    state.counters["analytical passes"] = r.passes[0];
    state.counters["sampling passes"] = r.passes[1];
    state.counters["geochemical passes"] = r.passes[2];
}

void BM_AnalyseOneVariable(benchmark::State& state) {
    analyse(state, generated::many_sites(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_AnalyseOneVariable)->Arg(5)->Arg(1500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A variable like those of the whole-run timings (tests/bench/whole_run.sh).
void BM_AnalyseLogNormalVariable(benchmark::State& state) {
    analyse(state, generated::log_normal_sites(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_AnalyseLogNormalVariable)->Arg(1500)->Unit(benchmark::kMicrosecond);

// The one-decimal data whose analytical level needs about 280,000 passes:
// the time of the whole robust analysis is almost all that level's.
void BM_SlowSettlingLevel(benchmark::State& state) {
    const auto sites = generated::one_decimal_sites();
    const int nlabs = static_cast<int>(sites.size());
    auto v = variable(sites);
    const analysis::Design design{nlabs, 2, 2};
    auto start = std::make_unique<analysis::Work>();
    analysis::anova(v->data, v->dataln, design, 2.0f, *start);
    analysis::RobustFigures r{};
    for (auto _ : state) {
        state.PauseTiming();
        v->work = *start;
        state.ResumeTiming();
        r = analysis::ranova(v->data, design, 2.0f, v->work);
        benchmark::DoNotOptimize(r);
    }
    const double passes = r.passes[0] + r.passes[1] + r.passes[2];
    // A pass takes 4, 2 and 1 values per site at the three levels.
    const double values = (4.0 * r.passes[0] + 2.0 * r.passes[1] + r.passes[2]) * nlabs;
    using benchmark::Counter;
    state.counters["analytical passes"] = r.passes[0];
    state.counters["time per pass"] =
        Counter(passes, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["time per value"] =
        Counter(values, Counter::kIsIterationInvariantRate | Counter::kInvert);
}
BENCHMARK(BM_SlowSettlingLevel)->Unit(benchmark::kMillisecond);

// The first n of the 8000 values of the 2000-site variable, site after
// site: 6000, 3000 and 1500 are the sizes of the robust analysis of 1500
// sites, 2 that of each site's sampling start.
void BM_Median(benchmark::State& state) {
    std::vector<float> values;
    for (const generated::Site& site : generated::many_sites(analysis::mlabs)) {
        values.insert(values.end(), site.begin(), site.end());
    }
    auto work = std::make_unique<analysis::Work>();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(analysis::median(values.data(), n, *work));
    }
}
BENCHMARK(BM_Median)->Arg(2)->Arg(1500)->Arg(3000)->Arg(6000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace
