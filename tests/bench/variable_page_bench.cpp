// Time of one variable's page of 1500 sites with many probable outliers, as
// the benchmark data files make them, and of the spreads' rank correlations
// that the page states: the costs that each variable's page adds to a run.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "analysis/anova.hpp"
#include "analysis/generated_sites.hpp"
#include "records/channel.hpp"
#include "sites/sites.hpp"
#include "summary/variable_page.hpp"

namespace {

// A variable of 1500 sites of two samples of two analyses, 6 % of its values
// far off, analysed as a run analyses it.
struct Analysed {
    analysis::Table data{};
    analysis::Table dataln{};
    analysis::Work work{};
    analysis::LastPasses last{};
    sites::Residuals residuals;
    std::vector<sites::Spread> spreads;
    std::vector<summary::SiteRef> refs;
    analysis::Design design{1500, 2, 2};

    Analysed() {
        std::mt19937_64 random(1500);
        generated::normal_study(random, design, {}, 0.06).fill(data);
        analysis::anova(data, dataln, design, 2.0f, work);
        analysis::ranova(data, design, 2.0f, work, last);
        residuals.compute(data, design, last);
        sites::spreads(data, design, spreads);
        refs.resize(static_cast<std::size_t>(design.nlabs));
        for (int i = 0; i < design.nlabs; ++i) {
            refs[static_cast<std::size_t>(i)].number = static_cast<float>(i + 1);
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k) refs[static_cast<std::size_t>(i)].line[j][k] = 4 * i + 2 * j + k + 2;
        }
    }
};

void BM_VariablePageOf1500Sites(benchmark::State& state) {
    const auto v = std::make_unique<Analysed>();
    const char field[summary::name_field + 1] = "Cu                ";
    const summary::VariableView view{U"data.csv", reinterpret_cast<const char(*)[summary::name_field]>(field), {},
                                     v->design, &v->data, &v->last, &v->residuals, v->spreads,
                                     sites::dependence(v->spreads), v->refs, 4.3f, 2, 95, nullptr};
    records::File out;
    for (auto _ : state) {
        out.open("/dev/null");
        summary::write_variable_page(out, view);
        out.close();
    }
    state.counters["outliers"] = static_cast<double>(v->residuals.outliers().size());
}
BENCHMARK(BM_VariablePageOf1500Sites)->Unit(benchmark::kMicrosecond);

void BM_SpreadsDependenceOf1500Sites(benchmark::State& state) {
    const auto v = std::make_unique<Analysed>();
    sites::RankWork work;
    for (auto _ : state) benchmark::DoNotOptimize(sites::dependence(v->spreads, work));
}
BENCHMARK(BM_SpreadsDependenceOf1500Sites)->Unit(benchmark::kMicrosecond);

}  // namespace
