// Classical nested analysis of variance of one variable: samples nested in
// sites, analyses nested in samples; the balanced design, or the staggered
// one whose second sample has a single analysis.
//
// Arithmetic: every quantity is a float; each formula is evaluated in the x87
// extended format from its float operands and exact counts, in the order
// written, and rounded once to float when stored. Running sums are floats
// rounded after every addition, in loop order (site, sample, analysis).
//
// The fast form, for two samples of two analyses, gives the same bits:
// - A mean of two values, ((0 + a) + b) / 2: each addition of two floats
//   rounded to extended and then to float is the float addition (squares.cpp,
//   (b)), and halving a float in the extended format and rounding it once is
//   the float product by 0.5, which rounds the same exact value once. The
//   running sum of the site means for the grand mean likewise.
// - The sums of squared differences are squares::sum_of_differences.
// - x87 and SSE arithmetic pass on different NaNs when two NaNs meet, so a
//   table whose means hold a NaN is done in the plain form. Without NaNs in
//   the data the only NaN that can arise, from infinities, is the one
//   default NaN of both.
#include <cmath>

#include "analysis/anova.hpp"
#include "analysis/classical.hpp"
#include "analysis/extended.hpp"
#include "analysis/squares.hpp"

namespace analysis {

namespace {

using namespace arith;

constexpr float en = 2.7182817f;

// The figures within sites, common to the raw values and their logarithms.
struct Within {
    float ssb, sse, msb, mse, var_b, se, sb, sm, smo;
};

// The standard deviations from the mean square within samples and the
// sampling variance.
Within deviations(Within w) {
    w.se = narrow(std::sqrt(wide(w.mse)));
    w.sb = narrow(std::sqrt(wide(w.var_b)));
    w.sm = narrow(wide(w.sb) * wide(w.sb) + wide(w.se) * wide(w.se));
    w.smo = narrow(std::sqrt(wide(w.sm)));
    return w;
}

// The figures from the two sums of squares, S between samples and sse
// within samples.
Within figures(float s, float sse, Design d) {
    Within w{};
    w.ssb = narrow(count(d.nreps) * wide(s));
    w.sse = sse;
    w.msb = narrow(wide(w.ssb) / count(d.nlabs * (d.nbatch - 1)));
    w.mse = narrow(wide(w.sse) / count(d.nlabs * d.nbatch * (d.nreps - 1)));
    w.var_b = narrow(zero_rule(wide(w.msb) - wide(w.mse)) / count(d.nreps));
    return deviations(w);
}

// The mean of the first `n` values of a sample, a float running sum.
float sample_mean(const float* values, int n) {
    float sum = 0.0f;
    for (int k = 0; k < n; ++k) sum = add(sum, wide(values[k]));
    return narrow(wide(sum) / count(n));
}

// Fills batch (sample means) and labs (site means) from table and returns the
// between-sample and within-sample figures.
Within within_sites(const Table& table, Design d, float (&batch)[mlabs][mbatch],
                    float (&labs)[mlabs]) {
    for (int i = 0; i < d.nlabs; ++i) {
        for (int j = 0; j < d.nbatch; ++j) batch[i][j] = sample_mean(table[i][j], d.nreps);
    }
    for (int i = 0; i < d.nlabs; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < d.nbatch; ++j) sum = add(sum, wide(batch[i][j]));
        labs[i] = narrow(wide(sum) / count(d.nbatch));
    }
    float s = 0.0f;
    for (int i = 0; i < d.nlabs; ++i) {
        for (int j = 0; j < d.nbatch; ++j) {
            const ext r = wide(batch[i][j]) - wide(labs[i]);
            s = add(s, r * r);
        }
    }
    float sse = 0.0f;
    for (int i = 0; i < d.nlabs; ++i) {
        for (int j = 0; j < d.nbatch; ++j) {
            for (int k = 0; k < d.nreps; ++k) {
                const ext r = wide(table[i][j][k]) - wide(batch[i][j]);
                sse = add(sse, r * r);
            }
        }
    }
    return figures(s, sse, d);
}

// The mean of two floats, ((0 + a) + b) / 2, in float arithmetic.
float mean_of_two(float a, float b) { return ((0.0f + a) + b) * 0.5f; }

// within_sites in the fast form, for two samples of two analyses; false,
// with nothing filled that the plain form does not fill again, if a site
// mean is NaN.
bool within_pairs(const Table& table, Design d, float (&batch)[mlabs][mbatch],
                  float (&labs)[mlabs], Work& work, Within& w) {
    float* x = work.minuends;
    float* y = work.subtrahends;
    bool nan = false;
    for (int i = 0; i < d.nlabs; ++i) {
        const float* first = table[i][0];
        const float* second = table[i][1];
        const float b1 = mean_of_two(first[0], first[1]);
        const float b2 = mean_of_two(second[0], second[1]);
        const float l = mean_of_two(b1, b2);
        nan |= l != l;
        batch[i][0] = b1;
        batch[i][1] = b2;
        labs[i] = l;
        x[4 * i] = first[0];
        x[4 * i + 1] = first[1];
        x[4 * i + 2] = second[0];
        x[4 * i + 3] = second[1];
        y[4 * i] = b1;
        y[4 * i + 1] = b1;
        y[4 * i + 2] = b2;
        y[4 * i + 3] = b2;
    }
    if (nan) return false;
    const float sse = squares::sum_of_differences(x, y, 4 * d.nlabs);
    for (int i = 0; i < d.nlabs; ++i) {
        x[2 * i] = batch[i][0];
        x[2 * i + 1] = batch[i][1];
        y[2 * i] = labs[i];
        y[2 * i + 1] = labs[i];
    }
    w = figures(squares::sum_of_differences(x, y, 2 * d.nlabs), sse, d);
    return true;
}

// The staggered design of n sites, values y11 and y12 of the first sample
// and y21 of the second, in sequential sums of squares:
//   analytical  SS_A = sum (y11 - y12)^2 / 2,        n degrees of freedom
//   sampling    SS_S = sum (2/3) (b1 - y21)^2,       n degrees of freedom
//               with b1 = (y11 + y12) / 2
//   sites       SS_T = 3 sum (m_i - m)^2,            n - 1 degrees of freedom
//               with m_i the mean of the site's three values, m of all 3n.
// Since E(MS_S) = va + (4/3) vs and E(MS_T) = va + (5/3) vs + 3 vt, the
// sampling variance is (3/4)(MS_S - MS_A) and the between-site variance
// (MS_T - MS_A - (5/3) vs) / 3, each by the zero rule. Fills batch (b1 and
// y21) and labs (m_i) and returns the figures within sites.
Within staggered_within(const Table& table, int n, float (&batch)[mlabs][mbatch],
                        float (&labs)[mlabs]) {
    float ssa = 0.0f;
    float sss = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float y11 = table[i][0][0];
        const float y12 = table[i][0][1];
        const float y21 = table[i][1][0];
        const float two = add(add(0.0f, wide(y11)), wide(y12));
        const float b1 = narrow(wide(two) / 2);
        batch[i][0] = b1;
        batch[i][1] = y21;
        labs[i] = narrow(wide(add(two, wide(y21))) / 3);
        const ext a = wide(y11) - wide(y12);
        ssa = add(ssa, (a * a) / 2);
        const ext s = wide(b1) - wide(y21);
        sss = add(sss, ((s * s) * 2) / 3);
    }
    Within w{};
    w.ssb = sss;
    w.sse = ssa;
    w.msb = narrow(wide(sss) / count(n));
    w.mse = narrow(wide(ssa) / count(n));
    w.var_b = narrow((zero_rule(wide(w.msb) - wide(w.mse)) * 3) / 4);
    return deviations(w);
}

}  // namespace

float uncertainty_factor(float cf, float s) {
    const float exponent = narrow(wide(cf) * wide(s));
    return static_cast<float>(
        std::pow(static_cast<double>(en), static_cast<double>(exponent)));
}

ClassicalFigures anova(const Table& data, const Table& dataln, Design d, float cf,
                       Work& work) {
    return classical::anova(data, dataln, d, cf, work, classical::Form::fast);
}

namespace {

// The figures of the raw values: within sites, the grand mean and the
// between-site figures; the sample and site means, and the mean squares that
// ranova starts from, are left in work.
struct Raw {
    Within within;
    float ybar, ssl, msl, sl;
};

// raw_figures of the staggered design.
Raw staggered_raw(const Table& data, Design d, Work& work) {
    Raw r{};
    r.within = staggered_within(data, d.nlabs, work.batch, work.labs);
    float sum = 0.0f;
    for (int i = 0; i < d.nlabs; ++i) {
        sum = add(sum, wide(data[i][0][0]));
        sum = add(sum, wide(data[i][0][1]));
        sum = add(sum, wide(data[i][1][0]));
    }
    r.ybar = narrow(wide(sum) / count(3 * d.nlabs));
    float s = 0.0f;
    for (int i = 0; i < d.nlabs; ++i) {
        const ext dev = wide(work.labs[i]) - wide(r.ybar);
        s = add(s, dev * dev);
    }
    r.ssl = narrow(count(3) * wide(s));
    r.msl = narrow(wide(r.ssl) / count(d.nlabs - 1));
    const float var_l = narrow(
        zero_rule((wide(r.msl) - wide(r.within.mse)) - (wide(r.within.var_b) * 5) / 3) / 3);
    r.sl = narrow(std::sqrt(wide(var_l)));
    work.msl = r.msl;
    work.msb = r.within.msb;
    work.mse = r.within.mse;
    return r;
}

Raw raw_figures(const Table& data, Design d, Work& work, classical::Form form) {
    if (d.staggered) return staggered_raw(data, d, work);
    const bool pairs = form == classical::Form::fast && d.nbatch == 2 && d.nreps == 2;
    Raw r{};
    const bool fast = pairs && within_pairs(data, d, work.batch, work.labs, work, r.within);
    if (!fast) r.within = within_sites(data, d, work.batch, work.labs);

    float sum = 0.0f;
    if (fast) {
        for (int i = 0; i < d.nlabs; ++i) sum += work.labs[i];
    } else {
        for (int i = 0; i < d.nlabs; ++i) sum = add(sum, wide(work.labs[i]));
    }
    r.ybar = narrow(wide(sum) / count(d.nlabs));

    float s = 0.0f;
    if (fast) {
        for (int i = 0; i < d.nlabs; ++i) work.subtrahends[i] = r.ybar;
        s = squares::sum_of_differences(work.labs, work.subtrahends, d.nlabs);
    } else {
        for (int i = 0; i < d.nlabs; ++i) {
            const ext dev = wide(work.labs[i]) - wide(r.ybar);
            s = add(s, dev * dev);
        }
    }
    r.ssl = narrow((count(d.nreps) * wide(s)) * count(d.nbatch));
    r.msl = narrow(wide(r.ssl) / count(d.nlabs - 1));
    const float var_l = narrow(zero_rule(wide(r.msl) - wide(r.within.msb)) /
                               count(d.nbatch * d.nreps));
    r.sl = narrow(std::sqrt(wide(var_l)));

    work.msl = r.msl;
    work.msb = r.within.msb;
    work.mse = r.within.mse;
    return r;
}

}  // namespace

void anova_raw(const Table& data, Design d, Work& work) {
    raw_figures(data, d, work, classical::Form::fast);
}

// Each sample mean is the plain form's (within_sites), which the fast form
// of the duplicate design gives bit for bit where it is taken; the
// staggered design's first sample's mean is that of its two values as well,
// and its second sample's its single value.
void sample_means(const Table& data, Design d, float (&batch)[mlabs][mbatch]) {
    for (int i = 0; i < d.nlabs; ++i) {
        if (d.staggered) {
            batch[i][0] = sample_mean(data[i][0], 2);
            batch[i][1] = data[i][1][0];
            continue;
        }
        for (int j = 0; j < d.nbatch; ++j) batch[i][j] = sample_mean(data[i][j], d.nreps);
    }
}

ClassicalFigures classical::anova(const Table& data, const Table& dataln, Design d, float cf,
                                  Work& work, Form form) {
    const Raw r = raw_figures(data, d, work, form);
    const Within& raw = r.within;
    const bool pairs = form == Form::fast && d.nbatch == 2 && d.nreps == 2;
    Within ln;
    if (d.staggered) {
        ln = staggered_within(dataln, d.nlabs, work.batchln, work.labsln);
    } else if (!pairs || !within_pairs(dataln, d, work.batchln, work.labsln, work, ln)) {
        ln = within_sites(dataln, d, work.batchln, work.labsln);
    }
    const float ybar = r.ybar, ssl = r.ssl, sl = r.sl;

    const ext sl2 = wide(sl) * wide(sl);
    const ext sb2 = wide(raw.sb) * wide(raw.sb);
    const ext se2 = wide(raw.se) * wide(raw.se);
    const float sr = narrow((sl2 + sb2) + se2);
    const float smp = narrow((sb2 / wide(sr)) * 100 + (se2 / wide(sr)) * 100);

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
    f.fac_b = uncertainty_factor(cf, ln.sb);
    f.fac_e = uncertainty_factor(cf, ln.se);
    f.fac_m = uncertainty_factor(cf, ln.smo);
    f.ybar = ybar;
    f.total_sd = narrow(std::sqrt(wide(sr)));
    return f;
}

}  // namespace analysis
