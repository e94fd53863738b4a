// The classical intervals: normal theory on the mean squares. The analytical
// variance is a mean square, whose interval comes from the chi-squared
// distribution; the sampling variance is a difference of mean squares (the
// modified large-sample interval) and the measurement variance a sum of
// them (the Graybill-Wang interval). Everything in double precision from
// the stored floats; each bound is rounded once to a float.
//
// The quantiles are Boost.Math's, in double precision throughout, with a
// policy that answers NaN (or an infinity) instead of throwing.
#include <cmath>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "analysis/extended.hpp"
#include "intervals/intervals.hpp"

namespace intervals {

namespace {

using namespace boost::math::policies;
using Reporting = policy<domain_error<errno_on_error>, pole_error<errno_on_error>,
                         overflow_error<errno_on_error>, underflow_error<ignore_error>,
                         denorm_error<ignore_error>, evaluation_error<errno_on_error>,
                         rounding_error<errno_on_error>, indeterminate_result_error<errno_on_error>,
                         promote_float<false>, promote_double<false>>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool usable(double q, double nu) { return q > 0 && q < 1 && nu > 0 && !std::isnan(nu); }

float bound(double v) { return static_cast<float>(v < 0 ? 0.0 : v); }

Bounds interval(double lower, double upper) { return {true, bound(lower), bound(upper)}; }

}  // namespace

double chi_squared_quantile(double q, double nu) {
    if (!usable(q, nu) || std::isinf(nu)) return nan;
    return boost::math::quantile(boost::math::chi_squared_distribution<double, Reporting>(nu), q);
}

double f_quantile(double q, double nu1, double nu2) {
    if (!usable(q, nu1) || !usable(q, nu2) || std::isinf(nu1) || std::isinf(nu2)) return nan;
    return boost::math::quantile(boost::math::fisher_f_distribution<double, Reporting>(nu1, nu2), q);
}

double t_quantile(double q, double nu) {
    if (!usable(q, nu)) return nan;
    return boost::math::quantile(boost::math::students_t_distribution<double, Reporting>(nu), q);
}

MeanSquares mean_squares(const analysis::Design& d, float msb, float mse) {
    const double n = d.nlabs;
    if (d.staggered) return {msb, mse, 0.75, 0.75, 0.25, n, n, d.nlabs};
    const double k = d.nreps;
    return {msb, mse, 1 / k, 1 / k, 1 - 1 / k, n * (d.nbatch - 1), n * d.nbatch * (d.nreps - 1), d.nlabs};
}

Classical classical(const MeanSquares& m, float p) {
    Classical c;
    if (!(p > 0 && p < 100) || m.sites < 2 || !std::isfinite(m.ms_s) || !std::isfinite(m.ms_a)) return c;
    const double a = (1 - static_cast<double>(p) / 100) / 2;
    const double ms_s = m.ms_s, ms_a = m.ms_a;
    const double ws = m.w_s * ms_s, wa = m.w_a * ms_a;
    const double chi_s_upper = chi_squared_quantile(1 - a, m.nu_s);
    const double chi_s_lower = chi_squared_quantile(a, m.nu_s);
    const double chi_a_upper = chi_squared_quantile(1 - a, m.nu_a);
    const double chi_a_lower = chi_squared_quantile(a, m.nu_a);

    // Analytical variance: the mean square ms_a.
    if (ms_a != 0)
        c.variance.analytical = interval(m.nu_a * ms_a / chi_a_upper, m.nu_a * ms_a / chi_a_lower);

    const double g_s = 1 - m.nu_s / chi_s_upper, h_s = m.nu_s / chi_s_lower - 1;
    const double g_a = 1 - m.nu_a / chi_a_upper, h_a = m.nu_a / chi_a_lower - 1;

    // Sampling variance: a difference of mean squares.
    const double difference = ws - wa;
    if (difference != 0) {
        const double f1 = f_quantile(1 - a, m.nu_s, m.nu_a);
        const double f2 = f_quantile(a, m.nu_s, m.nu_a);
        const double g12 = ((f1 - 1) * (f1 - 1) - g_s * g_s * f1 * f1 - h_a * h_a) / f1;
        const double h12 = ((1 - f2) * (1 - f2) - h_s * h_s * f2 * f2 - g_a * g_a) / f2;
        const double cross = m.w_s * m.w_a * ms_s * ms_a;
        c.variance.sampling =
            interval(difference - std::sqrt(g_s * g_s * ws * ws + h_a * h_a * wa * wa + g12 * cross),
                     difference + std::sqrt(h_s * h_s * ws * ws + g_a * g_a * wa * wa + h12 * cross));
    }

    // Measurement variance: a sum of mean squares, and its effective degrees
    // of freedom.
    const double wa_sum = m.w_a_sum * ms_a;
    const double sum = ws + wa_sum;
    if (sum != 0) {
        c.variance.measurement =
            interval(sum - std::sqrt(g_s * g_s * ws * ws + g_a * g_a * wa_sum * wa_sum),
                     sum + std::sqrt(h_s * h_s * ws * ws + h_a * h_a * wa_sum * wa_sum));
        c.nu_eff = sum * sum / (ws * ws / m.nu_s + wa_sum * wa_sum / m.nu_a);
        c.k_nu = static_cast<float>(t_quantile(1 - a, c.nu_eff));
    }
    return c;
}

namespace {

using namespace analysis::arith;

// The expanded relative uncertainty of a level from its variance v: its
// standard deviation rounded to a float, then ((s x cf) x 100) / mean.
float of_deviation(float v, float cf, float mean) {
    const float s = narrow(std::sqrt(wide(v)));
    return narrow(((wide(s) * wide(cf)) * 100) / wide(mean));
}

template <class Of>
Bounds relative(const Bounds& b, Of of) {
    if (!b.exists) return {};
    return {true, of(b.lower), of(b.upper)};
}

}  // namespace

Levels classical_relative(const Levels& v, float cf, float ybar) {
    const auto deviation = [&](float x) { return of_deviation(x, cf, ybar); };
    // Row 8: ((sqrt(sb^2 + se^2) x cf) x 100) / ybar, the root unrounded.
    const auto measurement = [&](float x) {
        return narrow(((std::sqrt(wide(x)) * wide(cf)) * 100) / wide(ybar));
    };
    return {relative(v.measurement, measurement), relative(v.sampling, deviation),
            relative(v.analytical, deviation)};
}

Levels robust_relative(const Levels& v, float cf, float am) {
    const auto deviation = [&](float x) { return of_deviation(x, cf, am); };
    // eu%: ((cf x 100) x u) / am, u = sqrt(sb^2 + se^2) unrounded.
    const auto measurement = [&](float x) {
        return narrow(((wide(cf) * 100) * std::sqrt(wide(x))) / wide(am));
    };
    return {relative(v.measurement, measurement), relative(v.sampling, deviation),
            relative(v.analytical, deviation)};
}

float classical_measurement_at(float k_nu, const analysis::ClassicalFigures& c) {
    const ext u = std::sqrt(wide(c.sb) * wide(c.sb) + wide(c.se) * wide(c.se));
    return narrow(((u * wide(k_nu)) * 100) / wide(c.ybar));
}

float robust_measurement_at(float k_nu, const analysis::RobustFigures& r) {
    const ext u = std::sqrt(wide(r.sb) * wide(r.sb) + wide(r.se) * wide(r.se));
    return narrow(((wide(k_nu) * 100) * u) / wide(r.am));
}

Figures figures_of(const Classical& classical, const Levels& robust_variance,
                   const analysis::ClassicalFigures& c, const analysis::RobustFigures& r, float cf) {
    Figures f;
    f.classical = classical_relative(classical.variance, cf, c.ybar);
    f.robust = robust_relative(robust_variance, cf, r.am);
    f.k_nu = classical.k_nu;
    f.nu_eff = classical.nu_eff;
    if (!std::isnan(f.k_nu)) {
        f.classical_at_k_nu = classical_measurement_at(f.k_nu, c);
        f.robust_at_k_nu = robust_measurement_at(f.k_nu, r);
    }
    return f;
}

}  // namespace intervals
