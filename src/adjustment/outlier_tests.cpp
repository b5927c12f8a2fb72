#include "adjustment/outlier_tests.hpp"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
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

double Dot(int n, const NormalVector& a, const NormalVector& b) {
  double s = 0.0;
  for (int j = 1; j <= n; ++j) s += a[j] * b[j];
  return s;
}

NormalVector Times(int n, const NormalMatrix& q, const NormalVector& a) {
  NormalVector out{};
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += q[i][j] * a[j];
    out[i] = s;
  }
  return out;
}

// The statistics of one used equation, from Qxx·aᵀ.
void UsedEquation(int n, const std::vector<int>& order, const NormalMatrix& q, const ObservationEquation& eq,
                  const AdjustmentStatistics& s, EquationTest& t) {
  const NormalVector qa = Times(n, q, eq.a);
  // Rounding can put r of an equation the others cannot check a hair below
  // 0 or above 1.
  const double r = std::clamp(1.0 - Dot(n, eq.a, qa), 0.0, 1.0);
  t.redundancy = r;
  if (r < kUncontrolledRedundancy) {
    t.uncontrolled = true;
    return;
  }
  if (!s.thresholds.possible || !(s.sigma > 0)) return;
  const double root = std::sqrt(r);
  t.w = eq.residual / (s.sigma * root);
  t.suspect = std::fabs(*t.w) > s.thresholds.critical;
  t.mdb = s.sigma * s.thresholds.delta0 / root;
  // ∇x = Qxx·aᵀ·MDB; its size in each parameter's standard deviation
  // σ·√Qjj does not depend on σ.
  double largest = -1.0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int j = order[k];
    const double effect = qa[j] * *t.mdb;
    const double sd = s.sigma * std::sqrt(std::max(q[j][j], 0.0));
    const double ratio = sd > 0 ? std::fabs(effect) / sd : 0.0;
    if (ratio > largest) {
      largest = ratio;
      t.externalParameter = static_cast<int>(k);
      t.externalEffect = effect;
      t.externalRatio = ratio;
    }
  }
}

// The prediction test of a check equation: the variance of v = observed −
// a·x is σ²·(1 + a·Qxx·aᵀ), the observation's own plus the prediction's.
void CheckEquation(int n, const NormalMatrix& q, const ObservationEquation& eq, const AdjustmentStatistics& s,
                   EquationTest& t) {
  if (!s.thresholds.possible || !(s.sigma > 0)) return;
  const double spread = 1.0 + std::max(Dot(n, eq.a, Times(n, q, eq.a)), 0.0);
  t.w = eq.residual / (s.sigma * std::sqrt(spread));
  t.suspect = std::fabs(*t.w) > s.thresholds.critical;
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
  s.equations.resize(equations.size());
  for (std::size_t i = 0; i < equations.size(); ++i) s.equations[i].used = equations[i].used;
  if (!sigma0) {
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

  for (std::size_t i = 0; i < equations.size(); ++i) {
    const ObservationEquation& eq = equations[i];
    EquationTest& t = s.equations[i];
    t.residual = eq.residual;
    if (eq.used) {
      UsedEquation(n, reportOrder, q, eq, s, t);
    } else {
      CheckEquation(n, q, eq, s, t);
    }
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
