// The plane least-squares adjustment against a separate fit, and its edge
// cases: starting rotation, iteration limits, isodetermined and insufficient
// systems, the result texts.

#include "plane/plane_adjustment.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "synthetic_points.hpp"

namespace prisk {
namespace {

using testing::SyntheticPoints;
using testing::TrueTransform;

const double kPi = 4.0 * std::atan(1.0);

// ---------------------------------------------------------------------------
// A reference fit written independently of the code under test: the linear
// (a, b) form of the similarity and closed forms where the model is linear,
// a plain Gauss-Newton on coordinates taken from the first point (not the
// centroid) for the rotation-only, rigid and affine models, solved with
// partially pivoted elimination; residuals from the exact model.
struct Fit {
  double tn = 0, te = 0, r = 0, sn = 1, se = 1;
  double sigma0 = 0;
  std::vector<double> resN, resE;  // observed minus transformed
};

// Solves the k x k system m x = v by elimination with partial pivoting.
std::vector<double> Solve(std::vector<std::vector<double>> m, std::vector<double> v) {
  const std::size_t k = v.size();
  for (std::size_t c = 0; c < k; ++c) {
    std::size_t piv = c;
    for (std::size_t r = c + 1; r < k; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[piv][c])) piv = r;
    std::swap(m[c], m[piv]);
    std::swap(v[c], v[piv]);
    for (std::size_t r = c + 1; r < k; ++r) {
      const double f = m[r][c] / m[c][c];
      for (std::size_t j = c; j < k; ++j) m[r][j] -= f * m[c][j];
      v[r] -= f * v[c];
    }
  }
  std::vector<double> x(k);
  for (std::size_t c = k; c-- > 0;) {
    double s = v[c];
    for (std::size_t j = c + 1; j < k; ++j) s -= m[c][j] * x[j];
    x[c] = s / m[c][c];
  }
  return x;
}

void Residuals(const std::vector<PlaneDoublePoint>& pts, PlaneVariant v, Fit& f, int nPar) {
  double sum = 0;
  f.resN.clear();
  f.resE.clear();
  for (const PlaneDoublePoint& p : pts) {
    const double c = std::cos(f.r), s = std::sin(f.r);
    double n2, e2;
    if (v == PlaneVariant::Rotation) {
      n2 = p.north * c - p.east * s;
      e2 = p.north * s + p.east * c;
    } else {
      n2 = f.tn + f.sn * (p.north * c - p.east * s);
      e2 = f.te + f.se * (p.north * s + p.east * c);
    }
    f.resN.push_back(p.arrivalNorth - n2);
    f.resE.push_back(p.arrivalEast - e2);
    if (p.flag == 1) sum += f.resN.back() * f.resN.back() + f.resE.back() * f.resE.back();
  }
  long used = 0;
  for (const PlaneDoublePoint& p : pts) used += p.flag == 1;
  f.sigma0 = std::sqrt(sum / static_cast<double>(2 * used - nPar));
}

// Linear fits: translations (b = 0, a = 1), scale (b = 0) and the similarity.
Fit LinearFit(const std::vector<PlaneDoublePoint>& pts, PlaneVariant v) {
  double mn = 0, me = 0, mn2 = 0, me2 = 0, used = 0;
  for (const PlaneDoublePoint& p : pts) {
    if (p.flag != 1) continue;
    mn += p.north, me += p.east, mn2 += p.arrivalNorth, me2 += p.arrivalEast, ++used;
  }
  mn /= used, me /= used, mn2 /= used, me2 /= used;
  double snn = 0, sa = 0, sb = 0;
  for (const PlaneDoublePoint& p : pts) {
    if (p.flag != 1) continue;
    const double n = p.north - mn, e = p.east - me, n2 = p.arrivalNorth - mn2, e2 = p.arrivalEast - me2;
    snn += n * n + e * e;
    sa += n * n2 + e * e2;
    sb += n * e2 - e * n2;
  }
  double a = 1, b = 0;
  if (v == PlaneVariant::TranslationsScale) a = sa / snn;
  if (v == PlaneVariant::Similarity) a = sa / snn, b = sb / snn;
  Fit f;
  f.sn = f.se = std::hypot(a, b);
  f.r = std::atan2(b, a);
  f.tn = mn2 - (a * mn - b * me);
  f.te = me2 - (b * mn + a * me);
  return f;
}

// Gauss-Newton on (A, B, R, Sn, Se) with N' = A + Sn (dn c - de s),
// E' = B + Se (dn s + de c), dn and de taken from the first point; variant 0
// iterates R alone on the coordinates as read.
Fit GaussNewtonFit(const std::vector<PlaneDoublePoint>& pts, PlaneVariant v) {
  const double n0 = pts[0].north, e0 = pts[0].east;
  double par[5] = {pts[0].arrivalNorth, pts[0].arrivalEast, 0, 1, 1};
  std::vector<int> free;
  if (v == PlaneVariant::Rotation) free = {2};
  if (v == PlaneVariant::TranslationsRotation) free = {0, 1, 2};
  if (v == PlaneVariant::Affine) free = {0, 1, 2, 3, 4};
  const bool origin = v == PlaneVariant::Rotation;
  for (int it = 0; it < 60; ++it) {
    const std::size_t k = free.size();
    std::vector<std::vector<double>> m(k, std::vector<double>(k, 0.0));
    std::vector<double> rhs(k, 0.0);
    for (const PlaneDoublePoint& p : pts) {
      if (p.flag != 1) continue;
      const double dn = origin ? p.north : p.north - n0, de = origin ? p.east : p.east - e0;
      const double c = std::cos(par[2]), s = std::sin(par[2]);
      const double u = dn * c - de * s, w = dn * s + de * c;
      // Rows: value and derivatives by A, B, R, Sn, Se.
      const double fN = origin ? u : par[0] + par[3] * u;
      const double fE = origin ? w : par[1] + par[4] * w;
      const double jN[5] = {1, 0, -par[3] * w, u, 0};
      const double jE[5] = {0, 1, par[4] * u, 0, w};
      const double rN = p.arrivalNorth - fN, rE = p.arrivalEast - fE;
      for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j)
          m[i][j] += jN[free[i]] * jN[free[j]] + jE[free[i]] * jE[free[j]];
        rhs[i] += jN[free[i]] * rN + jE[free[i]] * rE;
      }
    }
    const std::vector<double> dx = Solve(m, rhs);
    for (std::size_t i = 0; i < k; ++i) par[free[i]] += dx[i];
  }
  Fit f;
  f.r = par[2];
  f.sn = par[3];
  f.se = par[4];
  if (v == PlaneVariant::TranslationsRotation) f.sn = f.se = 1;
  const double c = std::cos(f.r), s = std::sin(f.r);
  f.tn = origin ? 0 : par[0] - f.sn * (n0 * c - e0 * s);
  f.te = origin ? 0 : par[1] - f.se * (n0 * s + e0 * c);
  return f;
}

Fit ReferenceFit(const std::vector<PlaneDoublePoint>& pts, PlaneVariant v) {
  Fit f = (v == PlaneVariant::Rotation || v == PlaneVariant::TranslationsRotation || v == PlaneVariant::Affine)
              ? GaussNewtonFit(pts, v)
              : LinearFit(pts, v);
  Residuals(pts, v, f, PlaneParameterCount(v));
  return f;
}

// ---------------------------------------------------------------------------

struct IndependentCase {
  PlaneVariant variant;
  TrueTransform truth;
  double sigma0Tolerance;  // variant 0 takes its sigma0 to first order from few passes
};

class IndependentCheck : public ::testing::TestWithParam<IndependentCase> {};

TEST_P(IndependentCheck, AgreesWithSeparateLeastSquaresFit) {
  const IndependentCase& tc = GetParam();
  std::vector<PlaneDoublePoint> pts = SyntheticPoints(tc.truth, 40, 0.02);
  pts[5].flag = 0;  // a check point: outside the fit, still given residuals
  pts[11].flag = 2;
  pts[11].arrivalNorth += 0.5;  // an outlier that must not move the estimate

  RecordingSink sink;
  PlaneEstimate est;
  ASSERT_TRUE(EstimatePlaneParameters(pts, tc.variant, '.', sink, est));
  EXPECT_TRUE(sink.messages.empty());
  const Fit ref = ReferenceFit(pts, tc.variant);

  EXPECT_EQ(est.nRead, 40);
  EXPECT_EQ(est.nUsed, 38);
  EXPECT_EQ(est.nEq, 76);
  EXPECT_NEAR(est.r, ref.r, 1e-10);
  EXPECT_NEAR(est.sn, ref.sn, 1e-10);
  EXPECT_NEAR(est.se, ref.se, 1e-10);
  EXPECT_NEAR(est.tn, ref.tn, 1e-3);
  EXPECT_NEAR(est.te, ref.te, 1e-3);
  EXPECT_NEAR(est.sigma0, ref.sigma0, tc.sigma0Tolerance);
  // The noise is 2 cm: sigma0 near it, the parameters near the truth.
  EXPECT_GT(est.sigma0, 0.01);
  EXPECT_LT(est.sigma0, 0.03);
  EXPECT_NEAR(est.r, tc.truth.r, 1e-5);
  ASSERT_EQ(est.residuals.size(), pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    EXPECT_NEAR(est.residuals[i].north, ref.resN[i], 1e-3) << "entry " << i + 1;
    EXPECT_NEAR(est.residuals[i].east, ref.resE[i], 1e-3) << "entry " << i + 1;
  }
  EXPECT_NEAR(est.residuals[11].north, 0.5, 0.1);  // the outlier shows in its residual
}

INSTANTIATE_TEST_SUITE_P(
    Variants, IndependentCheck,
    ::testing::Values(
        IndependentCase{PlaneVariant::Rotation, {0, 0, 0.0003, 1, 1, true}, 1e-3},
        IndependentCase{PlaneVariant::Translations, {-120.5, 84.25, 0, 1, 1}, 1e-9},
        IndependentCase{PlaneVariant::TranslationsScale, {-57.6, 18.2, 0, 1.0000123, 1.0000123}, 1e-9},
        IndependentCase{PlaneVariant::TranslationsRotation, {10050.0, -3140.0, -0.0021, 1, 1}, 1e-9},
        IndependentCase{PlaneVariant::Similarity, {-5710.3, 5890.7, 0.0012, 0.99998, 0.99998}, 1e-9},
        IndependentCase{PlaneVariant::Affine, {-3800.0, 4000.0, 0.0008, 1.00003, 0.99995}, 1e-9}),
    [](const auto& info) { return "Variant" + std::to_string(static_cast<int>(info.param.variant)); });

// The e.q.m. follow the propagation formulas; variant 1's are those of the
// translations themselves, sigma0 / sqrt(n_used).
TEST(PlaneAdjustment, TranslationErrorsOfVariant1) {
  std::vector<PlaneDoublePoint> pts = SyntheticPoints({-120.5, 84.25, 0, 1, 1}, 25, 0.02);
  RecordingSink sink;
  PlaneEstimate est;
  ASSERT_TRUE(EstimatePlaneParameters(pts, PlaneVariant::Translations, '.', sink, est));
  EXPECT_EQ(est.passes, 1);
  EXPECT_NEAR(est.eqmTn, est.sigma0 / 5.0, 1e-12);
  EXPECT_NEAR(est.eqmTe, est.sigma0 / 5.0, 1e-12);
}

// In variant 4 the e.q.m. of S and R come from the cofactor matrix; those of
// the translations carry both to the centroid with their correlation.
TEST(PlaneAdjustment, PropagatedTranslationErrorsOfVariant4) {
  std::vector<PlaneDoublePoint> pts = SyntheticPoints({-5710.3, 5890.7, 0.0012, 0.99998, 0.99998}, 30, 0.02);
  RecordingSink sink;
  PlaneEstimate est;
  ASSERT_TRUE(EstimatePlaneParameters(pts, PlaneVariant::Similarity, '.', sink, est));
  // Covariance of (S, R) by the reference: sigma0^2 times the inverse of the
  // normal matrix of the dS, dR columns (translations eliminated by reduction).
  double sxx = 0;
  for (const PlaneDoublePoint& p : pts) {
    const double n = p.north - est.meanN, e = p.east - est.meanE;
    sxx += n * n + e * e;
  }
  EXPECT_NEAR(est.eqmS, est.sigma0 / std::sqrt(sxx), 1e-12);
  EXPECT_NEAR(est.eqmR, est.sigma0 / (est.s * std::sqrt(sxx)), 1e-12);
  // S and R are uncorrelated on reduced coordinates: the e.q.m. of Tn is the
  // root sum of squares of the two contributions at the centroid.
  const double c = std::cos(est.r), s = std::sin(est.r);
  const double dK = est.meanE * s - est.meanN * c;
  const double dR = est.s * (est.meanN * s + est.meanE * c);
  EXPECT_NEAR(est.eqmTn, std::hypot(dK * est.eqmS, dR * est.eqmR), 1e-6);
  EXPECT_GT(est.eqmTn, 0.1);  // large: 5 000 km from the origin
}

TEST(PlaneAdjustment, ExactRotationOfOneHundredthOfARadian) {
  std::vector<PlaneDoublePoint> pts = SyntheticPoints({250.0, -75.0, 0.01, 1, 1}, 12, 0.0);
  RecordingSink sink;
  PlaneEstimate est;
  ASSERT_TRUE(EstimatePlaneParameters(pts, PlaneVariant::TranslationsRotation, '.', sink, est));
  EXPECT_NEAR(est.r, 0.01, 1e-12);
  EXPECT_LT(est.sigma0, 1e-6);
  EXPECT_LE(est.passes, 3);
  EXPECT_EQ(est.texts[3], "0° 34' 22.6481''");
  EXPECT_EQ(est.texts[10], "0.000");
  EXPECT_EQ(est.texts[2], "250.000");
  EXPECT_EQ(est.texts[1], "-75.000");
  EXPECT_EQ(est.texts[13], "0° 00' 00.0000''");  // the mask of variant 3
}

// Turned by exactly 180 degrees: both plain arctangents agree, the start is
// 0, and the adjustment stays there. The residuals are twice each point's
// distance from the centroid.
TEST(PlaneAdjustment, HalfTurnConvergesToZeroWithPlainArctangent) {
  std::vector<PlaneDoublePoint> pts = SyntheticPoints({1000.0, 2000.0, kPi, 1, 1}, 6, 0.0);
  RecordingSink sink;
  PlaneEstimate est;
  ASSERT_TRUE(EstimatePlaneParameters(pts, PlaneVariant::TranslationsRotation, '.', sink, est));
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_NEAR(est.r, 0.0, 1e-9);
  EXPECT_EQ(est.passes, 1);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    EXPECT_NEAR(est.residuals[i].north, -2 * (pts[i].north - est.meanN), 1e-5);
    EXPECT_NEAR(est.residuals[i].east, -2 * (pts[i].east - est.meanE), 1e-5);
  }
}

TEST(PlaneAdjustment, PlainArctangentOfZeroDenominator) {
  struct Case {
    double num, den, expected;
  } cases[] = {{1, 0, kPi / 2}, {-3, 0, -kPi / 2}, {0, 0, 0}, {1, 1, kPi / 4}, {-1, -1, kPi / 4},
               {1, -1, -kPi / 4}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(PlainArctangent(c.num, c.den), c.expected) << c.num << "/" << c.den;
}

// The first used point lies due East of the centroid (reduced North 0): its
// departure direction is taken as pi/2, and the start is exact.
TEST(PlaneAdjustment, StartingRotationWithZeroReducedNorth) {
  const TrueTransform t{100, 200, -0.002, 1, 1};
  std::vector<PlaneDoublePoint> pts;
  const double dep[][2] = {{4800000, 1500500}, {4800000, 1499500}, {4800700, 1500000}, {4799300, 1500000}};
  for (const auto& d : dep) {
    PlaneDoublePoint p{"X", d[0], d[1], 0, 0, 1};
    testing::Transform(t, p.north, p.east, p.arrivalNorth, p.arrivalEast);
    pts.push_back(p);
  }
  RecordingSink sink;
  PlaneEstimate est;
  ASSERT_TRUE(EstimatePlaneParameters(pts, PlaneVariant::TranslationsRotation, '.', sink, est));
  EXPECT_NEAR(est.r, -0.002, 1e-12);
  EXPECT_EQ(est.passes, 1);
  EXPECT_NEAR(est.tn, 100, 1e-6);
}

TEST(PlaneAdjustment, ConvergenceThresholdsAreInclusive) {
  struct Case {
    PlaneVariant variant;
    int index;
    double correction;
    bool converged;
  } cases[] = {
      {PlaneVariant::Rotation, 1, 0.00001, true},
      {PlaneVariant::Rotation, 1, -0.00001, true},
      {PlaneVariant::Rotation, 1, std::nextafter(0.00001, 1.0), false},
      {PlaneVariant::TranslationsScale, 3, 0.000001, true},
      {PlaneVariant::TranslationsScale, 3, std::nextafter(0.000001, 1.0), false},
      {PlaneVariant::TranslationsScale, 1, 5.0, true},  // translations are not tested
      {PlaneVariant::TranslationsRotation, 3, -0.000001, true},
      {PlaneVariant::Similarity, 4, 0.000001, true},
      {PlaneVariant::Similarity, 4, 0.0000011, false},
      {PlaneVariant::Similarity, 3, 0.0000011, false},
      {PlaneVariant::Affine, 3, 0.0000011, false},
      {PlaneVariant::Affine, 4, 0.0000011, false},
      {PlaneVariant::Affine, 5, 0.000001, true},
      {PlaneVariant::Translations, 1, 100.0, true},
      {PlaneVariant::Affine, 5, std::nan(""), false},
  };
  for (const Case& c : cases) {
    NormalVector x{};
    x[c.index] = c.correction;
    EXPECT_EQ(PlaneCorrectionsConverged(c.variant, x), c.converged)
        << "variant " << static_cast<int>(c.variant) << " x" << c.index << " = " << c.correction;
  }
}

std::vector<std::string> Lines(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

TEST(PlaneAdjustment, TooFewEquations) {
  struct Case {
    PlaneVariant variant;
    std::vector<int> flags;
    const char* second;
  } cases[] = {
      {PlaneVariant::TranslationsScale, {0, 1, 0}, "PER STIMARE I  3 PARAMERI RICHIESTI"},
      {PlaneVariant::Affine, {1, 1, 0, 3}, "PER STIMARE I  5 PARAMERI RICHIESTI"},
      {PlaneVariant::Rotation, {0, 0, 0}, "PER STIMARE I  1 PARAMERI RICHIESTI"},
      {PlaneVariant::Similarity, {0, 2, 3, 0}, "PER STIMARE I  4 PARAMERI RICHIESTI"},
      {PlaneVariant::Translations, {}, "PER STIMARE I  2 PARAMERI RICHIESTI"},
  };
  for (const Case& c : cases) {
    std::vector<PlaneDoublePoint> pts = SyntheticPoints({1, 2, 0.001, 1, 1}, static_cast<int>(c.flags.size()), 0.0);
    for (std::size_t i = 0; i < pts.size(); ++i) pts[i].flag = c.flags[i];
    RecordingSink sink;
    PlaneEstimate est;
    EXPECT_FALSE(EstimatePlaneParameters(pts, c.variant, '.', sink, est));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(sink.messages[0].lines, Lines({"NUMERO DELLE EQUAZIONI INSUFFICIENTI", c.second}));
  }
}

TEST(PlaneAdjustment, TwoPointsInVariant4AreIsodetermined) {
  const TrueTransform t{-5710.3, 5890.7, 0.0012, 0.99998, 0.99998};
  std::vector<PlaneDoublePoint> pts = SyntheticPoints(t, 4, 0.0);
  pts[1].flag = 0;
  pts[3].flag = 0;
  RecordingSink sink;
  PlaneEstimate est;
  ASSERT_TRUE(EstimatePlaneParameters(pts, PlaneVariant::Similarity, '.', sink, est));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(sink.messages[0].lines,
            Lines({"SISTEMA ISODETERMINATO, IL CALCOLO PROSEGUIRA'", "SENZA LA STIMA DEGLI ERRORI"}));
  EXPECT_TRUE(est.isodetermined);
  EXPECT_EQ(est.Redundancy(), 0);
  EXPECT_NEAR(est.r, t.r, 1e-12);
  EXPECT_NEAR(est.s, t.sn, 1e-12);
  EXPECT_NEAR(est.tn, t.tn, 1e-5);
  EXPECT_NEAR(est.te, t.te, 1e-5);
  EXPECT_FALSE(est.texts[2].empty());
  EXPECT_FALSE(est.texts[4].empty());
  for (int i = 10; i <= 16; ++i) EXPECT_TRUE(est.texts[i].empty()) << "text " << i;
  EXPECT_TRUE(est.residuals.empty());
}

// Far-apart systems, stretched: arrival some 2 000 km away, ten times longer
// in North and ten times shorter in East after a turn of 0.3 rad. The
// Gauss-Newton steps overshoot and never settle.
std::vector<PlaneDoublePoint> FarApartPoints() {
  std::vector<PlaneDoublePoint> pts;
  const double dep[][2] = {{100, 20}, {-40, 90}, {-60, -110}, {10, -5}};
  const double c = std::cos(0.3), s = std::sin(0.3);
  for (const auto& d : dep) {
    pts.push_back({"X", d[0], d[1], 1e6 + 10 * (d[0] * c - d[1] * s), 2e6 + 0.1 * (d[0] * s + d[1] * c), 1});
  }
  return pts;
}

// The same departure points mirrored across the North axis: no similarity
// brings them together, the best scale is near 0 and the rotation steps,
// divided by it, jump about.
std::vector<PlaneDoublePoint> MirroredPoints() {
  std::vector<PlaneDoublePoint> pts = FarApartPoints();
  for (PlaneDoublePoint& p : pts) {
    p.arrivalNorth = p.north;
    p.arrivalEast = -p.east;
  }
  return pts;
}

TEST(PlaneAdjustment, NoConvergence) {
  const std::vector<std::string> otherVariants{"SOLUZIONE NON CONVERGENTE", "VERIFICARE LA CORRETTEZZA DEI DATI"};
  struct Case {
    PlaneVariant variant;
    std::vector<PlaneDoublePoint> points;
    std::vector<std::string> lines;
  } cases[] = {
      {PlaneVariant::Rotation, FarApartPoints(),
       {"I SISTEMI CONFRONTATI RISULTANO", "ECCESSIVAMENTE DISTANTI PER UNA SOLUZIONE",
        "CON LA SOLA ROTAZIONE, PROVARE AD AUMENTARE", "IL NUMERO DEI PARAMETRI"}},
      {PlaneVariant::TranslationsRotation, FarApartPoints(), otherVariants},
      {PlaneVariant::Similarity, MirroredPoints(), otherVariants},
      {PlaneVariant::Affine, FarApartPoints(), otherVariants},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    PlaneEstimate est;
    EXPECT_FALSE(EstimatePlaneParameters(c.points, c.variant, '.', sink, est));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(sink.messages[0].lines, c.lines);
  }
}

// Variant 0 with a single used point: the origin takes the place of the
// second point, so the starting rotation is the difference of azimuths.
TEST(PlaneAdjustment, RotationFromOneUsedPoint) {
  std::vector<PlaneDoublePoint> pts = SyntheticPoints({0, 0, -0.004, 1, 1, true}, 3, 0.0);
  pts[0].flag = 0;
  pts[2].flag = 0;
  RecordingSink sink;
  PlaneEstimate est;
  ASSERT_TRUE(EstimatePlaneParameters(pts, PlaneVariant::Rotation, '.', sink, est));
  EXPECT_NEAR(est.r, -0.004, 1e-13);
  EXPECT_EQ(est.passes, 1);
  EXPECT_EQ(est.texts[1], "");  // no translations in variant 0
  EXPECT_EQ(est.texts[3], "-0° 13' 45.0592''");
}

TEST(PlaneAdjustment, ZeroColumnEndsTheRun) {
  // Variant 0 with its used points at the origin: the one unknown's column is 0.
  std::vector<PlaneDoublePoint> pts = {{"A", 0, 0, 0, 0, 1}, {"B", 0, 0, 5, 5, 1}, {"C", 10, 10, 10, 10, 0}};
  RecordingSink sink;
  PlaneEstimate est;
  EXPECT_FALSE(EstimatePlaneParameters(pts, PlaneVariant::Rotation, '.', sink, est));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].lines, Lines({"LA COLONNA  1 DEL SISTEMA NORMALE", "CONTIENE SOLO 0"}));
}

// Coordinates whose squares overflow a double: the sums of squares turn
// infinite, and the run ends with its message instead of an infinite sigma0
// or undefined e.q.m. in the reports.
TEST(PlaneAdjustment, OverflowingCoordinatesGiveNoResult) {
  const std::vector<PlaneDoublePoint> pts = {
      {"A", 1e200, 0, -1e200, 0, 1}, {"B", 0, 1, 0, 2, 1}, {"C", 0, 2, 0, 3, 1}};
  for (PlaneVariant variant : {PlaneVariant::Rotation, PlaneVariant::Translations}) {
    RecordingSink sink;
    PlaneEstimate est;
    EXPECT_FALSE(EstimatePlaneParameters(pts, variant, '.', sink, est)) << static_cast<int>(variant);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(sink.messages[0].lines, Lines({"SOLUZIONE NON CONVERGENTE", "VERIFICARE LA CORRETTEZZA DEI DATI"}));
  }
}

TEST(PlaneAdjustment, EqualScalesInTheAffineVariant) {
  std::vector<PlaneDoublePoint> pts = SyntheticPoints({300, -400, 0.0005, 1.00002, 1.00002}, 20, 0.0);
  RecordingSink sink;
  PlaneEstimate est;
  ASSERT_TRUE(EstimatePlaneParameters(pts, PlaneVariant::Affine, ',', sink, est));
  EXPECT_NEAR(est.sn, est.se, 1e-12);
  EXPECT_EQ(est.texts[5], "1,000020000");
  EXPECT_EQ(est.texts[6], "1,000020000");
  EXPECT_EQ(est.texts[2], "300,000");
}

TEST(PlaneAdjustment, VariantTables) {
  EXPECT_STREQ(PlaneVariantCaption(PlaneVariant::Affine), "5 parametri (Tn, Te, R, Sn, Se)");
  EXPECT_STREQ(PlaneVariantKind(PlaneVariant::TranslationsScale), "Conforme");
  EXPECT_STREQ(PlaneReportHeading(PlaneVariant::Rotation), "SOLUZIONE CON SOLA ROTAZIONE");
  PlaneVariant v;
  EXPECT_FALSE(PlaneVariantFromNumber(6, v));
  EXPECT_FALSE(PlaneVariantFromNumber(-1, v));
  ASSERT_TRUE(PlaneVariantFromNumber(3, v));
  EXPECT_EQ(PlaneParameterCount(v), 3);
}

}  // namespace
}  // namespace prisk
