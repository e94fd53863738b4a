// Robust nested analysis of variance of one variable: a Huber-type iteration
// per level, from the inside out (analytical, sampling, geochemical). At each
// level the residuals from the current locations are winsorised at a multiple
// of the current scale, and the locations and the scale are renewed from the
// winsorised residuals until the scale settles. The settled locations of one
// level are the data of the next.
//
// Arithmetic as in the classical analysis: floats everywhere, each formula in
// the x87 extended format rounded once on store, float running sums. The
// stopping rules compare stored float scales, so the pass counts depend on
// this precision, gradual underflow included.
#include <cmath>

#include "analysis/anova.hpp"
#include "analysis/extended.hpp"

namespace analysis {

namespace {

using namespace arith;

constexpr float c = 1.5f;           // clipping constant
constexpr float beta = 0.7785f;     // consistency factor of the scale
constexpr float mad_factor = 1.483f;
constexpr float tolerance = 1e-7f;  // relative change that settles the
                                    // geochemical scale
constexpr float sqrt2 = 1.4142135f;

// r limited to [-limit, +limit]; a NaN residual yields +limit, and a NaN
// limit lets r through unchanged.
ext winsorise(ext r, ext limit) {
    if (std::isnan(r)) return limit;
    const ext x = (r > limit) ? limit : r;
    return (x < -limit) ? -limit : x;
}

// Clipping factor c * sqrt(df / n) of a level with n units per group.
float clipping(int df, int n) {
    return narrow(wide(c) * std::sqrt(count(df) / count(n)));
}

// Runs passes of one level until its scale settles: `pass` takes the scale
// at the start of the pass (which it may mark as settled by overwriting it
// with the new one) and returns the new scale. A NaN scale ends the level at
// once; so does the pass limit, which sets unsettled.
template <class Pass>
int iterate(float& as, int pass_limit, bool& unsettled, Pass pass) {
    for (int passes = 1;; ++passes) {
        float as1 = as;
        as = pass(as1);
        if (as == as1 || std::isnan(as)) return passes;
        if (passes == pass_limit) {
            unsettled = true;
            return passes;
        }
    }
}

}  // namespace

RobustFigures ranova(const Table& data, Design d, float cf, Work& w, int pass_limit) {
    const int nlabs = d.nlabs;
    const int nbatch = d.nbatch;
    const int nreps = d.nreps;
    RobustFigures f{};

    // Analytical level: locations batch(i,j), residuals of the analyses.
    int l = 0;
    for (int i = 0; i < nlabs; ++i) {
        for (int j = 0; j < nbatch; ++j) {
            for (int k = 0; k < nreps; ++k) {
                w.ws[l++] = narrow(std::fabs(wide(data[i][j][k]) - wide(w.batch[i][j])));
            }
        }
    }
    float as = median(w.ws, nlabs * nbatch * nreps, w);
    if (as <= 0) as = narrow(std::sqrt(wide(w.mse)));
    const float c1 = clipping(nreps - 1, nreps);
    f.passes[0] = iterate(as, pass_limit, f.unsettled, [&](float& as1) {
        const ext limit = wide(c1) * wide(as1);
        float sum2 = 0.0f;
        for (int i = 0; i < nlabs; ++i) {
            for (int j = 0; j < nbatch; ++j) {
                w.wbatch[i][j] = 0.0f;
                for (int k = 0; k < nreps; ++k) {
                    const float wr = narrow(
                        winsorise(wide(data[i][j][k]) - wide(w.batch[i][j]), limit));
                    w.wrep[i][j][k] = wr;
                    w.wbatch[i][j] = add(w.wbatch[i][j], wide(wr));
                    sum2 = add(sum2, wide(wr) * wide(wr));
                }
            }
        }
        const float scale = narrow(std::sqrt(
            wide(sum2) /
            (((count(nreps - 1) * wide(beta)) * count(nbatch)) * count(nlabs))));
        for (int i = 0; i < nlabs; ++i) {
            for (int j = 0; j < nbatch; ++j) {
                w.batch[i][j] =
                    narrow(wide(w.batch[i][j]) + wide(w.wbatch[i][j]) / count(nreps));
            }
        }
        return scale;
    });
    w.mse = narrow(wide(as) * wide(as));

    // Sampling level: locations labs(i), residuals of the sample locations.
    for (int i = 0; i < nlabs; ++i) {
        for (int j = 0; j < nbatch; ++j) w.ws[j] = w.batch[i][j];
        w.labs[i] = median(w.ws, nbatch, w);
    }
    for (int i = 0; i < nlabs; ++i) {
        for (int j = 0; j < nbatch; ++j) {
            w.ws[i * nbatch + j] = narrow(std::fabs(wide(w.batch[i][j]) - wide(w.labs[i])));
        }
    }
    as = narrow(wide(median(w.ws, nlabs * nbatch, w)) * wide(mad_factor));
    if (as <= 0) as = narrow(std::sqrt(wide(w.msb) / count(nreps)));
    const float c2 = clipping(nbatch - 1, nbatch);
    f.passes[1] = iterate(as, pass_limit, f.unsettled, [&](float& as1) {
        const ext limit = wide(c2) * wide(as1);
        float sum2 = 0.0f;
        for (int i = 0; i < nlabs; ++i) {
            w.wlab[i] = 0.0f;
            for (int j = 0; j < nbatch; ++j) {
                const float wb =
                    narrow(winsorise(wide(w.batch[i][j]) - wide(w.labs[i]), limit));
                w.wbatch[i][j] = wb;
                w.wlab[i] = add(w.wlab[i], wide(wb));
                sum2 = add(sum2, wide(wb) * wide(wb));
            }
        }
        for (int i = 0; i < nlabs; ++i) {
            w.labs[i] = narrow(wide(w.labs[i]) + wide(w.wlab[i]) / count(nbatch));
        }
        return narrow(std::sqrt(
            wide(sum2) / ((count(nlabs) * wide(beta)) * count(nbatch - 1))));
    });
    w.msb = narrow((count(nreps) * wide(as)) * wide(as));

    // Geochemical level: location am, residuals of the site locations.
    float am = median(w.labs, nlabs, w);
    for (int i = 0; i < nlabs; ++i) {
        w.ws[i] = narrow(std::fabs(wide(w.labs[i]) - wide(am)));
    }
    as = narrow(wide(median(w.ws, nlabs, w)) * wide(mad_factor));
    if (as <= 0) as = narrow(std::sqrt(wide(w.msl) / count(nbatch * nreps)));
    const float c3 = clipping(nlabs - 1, nlabs);
    f.passes[2] = iterate(as, pass_limit, f.unsettled, [&](float& as1) {
        const ext limit = wide(c3) * wide(as1);
        float sum1 = 0.0f;
        float sum2 = 0.0f;
        for (int i = 0; i < nlabs; ++i) {
            const float wl = narrow(winsorise(wide(w.labs[i]) - wide(am), limit));
            w.wlab[i] = wl;
            sum1 = add(sum1, wide(wl));
            sum2 = add(sum2, wide(wl) * wide(wl));
        }
        const float scale =
            narrow(std::sqrt(wide(sum2) / (count(nlabs - 1) * wide(beta))));
        am = narrow(wide(am) + wide(sum1) / count(nlabs));
        // A relative change below the tolerance settles the scale.
        if (std::fabs(wide(scale) - wide(as1)) / wide(scale) < wide(tolerance)) {
            as1 = scale;
        }
        return scale;
    });
    w.msl = narrow(((wide(as) * wide(as)) * count(nreps)) * count(nbatch));

    // Components.
    const float se = narrow(std::sqrt(wide(w.mse)));
    const float var_b = narrow(zero_rule(wide(w.msb) - wide(w.mse)) / count(nreps));
    const float sb = narrow(std::sqrt(wide(var_b)));
    const float var_l =
        narrow(zero_rule(wide(w.msl) - wide(w.msb)) / count(nbatch * nreps));
    const float sl = narrow(std::sqrt(wide(var_l)));
    const ext sl2 = wide(sl) * wide(sl);
    const ext sb2 = wide(sb) * wide(sb);
    const ext se2 = wide(se) * wide(se);
    const float sm = narrow(sb2 + se2);
    const float smo = narrow(std::sqrt(wide(sm)));
    const float sr = narrow((sl2 + sb2) + se2);
    const float smp = narrow((sb2 / wide(sr)) * 100 + (se2 / wide(sr)) * 100);

    f.sl = sl;
    f.sb = sb;
    f.se = se;
    f.smo = smo;
    f.var_l = narrow(sl2);
    f.var_b = narrow(sb2);
    f.var_e = narrow(se2);
    f.sm = sm;
    f.share_l = narrow((sl2 / wide(sr)) * 100);
    f.share_b = narrow((sb2 / wide(sr)) * 100);
    f.share_e = narrow((se2 / wide(sr)) * 100);
    f.smp = smp;
    const ext u = std::sqrt(sb2 + se2);
    f.rel_b = narrow(((wide(sb) * wide(cf)) * 100) / wide(am));
    f.rel_e = narrow(((wide(se) * wide(cf)) * 100) / wide(am));
    f.rel_m = narrow(((u * wide(cf)) * 100) / wide(am));
    f.am = am;
    f.total_sd = narrow(std::sqrt(wide(sr)));
    f.u = narrow(u);
    f.eu = narrow(u * wide(cf));
    f.eu_rel = narrow(((wide(cf) * 100) * u) / wide(am));
    f.u4 = narrow(u / wide(sqrt2));
    f.eu4_rel = narrow(((wide(cf) * 100) * (u / wide(sqrt2))) / wide(am));
    return f;
}

}  // namespace analysis
