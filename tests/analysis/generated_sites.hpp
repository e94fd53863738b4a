// Variables made by fixed generators, for the analysis tests and benchmarks.
#pragma once

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/anova.hpp"

namespace generated {

// The four values of a site in data-row order: sample 1 analyses 1 and 2,
// then sample 2 analyses 1 and 2.
using Site = std::array<float, 4>;

// A linear congruential generator; next() is uniform in [0, 65536).
class Numbers {
public:
    explicit Numbers(unsigned seed) : state_(seed) {}
    unsigned next() {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 8) & 0xFFFF;
    }
    // Uniform in [-1, 1).
    float unit() { return static_cast<float>(next()) / 32768.0f - 1.0f; }

private:
    unsigned state_;
};

// Site locations, sample and analysis deviations; every 97th analysis is an
// outlier.
inline std::vector<Site> many_sites(int nlabs) {
    std::vector<Site> sites(static_cast<std::size_t>(nlabs));
    Numbers numbers(12345u);
    int count = 0;
    for (Site& s : sites) {
        const float location = 100.0f + 20.0f * numbers.unit();
        for (int j = 0; j < 2; ++j) {
            const float sample = location + 3.0f * numbers.unit();
            for (int k = 0; k < 2; ++k) {
                s[2 * j + k] = sample + numbers.unit() + (++count % 97 == 0 ? 40.0f : 0.0f);
            }
        }
    }
    return sites;
}

// Values like those of tests/bench/make_data.py: log-normal site levels,
// 5 % sampling and 2 % analytical noise, 1 % of the values three times too
// large, each rounded to five significant digits.
inline std::vector<Site> log_normal_sites(int nlabs) {
    std::vector<Site> sites(static_cast<std::size_t>(nlabs));
    Numbers numbers(2718u);
    // A standard normal deviate from two uniform ones (Box and Muller).
    auto normal = [&numbers] {
        const double u = (numbers.next() + 0.5) / 65536.0;
        const double v = numbers.next() / 65536.0;
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    };
    auto five_digits = [](double x) {
        const double scale = std::pow(10.0, 4 - static_cast<int>(std::floor(std::log10(x))));
        return static_cast<float>(std::round(x * scale) / scale);
    };
    const double level = 3.0;
    for (Site& s : sites) {
        const double site = std::exp(level + 0.5 * normal());
        for (int j = 0; j < 2; ++j) {
            const double sample = site * (1.0 + 0.05 * normal());
            for (int k = 0; k < 2; ++k) {
                double x = sample * (1.0 + 0.02 * normal());
                if (numbers.next() % 100 == 0) x *= 3.0;
                s[2 * j + k] = five_digits(x);
            }
        }
    }
    return sites;
}

// Values of one decimal, as a laboratory reports them (each the float
// nearest its decimal text), with mostly identical duplicate analyses:
// `differing` of the 2 * nlabs samples, spread evenly, have a second
// analysis 0.1 to 0.3 above the first. More than half of the analytical
// residuals are zero, so the analytical level starts from the classical
// scale; every nonzero residual is then winsorised in every pass, and the
// scale shrinks by a factor of about (differing * 2 * 1.125 / 0.7785 /
// (2 * nlabs))^(1/2) per pass until the sum of squares drops into the
// subnormal range. With 146 sites and 101 such samples that factor is
// 0.99984 and the level settles after 283,477 passes.
inline std::vector<Site> one_decimal_sites(int nlabs = 146, int differing = 101) {
    std::vector<Site> sites(static_cast<std::size_t>(nlabs));
    Numbers numbers(1u);
    const long samples = 2L * nlabs;
    for (int i = 0; i < nlabs; ++i) {
        const int location = 80 + static_cast<int>(numbers.next() % 80);  // tenths
        for (int j = 0; j < 2; ++j) {
            const int sample = location + static_cast<int>(numbers.next() % 9) - 4;
            const long index = 2L * i + j;
            const bool differs = index * differing / samples != (index + 1) * differing / samples;
            for (int k = 0; k < 2; ++k) {
                const int tenths =
                    sample + (differs && k == 1 ? 1 + static_cast<int>(numbers.next() % 3) : 0);
                // Correctly rounded: tenths and 10 have 24 bits or fewer, and
                // rounding a double quotient to float rounds only once.
                sites[i][2 * j + k] = static_cast<float>(tenths / 10.0);
            }
        }
    }
    return sites;
}

// A variable of any design: its values in data-row order (site, then
// sample, then analysis).
struct Study {
    analysis::Design design;
    std::vector<float> values;

    float at(int i, int j, int k) const {
        return values[(static_cast<std::size_t>(i) * design.nbatch + j) * design.nreps + k];
    }
    // Into the table of the analyses.
    void fill(analysis::Table& table) const {
        for (int i = 0; i < design.nlabs; ++i)
            for (int j = 0; j < design.nbatch; ++j)
                for (int k = 0; k < design.nreps; ++k) table[i][j][k] = at(i, j, k);
    }
};

// A simulated study of the design: site levels N(100, site^2), sample
// deviations N(0, sample^2), analysis deviations N(0, analysis^2); with the
// chance `outliers` a value lies `off` measurement standard deviations
// (sqrt(sample^2 + analysis^2)) away, either way.
struct Spread {
    double site = 10, sample = 1, analysis = 1;
};

inline Study normal_study(std::mt19937_64& random, analysis::Design design, Spread spread,
                          double outliers = 0, double off = 10) {
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> unit;
    const double measurement = std::sqrt(spread.sample * spread.sample + spread.analysis * spread.analysis);
    Study s{design, {}};
    s.values.reserve(static_cast<std::size_t>(design.nlabs) * design.nbatch * design.nreps);
    for (int i = 0; i < design.nlabs; ++i) {
        const double level = 100 + spread.site * normal(random);
        for (int j = 0; j < design.nbatch; ++j) {
            const double sample = level + spread.sample * normal(random);
            for (int k = 0; k < design.nreps; ++k) {
                double x = sample + spread.analysis * normal(random);
                if (outliers > 0 && unit(random) < outliers) x += (unit(random) < 0.5 ? -off : off) * measurement;
                s.values.push_back(static_cast<float>(x));
            }
        }
    }
    return s;
}

// A study like those of tests/bench/make_data.py in any design: log-normal
// site levels (median e^level), 5 % sampling and 2 % analytical noise, 1 %
// of the values three times too large, each rounded to five significant
// digits.
inline Study log_normal_study(std::mt19937_64& random, analysis::Design design, double level) {
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> unit;
    auto five_digits = [](double x) {
        const double scale = std::pow(10.0, 4 - static_cast<int>(std::floor(std::log10(x))));
        return static_cast<float>(std::round(x * scale) / scale);
    };
    Study s{design, {}};
    s.values.reserve(static_cast<std::size_t>(design.nlabs) * design.nbatch * design.nreps);
    for (int i = 0; i < design.nlabs; ++i) {
        const double site = std::exp(level + 0.5 * normal(random));
        for (int j = 0; j < design.nbatch; ++j) {
            const double sample = site * (1.0 + 0.05 * normal(random));
            for (int k = 0; k < design.nreps; ++k) {
                double x = sample * (1.0 + 0.02 * normal(random));
                if (unit(random) < 0.01) x *= 3.0;
                s.values.push_back(five_digits(x));
            }
        }
    }
    return s;
}

}  // namespace generated
