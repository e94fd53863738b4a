// How well the balanced and the staggered design estimate the sampling and
// analytical standard deviations, classical and robust, on the same
// simulated studies (a benchmark, not a test; one thread, about 1 s for 500
// data sets per case, 3 s for 2000).
//
//   build/tests/benchmarks --benchmark_filter='StaggeredAccuracy/500/'
//
// Each case simulates duplicate studies of 8, 20 or 50 sites: site levels
// N(100, 10^2), sampling deviations N(0, s_s^2), analytical N(0, s_a^2) with
// s_s:s_a = 1:1, 2:1 or 1:2, and 0, 5 or 10 % outlying values (each value
// alone, with that chance, lies 10 measurement standard deviations off,
// either way). Every data set is analysed twice: in the balanced design on
// all four values of a site, and in the staggered design on y11, y12 and
// y21 of the same values (y22 left out). The argument is the number of data
// sets per case. At the end a Markdown table gives, per case, the median
// relative error and the root-mean-square relative error (both in % of the
// true value) of s_a and s_s of each method and design, and the share of
// data sets whose classical s_s the zero rule set to 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/anova.hpp"
#include "analysis/logarithm.hpp"

namespace {

struct Variable {
    analysis::Table data{};
    analysis::Table dataln{};
    analysis::Work work{};
};

// The relative errors (estimate / truth - 1) of one figure over the data sets.
struct Errors {
    std::vector<double> e;
    int not_finite = 0;

    void add(float estimate, double truth) {
        if (!std::isfinite(estimate)) {
            ++not_finite;
            return;
        }
        e.push_back(estimate / truth - 1);
    }
    double median() {
        if (e.empty()) return NAN;
        std::sort(e.begin(), e.end());
        const std::size_t m = e.size() / 2;
        return 100 * (e.size() % 2 ? e[m] : (e[m - 1] + e[m]) / 2);
    }
    double rmse() const {
        double s = 0;
        for (double x : e) s += x * x;
        return e.empty() ? NAN : 100 * std::sqrt(s / static_cast<double>(e.size()));
    }
};

// Figures: s_a, s_s of classical balanced, classical staggered, robust
// balanced, robust staggered.
constexpr int methods = 4;
const char* const method_names[methods] = {"classical balanced", "classical staggered", "robust balanced",
                                           "robust staggered"};

struct Case {
    int n;
    double s_s, s_a;
    int outlier_percent;
    Errors analytical[methods], sampling[methods];
    int zero_sampling[2] = {};  // classical s_s = 0: balanced, staggered
    int sets = 0;
};

void set(Variable& v, int i, int j, int k, float x) {
    v.data[i][j][k] = x;
    v.dataln[i][j][k] = analysis::ln(x);
}

void simulate(Case& c, std::mt19937_64& random, Variable& balanced, Variable& staggered) {
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> unit;
    const double s_m = std::sqrt(c.s_s * c.s_s + c.s_a * c.s_a);
    const double p = c.outlier_percent / 100.0;
    for (int i = 0; i < c.n; ++i) {
        const double level = 100 + 10 * normal(random);
        for (int j = 0; j < 2; ++j) {
            const double sample = level + c.s_s * normal(random);
            for (int k = 0; k < 2; ++k) {
                double x = sample + c.s_a * normal(random);
                if (p > 0 && unit(random) < p) x += (unit(random) < 0.5 ? -10 : 10) * s_m;
                set(balanced, i, j, k, static_cast<float>(x));
            }
        }
        // The staggered site: the first sample's two values and the second
        // sample's first, repeated in the unused place as the program keeps it.
        for (int q = 0; q < 3; ++q) set(staggered, i, q / 2, q % 2, balanced.data[i][q / 2][q % 2]);
        set(staggered, i, 1, 1, balanced.data[i][1][0]);
    }
}

void run(Case& c, int sets, std::mt19937_64& random, Variable& balanced, Variable& staggered) {
    for (int s = 0; s < sets; ++s) {
        simulate(c, random, balanced, staggered);
        Variable* v[2] = {&balanced, &staggered};
        for (int d = 0; d < 2; ++d) {
            const analysis::Design design{c.n, 2, 2, d == 1};
            const analysis::ClassicalFigures cf = analysis::anova(v[d]->data, v[d]->dataln, design, 2, v[d]->work);
            const analysis::RobustFigures rf = analysis::ranova(v[d]->data, design, 2, v[d]->work);
            c.analytical[d].add(cf.se, c.s_a);
            c.sampling[d].add(cf.sb, c.s_s);
            c.analytical[2 + d].add(rf.se, c.s_a);
            c.sampling[2 + d].add(rf.sb, c.s_s);
            c.zero_sampling[d] += cf.sb == 0;
        }
        ++c.sets;
    }
}

std::string cell(Errors& e) {
    char text[48];
    std::snprintf(text, sizeof text, "%+.1f / %.1f", e.median(), e.rmse());
    std::string s = text;
    if (e.not_finite) s += " (" + std::to_string(e.not_finite) + " NaN)";
    return s;
}

void print_table(std::vector<Case>& cases, bool analytical) {
    std::printf("\n%s: median relative error / RMSE, %% of the true value\n\n",
                analytical ? "s_a (analytical)" : "s_s (sampling)");
    std::printf("| sites | s_s:s_a | outliers |");
    for (const char* m : method_names) std::printf(" %s |", m);
    if (!analytical) std::printf(" classical s_s = 0 (bal. / stag.) |");
    std::printf("\n|---:|:---:|---:|");
    for (int m = 0; m < methods; ++m) std::printf("---:|");
    if (!analytical) std::printf("---:|");
    std::printf("\n");
    for (Case& c : cases) {
        std::printf("| %d | %g:%g | %d %% |", c.n, c.s_s, c.s_a, c.outlier_percent);
        for (int m = 0; m < methods; ++m)
            std::printf(" %s |", cell(analytical ? c.analytical[m] : c.sampling[m]).c_str());
        if (!analytical)
            std::printf(" %.1f %% / %.1f %% |", 100.0 * c.zero_sampling[0] / c.sets,
                        100.0 * c.zero_sampling[1] / c.sets);
        std::printf("\n");
    }
}

void BM_StaggeredAccuracy(benchmark::State& state) {
    const int sets = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto balanced = std::make_unique<Variable>();
        auto staggered = std::make_unique<Variable>();
        std::vector<Case> cases;
        const double ratios[3][2] = {{1, 1}, {2, 1}, {1, 2}};  // s_s, s_a
        for (int n : {8, 20, 50})
            for (const auto& r : ratios)
                for (int outliers : {0, 5, 10}) {
                    Case& c = cases.emplace_back();
                    c.n = n, c.s_s = r[0], c.s_a = r[1], c.outlier_percent = outliers;
                }
        for (Case& c : cases) {
            std::mt19937_64 random(static_cast<unsigned>(100000 * c.n + 1000 * c.s_s + 100 * c.s_a +
                                                         c.outlier_percent));
            run(c, sets, random, *balanced, *staggered);
        }
        std::printf("\n%d data sets per case; site levels N(100, 10^2); an outlier lies 10 s_m off\n", sets);
        print_table(cases, true);
        print_table(cases, false);
        std::printf("\n");
        std::fflush(stdout);
    }
    state.SetLabel(std::to_string(sets) + " data sets per case, 27 cases");
}
BENCHMARK(BM_StaggeredAccuracy)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
