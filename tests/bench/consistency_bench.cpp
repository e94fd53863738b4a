// The consistency factors of the robust levels (analysis/consistency.hpp),
// found again: kappa(3) by quadrature, every kappa(m) for m = 2 to 10 by
// simulation at the normal. A benchmark, not a test: about 40 s.
//
//   build/tests/benchmarks --benchmark_filter=ConsistencyFactors
//
// For each m it prints the table's factor, the simulated one with its
// standard error, and their difference in standard errors; it reports an
// error where the table's factor lies more than 3 standard errors (or
// 0.1 %) from the simulated one, or, for m = 3, more than 5e-5 from the
// quadrature.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/consistency.hpp"

namespace {

constexpr double c = 1.5;

// psi: r winsorised at L.
double psi(double r, double L) { return std::clamp(r, -L, L); }

// The location T with sum_k psi(y_k - T) = 0: the sum falls as T grows,
// linearly between the breakpoints y_k +- L, so T is found between the two
// breakpoints where it changes sign. Where it is 0 on a whole interval (every
// residual winsorised), any T there gives the same squares.
double huber_location(const double* y, int m, double L, std::vector<double>& breakpoints) {
    breakpoints.clear();
    for (int k = 0; k < m; ++k) breakpoints.insert(breakpoints.end(), {y[k] - L, y[k] + L});
    std::sort(breakpoints.begin(), breakpoints.end());
    auto sum = [&](double t) {
        double s = 0;
        for (int k = 0; k < m; ++k) s += psi(y[k] - t, L);
        return s;
    };
    // sum(first breakpoint) = m L > 0 and sum(last) = -m L < 0.
    std::size_t lo = 0, hi = breakpoints.size() - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        (sum(breakpoints[mid]) > 0 ? lo : hi) = mid;
    }
    const double a = breakpoints[lo], b = breakpoints[hi], fa = sum(a), fb = sum(b);
    return fa == fb ? a : a + fa * (b - a) / (fa - fb);
}

// The squared winsorised residuals of a group from its location.
double squares_of(const double* y, int m, double L, std::vector<double>& breakpoints) {
    const double t = huber_location(y, m, L, breakpoints);
    double q = 0;
    for (int k = 0; k < m; ++k) q += psi(y[k] - t, L) * psi(y[k] - t, L);
    return q;
}

double limit_of(int m) { return c * std::sqrt((m - 1.0) / m); }

// E[psi_c(Z)^2] for a standard normal Z.
double beta_c() {
    const double Phi = 0.5 * std::erfc(-c / std::numbers::sqrt2);
    const double phi = std::exp(-c * c / 2) / std::sqrt(2 * std::numbers::pi);
    return 2 * Phi - 1 - 2 * c * phi + 2 * c * c * (1 - Phi);
}

// kappa(3) as an integral over the plane orthogonal to (1, 1, 1), where the
// projection of three standard normal values is a standard normal of two
// dimensions: polar coordinates, `angles` directions (midpoint rule, the
// integrand periodic) and `cells` cells of radius up to 12 with three Gauss
// points each.
double kappa3_by_quadrature(int angles, int cells) {
    const double L = limit_of(3);
    const double s2 = std::sqrt(2.0), s6 = std::sqrt(6.0);
    const double e1[3] = {1 / s2, -1 / s2, 0}, e2[3] = {1 / s6, 1 / s6, -2 / s6};
    const double gauss_x[3] = {-std::sqrt(0.6), 0, std::sqrt(0.6)}, gauss_w[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
    const double radius = 12, h = radius / cells;
    std::vector<double> breakpoints;
    double total = 0;
    for (int a = 0; a < angles; ++a) {
        const double theta = (a + 0.5) * 2 * std::numbers::pi / angles;
        double d[3];
        for (int k = 0; k < 3; ++k) d[k] = std::cos(theta) * e1[k] + std::sin(theta) * e2[k];
        double along = 0;
        for (int cell = 0; cell < cells; ++cell) {
            for (int g = 0; g < 3; ++g) {
                const double rho = (cell + 0.5) * h + gauss_x[g] * h / 2;
                const double y[3] = {rho * d[0], rho * d[1], rho * d[2]};
                along += gauss_w[g] * h / 2 * squares_of(y, 3, L, breakpoints) * rho * std::exp(-rho * rho / 2);
            }
        }
        total += along / angles;
    }
    return total / (2 * beta_c());
}

struct Simulated {
    double kappa, standard_error;
};

// kappa(m) from `groups` groups of m standard normal values, the generator
// seeded 1000 + m.
Simulated kappa_by_simulation(int m, long groups) {
    std::mt19937_64 random(static_cast<unsigned>(1000 + m));
    std::normal_distribution<double> normal;
    const double L = limit_of(m);
    std::vector<double> y(static_cast<std::size_t>(m)), breakpoints;
    double sum = 0, sum_of_squares = 0;
    for (long g = 0; g < groups; ++g) {
        for (double& x : y) x = normal(random);
        const double q = squares_of(y.data(), m, L, breakpoints);
        sum += q;
        sum_of_squares += q * q;
    }
    const double n = static_cast<double>(groups);
    const double mean = sum / n, variance = sum_of_squares / n - mean * mean;
    const double scale = (m - 1) * beta_c();
    return {mean / scale, std::sqrt(variance / n) / scale};
}

void BM_ConsistencyFactors(benchmark::State& state) {
    const long groups = state.range(0);
    for (auto _ : state) {
        std::printf("\nbeta_c = %.7f\n", beta_c());
        const double quadrature = kappa3_by_quadrature(720, 2000);
        std::printf("kappa(3) by quadrature: %.7f (twice as fine: %.7f)\n", quadrature,
                    kappa3_by_quadrature(1440, 4000));
        bool fits = std::fabs(quadrature - static_cast<double>(analysis::robust::consistency(3))) <= 5e-5;
        std::printf("\n%ld groups per size\n\n| m | table | simulated | standard error | difference |\n"
                    "|---:|---:|---:|---:|---:|\n", groups);
        for (int m = analysis::robust::min_group; m <= analysis::robust::max_group; ++m) {
            const Simulated s = kappa_by_simulation(m, groups);
            const double table = static_cast<double>(analysis::robust::consistency(m));
            const double difference = (table - s.kappa) / s.standard_error;
            std::printf("| %d | %.4f | %.5f | %.5f (%.3f %%) | %+.1f SE |\n", m, table, s.kappa,
                        s.standard_error, 100 * s.standard_error / s.kappa, difference);
            fits = fits && std::fabs(difference) <= 3 && std::fabs(table / s.kappa - 1) <= 1e-3;
        }
        std::fflush(stdout);
        if (!fits) state.SkipWithError("a factor of the table differs from the one found here");
    }
}
BENCHMARK(BM_ConsistencyFactors)->Arg(10000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
