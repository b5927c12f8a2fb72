#pragma once
// A plain dense least-squares adjustment, written apart from the program's
// normal equations, to check the statistics of single observations against:
// Householder QR of the design matrix (never AᵀA), the hat matrix
// H = Q₁Q₁ᵀ for the redundancy numbers, R⁻ᵀ·a for the variance of a
// prediction. Unit weights; sizes of a test (m up to a few hundred).

#include <cmath>
#include <cstddef>
#include <vector>

namespace prisk::testing {

struct DenseAdjustment {
  std::vector<double> x;           // the solution
  std::vector<double> residuals;   // observed minus computed, of every used row
  std::vector<double> redundancy;  // 1 − h_ii of every used row
  double sigma0 = 0;
  std::vector<std::vector<double>> r;  // the n × n upper triangle R of A = Q·R
};

// Rows a (n coefficients) and observations l of the used equations.
inline DenseAdjustment DenseLeastSquares(const std::vector<std::vector<double>>& rows, const std::vector<double>& l) {
  const std::size_t m = rows.size();
  const std::size_t n = rows.front().size();
  // Column-major copy of A and of l, reduced in place by the reflections;
  // the reflections are kept to form Q₁ afterwards.
  std::vector<std::vector<double>> a(n, std::vector<double>(m));
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < n; ++j) a[j][i] = rows[i][j];
  std::vector<double> b = l;
  std::vector<std::vector<double>> reflections;
  for (std::size_t k = 0; k < n; ++k) {
    double norm = 0;
    for (std::size_t i = k; i < m; ++i) norm += a[k][i] * a[k][i];
    norm = std::sqrt(norm);
    std::vector<double> u(m, 0.0);
    const double alpha = a[k][k] > 0 ? -norm : norm;
    for (std::size_t i = k; i < m; ++i) u[i] = a[k][i];
    u[k] -= alpha;
    double uu = 0;
    for (std::size_t i = k; i < m; ++i) uu += u[i] * u[i];
    auto reflect = [&](std::vector<double>& v) {
      double d = 0;
      for (std::size_t i = k; i < m; ++i) d += u[i] * v[i];
      const double f = 2 * d / uu;
      for (std::size_t i = k; i < m; ++i) v[i] -= f * u[i];
    };
    for (std::size_t j = k; j < n; ++j) reflect(a[j]);
    reflect(b);
    reflections.push_back(u);
  }
  DenseAdjustment out;
  out.r.assign(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n; ++j) out.r[i][j] = a[j][i];
  // R·x = (Qᵀl)[0..n).
  out.x.assign(n, 0.0);
  for (std::size_t i = n; i-- > 0;) {
    double s = b[i];
    for (std::size_t j = i + 1; j < n; ++j) s -= out.r[i][j] * out.x[j];
    out.x[i] = s / out.r[i][i];
  }
  // The residual is the part of Qᵀl beyond the first n rows, turned back.
  std::vector<double> v(m, 0.0);
  for (std::size_t i = n; i < m; ++i) v[i] = b[i];
  // Q₁ columns: Q·e_j for j < n, applying the reflections in reverse order.
  std::vector<std::vector<double>> q1(n, std::vector<double>(m, 0.0));
  for (std::size_t j = 0; j < n; ++j) q1[j][j] = 1.0;
  for (std::size_t k = n; k-- > 0;) {
    const std::vector<double>& u = reflections[k];
    double uu = 0;
    for (std::size_t i = k; i < m; ++i) uu += u[i] * u[i];
    auto reflect = [&](std::vector<double>& w) {
      double d = 0;
      for (std::size_t i = k; i < m; ++i) d += u[i] * w[i];
      const double f = 2 * d / uu;
      for (std::size_t i = k; i < m; ++i) w[i] -= f * u[i];
    };
    for (std::size_t j = 0; j < n; ++j) reflect(q1[j]);
    reflect(v);
  }
  out.residuals = v;
  double vv = 0;
  for (double e : v) vv += e * e;
  out.sigma0 = std::sqrt(vv / static_cast<double>(m - n));
  out.redundancy.resize(m);
  for (std::size_t i = 0; i < m; ++i) {
    double h = 0;
    for (std::size_t j = 0; j < n; ++j) h += q1[j][i] * q1[j][i];
    out.redundancy[i] = 1.0 - h;
  }
  return out;
}

// a·(AᵀA)⁻¹·aᵀ = |z|² with Rᵀ·z = a.
inline double PredictionCofactor(const DenseAdjustment& d, const std::vector<double>& a) {
  const std::size_t n = a.size();
  std::vector<double> z(n);
  for (std::size_t i = 0; i < n; ++i) {
    double s = a[i];
    for (std::size_t k = 0; k < i; ++k) s -= d.r[k][i] * z[k];
    z[i] = s / d.r[i][i];
  }
  double zz = 0;
  for (double e : z) zz += e * e;
  return zz;
}

// Baarda's δ0 and critical value at α = 0.001, β = 0.80, from tables of the
// standard normal distribution (Wichura, algorithm AS 241): z(0.9995), z(0.80).
inline constexpr double kZ9995 = 3.2905267314919255;
inline constexpr double kZ80 = 0.8416212335729144;

}  // namespace prisk::testing
