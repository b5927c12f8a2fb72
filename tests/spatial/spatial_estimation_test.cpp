// The least-squares estimation of spatial parameters, checked against double
// points made with a rigorous geocentric similarity, and on the edge cases of
// its count check, isodetermined systems and use codes.

#include "spatial/spatial_estimation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "datafiles/formatting.hpp"

#include "spatial_test_support.hpp"

namespace prisk {
namespace {

using test::kArcSecond;

// Tens of metres, a few arc-seconds, a few ppm: the size of a datum change
// between Italian realisations.
ParameterVector TrueParameters(int n) {
  // n decides which parameters are nonzero: 3 gives translations only, 4 adds S, 5 adds Rz and S,
  // 6 adds the three rotations without S, and 7 gives all. Parameters a variant does not estimate
  // stay exactly zero.
  ParameterVector x{};
  x[kTx] = -48.327;
  x[kTy] = 31.914;
  x[kTz] = -62.581;
  if (n == 6 || n == 7) {
    x[kRx] = 1.83 * kArcSecond;
    x[kRy] = -2.47 * kArcSecond;
  }
  if (n >= 5) x[kRz] = 3.12 * kArcSecond;
  if (n != 3 && n != 6) x[kS] = 4.6e-6;
  return x;
}

// A zero tolerance for rotation or scale needs an exact 0, which holds where the variant leaves
// that parameter out.
struct RecoveryCase {
  const char* name;
  int n;
  int departure;
  int arrival;
  double translationTolerance;  // metres
  double rotationTolerance;     // arc-seconds
  double scaleTolerance;        // ppm
  double sigma0Limit;           // metres
  double residualLimit;         // metres, largest residual of any component
};

class Recovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(Recovery, RecoversTheParametersOfARigorousSimilarity) {
  const RecoveryCase& c = GetParam();
  const Ellipsoid dep = test::Named(c.departure);
  const Ellipsoid arr = test::Named(c.arrival);
  const ParameterVector truth = TrueParameters(c.n);
  // Every point is code 3, so m is three times the number of points.
  const auto points = test::SimilarityDoublePoints(test::ItalyPoints(), dep, arr, truth, 3);
  RecordingSink sink;
  SpatialEstimate e;
  ASSERT_EQ(EstimateSpatialParameters(points, c.n, dep, arr, '.', sink, e), EstimateStatus::Ok);
  // A well-posed run emits no message.
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(e.m, 3 * static_cast<int>(points.size()));
  EXPECT_FALSE(e.isodetermined);
  for (int p = kTx; p <= kTz; ++p) EXPECT_NEAR(e.parameters[p], truth[p], c.translationTolerance) << p;
  // Rotations are compared in arc-seconds, so the tolerance reads in that unit.
  for (int p = kRx; p <= kRz; ++p) EXPECT_NEAR(e.parameters[p] / kArcSecond, truth[p] / kArcSecond, c.rotationTolerance) << p;
  // S is compared in ppm.
  EXPECT_NEAR(e.parameters[kS] * 1e6, truth[kS] * 1e6, c.scaleTolerance);
  EXPECT_LT(e.sigma0, c.sigma0Limit);
  // This is the largest absolute residual of any component of any point.
  double worst = 0;
  for (const SpatialResiduals& r : e.residuals)
    worst = std::max({worst, std::fabs(r.north), std::fabs(r.east), std::fabs(r.up)});
  EXPECT_LT(worst, c.residualLimit);
}

// The linearised model (first order in the rotations, S and the change of
// ellipsoid) agrees with the rigorous similarity to a few millimetres on
// translations of tens of metres, 1e-4" on rotations of a few seconds and
// 1e-3 ppm on S; sigma0 and the residuals stay under a millimetre. The
// tolerances leave a factor of two to ten over what is met.
INSTANTIATE_TEST_SUITE_P(
    SpatialEstimation, Recovery,
    ::testing::Values(RecoveryCase{"Seven_SameEllipsoid", 7, kGrs80Index, kGrs80Index, 0.005, 0.0005, 0.002, 0.0002, 0.0005},
                      RecoveryCase{"Seven_Grs80ToHayford", 7, kGrs80Index, kHayfordIndex, 0.01, 0.0005, 0.002, 0.0005, 0.001},
                      RecoveryCase{"Three_SameEllipsoid", 3, kGrs80Index, kGrs80Index, 0.005, 0, 0, 0.0002, 0.0005},
                      RecoveryCase{"Three_Grs80ToHayford", 3, kGrs80Index, kHayfordIndex, 0.01, 0, 0, 0.0005, 0.001},
                      RecoveryCase{"Four_SameEllipsoid", 4, kGrs80Index, kGrs80Index, 0.005, 0, 0.002, 0.0002, 0.0005},
                      RecoveryCase{"Five_Grs80ToHayford", 5, kGrs80Index, kHayfordIndex, 0.01, 0.0005, 0.002, 0.0005, 0.001},
                      RecoveryCase{"Six_Grs80ToHayford", 6, kGrs80Index, kHayfordIndex, 0.01, 0.0005, 0.002, 0.0005, 0.002}),
    [](const auto& info) { return std::string(info.param.name); });

// The arrival copies the departure, so the point does not move.
spatial::DoublePoint Unmoved(const char* id, double lat, double lon, double h, int code) {
  return {id, lat, lon, h, lat, lon, h, code};
}

TEST(SpatialEstimation, PointsThatDoNotMoveGiveAnAllZeroSolution) {
  const std::vector<spatial::DoublePoint> points = {Unmoved("A", 45.3012, 9.1133, 120, 3), Unmoved("B", 41.5402, 12.2946, 35, 3),
                                           Unmoved("C", 38.0705, 15.3321, 410, 3)};
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  RecordingSink sink;
  SpatialEstimate e;
  ASSERT_EQ(EstimateSpatialParameters(points, 7, grs80, grs80, '.', sink, e), EstimateStatus::Ok);
  // With no movement and the same ellipsoid, every known term is zero, so the comparison is exact.
  for (int p = kTx; p <= kS; ++p) EXPECT_EQ(e.parameters[p], 0.0) << p;
  EXPECT_EQ(e.sigma0, 0.0);
  EXPECT_EQ(e.valueText[kTx], "0.000");
  // A rotation prints as degrees, minutes and seconds with four decimals. S prints in ppm with
  // four decimals, and translations in metres to the millimetre.
  EXPECT_EQ(e.valueText[kRz], "0\u00B0 0' 0.0000''");
  EXPECT_EQ(e.valueText[kS], "0.0000");
  // σ0 follows the "### ##0.000" mask.
  EXPECT_EQ(e.sigma0Text, FormatMask(0.0, "### ##0.000", '.'));
}

TEST(SpatialEstimation, AChangeOfFlatteningAloneMovesTheTranslations) {
  // Same coordinates on both sides: with WGS84 -> GRS80 the Molodensky terms
  // (the flattenings differ, the axes do not) are the only known terms left.
  const std::vector<spatial::DoublePoint> points = {Unmoved("A", 45.3012, 9.1133, 120, 3), Unmoved("B", 41.5402, 12.2946, 35, 3),
                                           Unmoved("C", 38.0705, 15.3321, 410, 3)};
  RecordingSink sink;
  SpatialEstimate e;
  ASSERT_EQ(EstimateSpatialParameters(points, 3, test::Named(kWgs84Index), test::Named(kGrs80Index), '.', sink, e),
            EstimateStatus::Ok);
  // The sum of the |T| must exceed 1e-6 m, so the flattening terms reach the translations, and
  // must stay under 1 cm.
  const double shift = std::fabs(e.parameters[kTx]) + std::fabs(e.parameters[kTy]) + std::fabs(e.parameters[kTz]);
  EXPECT_GT(shift, 1e-6);
  EXPECT_LT(shift, 1e-2);
}

struct CountCase {
  const char* name;
  int n;
  std::vector<int> codes;  // one point per code
  EstimateStatus status;
  int m;
  std::vector<std::string> message;  // the one message expected, none when empty
};

class CountCheck : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountCheck, CountsTheEquationsOfTheUsedComponents) {
  const CountCase& c = GetParam();
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  std::vector<test::GeodeticPoint> places = test::ItalyPoints();
  // The first points of the set are taken, one per code.
  places.resize(c.codes.size());
  std::vector<spatial::DoublePoint> points;
  for (std::size_t k = 0; k < c.codes.size(); ++k) {
    // Each point is made alone with its own code, then gathered.
    auto one = test::SimilarityDoublePoints({places[k]}, grs80, grs80, TrueParameters(3), c.codes[k]);
    points.push_back(one[0]);
  }
  RecordingSink sink;
  SpatialEstimate e;
  EXPECT_EQ(EstimateSpatialParameters(points, c.n, grs80, grs80, '.', sink, e), c.status);
  // m is counted even when the run fails.
  EXPECT_EQ(e.m, c.m);
  if (c.message.empty()) {
    EXPECT_TRUE(sink.messages.empty());
  } else {
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].lines, c.message);
  }
}

// Code 3 gives three equations, 2 gives two, 1 gives one, and 0 or any other code gives none. So
// {2,1,2} gives 5 for four unknowns and {7,-1,1,1} gives 2, short of 3. m = n runs on, with a
// message that the errors will not be estimated.
INSTANTIATE_TEST_SUITE_P(
    SpatialEstimation, CountCheck,
    ::testing::Values(
        CountCase{"TwoFullPointsForSeven", 7, {3, 3}, EstimateStatus::InsufficientEquations, 6,
                  {"NUMERO DELLE EQUAZIONI INSUFFICIENTI", "PER STIMARE I  7 PARAMERI RICHIESTI"}},
        CountCase{"UnusedPointsGiveNoEquation", 3, {0, 0, 0, 0}, EstimateStatus::InsufficientEquations, 0,
                  {"NUMERO DELLE EQUAZIONI INSUFFICIENTI", "PER STIMARE I  3 PARAMERI RICHIESTI"}},
        CountCase{"CodesOutsideZeroToThreeCountAsZero", 3, {7, -1, 1, 1}, EstimateStatus::InsufficientEquations, 2,
                  {"NUMERO DELLE EQUAZIONI INSUFFICIENTI", "PER STIMARE I  3 PARAMERI RICHIESTI"}},
        CountCase{"OneFullPointForThree", 3, {3}, EstimateStatus::Ok, 3,
                  {"SISTEMA ISODETERMINATO, IL CALCOLO PROSEGUIRA'", "SENZA LA STIMA DEGLI ERRORI"}},
        CountCase{"FourHeightsForThree", 3, {1, 1, 1, 1}, EstimateStatus::Ok, 4, {}},
        CountCase{"PlanimetryAndHeightMixed", 4, {2, 1, 2}, EstimateStatus::Ok, 5, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpatialEstimation, AnIsodeterminedSystemMovesThePointExactlyAndLeavesTheErrorsBlank) {
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  const Ellipsoid hayford = test::Named(kHayfordIndex);
  const auto points = test::SimilarityDoublePoints({{42.35, 13.4, 710}}, grs80, hayford, TrueParameters(7), 3);
  RecordingSink sink;
  SpatialEstimate e;
  // A comma separator is used; only whether the texts are empty is checked here.
  ASSERT_EQ(EstimateSpatialParameters(points, 3, grs80, hayford, ',', sink, e), EstimateStatus::Ok);
  EXPECT_TRUE(e.isodetermined);
  // One point gives three equations for three unknowns.
  EXPECT_EQ(e.redundancy(), 0);
  EXPECT_TRUE(e.residuals.empty());
  for (int p = kTx; p <= kTz; ++p) {
    EXPECT_FALSE(e.valueText[p].empty());
    EXPECT_TRUE(e.eqmText[p].empty());
  }
  EXPECT_TRUE(e.sigma0Text.empty());
  // The forward model with the three translations lands on the arrival point.
  const spatial::DoublePoint& p = points[0];
  const double lat = SexagesimalToDecimal(p.lat) * test::kPi / 180;
  const double lon = SexagesimalToDecimal(p.lon) * test::kPi / 180;
  // The estimated translations are applied with the forward model. The gaps in latitude and
  // longitude are scaled to lengths by M and N and compared at 1 µm.
  const auto d = ApplyLocalFrameModel(grs80, hayford, e.parameters, lat, lon, p.h);
  ASSERT_TRUE(d.has_value());
  const Radii r = RadiiOfCurvature(grs80, lat);
  EXPECT_NEAR((lat + d->dLatRad - SexagesimalToDecimal(p.latArr) * test::kPi / 180) * r.M, 0, 1e-6);
  EXPECT_NEAR((lon + d->dLonRad - SexagesimalToDecimal(p.lonArr) * test::kPi / 180) * r.N, 0, 1e-6);
  EXPECT_NEAR(p.h + d->dh - p.hArr, 0, 1e-6);
}

TEST(SpatialEstimation, PointsNotUsedAreCheckPointsWithTheirOwnResiduals) {
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  auto points = test::SimilarityDoublePoints(test::ItalyPoints(), grs80, grs80, TrueParameters(7), 3);
  RecordingSink sink;
  SpatialEstimate clean;
  ASSERT_EQ(EstimateSpatialParameters(points, 7, grs80, grs80, '.', sink, clean), EstimateStatus::Ok);
  // The same points with two outliers that take part in nothing: one marked
  // 0, one with a code no file should hold. Neither moves the solution, and
  // each shows its blunder in its residuals.
  spatial::DoublePoint blunder = points[4];
  // The point with code 0 and the one with code 9 both give no equation, by the counting rule.
  blunder.hArr += 5.0;
  blunder.code = 0;
  spatial::DoublePoint strange = points[9];
  strange.hArr -= 3.0;
  strange.code = 9;
  points.push_back(blunder);
  points.push_back(strange);
  SpatialEstimate e;
  ASSERT_EQ(EstimateSpatialParameters(points, 7, grs80, grs80, '.', sink, e), EstimateStatus::Ok);
  EXPECT_EQ(e.m, clean.m);
  // The equality is bitwise: the extra points must leave the solution exactly as it was.
  for (int p = kTx; p <= kS; ++p) EXPECT_EQ(e.parameters[p], clean.parameters[p]) << p;
  EXPECT_EQ(e.sigma0, clean.sigma0);
  // Residuals cover every point, used or not.
  ASSERT_EQ(e.residuals.size(), points.size());
  // Each blunder shows whole in the up residual, with the sign of its shift.
  EXPECT_NEAR(e.residuals[points.size() - 2].up, 5.0, 0.001);
  EXPECT_NEAR(e.residuals[points.size() - 1].up, -3.0, 0.001);
}

TEST(SpatialEstimation, CodeOnePointsTakePartWithTheirHeightOnly) {
  // Code 1 points take part with their height only: a blunder in their
  // latitude leaves the solution as it was.
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  // With code 1 on every point, only heights enter, for the three translations.
  auto points = test::SimilarityDoublePoints(test::ItalyPoints(), grs80, grs80, TrueParameters(3), 1);
  RecordingSink sink;
  SpatialEstimate clean;
  ASSERT_EQ(EstimateSpatialParameters(points, 3, grs80, grs80, '.', sink, clean), EstimateStatus::Ok);
  points[3].latArr += 0.0001;  // about 3 m
  SpatialEstimate e;
  ASSERT_EQ(EstimateSpatialParameters(points, 3, grs80, grs80, '.', sink, e), EstimateStatus::Ok);
  for (int p = kTx; p <= kTz; ++p) EXPECT_EQ(e.parameters[p], clean.parameters[p]);
  // One equation per point.
  EXPECT_EQ(e.m, static_cast<int>(points.size()));
  // The latitude blunder shows only as a large north residual.
  EXPECT_GT(std::fabs(e.residuals[3].north), 2.0);
}

struct TextCase {
  const char* name;
  int n;
  ParameterVector x;
  int parameter;
  std::string expected;
};

class ResultText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResultText, FormatsTheEstimatedValue) {
  const TextCase& c = GetParam();
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  const auto points = test::SimilarityDoublePoints(test::ItalyPoints(), grs80, grs80, c.x, 3);
  RecordingSink sink;
  SpatialEstimate e;
  ASSERT_EQ(EstimateSpatialParameters(points, c.n, grs80, grs80, ',', sink, e), EstimateStatus::Ok);
  EXPECT_EQ(e.valueText[c.parameter], c.expected);
}

// The chosen parameter is written last, so it wins when p is kTx. Ty and Tz are fixed at 10 m.
ParameterVector With(double tx, int p, double v) {
  ParameterVector x{};
  x[kTx] = tx;
  x[kTy] = 10;
  x[kTz] = 10;
  x[p] = v;
  return x;
}

INSTANTIATE_TEST_SUITE_P(
    SpatialEstimation, ResultText,
    ::testing::Values(TextCase{"HundredthsOfASecond", 5, With(10, kRz, 0.0123 * kArcSecond), kRz, "0\u00B0 0' 0,0123''"},
                      TextCase{"NegativeRotation", 5, With(10, kRz, -0.0123 * kArcSecond), kRz, "-0\u00B0 0' 0,0123''"},
                      TextCase{"ScaleInPpm", 4, With(10, kS, 1.2e-6), kS, "1,2000"},
                      TextCase{"TranslationRoundedToMillimetres", 3, With(-87.12379, kS, 0), kTx, "-87,124"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpatialEstimation, TheScaleErrorKeepsFiveDecimalsWithoutTheRotationsAboutXAndY) {
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  auto points = test::SimilarityDoublePoints(test::ItalyPoints(), grs80, grs80, TrueParameters(7), 3);
  // 5 cm on one height leaves residuals, so the e.q.m. are not zero.
  points[2].hArr += 0.05;  // some noise, so that the e.q.m. are not zero
  // The variants without Rx and Ry (4 and 5) print the scale error with five decimals, and the
  // full seven prints it with four.
  for (auto [n, decimals] : {std::pair{4, 5}, std::pair{5, 5}, std::pair{7, 4}}) {
    RecordingSink sink;
    SpatialEstimate e;
    ASSERT_EQ(EstimateSpatialParameters(points, n, grs80, grs80, '.', sink, e), EstimateStatus::Ok);
    const std::string& t = e.eqmText[kS];
    ASSERT_NE(t.find('.'), std::string::npos) << n;
    // Counts the digits after the separator: "0.12345" has size 7, the separator is at 1, so 7 − 1
    // − 1 = 5.
    EXPECT_EQ(t.size() - t.find('.') - 1, static_cast<std::size_t>(decimals)) << n;
    EXPECT_GT(e.eqm[kS], 0.0);
    // The text must be the ppm value formatted through the mask with that many decimals.
    EXPECT_EQ(t, FormatMask(e.eqm[kS] * 1e6, decimals == 5 ? "###0.00000" : "###0.0000", '.'));
  }
}

}  // namespace
}  // namespace prisk
