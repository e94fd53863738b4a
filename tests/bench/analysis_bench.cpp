// Time of the classical and robust analysis of one variable of 2000 sites,
// and of the median of 8000 values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "analysis/anova.hpp"

namespace {

struct Variable {
    analysis::Table data{};
    analysis::Table dataln{};
    analysis::Work work{};
};

// Site locations, sample and analysis deviations from a fixed generator;
// every 97th analysis is an outlier.
std::unique_ptr<Variable> many_sites(int nlabs) {
    auto v = std::make_unique<Variable>();
    unsigned state = 12345u;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    };
    int count = 0;
    for (int i = 0; i < nlabs; ++i) {
        const float location = 100.0f + 20.0f * next();
        for (int j = 0; j < 2; ++j) {
            const float sample = location + 3.0f * next();
            for (int k = 0; k < 2; ++k) {
                const float x = sample + next() + (++count % 97 == 0 ? 40.0f : 0.0f);
                v->data[i][j][k] = x;
                v->dataln[i][j][k] = static_cast<float>(
                    static_cast<double>(std::log(static_cast<long double>(x))));
            }
        }
    }
    return v;
}

void BM_AnalyseOneVariable(benchmark::State& state) {
    const int nlabs = static_cast<int>(state.range(0));
    auto v = many_sites(nlabs);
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
BENCHMARK(BM_AnalyseOneVariable)->Arg(5)->Arg(1500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_Median(benchmark::State& state) {
    auto v = many_sites(analysis::mlabs);
    const float* values = &v->data[0][0][0];  // any 8000 floats will do
    for (auto _ : state) {
        benchmark::DoNotOptimize(analysis::median(values, analysis::median_capacity, v->work));
    }
}
BENCHMARK(BM_Median)->Unit(benchmark::kMicrosecond);

}  // namespace
