// Classical balanced nested analysis of variance of one variable: samples
// nested in sites, analyses nested in samples.
//
// Arithmetic: every quantity is a float; each formula is evaluated in the x87
// extended format from its float operands and exact counts, in the order
// written, and rounded once to float when stored. Running sums are floats
// rounded after every addition, in loop order (site, sample, analysis).
#include <cmath>

#include "analysis/anova.hpp"
#include "analysis/extended.hpp"

namespace analysis {

namespace {

using namespace arith;

constexpr float en = 2.7182817f;

// en to the power cf * s, the exponent rounded to float first.
float factor(float cf, float s) {
    const float exponent = narrow(wide(cf) * wide(s));
    return static_cast<float>(
        std::pow(static_cast<double>(en), static_cast<double>(exponent)));
}

// The figures within sites, common to the raw values and their logarithms.
struct Within {
    float ssb, sse, msb, mse, se, sb, sm, smo;
};

// Fills batch (sample means) and labs (site means) from table and returns the
// between-sample and within-sample figures.
Within within_sites(const Table& table, Design d, float (&batch)[mlabs][mbatch],
                    float (&labs)[mlabs]) {
    for (int i = 0; i < d.nlabs; ++i) {
        for (int j = 0; j < d.nbatch; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < d.nreps; ++k) sum = add(sum, wide(table[i][j][k]));
            batch[i][j] = narrow(wide(sum) / count(d.nreps));
        }
    }
    for (int i = 0; i < d.nlabs; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < d.nbatch; ++j) sum = add(sum, wide(batch[i][j]));
        labs[i] = narrow(wide(sum) / count(d.nbatch));
    }
    Within w{};
    float s = 0.0f;
    for (int i = 0; i < d.nlabs; ++i) {
        for (int j = 0; j < d.nbatch; ++j) {
            const ext r = wide(batch[i][j]) - wide(labs[i]);
            s = add(s, r * r);
        }
    }
    w.ssb = narrow(count(d.nreps) * wide(s));
    w.sse = 0.0f;
    for (int i = 0; i < d.nlabs; ++i) {
        for (int j = 0; j < d.nbatch; ++j) {
            for (int k = 0; k < d.nreps; ++k) {
                const ext r = wide(table[i][j][k]) - wide(batch[i][j]);
                w.sse = add(w.sse, r * r);
            }
        }
    }
    w.msb = narrow(wide(w.ssb) / count(d.nlabs * (d.nbatch - 1)));
    w.mse = narrow(wide(w.sse) / count(d.nlabs * d.nbatch * (d.nreps - 1)));
    w.se = narrow(std::sqrt(wide(w.mse)));
    const float var_b =
        narrow(zero_rule(wide(w.msb) - wide(w.mse)) / count(d.nreps));
    w.sb = narrow(std::sqrt(wide(var_b)));
    w.sm = narrow(wide(w.sb) * wide(w.sb) + wide(w.se) * wide(w.se));
    w.smo = narrow(std::sqrt(wide(w.sm)));
    return w;
}

}  // namespace

ClassicalFigures anova(const Table& data, const Table& dataln, Design d,
                       float cf, Work& work) {
    const Within raw = within_sites(data, d, work.batch, work.labs);
    const Within ln = within_sites(dataln, d, work.batchln, work.labsln);

    float sum = 0.0f;
    for (int i = 0; i < d.nlabs; ++i) sum = add(sum, wide(work.labs[i]));
    const float ybar = narrow(wide(sum) / count(d.nlabs));

    float s = 0.0f;
    for (int i = 0; i < d.nlabs; ++i) {
        const ext r = wide(work.labs[i]) - wide(ybar);
        s = add(s, r * r);
    }
    const float ssl = narrow((count(d.nreps) * wide(s)) * count(d.nbatch));
    const float msl = narrow(wide(ssl) / count(d.nlabs - 1));
    const float var_l = narrow(zero_rule(wide(msl) - wide(raw.msb)) /
                               count(d.nbatch * d.nreps));
    const float sl = narrow(std::sqrt(wide(var_l)));

    const ext sl2 = wide(sl) * wide(sl);
    const ext sb2 = wide(raw.sb) * wide(raw.sb);
    const ext se2 = wide(raw.se) * wide(raw.se);
    const float sr = narrow((sl2 + sb2) + se2);
    const float smp = narrow((sb2 / wide(sr)) * 100 + (se2 / wide(sr)) * 100);

    work.msl = msl;
    work.msb = raw.msb;
    work.mse = raw.mse;

    ClassicalFigures f{};
    f.ssl = ssl;
    f.ssb = raw.ssb;
    f.sse = raw.sse;
    f.sl = sl;
    f.sb = raw.sb;
    f.se = raw.se;
    f.smo = raw.smo;
    f.var_l = narrow(sl2);
    f.var_b = narrow(sb2);
    f.var_e = narrow(se2);
    f.sm = raw.sm;
    f.share_l = narrow((sl2 / wide(sr)) * 100);
    f.share_b = narrow((sb2 / wide(sr)) * 100);
    f.share_e = narrow((se2 / wide(sr)) * 100);
    f.smp = smp;
    const ext u = std::sqrt(sb2 + se2);
    f.rel_b = narrow(((wide(raw.sb) * wide(cf)) * 100) / wide(ybar));
    f.rel_e = narrow(((wide(raw.se) * wide(cf)) * 100) / wide(ybar));
    f.rel_m = narrow(((u * wide(cf)) * 100) / wide(ybar));
    f.fac_b = factor(cf, ln.sb);
    f.fac_e = factor(cf, ln.se);
    f.fac_m = factor(cf, ln.smo);
    f.ybar = ybar;
    f.total_sd = narrow(std::sqrt(wide(sr)));
    return f;
}

}  // namespace analysis
