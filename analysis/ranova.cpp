// Robust nested analysis of variance of one variable: a Huber-type iteration
// per level, from the inside out (analytical, sampling, geochemical). At each
// level the residuals from the current locations are winsorised at a multiple
// of the current scale, and the locations and the scale are renewed from the
// winsorised residuals until the scale settles, or until the state of the
// level repeats, which marks the figures unsettled (robust.hpp). The settled
// locations of one level are the data of the next. A level's scale divides
// its sum of squares by the degrees of freedom times beta times the
// consistency factor of its group size (consistency.hpp): 1 for groups of
// two, less for larger groups (more than two analyses of a sample, or
// samples of a site), whose locations are not their means.
//
// Arithmetic as in the classical analysis: floats everywhere, each formula in
// the x87 extended format rounded once on store, float running sums. The
// stopping rules compare stored float scales, so the pass counts depend on
// this precision, gradual underflow included.
#include <cmath>

#include "analysis/anova.hpp"
#include "analysis/consistency.hpp"
#include "analysis/extended.hpp"
#include "analysis/robust.hpp"

namespace analysis {

namespace {

using namespace arith;

constexpr float c = 1.5f;           // clipping constant
constexpr float beta = 0.7785f;     // consistency factor of the scale
constexpr float mad_factor = 1.483f;
constexpr float sqrt2 = 1.4142135f;
constexpr ext staggered_analytical = 1.5L;  // analytical variances in the sampling
                                            // mean square of the staggered design

// Clipping factor c * sqrt(df / n) of a level with n units per group.
float clipping(int df, int n) {
    return narrow(wide(c) * std::sqrt(count(df) / count(n)));
}

void record(RobustFigures& f, int level, robust::Outcome outcome) {
    f.passes[level] = outcome.passes;
    if (!outcome.settled) f.unsettled = true;
}

}  // namespace

RobustFigures ranova(const Table& data, Design d, float cf, Work& w) {
    return robust::ranova(data, d, cf, w, robust::fast_pass);
}

RobustFigures ranova(const Table& data, Design d, float cf, Work& w, LastPasses& last) {
    return robust::ranova(data, d, cf, w, robust::fast_pass, &last);
}

WithinSites ranova_within(const Table& data, Design d, Work& work, Work& spare) {
    const RobustFigures f = robust::ranova(data, d, 0, work, robust::fast_pass, nullptr, &spare);
    return {f.var_b, f.var_e, f.sm};
}

RobustFigures robust::ranova(const Table& data, Design d, float cf, Work& w, Pass pass,
                             LastPasses* last, Work* spare) {
    const int nlabs = d.nlabs;
    const int nbatch = d.nbatch;
    const int nreps = d.nreps;
    Tables& t = w.robust;
    RobustFigures f{};

    // The mean squares of anova_raw, which a level starts from where the
    // median gives no scale: in w as anova_raw left them (each read before
    // the level that overwrites it), or, given only the sample means, those
    // anova_raw leaves in `spare`, computed the first time one is needed.
    auto raw = [&, computed = false]() mutable -> const Work& {
        if (spare == nullptr) return w;
        if (!computed) anova_raw(data, d, *spare);
        computed = true;
        return *spare;
    };

    // Analytical level: locations batch(i,j), residuals of the analyses. The
    // level works on packed copies of data and batch. In the staggered
    // design only the first sample of a site has two analyses: the level
    // takes the first samples alone, and the second sample's location stays
    // its single value.
    const int analysed = d.staggered ? 1 : nbatch;  // samples of a site in the level
    // The absolute residuals in float arithmetic, or, where one is NaN, all
    // of them again as written.
    const auto analytical_residuals = [&](auto distance) {
        bool nan = false;
        int l = 0;
        for (int i = 0; i < nlabs; ++i) {
            for (int j = 0; j < analysed; ++j) {
                t.locations[i * analysed + j] = w.batch[i][j];
                for (int k = 0; k < nreps; ++k) {
                    t.values[l] = data[i][j][k];
                    const float r = distance(data[i][j][k], w.batch[i][j]);
                    nan |= r != r;
                    w.ws[l++] = r;
                }
            }
        }
        return nan;
    };
    if (analytical_residuals(robust::fast_distance)) analytical_residuals(robust::plain_distance);
    float as = median(w.ws, nlabs * analysed * nreps, w);
    if (as <= 0) as = narrow(std::sqrt(wide(raw().mse)));
    const Level analytical{
        t.values, nlabs * analysed, nreps, clipping(nreps - 1, nreps),
        (((count(nreps - 1) * wide(beta)) * count(analysed)) * count(nlabs)) *
            robust::consistency(nreps),
        false};
    // The record of a level's last pass goes to t.start_of_last, and is
    // unpacked into `last` after the level.
    Start start{0, t.start_of_last};
    Start* const record_start = last != nullptr ? &start : nullptr;
    record(f, 0, iterate(analytical, as, t.locations, t, pass, record_start));
    for (int i = 0; i < nlabs; ++i) {
        for (int j = 0; j < analysed; ++j) w.batch[i][j] = t.locations[i * analysed + j];
    }
    if (last != nullptr) {
        last->scale[0] = start.scale;
        last->clip[0] = analytical.clip;
        for (int i = 0; i < nlabs; ++i) {
            for (int j = 0; j < analysed; ++j) last->start_batch[i][j] = t.start_of_last[i * analysed + j];
        }
    }
    if (analysed != nbatch) {
        for (int i = 0; i < nlabs; ++i) {
            for (int j = 0; j < nbatch; ++j) t.locations[i * nbatch + j] = w.batch[i][j];
        }
    }
    w.mse = narrow(wide(as) * wide(as));

    // Sampling level: locations labs(i), residuals of the sample locations
    // (still packed in t.locations).
    for (int i = 0; i < nlabs; ++i) {
        for (int j = 0; j < nbatch; ++j) w.ws[j] = w.batch[i][j];
        w.labs[i] = median(w.ws, nbatch, w);
    }
    const auto sampling_residuals = [&](auto distance) {
        bool nan = false;
        for (int i = 0; i < nlabs; ++i) {
            for (int j = 0; j < nbatch; ++j) {
                const float r = distance(w.batch[i][j], w.labs[i]);
                nan |= r != r;
                w.ws[i * nbatch + j] = r;
            }
        }
        return nan;
    };
    if (sampling_residuals(robust::fast_distance)) sampling_residuals(robust::plain_distance);
    as = narrow(wide(median(w.ws, nlabs * nbatch, w)) * wide(mad_factor));
    if (as <= 0) as = narrow(std::sqrt(wide(raw().msb) / count(nreps)));
    const Level sampling{t.locations, nlabs, nbatch, clipping(nbatch - 1, nbatch),
                         ((count(nlabs) * wide(beta)) * count(nbatch - 1)) *
                             robust::consistency(nbatch),
                         false};
    record(f, 1, iterate(sampling, as, w.labs, t, pass, record_start));
    if (last != nullptr) {
        last->scale[1] = start.scale;
        last->clip[1] = sampling.clip;
        for (int i = 0; i < nlabs; ++i) {
            last->start_labs[i] = t.start_of_last[i];
            for (int j = 0; j < nbatch; ++j) last->batch[i][j] = w.batch[i][j];
        }
    }
    w.msb = narrow((count(nreps) * wide(as)) * wide(as));

    // Components within sites.
    const float se = narrow(std::sqrt(wide(w.mse)));
    // The sampling mean square holds the variances of a site's two sample
    // locations: in the staggered design the first carries half an
    // analytical variance, the second, a single analysis, a whole one, so
    // it holds 1.5 analytical variances where the balanced design's holds 1.
    const ext within = d.staggered ? wide(w.msb) - staggered_analytical * wide(w.mse)
                                   : wide(w.msb) - wide(w.mse);
    const float var_b = narrow(zero_rule(within) / count(nreps));
    const float sb = narrow(std::sqrt(wide(var_b)));
    const ext sb2 = wide(sb) * wide(sb);
    const ext se2 = wide(se) * wide(se);
    const float sm = narrow(sb2 + se2);
    f.var_b = narrow(sb2);
    f.var_e = narrow(se2);
    f.sm = sm;
    // The variances within sites do not depend on the geochemical level.
    if (spare != nullptr) return f;

    // Geochemical level: location am, residuals of the site locations.
    float am = median(w.labs, nlabs, w);
    for (int i = 0; i < nlabs; ++i) {
        w.ws[i] = narrow(std::fabs(wide(w.labs[i]) - wide(am)));
    }
    as = narrow(wide(median(w.ws, nlabs, w)) * wide(mad_factor));
    if (as <= 0) as = narrow(std::sqrt(wide(raw().msl) / count(nbatch * nreps)));
    const Level geochemical{w.labs, 1, nlabs, clipping(nlabs - 1, nlabs),
                            count(nlabs - 1) * wide(beta), true};
    record(f, 2, iterate(geochemical, as, &am, t, pass, record_start));
    if (last != nullptr) {
        last->scale[2] = start.scale;
        last->clip[2] = geochemical.clip;
        last->start_am = t.start_of_last[0];
        for (int i = 0; i < nlabs; ++i) last->labs[i] = w.labs[i];
    }
    w.msl = narrow(((wide(as) * wide(as)) * count(nreps)) * count(nbatch));

    // Components between sites, shares and relative figures.
    const float var_l =
        narrow(zero_rule(wide(w.msl) - wide(w.msb)) / count(nbatch * nreps));
    const float sl = narrow(std::sqrt(wide(var_l)));
    const ext sl2 = wide(sl) * wide(sl);
    const float smo = narrow(std::sqrt(wide(sm)));
    const float sr = narrow((sl2 + sb2) + se2);
    const float smp = narrow((sb2 / wide(sr)) * 100 + (se2 / wide(sr)) * 100);

    f.sl = sl;
    f.sb = sb;
    f.se = se;
    f.smo = smo;
    f.var_l = narrow(sl2);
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
    // The uncertainty of a site's measurements: in the duplicate design u
    // over the float root of 2; in a larger one that of the mean of the
    // site's values.
    const ext u_site = d.duplicate() ? u / wide(sqrt2)
                                     : std::sqrt(sb2 / count(nbatch) + se2 / count(nbatch * nreps));
    f.u_site = narrow(u_site);
    f.eu_site_rel = narrow(((wide(cf) * 100) * u_site) / wide(am));
    return f;
}

}  // namespace analysis
