// The spreads of the sites against their means, and Spearman's rank
// correlation with its p.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

#include <boost/math/distributions/students_t.hpp>

#include "sites/sites.hpp"

namespace sites {

namespace {

using ext = long double;

// The mean and the spread of n values: |x0 - x1| for two, the standard
// deviation (n - 1 in the denominator) for more.
struct Group {
    ext mean;
    ext spread;
};

template <class Value>
Group group_of(int n, Value value) {
    ext sum = 0;
    for (int m = 0; m < n; ++m) sum += value(m);
    const ext mean = sum / n;
    if (n == 2) return {mean, std::fabs(value(0) - value(1))};
    ext squares = 0;
    for (int m = 0; m < n; ++m) squares += (value(m) - mean) * (value(m) - mean);
    return {mean, n > 1 ? std::sqrt(squares / (n - 1)) : std::nan("")};
}

}  // namespace

void spreads(const analysis::Table& data, analysis::Design d, std::vector<Spread>& out) {
    out.resize(static_cast<std::size_t>(std::max(d.nlabs, 0)));
    for (int i = 0; i < d.nlabs; ++i) {
        Spread& s = out[static_cast<std::size_t>(i)];
        if (d.staggered) {
            // The first sample's two analyses and the second's one.
            const ext a = data[i][0][0], b = data[i][0][1], c = data[i][1][0];
            s.mean = static_cast<double>((a + b + c) / 3);
            s.sample = static_cast<double>(std::fabs((a + b) / 2 - c));
            s.analytical = static_cast<double>(std::fabs(a - b));
            continue;
        }
        ext means[analysis::mbatch];
        ext analytical = 0;
        for (int j = 0; j < d.nbatch; ++j) {
            const Group g = group_of(d.nreps, [&](int k) { return static_cast<ext>(data[i][j][k]); });
            means[j] = g.mean;
            analytical += g.spread;
        }
        const Group site = group_of(d.nbatch, [&](int j) { return means[j]; });
        s.mean = static_cast<double>(site.mean);
        s.sample = static_cast<double>(site.spread);
        s.analytical = static_cast<double>(analytical / d.nbatch);
    }
}

namespace {

// For each n up to exact_up_to, how many of the n! orderings give each sum
// of squared rank differences D (0 to n(n^2 - 1)/3), counted once, when
// first asked for.
struct ExactTables {
    std::array<std::vector<std::uint32_t>, exact_up_to + 1> counts;
    ExactTables() {
        for (int n = 2; n <= exact_up_to; ++n) {
            std::vector<std::uint32_t>& c = counts[static_cast<std::size_t>(n)];
            c.assign(static_cast<std::size_t>(n * (n * n - 1) / 3 + 1), 0);
            std::array<int, exact_up_to> p{};
            std::iota(p.begin(), p.begin() + n, 0);
            do {
                int sum = 0;
                for (int i = 0; i < n; ++i) sum += (p[static_cast<std::size_t>(i)] - i) * (p[static_cast<std::size_t>(i)] - i);
                ++c[static_cast<std::size_t>(sum)];
            } while (std::next_permutation(p.begin(), p.begin() + n));
        }
    }
};

const ExactTables& exact_tables() {
    static const ExactTables tables;
    return tables;
}

// The exact two-sided p of the sum D of n ranks without ties: the share of
// orderings whose rho lies at least as far from 0, |2D' - max| >= |2D - max|.
double exact_p(int n, long long d) {
    const std::vector<std::uint32_t>& c = exact_tables().counts[static_cast<std::size_t>(n)];
    const long long max = static_cast<long long>(c.size()) - 1;
    const long long far = std::llabs(2 * d - max);
    std::uint64_t hits = 0, all = 0;
    for (long long s = 0; s <= max; ++s) {
        all += c[static_cast<std::size_t>(s)];
        if (std::llabs(2 * s - max) >= far) hits += c[static_cast<std::size_t>(s)];
    }
    return static_cast<double>(hits) / static_cast<double>(all);
}

}  // namespace

// The values as keys whose unsigned order is the values' order (0 and -0
// one key), sorted by their bytes from the lowest (a byte that every key
// shares is skipped): equal values, and only they, have equal keys, so that
// each run of equal keys takes its mean rank.
bool mean_ranks(std::span<const double> v, std::vector<double>& ranks, RankWork& work) {
    const std::size_t n = v.size();
    std::vector<RankWork::Keyed>& order = work.order;
    std::vector<RankWork::Keyed>& other = work.sorted;
    order.resize(n);
    other.resize(n);
    std::uint32_t counts[8][256] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const auto bits = std::bit_cast<std::uint64_t>(v[i] + 0.0);
        const std::uint64_t key = bits >> 63 != 0 ? ~bits : bits | std::uint64_t{1} << 63;
        order[i] = {key, static_cast<std::uint32_t>(i)};
        for (int b = 0; b < 8; ++b) ++counts[b][(key >> (8 * b)) & 255];
    }
    for (int b = 0; b < 8; ++b) {
        std::uint32_t* count = counts[b];
        if (n == 0 || count[(order[0].key >> (8 * b)) & 255] == n) continue;
        std::uint32_t start = 0;
        for (int d = 0; d < 256; ++d) {
            const std::uint32_t c = count[d];
            count[d] = start;
            start += c;
        }
        for (const RankWork::Keyed& k : order) other[count[(k.key >> (8 * b)) & 255]++] = k;
        order.swap(other);
    }
    ranks.resize(n);
    bool ties = false;
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first + 1;
        while (end < n && order[end].key == order[first].key) ++end;
        if (end - first > 1) ties = true;
        const double mean_rank = static_cast<double>(first + 1 + end) / 2;
        for (std::size_t t = first; t < end; ++t) ranks[order[t].place] = mean_rank;
        first = end;
    }
    return ties;
}

namespace {

// Spearman's rho of n pairs (3 or more) from their ranks, and its p.
Correlation of_ranks(int n, const std::vector<double>& rx, const std::vector<double>& ry, bool ties) {
    Correlation c;
    c.n = n;
    // Pearson's correlation of the ranks; with no ties the same as
    // 1 - 6 D / (n (n^2 - 1)).
    const ext mean = static_cast<ext>(c.n + 1) / 2;
    ext sxy = 0, sxx = 0, syy = 0;
    long long d = 0;
    for (int i = 0; i < c.n; ++i) {
        const ext a = rx[static_cast<std::size_t>(i)] - mean, b = ry[static_cast<std::size_t>(i)] - mean;
        sxy += a * b;
        sxx += a * a;
        syy += b * b;
        const auto diff = static_cast<long long>(rx[static_cast<std::size_t>(i)] - ry[static_cast<std::size_t>(i)]);
        d += diff * diff;
    }
    if (sxx == 0 || syy == 0) {
        c.rho = c.p = std::nan("");
        return c;
    }
    c.rho = static_cast<double>(sxy / std::sqrt(sxx * syy));
    if (!ties && c.n <= exact_up_to) {
        c.exact = true;
        c.p = exact_p(c.n, d);
        return c;
    }
    if (std::fabs(c.rho) >= 1) {
        c.p = 0;
        return c;
    }
    const double t = c.rho * std::sqrt((c.n - 2) / (1 - c.rho * c.rho));
    const boost::math::students_t_distribution<double> student(c.n - 2);
    c.p = std::min(1.0, 2 * boost::math::cdf(boost::math::complement(student, std::fabs(t))));
    return c;
}

bool all_numbers(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

}  // namespace

Correlation spearman(std::span<const double> x, std::span<const double> y) {
    RankWork work;
    return spearman(x, y, work);
}

Correlation spearman(std::span<const double> x, std::span<const double> y, RankWork& work) {
    std::vector<double>& xs = work.xs;
    std::vector<double>& ys = work.ys;
    xs.clear();
    ys.clear();
    const std::size_t size = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < size; ++i) {
        if (std::isfinite(x[i]) && std::isfinite(y[i])) {
            xs.push_back(x[i]);
            ys.push_back(y[i]);
        }
    }
    const int n = static_cast<int>(xs.size());
    if (n < 3) {
        Correlation c;
        c.n = n;
        c.rho = c.p = std::nan("");
        return c;
    }
    const bool ties = mean_ranks(xs, work.rx, work) | mean_ranks(ys, work.ry, work);
    return of_ranks(n, work.rx, work.ry, ties);
}

bool Dependence::grows() const {
    for (const Correlation& c : absolute) {
        if (c.rho > 0 && c.p < significance) return true;
    }
    return false;
}

bool Dependence::relative_falls() const {
    for (const Correlation& c : relative) {
        if (c.rho < 0 && c.p < significance) return true;
    }
    return false;
}

Dependence dependence(std::span<const Spread> spreads) {
    RankWork work;
    return dependence(spreads, work);
}

// The site means are the first member of every pair: where all of them and
// all of a spread are numbers, no pair is left out and the means' ranks,
// made once, serve each correlation.
Dependence dependence(std::span<const Spread> spreads, RankWork& work) {
    std::vector<double>& mean = work.mean;
    std::vector<double>& spread = work.spread;
    std::vector<double>& rel = work.rel;
    mean.clear();
    for (const Spread& s : spreads) mean.push_back(s.mean);
    const int n = static_cast<int>(mean.size());
    const bool means_ranked = n >= 3 && all_numbers(mean);
    const bool mean_ties = means_ranked && mean_ranks(mean, work.mean_rank, work);
    const auto correlation = [&](const std::vector<double>& y) {
        if (!means_ranked || !all_numbers(y)) return spearman(mean, y, work);
        const bool ties = mean_ranks(y, work.ry, work);
        return of_ranks(n, work.mean_rank, work.ry, mean_ties || ties);
    };
    Dependence d;
    for (int level = 0; level < 2; ++level) {
        spread.clear();
        rel.clear();
        for (const Spread& s : spreads) {
            const double v = level == 0 ? s.sample : s.analytical;
            spread.push_back(v);
            rel.push_back(relative(v, s.mean));
        }
        d.absolute[level] = correlation(spread);
        d.relative[level] = correlation(rel);
    }
    return d;
}

}  // namespace sites
