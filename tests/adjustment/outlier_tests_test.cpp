// The statistics of single observations: critical values against published
// tables, redundancy numbers, w, MDB and prediction tests against a dense
// least squares computed apart (QR, never the normal equations), the
// uncontrolled equation, the global test, the covariance, and the data
// snooping loop.

#include "adjustment/outlier_tests.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "../common/dense_least_squares.hpp"
#include "adjustment/estimation_diagnostics.hpp"
#include "adjustment/risolve_gauss.hpp"

namespace prisk {
namespace {

// One row of the threshold table. The settings go in, and the expected test, its possibility,
// critical value and delta0 come out. A present sigma selects Baarda's w and an absent one selects
// Pope's τ, as the check on `t.test` requires.
struct ThresholdCase {
  const char* name;
  std::optional<double> sigma;  // a priori
  double alpha;
  double power;
  long redundancy;
  bool possible;
  double critical;
  // Expected as the critical normal quantile plus z(power). For α 0.001 and power 0.80 that is
  // 3.2905267 + 0.8416212 = 4.1321480, and for power 0.99 it is 3.2905267 + 2.3263479 = 5.6168746.
  // The Pope rows keep this normal-based value even though their critical value is τ.
  double delta0;
  // The Pope rows use a looser tolerance (5e-5 and 1e-4) because the τ table gives four decimals
  // and τ only approaches the normal quantile as f grows.
  double tolerance;
};

class Thresholds : public ::testing::TestWithParam<ThresholdCase> {};

// When a case is impossible the rows hold zeros, so the comparisons are skipped by the return
// after the ASSERT.
TEST_P(Thresholds, MatchTheTables) {
  const ThresholdCase& c = GetParam();
  TestSettings settings;
  settings.alpha = c.alpha;
  settings.power = c.power;
  settings.sigmaApriori = c.sigma;
  const TestThresholds t = ComputeThresholds(settings, c.redundancy);
  EXPECT_EQ(t.test, c.sigma ? OutlierTest::BaardaW : OutlierTest::PopeTau);
  ASSERT_EQ(t.possible, c.possible);
  if (!c.possible) return;
  EXPECT_NEAR(t.critical, c.critical, c.tolerance);
  EXPECT_NEAR(t.delta0, c.delta0, c.tolerance);
}

// Normal quantiles from Wichura's AS 241 (z(0.9995) = 3.2905267,
// z(0.975) = 1.9599640, z(0.8) = 0.8416212, z(0.99) = 2.3263479); Pope's τ
// for f = 41 at α = 0.001 is 3.1348, and τ tends to the normal quantile as
// f grows.
INSTANTIATE_TEST_SUITE_P(
    OutlierTests, Thresholds,
    ::testing::Values(
        ThresholdCase{"BaardaDefaults", 0.02, 0.001, 0.80, 41, true, 3.2905267, 4.1321480, 1e-6},
        ThresholdCase{"BaardaFivePercent", 0.02, 0.05, 0.80, 10, true, 1.9599640, 2.8015852, 1e-6},
        ThresholdCase{"BaardaPowerNinetyNine", 0.02, 0.001, 0.99, 10, true, 3.2905267, 5.6168746, 1e-6},
        ThresholdCase{"BaardaWithRedundancyOne", 0.02, 0.001, 0.80, 1, true, 3.2905267, 4.1321480, 1e-6},
        ThresholdCase{"PopeFortyOne", std::nullopt, 0.001, 0.80, 41, true, 3.1348, 4.1321480, 5e-5},
        ThresholdCase{"PopeLargeRedundancy", std::nullopt, 0.001, 0.80, 1000000, true, 3.2905267, 4.1321480, 1e-4},
        // With f = 1 every τ is ±1: no test.
        ThresholdCase{"PopeRedundancyOne", std::nullopt, 0.001, 0.80, 1, false, 0, 0, 0},
        ThresholdCase{"NoRedundancy", 0.02, 0.001, 0.80, 0, false, 0, 0, 0},
        // An α far below any table still gives a finite value: z(1 − 5e-301).
        ThresholdCase{"TinyAlpha", 0.02, 1e-300, 0.80, 5, true, 37.0657879, 37.9074091, 1e-6}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepted ranges are open intervals. α must lie in (0, 0.5), so 0.5 is refused and 0.4999 is
// accepted. Power must lie in (0, 1). Sigma must be positive and finite. NaN is refused by every
// check.
TEST(OutlierTests, SettingsOutsideTheirRangesAreRefused) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInfinity = std::numeric_limits<double>::infinity();
  for (double alpha : {0.0, -0.1, 0.5, 0.7, kNaN}) EXPECT_FALSE(ValidAlpha(alpha)) << alpha;
  for (double alpha : {1e-9, 0.001, 0.4999}) EXPECT_TRUE(ValidAlpha(alpha)) << alpha;
  for (double power : {0.0, 1.0, -1.0, kNaN}) EXPECT_FALSE(ValidPower(power)) << power;
  for (double power : {0.01, 0.8, 0.999}) EXPECT_TRUE(ValidPower(power)) << power;
  for (double sigma : {0.0, -0.01, kInfinity, kNaN}) EXPECT_FALSE(ValidSigmaApriori(sigma)) << sigma;
  EXPECT_TRUE(ValidSigmaApriori(0.005));
}

// A fit of a plane, a twist and an offset over a few kilometres, with
// coordinates reduced to the middle of the area as the plane tools reduce
// them to the centroid, and unknowns of very different sizes: `checks` rows
// are left out of the adjustment as check equations.
struct Synthetic {
  // The unknowns are indexed 1..n inside `eq.a`. Slot 0 is not used, which is why the dense rows
  // are copied from `a.begin() + 1`.
  int n = 5;
  std::vector<ObservationEquation> equations;  // residuals filled after the solution
  std::vector<double> observations;
};

// The first `used` rows take part in the adjustment and the rest are check equations. The fixed
// seed makes every run draw the same points and noise.
Synthetic MakeSynthetic(int used, int checks, double noise, unsigned seed) {
  Synthetic s;
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> spread(-3000.0, 3000.0);
  std::normal_distribution<double> err(0.0, noise);
  for (int i = 0; i < used + checks; ++i) {
    const double x = spread(gen);
    const double y = spread(gen);
    ObservationEquation eq;
    eq.a[1] = 1.0;
    eq.a[2] = x;
    eq.a[3] = y;
    // x·y can reach 9e6, and the 1e-3 scale brings it to at most 9000, the size of x and y. Its
    // true coefficient of 1e-9 still makes this unknown tiny beside the others.
    eq.a[4] = x * y * 1e-3;
    // Only every third equation (i = 0, 3, 6, …) holds the offset unknown 5, whose true value is
    // 0.4.
    eq.a[5] = i % 3 == 0 ? 1.0 : 0.0;
    eq.used = i < used;
    s.equations.push_back(eq);
    // The true model plus normal noise with a standard deviation of `noise`.
    s.observations.push_back(12.5 + 3e-5 * x - 2e-5 * y + 1e-9 * eq.a[4] + 0.4 * eq.a[5] + err(gen));
  }
  return s;
}

// The program's path: normal equations, RISOLVE_GAUSS, Q, residuals, statistics.
AdjustmentStatistics Production(Synthetic& s, const TestSettings& settings) {
  // The normal equations are built from the used rows only. `m` counts those rows, which gives the
  // solver its equation count and the redundancy m − n.
  NormalMatrix a{};
  NormalVector b{};
  long m = 0;
  for (std::size_t i = 0; i < s.equations.size(); ++i) {
    if (!s.equations[i].used) continue;
    AddObservation(s.n, s.equations[i].a, s.observations[i], a, b);
    ++m;
  }
  RecordingSink sink;
  NormalVector x{};
  NormalMatrix q{};
  // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(RISOLVE_GAUSS(s.n, a, b, m, x, sink));
  EXPECT_TRUE(CofactorMatrix(s.n, a, m, q, sink));
  double vv = 0;
  // Residuals are filled for every row, so check equations get their prediction residual. Only the
  // used rows feed vv.
  for (std::size_t i = 0; i < s.equations.size(); ++i) {
    double ax = 0;
    for (int j = 1; j <= s.n; ++j) ax += s.equations[i].a[j] * x[j];
    s.equations[i].residual = s.observations[i] - ax;
    if (s.equations[i].used) vv += s.equations[i].residual * s.equations[i].residual;
  }
  // For example, 60 used rows and 5 unknowns give f = 55.
  const double sigma0 = std::sqrt(vv / static_cast<double>(m - s.n));
  std::vector<int> order(static_cast<std::size_t>(s.n));
  // The identity order 1..n makes the report's covariance rows follow the unknowns' own numbering.
  std::iota(order.begin(), order.end(), 1);
  return ComputeAdjustmentStatistics(s.n, order, q, sigma0, m - s.n, s.equations, settings);
}

class DenseCrossCheck : public ::testing::TestWithParam<std::optional<double>> {};

TEST_P(DenseCrossCheck, RedundancyWAndMdbAgreeWithAQrAdjustment) {
  Synthetic s = MakeSynthetic(60, 6, 0.01, 3);
  TestSettings settings;
  settings.sigmaApriori = GetParam();
  const AdjustmentStatistics stats = Production(s, settings);

  std::vector<std::vector<double>> rows;
  std::vector<double> l;
  for (std::size_t i = 0; i < s.equations.size(); ++i) {
    if (!s.equations[i].used) continue;
    // The dense solver takes only the rows that were used, as 0-based vectors of n coefficients.
    rows.emplace_back(s.equations[i].a.begin() + 1, s.equations[i].a.begin() + 1 + s.n);
    l.push_back(s.observations[i]);
  }
  const testing::DenseAdjustment dense = testing::DenseLeastSquares(rows, l);
  // The a priori sigma is used when it is given (Baarda). Otherwise the estimated sigma0 is used
  // (Pope).
  const double sigma = settings.sigmaApriori.value_or(dense.sigma0);
  // The default settings are expected to give z(0.9995) + z(0.8), about 4.1321480.
  const double delta0 = testing::kZ9995 + testing::kZ80;
  ASSERT_TRUE(stats.sigma0.has_value());
  EXPECT_NEAR(*stats.sigma0, dense.sigma0, 1e-12);
  ASSERT_TRUE(stats.thresholds.possible);

  double sum = 0;
  std::size_t k = 0;
  for (std::size_t i = 0; i < s.equations.size(); ++i) {
    const EquationTest& t = stats.equations[i];
    ASSERT_EQ(t.used, s.equations[i].used);
    if (!t.used) {
      // The prediction test of a check equation.
      double predicted = 0;
      for (std::size_t j = 0; j < dense.x.size(); ++j) predicted += s.equations[i].a[j + 1] * dense.x[j];
      const double v = s.observations[i] - predicted;
      std::vector<double> a(s.equations[i].a.begin() + 1, s.equations[i].a.begin() + 1 + s.n);
      // The prediction residual is scaled by sqrt(1 + a·Q·aᵀ), which adds the variance of the
      // prediction to that of the observation.
      const double w = v / (sigma * std::sqrt(1 + testing::PredictionCofactor(dense, a)));
      ASSERT_TRUE(t.w.has_value());
      EXPECT_NEAR(*t.w, w, 1e-9) << i;
      EXPECT_FALSE(t.redundancy.has_value());
      EXPECT_FALSE(t.mdb.has_value());
      continue;
    }
    // `k` walks the dense results, which hold only the used rows, in the same order as the used
    // equations.
    const double r = dense.redundancy[k];
    const double v = dense.residuals[k];
    ++k;
    sum += *t.redundancy;
    EXPECT_NEAR(*t.residual, v, 1e-9) << i;
    EXPECT_NEAR(*t.redundancy, r, 1e-9) << i;
    ASSERT_TRUE(t.w && t.mdb) << i;
    EXPECT_NEAR(*t.w, v / (sigma * std::sqrt(r)), 1e-9) << i;
    // MDB = σ·δ0/√r. A small redundancy number therefore gives a large MDB.
    EXPECT_NEAR(*t.mdb, sigma * delta0 / std::sqrt(r), 1e-9) << i;
    EXPECT_FALSE(t.uncontrolled);
  }
  // The redundancy numbers of the used rows add up to m − n = 55.
  EXPECT_NEAR(sum, 60 - 5, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(OutlierTests, DenseCrossCheck, ::testing::Values(std::optional<double>(0.01), std::nullopt),
                         [](const auto& info) { return info.param ? std::string("Baarda") : std::string("Pope"); });

TEST(OutlierTests, AnEquationThatAloneFixesAnUnknownIsUncontrolled) {
  // Unknown 5 only in equation 0: its redundancy number is 0.
  Synthetic s = MakeSynthetic(30, 0, 0.01, 5);
  // Unknown 5 is taken out of every other equation, and its true 0.4 is subtracted from their
  // observations so that they still fit the model.
  for (std::size_t i = 1; i < s.equations.size(); ++i) {
    s.observations[i] -= 0.4 * s.equations[i].a[5];
    s.equations[i].a[5] = 0.0;
  }
  s.equations[0].a[5] = 1.0;
  // Unknown 5 absorbs the whole 5.0, so equation 0 keeps a residual of about 0 and a redundancy
  // number of about 0.
  s.observations[0] += 5.0;  // an error no other equation can see
  TestSettings settings;
  settings.sigmaApriori = 0.01;
  const AdjustmentStatistics stats = Production(s, settings);
  const EquationTest& t = stats.equations[0];
  EXPECT_TRUE(t.uncontrolled);
  // An uncontrolled equation gets no w, MDB or external ratio, and cannot be suspect.
  EXPECT_LT(*t.redundancy, kUncontrolledRedundancy);
  EXPECT_FALSE(t.w.has_value());
  EXPECT_FALSE(t.mdb.has_value());
  EXPECT_FALSE(t.externalRatio.has_value());
  EXPECT_FALSE(t.suspect);
  for (std::size_t i = 1; i < stats.equations.size(); ++i) {
    EXPECT_FALSE(stats.equations[i].uncontrolled) << i;
    EXPECT_TRUE(std::isfinite(*stats.equations[i].w)) << i;
  }
  // The only large error sits in the uncontrolled equation, so snooping finds no candidate.
  EXPECT_FALSE(SnoopCandidate(stats).has_value());
}

TEST(OutlierTests, TheGlobalTestComparesTheVarianceFactorWithChiSquared) {
  Synthetic s = MakeSynthetic(46, 0, 0.01, 9);
  TestSettings settings;
  for (double sigma : {0.01, 0.005}) {
    settings.sigmaApriori = sigma;
    const AdjustmentStatistics stats = Production(s, settings);
    ASSERT_TRUE(stats.global.has_value());
    // With f = 46 − 5 = 41, the statistic is 41·(σ0/σ)².
    EXPECT_NEAR(stats.global->statistic, 41 * std::pow(*stats.sigma0 / sigma, 2), 1e-9);
    // χ²(0.999; 41) = 74.745 (tables of the chi-squared distribution).
    EXPECT_NEAR(stats.global->critical, 74.745, 1e-3);
    EXPECT_EQ(stats.global->passed, stats.global->statistic <= stats.global->critical);
  }
  // Noise of 1 cm passes against 1 cm and fails against 5 mm.
  settings.sigmaApriori = 0.01;
  EXPECT_TRUE(Production(s, settings).global->passed);
  settings.sigmaApriori = 0.005;
  EXPECT_FALSE(Production(s, settings).global->passed);
  settings.sigmaApriori.reset();
  // Without an a priori sigma there is no global test.
  EXPECT_FALSE(Production(s, settings).global.has_value());
}

TEST(OutlierTests, CovarianceAndCorrelationFollowTheReportsOrder) {
  Synthetic s = MakeSynthetic(40, 0, 0.01, 4);
  NormalMatrix a{};
  NormalVector b{};
  // All 40 rows are added, which matches m = 40 and f = 35 passed below.
  for (std::size_t i = 0; i < s.equations.size(); ++i) AddObservation(5, s.equations[i].a, s.observations[i], a, b);
  RecordingSink sink;
  NormalMatrix q{};
  ASSERT_TRUE(CofactorMatrix(5, a, 40, q, sink));
  for (ObservationEquation& eq : s.equations) eq.used = true;
  TestSettings settings;
  settings.sigmaApriori = 0.02;
  // Report row i is unknown order[i], so row 0 is unknown 2 and row 2 is unknown 5.
  const std::vector<int> order = {2, 1, 5, 3, 4};
  // The estimated sigma0 is 0.01 and the a priori sigma is 0.02. The covariance is expected to
  // scale Q by 0.02.
  const AdjustmentStatistics stats = ComputeAdjustmentStatistics(5, order, q, 0.01, 35, s.equations, settings);
  ASSERT_EQ(stats.covariance.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    // The tolerance is relative to the standard deviation itself.
    EXPECT_NEAR(std::sqrt(stats.covariance[i][i]), 0.02 * std::sqrt(q[order[i]][order[i]]),
                1e-12 * std::sqrt(stats.covariance[i][i]));
    // The diagonal must be exactly 1 and the matrices exactly symmetric, not just close.
    EXPECT_EQ(stats.correlation[i][i], 1.0);
    for (std::size_t j = 0; j < 5; ++j) {
      EXPECT_EQ(stats.covariance[i][j], stats.covariance[j][i]);
      EXPECT_EQ(stats.correlation[i][j], stats.correlation[j][i]);
      EXPECT_LE(std::fabs(stats.correlation[i][j]), 1.0);
    }
  }
}

// Snooping on the mean of single measurements, one equation per point.
EstimationDiagnostics MeanOf(const std::vector<double>& values, const std::vector<std::size_t>& kept,
                             const TestSettings& settings) {
  // This is a one-unknown adjustment. The cofactor is 1/n, f = n − 1, and each residual is the
  // value minus the mean of the kept values.
  EstimationDiagnostics d;
  double mean = 0;
  for (std::size_t k : kept) mean += values[k];
  mean /= static_cast<double>(kept.size());
  std::vector<ObservationEquation> equations;
  double vv = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    ObservationEquation eq;
    eq.a[1] = 1.0;
    eq.used = true;
    eq.residual = values[kept[i]] - mean;
    vv += eq.residual * eq.residual;
    equations.push_back(eq);
    // Each id is "P" followed by the value's index in `values`, so exclusions can be matched to
    // inputs after renumbering.
    d.points.push_back({"P" + std::to_string(kept[i]), 1, 0, 0, {{'N', static_cast<std::uint32_t>(i)}}});
  }
  NormalMatrix q{};
  q[1][1] = 1.0 / static_cast<double>(kept.size());
  const long f = static_cast<long>(kept.size()) - 1;
  d.statistics = ComputeAdjustmentStatistics(1, {1}, q, std::sqrt(vv / static_cast<double>(f)), f, equations,
                                             settings);
  return d;
}

TEST(DataSnooping, RemovesTheOutliersOneByOneInOrderOfTheirW) {
  const std::vector<double> values = {0.003, -0.012, 0.25, 0.007, -0.004, 0.011, -0.14, 0.001, -0.009, 0.005};
  TestSettings settings;
  settings.sigmaApriori = 0.01;
  std::vector<std::size_t> all(values.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  EstimationDiagnostics d = MeanOf(values, all, settings);
  std::vector<std::vector<std::size_t>> asked;
  RunDataSnooping(values.size(),
                  [&](const std::vector<std::size_t>& kept, EstimationDiagnostics& next) {
                    asked.push_back(kept);
                    next = MeanOf(values, kept, settings);
                    return true;
                  },
                  d);
  ASSERT_EQ(d.excluded.size(), 2u);
  EXPECT_EQ(d.excluded[0].id, "P2");
  EXPECT_EQ(d.excluded[1].id, "P6");
  EXPECT_GT(d.excluded[0].w, 3.29);
  EXPECT_LT(d.excluded[1].w, -3.29);
  EXPECT_EQ(d.snoopEnd, SnoopEnd::NoSuspect);
  ASSERT_EQ(asked.size(), 2u);
  // The second request keeps every index but 2 and 6.
  EXPECT_EQ(asked[1], (std::vector<std::size_t>{0, 1, 3, 4, 5, 7, 8, 9}));
  EXPECT_EQ(d.points.size(), 8u);
}

// With f = 1, removing a value would leave no redundancy, so the callback is never asked.
TEST(DataSnooping, StopsWhereTheRedundancyWouldReachZero) {
  const std::vector<double> values = {0.0, 0.5};
  TestSettings settings;
  settings.sigmaApriori = 0.01;
  EstimationDiagnostics d = MeanOf(values, {0, 1}, settings);
  bool asked = false;
  RunDataSnooping(2, [&](const std::vector<std::size_t>&, EstimationDiagnostics&) { return asked = true; }, d);
  EXPECT_FALSE(asked);
  EXPECT_TRUE(d.excluded.empty());
  EXPECT_EQ(d.snoopEnd, SnoopEnd::RedundancyExhausted);
  // Both residuals are ±0.25, so both w have the same size. The test expects P0 to be the one
  // named.
  EXPECT_EQ(d.snoopStopId, "P0");
}

// The callback returns false as if the estimation failed. The run already in `d` is expected to
// stay unchanged, with its stop naming the outlier P3.
TEST(DataSnooping, AFailedEstimationKeepsTheLastRun) {
  const std::vector<double> values = {0.0, 0.001, -0.002, 0.3};
  TestSettings settings;
  settings.sigmaApriori = 0.01;
  EstimationDiagnostics d = MeanOf(values, {0, 1, 2, 3}, settings);
  RunDataSnooping(4, [&](const std::vector<std::size_t>&, EstimationDiagnostics&) { return false; }, d);
  EXPECT_TRUE(d.excluded.empty());
  EXPECT_EQ(d.points.size(), 4u);
  EXPECT_EQ(d.snoopEnd, SnoopEnd::EstimationFailed);
  EXPECT_EQ(d.snoopStopId, "P3");
}

}  // namespace
}  // namespace prisk
