// The robust intervals: a bootstrap over the sites. Each resample draws the
// variable's n sites with replacement (a site keeps its four values) and is
// analysed by anova and ranova as a variable's run is; the bounds are order
// statistics of the resamples' robust variances. Of that analysis a resample
// needs the variances within sites alone: its sample means are those of its
// drawn sites, computed once a variable, and ranova_within runs the two
// inner levels, the same bits. The logarithms' resamples are drawn with the
// raw values' draws.
//
// The draws come from splitmix64 started at 0 for every variable, n draws a
// resample, resamples in order. Since the state before draw m is m times the
// increment, each resample is drawn from its own number alone: the threads
// take resamples in any order and each result goes to the resample's own
// place, so the bounds are the same bits on any number of threads. Every
// thread sets the floating-point unit as the program's start does.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "intervals/intervals.hpp"
#include "records/platform.hpp"

namespace intervals {

namespace {

using SampleMeans = float[analysis::mlabs][analysis::mbatch];

// The drawn sites' values into `to` and their sample means into `batch`.
// Each sample's whole row of the table, and each site's whole row of means,
// is copied, a copy of a fixed size that the compiler makes in registers
// (one of the design's size would call the library for every sample); what
// lies beyond the design's values is never read.
void draw(const analysis::Table& from, const SampleMeans& means, const int* sites, analysis::Design d,
          analysis::Table& to, SampleMeans& batch) {
    for (int i = 0; i < d.nlabs; ++i) {
        const int site = sites[i];
        for (int j = 0; j < d.nbatch; ++j) std::memcpy(to[i][j], from[site][j], sizeof to[i][j]);
        std::memcpy(batch[i], means[site], sizeof batch[i]);
    }
}

}  // namespace

struct Bootstrap::Worker {
    analysis::Table data;
    analysis::Table dataln;
    analysis::Work work;
    analysis::Work spare;  // anova_raw's mean squares, where ranova needs them
    int sites[analysis::mlabs];  // the current resample's draws
};

// The sample means of the variable's sites, raw and of the logarithms: a
// resample's are those of its drawn sites (analysis::sample_means).
struct Bootstrap::Means {
    SampleMeans raw;
    SampleMeans ln;
};

int order_of_bounds(int resamples, float p) {
    if (!(p > 0 && p < 100) || resamples < 1) return 0;
    // p x 100 is exact in the extended format (24 + 7 bits); rounding it to
    // a whole number, ties to even, is the two decimals the reports show.
    const long long pp = std::llrint(static_cast<long double>(p) * 100);
    const long long k = (static_cast<long long>(resamples) * (10000 - pp) + 19999) / 20000;
    return static_cast<int>(std::max(k, 1LL));
}

int machine_threads() {
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp<unsigned>(n, 1, max_threads));
}

Bootstrap::Bootstrap(int resamples, int threads)
    : resamples_(std::max(resamples, 0)),
      threads_(std::clamp(threads, 1, max_threads)),
      workers_(resamples > 0 ? new Worker[static_cast<std::size_t>(threads_)] : nullptr),
      means_(resamples > 0 ? new Means : nullptr),
      sampling_(static_cast<std::size_t>(resamples_)),
      analytical_(static_cast<std::size_t>(resamples_)),
      measurement_(static_cast<std::size_t>(resamples_)),
      ln_sampling_(static_cast<std::size_t>(resamples_)),
      ln_analytical_(static_cast<std::size_t>(resamples_)),
      ln_measurement_(static_cast<std::size_t>(resamples_)),
      sorted_(static_cast<std::size_t>(resamples_)) {}

Bootstrap::~Bootstrap() = default;

void Bootstrap::run_worker(Worker& w, const analysis::Table& data, const analysis::Table* dataln,
                           analysis::Design d, Progress* progress) {
    const auto n = static_cast<std::uint64_t>(d.nlabs);
    const splitmix::Remainder modulo(n);
    const Means& means = *means_;
    for (int b; (b = next_.fetch_add(1, std::memory_order_relaxed)) < resamples_;) {
        std::uint64_t state = splitmix::state_before(static_cast<std::uint64_t>(b) * n);
        for (int i = 0; i < d.nlabs; ++i) {
            state += splitmix::increment;
            w.sites[i] = static_cast<int>(modulo.of(splitmix::mix(state)));
        }
        // The variances within sites as anova_raw and ranova give them, from
        // the means of the drawn sites.
        draw(data, means.raw, w.sites, d, w.data, w.work.batch);
        const analysis::WithinSites r = analysis::ranova_within(w.data, d, w.work, w.spare);
        const auto at = static_cast<std::size_t>(b);
        sampling_[at] = r.var_b;
        analytical_[at] = r.var_e;
        measurement_[at] = r.sm;
        if (dataln != nullptr) {
            draw(*dataln, means.ln, w.sites, d, w.dataln, w.work.batch);
            const analysis::WithinSites ln = analysis::ranova_within(w.dataln, d, w.work, w.spare);
            ln_sampling_[at] = ln.var_b;
            ln_analytical_[at] = ln.var_e;
            ln_measurement_[at] = ln.sm;
        }
        const int done = done_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (progress != nullptr) progress->resamples_done(done);
    }
}

namespace {

// The k-th smallest and k-th largest of values (sorted into `sorted`);
// nothing if one of them is NaN.
Bounds order_bounds(const std::vector<float>& values, std::vector<float>& sorted, int k) {
    sorted = values;
    if (std::any_of(sorted.begin(), sorted.end(), [](float v) { return std::isnan(v); })) return {};
    std::sort(sorted.begin(), sorted.end());
    return {true, sorted[static_cast<std::size_t>(k - 1)], sorted[sorted.size() - static_cast<std::size_t>(k)]};
}

}  // namespace

Levels Bootstrap::robust(const analysis::Table& data, analysis::Design d, float p,
                         Progress* progress, const analysis::Table* dataln, Levels* ln_variance) {
    if (ln_variance != nullptr) *ln_variance = {};
    if (ln_variance == nullptr) dataln = nullptr;
    const int k = order_of_bounds(resamples_, p);
    if (k == 0 || d.nlabs < min_bootstrap_sites) return {};
    analysis::sample_means(data, d, means_->raw);
    if (dataln != nullptr) analysis::sample_means(*dataln, d, means_->ln);
    next_.store(0);
    done_.store(0);
    const int threads = std::min(threads_, resamples_);
    {
        std::jthread helpers[max_threads];  // joined as the block ends
        for (int t = 1; t < threads; ++t)
            helpers[t] = std::jthread([this, t, &data, dataln, d] {
                records::platform::set_floating_point_unit();
                run_worker(workers_[static_cast<std::size_t>(t)], data, dataln, d, nullptr);
            });
        run_worker(workers_[0], data, dataln, d, progress);
    }
    if (dataln != nullptr)
        *ln_variance = {order_bounds(ln_measurement_, sorted_, k), order_bounds(ln_sampling_, sorted_, k),
                        order_bounds(ln_analytical_, sorted_, k)};
    return {order_bounds(measurement_, sorted_, k), order_bounds(sampling_, sorted_, k),
            order_bounds(analytical_, sorted_, k)};
}

}  // namespace intervals
