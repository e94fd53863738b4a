// Time of the results page of the largest run (499 variables) and of the
// look for zero or negative values in a variable of 2000 sites, the two
// costs that the page adds to a run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "analysis/anova.hpp"
#include "records/channel.hpp"
#include "summary/figures.hpp"
#include "summary/page.hpp"

namespace {

// state.range(0): with a target and costs, so that every row of the fitness
// section holds a verdict and both splits.
void BM_PageOf499Variables(benchmark::State& state) {
    auto page = std::make_unique<summary::Page>();
    page->start(U"data.csv", 2000, 2, 95);
    if (state.range(0) != 0) page->set_fitness({{{U"", 16}, {U"V007", 8.5}}, {100, 25}});
    for (int i = 0; i < summary::max_rows; ++i) {
        analysis::ClassicalFigures c{};
        analysis::RobustFigures r{};
        const float x = 1.0f + static_cast<float>(i) / 7;
        c.ybar = r.am = 100 * x;
        c.rel_b = 5 * x, c.rel_e = 2 * x, c.rel_m = 5.4f * x;
        r.rel_b = 4 * x, r.rel_e = 1.5f * x, r.eu_rel = 4.3f * x;
        c.fac_b = 1.05f, c.fac_e = 1.02f, c.fac_m = 1.06f;
        r.share_l = 90, r.share_b = 7.5f, r.share_e = 2.5f;
        r.var_b = 3 * x, r.var_e = x, r.sm = 4 * x;
        char field[summary::name_field + 1];
        std::snprintf(field, sizeof field, "V%03d              ", i + 1);
        page->add({field, summary::name_field}, c, r, false, 2000);
    }
    records::File out;
    for (auto _ : state) {
        out.open("/dev/null");
        page->write(out);
        out.close();
    }
}
BENCHMARK(BM_PageOf499Variables)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZeroOrNegativeIn2000Sites(benchmark::State& state) {
    struct Values {
        analysis::Table data;
    };
    auto values = std::make_unique<Values>();
    for (int i = 0; i < analysis::mlabs; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) values->data[i][j][k] = 1.0f + static_cast<float>(i + j + k);
    for (auto _ : state)
        benchmark::DoNotOptimize(summary::holds_zero_or_negative(values->data, {analysis::mlabs, 2, 2}));
}
BENCHMARK(BM_ZeroOrNegativeIn2000Sites)->Unit(benchmark::kMicrosecond);

}  // namespace
