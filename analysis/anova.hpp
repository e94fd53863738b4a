// Classical and robust nested analysis of variance of one variable, and the
// median they rely on. Pure computation: no I/O, no allocation.
#pragma once

#include <cstdint>
#include <limits>

namespace analysis {

static_assert(std::numeric_limits<long double>::digits == 64,
              "formulas are evaluated in the 80-bit extended format");

inline constexpr int mlabs = 2000;  // sites the per-variable tables hold
inline constexpr int mbatch = 10;   // samples per site the tables hold
inline constexpr int mrep = 5;      // analyses per sample the tables hold

// data(i,j,k) of site i, sample j, analysis k is table[i-1][j-1][k-1].
using Table = float[mlabs][mbatch][mrep];

inline constexpr int median_capacity = 4 * mlabs;  // values of one median

// The design of a variable, as the driver hands it to the analyses, the
// intervals, the bootstrap and the reports: nlabs sites, each of nbatch
// samples of nreps analyses. The duplicate design has two samples of two
// analyses; larger balanced designs have more samples of a site or more
// analyses of a sample.
//
// The staggered (unbalanced) design has two samples of a site, the first
// analysed twice and the second once: table[i][0][0], table[i][0][1] and
// table[i][1][0] (nbatch = nreps = 2; table[i][1][1] is not used).
struct Design {
    int nlabs;   // sites, 0 to mlabs
    int nbatch;  // samples per site, 1 to mbatch (2 in the duplicate design)
    int nreps;   // analyses per sample, 1 to mrep (2 in the duplicate design)
    bool staggered = false;

    // Two samples of two analyses a site, balanced or staggered: the design
    // whose reports keep the rows and texts they always had.
    constexpr bool duplicate() const { return nbatch == 2 && nreps == 2; }
};

// Whether the tables and the median hold a variable of the design: the
// analyses need it (each level hands all its values to one median).
constexpr bool fits(const Design& d) {
    return d.nlabs >= 0 && d.nlabs <= mlabs && d.nbatch >= 1 && d.nbatch <= mbatch &&
           d.nreps >= 1 && d.nreps <= mrep && d.nlabs * d.nbatch * d.nreps <= median_capacity;
}

// The figures of the classical block, each the 32-bit value its row prints.
struct ClassicalFigures {
    float ssl, ssb, sse;                      // row 4
    float sl, sb, se, smo;                    // row 5
    float var_l, var_b, var_e, sm;            // row 6
    float share_l, share_b, share_e, smp;     // row 7
    float rel_b, rel_e, rel_m;                // row 8
    float fac_b, fac_e, fac_m;                // row 9
    float ybar;                               // row 10
    float total_sd;                           // row 11
};

// The figures of the robust block, each the 32-bit value its row prints.
struct RobustFigures {
    float sl, sb, se, smo;                    // R4
    float var_l, var_b, var_e, sm;            // R5
    float share_l, share_b, share_e, smp;     // R6; the first three also go
                                              // to the variance-share file
    float rel_b, rel_e, rel_m;                // R7
    float am;                                 // R8
    float total_sd;                           // R9
    float u;                                  // R10
    float eu;                                 // R11
    float eu_rel;                             // R12
    float u_site;                             // R13, the uncertainty of a site's
    float eu_site_rel;                        // measurements, and R14
    int passes[3];        // passes of the analytical, sampling, geochemical level
    bool unsettled;       // some level stopped on a repeated state, its scale
                          // unsettled
};

inline constexpr int median_buckets = 1024;

namespace robust {

// Work space of the robust iteration, one level at a time (robust.hpp). A
// level has at most median_capacity values and as many locations.
struct Tables {
    float values[median_capacity];      // analytical level: data, packed
    float locations[median_capacity];   // analytical level: batch, packed
    float checkpoint[median_capacity];  // locations of the state that later
                                        // states are compared with
    float start[median_capacity];       // locations the level started from
    float renewed[median_capacity];     // the locations it renews
    float winsorised[median_capacity];  // a pass's winsorised residuals, in
                                        // the order of the values
    float start_of_last[median_capacity];  // locations the last pass of a
                                           // level started from, where asked
};

}  // namespace robust

// Work tables shared by anova and ranova for the current variable: anova
// leaves the sample means and mean squares here, ranova starts from them.
struct Work {
    float batch[mlabs][mbatch];
    float batchln[mlabs][mbatch];
    float labs[mlabs];
    float labsln[mlabs];
    float msl, msb, mse;
    robust::Tables robust;
    float ws[median_capacity];
    // work space of anova's sums of squares: the values and the means whose
    // differences they square, packed in loop order
    float minuends[median_capacity];
    float subtrahends[median_capacity];
    // private work space of median: value keys, selection keys (value,
    // arrival) and the counts of its buckets
    std::uint32_t median_values[median_capacity];
    std::uint64_t median_keys[median_capacity];
    std::uint32_t median_counts[median_buckets];
};

// What the last pass of the robust analysis at each level (0 analytical, 1
// sampling, 2 geochemical) started from: its stored scale and the locations
// it winsorised the residuals from, with the level's clipping factor, and
// the values of the two outer levels (the settled locations of the level
// inside). A value's residual was winsorised by that pass where it lies
// beyond clip x scale (or is not a number), the pass's own test.
struct LastPasses {
    float scale[3];
    float clip[3];
    float start_batch[mlabs][mbatch];  // analytical: the sample locations the
                                       // pass started from (in the staggered
                                       // design the first samples only)
    float start_labs[mlabs];           // sampling: the site locations
    float start_am;                    // geochemical: the location
    float batch[mlabs][mbatch];        // the sampling level's values: each
                                       // sample's settled location (in the
                                       // staggered design the second sample's
                                       // single value)
    float labs[mlabs];                 // the geochemical level's values
};

// The classical analysis of data (raw values) and dataln (their logarithms),
// of a design that fits.
ClassicalFigures anova(const Table& data, const Table& dataln, Design design,
                       float cf, Work& work);

// The uncertainty factor of a standard deviation s of the logarithms, as
// row 9 gives it: en (2.7182817) to the power cf x s, the exponent rounded
// to a float first.
float uncertainty_factor(float cf, float s);

// The classical analysis of the raw values alone, as the start of ranova
// (a bootstrap resample needs no figures of its own): leaves in work the
// very bits that anova leaves there for the same data, the logarithms'
// tables aside.
void anova_raw(const Table& data, Design design, Work& work);

// The sample means that anova_raw leaves in work.batch, site by site: a
// site's means are the same bits in every table that holds the site, so a
// resample of drawn sites can take its means from those of the variable.
void sample_means(const Table& data, Design design, float (&batch)[mlabs][mbatch]);

// The robust analysis; expects work as anova left it for the same data.
// R13 and R14: in the duplicate design u / 1.4142135 (u that of one sample,
// R10); in a larger design the uncertainty of the mean of a site's
// nbatch x nreps values, sqrt(sb^2 / nbatch + se^2 / (nbatch x nreps)).
RobustFigures ranova(const Table& data, Design design, float cf, Work& work);

// The same figures, bit for bit, and the record of each level's last pass.
RobustFigures ranova(const Table& data, Design design, float cf, Work& work, LastPasses& last);

// The robust variances within sites, as ranova gives them bit for bit
// (var_b, var_e, sm), from work.batch as sample_means fills it for data:
// what a bootstrap resample needs. The geochemical level, which they do not
// depend on, is not run; the mean squares that anova_raw would leave in
// work are needed only where a level's median gives a scale of zero, and
// are then computed into `spare`.
struct WithinSites {
    float var_b, var_e, sm;
};
WithinSites ranova_within(const Table& data, Design design, Work& work, Work& spare);

// Median of array[0..n-1] as straight insertion orders them (ascending; of
// equal values the later one first; a NaN stops every scan that meets it);
// NaN for n < 1 or n > median_capacity. array is left unchanged. Selects the
// middle values in linear time instead of sorting.
float median(const float* array, int n, Work& work);

}  // namespace analysis
