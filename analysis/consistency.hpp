// Consistency factors of the robust levels, by the number of values in a
// group (analyses of a sample at the analytical level, samples of a site at
// the sampling level).
//
// A level of groups of m values, each group N(mu_g, sigma^2), winsorises the
// residuals from each group's location at L = c * sqrt((m - 1) / m) * as
// (c = 1.5) and takes as^2 = (sum of the squared winsorised residuals) /
// ((m - 1) * beta * groups * kappa(m)). A settled level has every location
// at the root T of sum_k psi(y_k - T) = 0 (psi: winsorising at L), a Huber
// location. The level estimates sigma consistently, as -> sigma as the
// groups grow in number, when kappa(m) is
//
//   kappa(m) = E[sum_k psi_c'(Z_k - T(Z))^2] / ((m - 1) * beta_c),
//   Z_1 ... Z_m independent N(0, 1), c' = c * sqrt((m - 1) / m),
//   beta_c = E[psi_c(Z)^2] = 2 Phi(c) - 1 - 2 c phi(c) + 2 c^2 (1 - Phi(c))
//          = 0.7784652 (the constant beta = 0.7785 is this, rounded),
//
// taken relative to beta_c so that the groups of two keep their analysis
// exactly as it is.
//
// m = 2: by symmetry T is the mean of the two values, whose residuals are
//   +-(Z_1 - Z_2) / 2, each N(0, 1/2): psi at c' = c / sqrt(2) of such a
//   residual is sqrt(1/2) * psi_c of a standard normal, so the expectation
//   is 2 * beta_c / 2 = beta_c, and kappa(2) = 1 exactly.
// m = 3: the residuals depend only on the projection of Z onto the plane
//   orthogonal to (1, 1, 1), a standard normal of two dimensions; the
//   expectation is an integral over that plane in polar coordinates,
//   computed by quadrature (720 angles, 2000 cells of radius up to 12, three
//   Gauss points each; doubling both changes no digit of the seven shown):
//   0.9293052.
// m = 4 to 10: by simulation, 10^7 groups of m standard normal values for
//   each m (std::mt19937_64 seeded 1000 + m, libstdc++'s
//   std::normal_distribution), T of each group found exactly as the root of
//   its piecewise linear sum. The relative standard errors lie between
//   0.018 % (m = 4) and 0.011 % (m = 10), so that each factor is known to
//   better than 0.1 % (three standard errors and the rounding to four
//   decimals); the same simulation gives kappa(2) = 0.99955 and kappa(3) =
//   0.92918, 1.4 and 0.6 standard errors from the values above.
//
// tests/bench/consistency_bench.cpp repeats the quadrature and the
// simulation and compares them with this table.
#pragma once

namespace analysis::robust {

inline constexpr int min_group = 2;
inline constexpr int max_group = 10;

// kappa(m) for m = 2 to 10, to four decimals.
inline constexpr long double consistency_factors[max_group - min_group + 1] = {
    1.0L,     // 2, exact
    0.9293L,  // 3, quadrature
    0.9522L,  // 4, simulation
    0.9622L,  // 5
    0.9694L,  // 6
    0.9739L,  // 7
    0.9775L,  // 8
    0.9802L,  // 9
    0.9824L,  // 10
};

// kappa(m) of a level of groups of m values; 1 outside 2 to 10, where no
// design has groups of that size.
constexpr long double consistency(int m) {
    return m >= min_group && m <= max_group ? consistency_factors[m - min_group] : 1.0L;
}

}  // namespace analysis::robust
