// The rows of a site in a data file: the design of the study, as the
// command line declares it (the dialogue always takes the duplicate design).
#pragma once

namespace intake {

// The designs a run may be given: 2 to 10 samples a site and 2 to 5
// analyses a sample, what the per-variable tables hold (work_files.hpp
// checks that they do).
inline constexpr int min_samples = 2;
inline constexpr int max_samples = 10;
inline constexpr int min_analyses = 2;
inline constexpr int max_analyses = 5;

// The rows of a site: nbatch samples of nreps analyses each, sample 1's
// analyses 1 to nreps first, then sample 2's, and so on. The duplicate
// design, two samples of two analyses, has four rows a site.
struct SiteRows {
    int nbatch = 2;
    int nreps = 2;

    constexpr int rows() const { return nbatch * nreps; }
    constexpr bool duplicate() const { return nbatch == 2 && nreps == 2; }
};

}  // namespace intake
