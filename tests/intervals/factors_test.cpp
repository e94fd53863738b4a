// The uncertainty factor: the bootstrap of the logarithms on the raw
// values' draws, the robust factor of log-normal studies, and its
// indifference to the unit of the values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "analysis/generated_sites.hpp"
#include "analysis/logarithm.hpp"
#include "intervals/factors.hpp"

namespace {

using namespace intervals;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// A variable and its logarithms, as the run reads them.
struct Variable {
    analysis::Table data{};
    analysis::Table dataln{};
    analysis::Work work{};
    analysis::Work work_ln{};
    analysis::Design design{};

    // Log-normal values: the logarithms a normal study around `log_mean`.
    void log_normal(std::mt19937_64& random, analysis::Design d, generated::Spread spread, double log_mean,
                    double scale = 1) {
        design = d;
        const generated::Study s = generated::normal_study(random, d, spread);
        for (int i = 0; i < d.nlabs; ++i)
            for (int j = 0; j < d.nbatch; ++j)
                for (int k = 0; k < d.nreps; ++k)
                    data[i][j][k] = static_cast<float>(scale * std::exp(s.at(i, j, k) - 100 + log_mean));
        take_logarithms();
    }
    void take_logarithms() {
        for (int i = 0; i < design.nlabs; ++i)
            for (int j = 0; j < design.nbatch; ++j)
                for (int k = 0; k < design.nreps; ++k) dataln[i][j][k] = analysis::ln(data[i][j][k]);
    }
    Factors factors(float cf = 2) {
        const analysis::ClassicalFigures c = analysis::anova(data, dataln, design, cf, work);
        return intervals::factors(dataln, design, cf, 95, c, work_ln);
    }
};

TEST(Factors, TheLogarithmsResampleTheRawValuesDraws) {
    auto v = std::make_unique<Variable>();
    std::mt19937_64 random(3u);
    v->log_normal(random, {30, 2, 2}, {0.3, 0.1, 0.05}, 3);
    Bootstrap alone(60, 2), both(60, 2);
    const Levels raw = alone.robust(v->data, v->design, 95);
    Levels ln;
    const Levels shared = both.robust(v->data, v->design, 95, nullptr, &v->dataln, &ln);
    // The raw resamples keep their bits.
    for (int r = 0; r < 60; ++r) ASSERT_EQ(bits(alone.measurement()[r]), bits(both.measurement()[r])) << r;
    EXPECT_EQ(bits(raw.measurement.upper), bits(shared.measurement.upper));
    EXPECT_TRUE(ln.measurement.exists);
    // Resample 41 of the logarithms: the sites of draws 41 x 30 onwards.
    auto resample = std::make_unique<Variable>();
    resample->design = v->design;
    std::uint64_t state = splitmix::state_before(41u * 30u);
    for (int i = 0; i < 30; ++i) {
        state += splitmix::increment;
        const int site = static_cast<int>(splitmix::mix(state) % 30);
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) resample->data[i][j][k] = v->dataln[site][j][k];
    }
    analysis::anova_raw(resample->data, resample->design, resample->work);
    const analysis::RobustFigures r = analysis::ranova(resample->data, resample->design, 2, resample->work);
    EXPECT_EQ(bits(both.ln_measurement()[41]), bits(r.sm));
    // Without logarithms none are given.
    both.robust(v->data, v->design, 95, nullptr, nullptr, &ln);
    EXPECT_FALSE(ln.measurement.exists);
}

TEST(Factors, RobustFactorOfLogNormalStudiesRecoversTheTrueOne) {
    // sigma_ln of measurement sqrt(0.1^2 + 0.05^2): F_U = exp(2 sigma_ln),
    // 1.2506; averaged over 20 studies of 100 sites within 1 %, the
    // classical one as well.
    const double truth = std::exp(2 * std::sqrt(0.1 * 0.1 + 0.05 * 0.05));
    auto v = std::make_unique<Variable>();
    std::mt19937_64 random(11u);
    double robust = 0, classical = 0;
    for (int study = 0; study < 20; ++study) {
        v->log_normal(random, {100, 2, 2}, {0.5, 0.1, 0.05}, 2);
        const Factors f = v->factors();
        ASSERT_TRUE(f.exists);
        robust += f.robust[0] / 20.0;
        classical += f.classical[0] / 20.0;
    }
    EXPECT_NEAR(robust, truth, 0.01 * truth);
    EXPECT_NEAR(classical, truth, 0.01 * truth);
}

TEST(Factors, TheSameForValuesTenTimesLarger) {
    // The logarithms shift by ln 10: the factors and their classical bounds
    // stay within 1e-5, the geometric mean takes the factor 10.
    for (const analysis::Design d : {analysis::Design{12, 2, 2}, analysis::Design{40, 3, 2}}) {
        auto a = std::make_unique<Variable>(), b = std::make_unique<Variable>();
        std::mt19937_64 random(5u), same(5u);
        a->log_normal(random, d, {0.4, 0.15, 0.08}, 1);
        b->log_normal(same, d, {0.4, 0.15, 0.08}, 1, 10);
        const Factors fa = a->factors(), fb = b->factors();
        for (int l = 0; l < 3; ++l) {
            EXPECT_NEAR(fb.robust[l], fa.robust[l], 1e-5 * fa.robust[l]) << l;
            EXPECT_NEAR(fb.classical[l], fa.classical[l], 1e-5 * fa.classical[l]) << l;
            EXPECT_NEAR(fb.classical_interval[l].upper, fa.classical_interval[l].upper,
                        1e-5 * fa.classical_interval[l].upper) << l;
        }
        EXPECT_NEAR(fb.geometric_mean, 10 * fa.geometric_mean, 1e-5 * 10 * fa.geometric_mean);
    }
}

}  // namespace
