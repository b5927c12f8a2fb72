// The diagnostics of the plane estimation: clean synthetic double points of a
// 4-parameter similarity with noise of a known σ, the same with a blunder of
// 12σ found and removed by data snooping, check points, the covariance
// against the report's e.q.m. in every variant, and an independent dense
// least squares of the linear Helmert model.

#include "plane/plane_diagnostics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "../common/dense_least_squares.hpp"
#include "../common/file_bytes.hpp"
#include "../common/scratch_folder.hpp"
#include "datafiles/formatting.hpp"
#include "plane/plane_runs.hpp"
#include "synthetic_points.hpp"

namespace prisk {
namespace {

namespace fs = std::filesystem;

// The metre noise of the synthetic points is also passed as the a priori sigma by Known(), so the
// global test compares the estimate against the noise that was actually added.
constexpr double kSigma = 0.02;  // metres

// The last two values are equal here, as in the scale-only case below, while the affine case gives
// them different values.
const testing::TrueTransform kSimilarity{-3812.4, 4021.7, 0.00083, 1.0000412, 1.0000412};

// Default TestSettings leave sigmaApriori empty, which the τ part of the first test shows selects
// Pope's τ with no global test; setting it selects the known-sigma tests.
TestSettings Known() {
  TestSettings s;
  s.sigmaApriori = kSigma;
  return s;
}

struct Estimated {
  PlaneEstimate estimate;
  EstimationDiagnostics diagnostics;
};

// Runs the estimation with '.' as decimal separator, collects messages in a throwaway sink, and
// then builds diagnostics from the table and the estimate. A failed estimation is only reported by
// EXPECT_TRUE, so the diagnostics are still computed afterwards.
Estimated Estimate(const std::vector<PlaneDoublePoint>& table, PlaneVariant variant, const TestSettings& settings) {
  Estimated e;
  RecordingSink sink;
  EXPECT_TRUE(EstimatePlaneParameters(table, variant, '.', sink, e.estimate));
  e.diagnostics = PlaneDiagnostics(table, e.estimate, settings, true);
  return e;
}

TEST(PlaneDiagnostics, CleanPointsRaiseNoSuspectAndPassTheGlobalTest) {
  // 40 points with seed 31 give 80 equations, two per point.
  const auto table = testing::SyntheticPoints(kSimilarity, 40, kSigma, 31);
  const Estimated e = Estimate(table, PlaneVariant::Similarity, Known());
  const AdjustmentStatistics& s = e.diagnostics.statistics;
  ASSERT_TRUE(s.global.has_value());
  EXPECT_TRUE(s.global->passed) << s.global->statistic;
  double sum = 0;
  for (std::size_t i = 0; i < s.equations.size(); ++i) {
    EXPECT_FALSE(s.equations[i].suspect) << i << " w = " << *s.equations[i].w;
    // Dereferencing redundancy relies on every point being used, since check points have no
    // redundancy number.
    sum += *s.equations[i].redundancy;
  }
  // The redundancy numbers sum to the degrees of freedom, 80 equations minus 4 parameters = 76.
  EXPECT_NEAR(sum, 80 - 4, 1e-9);
  EXPECT_EQ(e.diagnostics.parameterLabels, (std::vector<std::string>{"Tn", "Te", "R", "S"}));
  // Pope's τ on the same points: f = 76.
  const Estimated tau = Estimate(table, PlaneVariant::Similarity, TestSettings{});
  // Without an a priori sigma the statistics fall back to Pope's τ, give no global test and
  // propose no snooping candidate on clean data.
  EXPECT_EQ(tau.diagnostics.statistics.thresholds.test, OutlierTest::PopeTau);
  EXPECT_FALSE(tau.diagnostics.statistics.global.has_value());
  EXPECT_FALSE(SnoopCandidate(tau.diagnostics.statistics).has_value());
}

// Writes one line per point: the id, the four coordinates with '.' as separator and the flag, each
// line ending in CRLF.
std::string DataFile(const std::vector<PlaneDoublePoint>& table) {
  std::string text;
  for (const PlaneDoublePoint& p : table) {
    text += p.id;
    for (double v : {p.north, p.east, p.arrivalNorth, p.arrivalEast}) text += " " + GeneralNumberText(v, '.');
    text += " " + std::to_string(p.flag) + "\r\n";
  }
  return text;
}

// Binary mode keeps the CRLF endings byte for byte, which the later parameter-file comparison
// depends on.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The tag goes into the report and parameter names so that two runs in the same folder write
// separate files.
PlaneEstimationRequest Request(const testing::ScratchFolder& dir, const std::string& data, const std::string& tag) {
  PlaneEstimationRequest rq;
  rq.dataPath = dir.P(data);
  rq.reportPath = dir.P("report_" + tag + ".txt");
  rq.parameterPath = dir.P("parametri_" + tag + ".txt");
  rq.kind = FileKind::Ascii;
  rq.variant = PlaneVariant::Similarity;
  rq.tests = Known();
  return rq;
}

TEST(PlaneDiagnostics, SnoopingRemovesExactlyTheBlunderAndNeverACheckPoint) {
  testing::ScratchFolder dir;
  const auto clean = testing::SyntheticPoints(kSimilarity, 40, kSigma, 31);
  auto table = clean;
  // The blunder is 12 × 0.02 = 0.24 m on the north arrival of point 17, so its north equation has
  // index 2 × 17 = 34.
  const std::size_t wrong = 17;
  table[wrong].arrivalNorth += 12 * kSigma;
  // A check point far off: suspect in its prediction test, never removed.
  PlaneDoublePoint check = table[3];
  check.id = "K1";
  check.flag = 0;
  // A 1.0 m offset is 50σ, which the later check of w > 40 relies on.
  check.arrivalEast += 1.0;
  table.push_back(check);

  const Estimated before = Estimate(table, PlaneVariant::Similarity, Known());
  const std::vector<EquationTest>& eqs = before.diagnostics.statistics.equations;
  ASSERT_EQ(SnoopCandidate(before.diagnostics.statistics), std::optional<std::size_t>(2 * wrong));
  // The bound i + 2 < size skips the last two equations, which belong to the appended check point,
  // whose east equation is expected to be suspect.
  for (std::size_t i = 0; i + 2 < eqs.size(); ++i) EXPECT_EQ(eqs[i].suspect, i == 2 * wrong) << i;
  // The check point was pushed last, so its east equation is the final entry.
  const EquationTest& checkEast = eqs[eqs.size() - 1];
  EXPECT_FALSE(checkEast.used);
  EXPECT_TRUE(checkEast.suspect);
  // With flag 0 the point is not in the adjustment, so it has no redundancy number and no MDB; it
  // is tested only as a prediction.
  EXPECT_FALSE(checkEast.redundancy.has_value());
  EXPECT_FALSE(checkEast.mdb.has_value());
  EXPECT_GT(*checkEast.w, 40.0);

  Write(dir.P("doppi.txt"), DataFile(table));
  PlaneEstimationRequest rq = Request(dir, "doppi.txt", "s");
  rq.snoop = true;
  std::vector<PlaneDoublePoint> final;
  PlaneEstimate estimate;
  EstimationDiagnostics d;
  RecordingSink sink;
  ASSERT_TRUE(RunPlaneEstimation(rq, final, estimate, d, sink));
  ASSERT_EQ(d.excluded.size(), 1u);
  EXPECT_EQ(d.excluded[0].id, table[wrong].id);
  EXPECT_EQ(d.excluded[0].axis, 'N');
  EXPECT_EQ(d.snoopEnd, SnoopEnd::NoSuspect);
  // The excluded point leaves the final table entirely, while K1 stays at the end.
  EXPECT_EQ(final.size(), table.size() - 1);
  EXPECT_EQ(final.back().id, "K1");
  EXPECT_TRUE(d.statistics.equations.back().suspect);  // still listed, still suspect

  // Within the e.q.m. of the clean run's parameters.
  const Estimated reference = Estimate(clean, PlaneVariant::Similarity, Known());
  // Each tolerance is the snooped run's own e.q.m. for that parameter.
  EXPECT_NEAR(estimate.r, reference.estimate.r, estimate.eqmR);
  EXPECT_NEAR(estimate.s, reference.estimate.s, estimate.eqmS);
  EXPECT_NEAR(estimate.tn, reference.estimate.tn, estimate.eqmTn);
  EXPECT_NEAR(estimate.te, reference.estimate.te, estimate.eqmTe);

  // The same parameter file as a run on the file without the point.
  auto without = table;
  without.erase(without.begin() + static_cast<std::ptrdiff_t>(wrong));
  Write(dir.P("senza.txt"), DataFile(without));
  std::vector<PlaneDoublePoint> other;
  PlaneEstimate plain;
  ASSERT_TRUE(RunPlaneEstimation(Request(dir, "senza.txt", "p"), other, plain, sink));
  EXPECT_EQ(testing::ReadAll(dir.P("parametri_s.txt")), testing::ReadAll(dir.P("parametri_p.txt")));
  // The diagnostics report name is the report path with "_diagnostica" added before the extension.
  const std::string text = testing::ReadAll(dir.P("report_s_diagnostica.txt"));
  EXPECT_NE(text.find("DIAGNOSTICA DELLA TRASFORMAZIONE PIANA\r\n"), std::string::npos);
  // The expected row is the id padded to 10, "Nord" padded to 10, a 1, and the excluded equation's
  // w with two decimals right-aligned in 10 characters, framed by CRLF.
  EXPECT_NE(text.find("\r\n" + PadRight(table[wrong].id, 10) + "Nord      1" +
                      PadLeft(FormatMask(d.excluded[0].w, "###0.00", '.'), 10) + "\r\n"),
            std::string::npos)
      << text;
}

struct VariantCase {
  PlaneVariant variant;
  testing::TrueTransform truth;
  std::vector<std::string> labels;
};

class PlaneCovariance : public ::testing::TestWithParam<VariantCase> {};

// Every e.q.m. the report takes from Q (R, S, Sn, Se; Tn and Te of the
// translations alone) is the root of the diagonal; Tn and Te of the other
// variants are the centroid's, named by the note.
TEST_P(PlaneCovariance, RootsOfTheDiagonalAreTheReportsErrors) {
  const VariantCase& c = GetParam();
  const auto table = testing::SyntheticPoints(c.truth, 25, kSigma, 8);
  // Each variant is checked twice: with no a priori sigma, and with an a priori sigma of 0.05.
  for (std::optional<double> sigma : {std::optional<double>(), std::optional<double>(0.05)}) {
    TestSettings settings;
    settings.sigmaApriori = sigma;
    const Estimated e = Estimate(table, c.variant, settings);
    const AdjustmentStatistics& s = e.diagnostics.statistics;
    EXPECT_EQ(e.diagnostics.parameterLabels, c.labels);
    ASSERT_EQ(s.covariance.size(), c.labels.size());
    // The report's e.q.m. come from σ0, while the covariance uses the a priori sigma when one is
    // set; for example, σ0 = 0.02 gives a factor of 0.05 / 0.02 = 2.5.
    const double scale = sigma ? *sigma / e.estimate.sigma0 : 1.0;
    const bool centroid = c.variant != PlaneVariant::Rotation && c.variant != PlaneVariant::Translations;
    // A covariance note is expected exactly for the variants whose Tn and Te refer to the
    // centroid.
    EXPECT_EQ(e.diagnostics.covarianceNote.empty(), !centroid);
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
      const std::string& label = c.labels[k];
      double eqm = -1;
      if (label == "R") eqm = e.estimate.eqmR;
      if (label == "S") eqm = e.estimate.eqmS;
      if (label == "Sn") eqm = e.estimate.eqmSn;
      if (label == "Se") eqm = e.estimate.eqmSe;
      if (!centroid && label == "Tn") eqm = e.estimate.eqmTn;
      if (!centroid && label == "Te") eqm = e.estimate.eqmTe;
      // The centroid's translations have e.q.m. σ0/√n; with 25 points that is σ0/5.
      if (centroid && (label == "Tn" || label == "Te")) eqm = e.estimate.sigma0 / std::sqrt(25.0);
      // The tolerance is relative, 1e-10 of the expected value.
      EXPECT_NEAR(std::sqrt(s.covariance[k][k]), eqm * scale, 1e-10 * eqm * scale) << label;
      // The diagonal of the correlation matrix and its symmetry are compared exactly, not within a
      // tolerance.
      EXPECT_EQ(s.correlation[k][k], 1.0);
      for (std::size_t j = 0; j < c.labels.size(); ++j) EXPECT_EQ(s.correlation[k][j], s.correlation[j][k]);
    }
  }
}

// Test names come from the enum's integer value, since the labels alone would not be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    PlaneDiagnostics, PlaneCovariance,
    ::testing::Values(
        VariantCase{PlaneVariant::Rotation, {0, 0, 0.00021, 1, 1, true}, {"R"}},
        VariantCase{PlaneVariant::Translations, {-812.3, 544.1, 0, 1, 1}, {"Tn", "Te"}},
        VariantCase{PlaneVariant::TranslationsScale, {-812.3, 544.1, 0, 1.00002, 1.00002}, {"Tn", "Te", "S"}},
        VariantCase{PlaneVariant::TranslationsRotation, {-812.3, 544.1, 0.0004, 1, 1}, {"Tn", "Te", "R"}},
        VariantCase{PlaneVariant::Similarity, kSimilarity, {"Tn", "Te", "R", "S"}},
        VariantCase{PlaneVariant::Affine, {-812.3, 544.1, 0.0004, 1.00003, 0.99995}, {"Tn", "Te", "R", "Sn", "Se"}}),
    [](const auto& info) { return "Variant" + std::to_string(static_cast<int>(info.param.variant)); });

// The similarity is linear in a = S·cos R, b = S·sin R: N' = Tn + a·N − b·E,
// E' = Te + b·N + a·E, whose design spans what the iterated equations of the
// last pass span, so the redundancy numbers and residuals are the same.
TEST(PlaneDiagnostics, RedundancyWAndMdbAgreeWithADenseHelmertAdjustment) {
  // 30 points with seed 12, two of which become check points, leave 28 used points: 56 rows
  // against 4 unknowns.
  auto table = testing::SyntheticPoints(kSimilarity, 30, kSigma, 12);
  table[4].flag = 0;
  table[9].flag = 0;
  const Estimated e = Estimate(table, PlaneVariant::Similarity, Known());
  std::vector<std::vector<double>> rows;
  std::vector<double> l;
  std::vector<std::size_t> equationOfRow;
  for (std::size_t k = 0; k < table.size(); ++k) {
    const PlaneDoublePoint& p = table[k];
    if (p.flag != 1) continue;
    // The same offsets are taken from start and arrival coordinates to keep the dense normal
    // equations well scaled. The translation columns absorb the shift, so residuals and redundancy
    // numbers do not change.
    const double n = p.north - 4'800'000.0, east = p.east - 1'500'000.0;
    rows.push_back({1, 0, n, -east});
    l.push_back(p.arrivalNorth - 4'800'000.0);
    // Each dense row maps to its equation index, 2k for north and 2k+1 for east, with indices
    // counted over the full table including check points.
    equationOfRow.push_back(2 * k);
    rows.push_back({0, 1, east, n});
    l.push_back(p.arrivalEast - 1'500'000.0);
    equationOfRow.push_back(2 * k + 1);
  }
  const testing::DenseAdjustment dense = testing::DenseLeastSquares(rows, l);
  // δ0 is the sum of the two quantile constants, and each MDB is expected to be σ·δ0/√r.
  const double delta0 = testing::kZ9995 + testing::kZ80;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const EquationTest& t = e.diagnostics.statistics.equations[equationOfRow[i]];
    const double r = dense.redundancy[i];
    ASSERT_TRUE(t.redundancy && t.w && t.mdb);
    EXPECT_NEAR(*t.redundancy, r, 1e-9) << i;
    // The standardised residual w is v/(σ√r), built from the dense residual and redundancy number.
    EXPECT_NEAR(*t.w, dense.residuals[i] / (kSigma * std::sqrt(r)), 1e-9) << i;
    EXPECT_NEAR(*t.mdb, kSigma * delta0 / std::sqrt(r), 1e-9) << i;
  }
  // The estimated σ0 must match the dense adjustment to 1e-12.
  EXPECT_NEAR(*e.diagnostics.statistics.sigma0, dense.sigma0, 1e-12);
}

}  // namespace
}  // namespace prisk
