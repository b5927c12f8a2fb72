#include "adjustment/outlier_tests.hpp"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace prisk {
namespace {

// Boost.Math reports a quantile out of reach (an α so small that the
// quantile overflows) as an infinite value instead of an exception: the
// computing path throws nothing, and a threshold that is not finite makes
// the tests impossible.
using QuietPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;
using Normal = boost::math::normal_distribution<double, QuietPolicy>;
using StudentT = boost::math::students_t_distribution<double, QuietPolicy>;
using ChiSquared = boost::math::chi_squared_distribution<double, QuietPolicy>;

// z(1 − p) from the upper tail, exact for the smallest p.
double UpperNormal(double p) { return boost::math::quantile(boost::math::complement(Normal(), p)); }

// What the statistics of every equation share, worked out once.
struct Shared {
  const NormalMatrix* q = nullptr;
  std::array<int, kMaxUnknowns + 1> position{};  // report's index of each unknown 1..n
  NormalVector perSd{};  // 1 / (σ·√Qjj) of each unknown, 0 when Qjj is not positive
  bool possible = false;  // tests can be made (a critical value, σ > 0)
  double sigma = 0, perSigma = 0, critical = 0, delta0 = 0;
};

// The statistics of every equation of a system of N unknowns: N known when
// compiled, so that the products with Qxx unroll.
template <int N>
void EquationTests(const Shared& sh, const std::vector<ObservationEquation>& equations,
                   std::vector<EquationTest>& tests) {
  // Q with zeros outside rows and columns 1..N: the products below run over
  // whole rows of eight (index 0 included), which the compiler turns into
  // vector operations.
  NormalMatrix q{};
  for (int c = 1; c <= N; ++c)
    for (int r = 1; r <= N; ++r) q[c][r] = (*sh.q)[c][r];
  tests.reserve(equations.size());
  for (const ObservationEquation& eq : equations) {
    EquationTest& t = tests.emplace_back();
    t.used = eq.used;
    t.residual = eq.residual;
    // Qxx·aᵀ column by column (Q is symmetric: row c is column c), and
    // a·Qxx·aᵀ: one row at a time, the m × m matrix A·Qxx·Aᵀ is never formed.
    // Unrolled whole, so that qa stays in registers instead of going to
    // memory and back for every column.
    NormalVector qa{};
#pragma GCC unroll 8
    for (int c = 1; c <= N; ++c)
#pragma GCC unroll 8
      for (std::size_t r = 0; r < qa.size(); ++r) qa[r] += q[c][r] * eq.a[c];
    double aqa = 0.0;
    for (int r = 1; r <= N; ++r) aqa += eq.a[r] * qa[r];
    if (!eq.used) {
      // The prediction test of a check equation: the variance of
      // v = observed − a·x is σ²·(1 + a·Qxx·aᵀ), the observation's own plus
      // the prediction's.
      if (!sh.possible) continue;
      t.w = eq.residual * sh.perSigma / std::sqrt(1.0 + std::max(aqa, 0.0));
      t.suspect = std::fabs(*t.w) > sh.critical;
      continue;
    }
    // Rounding can put r of an equation the others cannot check a hair below
    // 0 or above 1.
    const double redundancy = std::clamp(1.0 - aqa, 0.0, 1.0);
    t.redundancy = redundancy;
    if (redundancy < kUncontrolledRedundancy) {
      t.uncontrolled = true;
      continue;
    }
    if (!sh.possible) continue;
    const double perRoot = 1.0 / std::sqrt(redundancy);
    t.w = eq.residual * perRoot * sh.perSigma;
    t.suspect = std::fabs(*t.w) > sh.critical;
    const double mdb = sh.sigma * sh.delta0 * perRoot;
    t.mdb = mdb;
    // ∇x = Qxx·aᵀ·MDB; the parameter it moves most in its own standard
    // deviation.
    // (Chosen without a branch: which parameter wins changes from one
    // equation to the next, and a mispredicted jump costs more than the
    // comparisons.)
    int most = 1;
    double largest = std::fabs(qa[1]) * sh.perSd[1];
    for (int j = 2; j <= N; ++j) {
      const double size = std::fabs(qa[j]) * sh.perSd[j];
      const bool larger = size > largest;
      most = larger ? j : most;
      largest = larger ? size : largest;
    }
    t.externalParameter = sh.position[most];
    t.externalEffect = qa[most] * mdb;
    t.externalRatio = largest * mdb;
  }
}

}  // namespace

bool ValidAlpha(double alpha) { return alpha > 0.0 && alpha < 0.5; }
bool ValidPower(double power) { return power > 0.0 && power < 1.0; }
bool ValidSigmaApriori(double sigma) { return std::isfinite(sigma) && sigma > 0.0; }

TestThresholds ComputeThresholds(const TestSettings& settings, long redundancy) {
  TestThresholds t;
  t.test = settings.sigmaApriori ? OutlierTest::BaardaW : OutlierTest::PopeTau;
  if (!ValidAlpha(settings.alpha) || !ValidPower(settings.power)) return t;
  const double z = UpperNormal(settings.alpha / 2);
  // z(β) from the upper tail of 1 − β keeps a power close to 1 exact.
  t.delta0 = z + UpperNormal(1.0 - settings.power);
  const double f = static_cast<double>(redundancy);
  if (t.test == OutlierTest::BaardaW) {
    t.critical = z;
    t.possible = redundancy >= 1;
  } else if (redundancy >= 2) {
    // Pope (1976), eq. 14: τ = √f·t / √(f − 1 + t²), written so that a
    // t too large to square gives √f.
    const double tq = boost::math::quantile(boost::math::complement(StudentT(f - 1), settings.alpha / 2));
    t.critical = std::sqrt(f) / std::sqrt((f - 1) / (tq * tq) + 1);
    t.possible = true;
  }
  t.possible = t.possible && std::isfinite(t.critical) && std::isfinite(t.delta0);
  return t;
}

AdjustmentStatistics ComputeAdjustmentStatistics(int n, const std::vector<int>& reportOrder, const NormalMatrix& q,
                                                 std::optional<double> sigma0, long redundancy,
                                                 const std::vector<ObservationEquation>& equations,
                                                 const TestSettings& settings) {
  AdjustmentStatistics s;
  s.settings = settings;
  s.redundancy = sigma0 ? redundancy : 0;
  s.sigma0 = sigma0;
  s.thresholds = ComputeThresholds(settings, s.redundancy);
  if (!sigma0) {
    s.equations.resize(equations.size());
    for (std::size_t i = 0; i < equations.size(); ++i) s.equations[i].used = equations[i].used;
    s.thresholds.possible = false;
    return s;
  }
  s.sigma = settings.sigmaApriori ? *settings.sigmaApriori : *sigma0;

  if (settings.sigmaApriori && s.redundancy >= 1 && ValidAlpha(settings.alpha)) {
    GlobalTest g;
    g.statistic = static_cast<double>(s.redundancy) * (*sigma0 / s.sigma) * (*sigma0 / s.sigma);
    g.critical = boost::math::quantile(
        boost::math::complement(ChiSquared(static_cast<double>(s.redundancy)), settings.alpha));
    g.passed = g.statistic <= g.critical;
    s.global = g;
  }

  Shared shared;
  shared.q = &q;
  for (std::size_t k = 0; k < reportOrder.size(); ++k) {
    const int j = reportOrder[k];
    if (j < 1 || j > n) continue;
    shared.position[j] = static_cast<int>(k);
    const double sd = s.sigma * std::sqrt(std::max(q[j][j], 0.0));
    shared.perSd[j] = sd > 0 ? 1.0 / sd : 0.0;
  }
  shared.possible = s.thresholds.possible && s.sigma > 0;
  shared.sigma = s.sigma;
  shared.perSigma = s.sigma > 0 ? 1.0 / s.sigma : 0.0;
  shared.critical = s.thresholds.critical;
  shared.delta0 = s.thresholds.delta0;
  switch (n) {
    case 1: EquationTests<1>(shared, equations, s.equations); break;
    case 2: EquationTests<2>(shared, equations, s.equations); break;
    case 3: EquationTests<3>(shared, equations, s.equations); break;
    case 4: EquationTests<4>(shared, equations, s.equations); break;
    case 5: EquationTests<5>(shared, equations, s.equations); break;
    case 6: EquationTests<6>(shared, equations, s.equations); break;
    case 7: EquationTests<7>(shared, equations, s.equations); break;
    default: break;
  }

  const std::size_t k = reportOrder.size();
  const double variance = s.sigma * s.sigma;
  s.covariance.assign(k, std::vector<double>(k, 0.0));
  s.correlation.assign(k, std::vector<double>(k, 0.0));
  // Q is solved column by column: its two triangles may differ in the last
  // bits, the matrices given are symmetric.
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = 0; j < k; ++j) {
      const int a = reportOrder[i], b = reportOrder[j];
      s.covariance[i][j] = variance * 0.5 * (q[a][b] + q[b][a]);
    }
  }
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = 0; j < k; ++j) {
      const double d = std::sqrt(std::max(s.covariance[i][i], 0.0) * std::max(s.covariance[j][j], 0.0));
      s.correlation[i][j] = i == j ? 1.0 : (d > 0 ? s.covariance[i][j] / d : 0.0);
    }
  }
  return s;
}

}  // namespace prisk
