// Gaussian elimination of symmetric normal matrices: solutions against
// hand-checked systems, the cofactor matrix, and the refusal of singular
// systems, exactly (a zero pivot) and numerically (a pivot that is only
// rounding), without refusing well-conditioned systems of badly scaled unknowns.

#include "adjustment/risolve_gauss.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace prisk {
namespace {

NormalMatrix Matrix(int n, std::initializer_list<double> values) {
  NormalMatrix a{};
  auto it = values.begin();
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = *it++;
  return a;
}

NormalVector Vector(std::initializer_list<double> values) {
  NormalVector b{};
  int i = 1;
  for (double v : values) b[i++] = v;
  return b;
}

TEST(RisolveGauss, SolvesASymmetricPositiveDefiniteSystem) {
  // A = [[4,2,0],[2,5,3],[0,3,6]], x = (1, -2, 3): b = A·x.
  const NormalMatrix a = Matrix(3, {4, 2, 0, 2, 5, 3, 0, 3, 6});
  const NormalVector b = Vector({0, 1, 12});
  NormalVector x{};
  RecordingSink sink;
  ASSERT_TRUE(RISOLVE_GAUSS(3, a, b, 3, x, sink));
  EXPECT_NEAR(x[1], 1, 1e-12);
  EXPECT_NEAR(x[2], -2, 1e-12);
  EXPECT_NEAR(x[3], 3, 1e-12);
  EXPECT_TRUE(sink.messages.empty());
}

TEST(CofactorMatrix, InvertsANormalMatrixOfSevenUnknowns) {
  // A Hilbert-like but well-scaled symmetric matrix: Q·A gives the identity.
  NormalMatrix a{};
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) a[i][j] = (i == j ? 10.0 : 0.0) + 1.0 / (i + j);
  NormalMatrix q{};
  RecordingSink sink;
  ASSERT_TRUE(CofactorMatrix(7, a, 7, q, sink));
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) {
      double s = 0;
      for (int k = 1; k <= 7; ++k) s += a[i][k] * q[k][j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-13) << i << "," << j;
    }
  EXPECT_TRUE(sink.messages.empty());
}

TEST(CofactorMatrix, ASingularMatrixLeavesQUntouched) {
  NormalMatrix q{};
  q[1][1] = 42.0;
  RecordingSink sink;
  EXPECT_FALSE(CofactorMatrix(2, Matrix(2, {1, 1, 1, 1}), 2, q, sink));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].lines[0], "LA COLONNA  2 DEL SISTEMA NORMALE");
  EXPECT_EQ(q[1][1], 42.0);
}

struct ZeroPivotCase {
  const char* name;
  int n;
  NormalMatrix a;
  std::string firstLine;
};

class ZeroPivot : public ::testing::TestWithParam<ZeroPivotCase> {};

TEST_P(ZeroPivot, RefusesWithTheColumnAndLeavesTheSolutionUntouched) {
  const ZeroPivotCase& c = GetParam();
  NormalVector x{};
  x.fill(42.0);
  RecordingSink sink;
  EXPECT_FALSE(RISOLVE_GAUSS(c.n, c.a, Vector({1, 1, 1}), c.n, x, sink));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(sink.messages[0].lines, (std::vector<std::string>{c.firstLine, "CONTIENE SOLO 0"}));
  for (double v : x) EXPECT_EQ(v, 42.0);
}

INSTANTIATE_TEST_SUITE_P(
    RisolveGauss, ZeroPivot,
    ::testing::Values(
        // An unknown that no equation holds: a zero row and column.
        ZeroPivotCase{"ZeroFirstColumn", 3, Matrix(3, {0, 0, 0, 0, 2, 1, 0, 1, 2}),
                      "LA COLONNA  1 DEL SISTEMA NORMALE"},
        // A zero pivot with non-zeros to its right is refused as well.
        ZeroPivotCase{"ZeroPivotWithEntriesBeside", 2, Matrix(2, {0, 1, 1, 3}), "LA COLONNA  1 DEL SISTEMA NORMALE"},
        // Two equal columns: the last pivot becomes exactly 0 after elimination.
        ZeroPivotCase{"LastPivotAfterElimination", 2, Matrix(2, {1, 1, 1, 1}), "LA COLONNA  2 DEL SISTEMA NORMALE"},
        // 0.9 − (0.3 / 0.1)·0.3 leaves about 1e-16 of rounding, cleaned to 0:
        // refused instead of dividing by a pivot that is only noise.
        ZeroPivotCase{"RoundingRemainderIsCleaned", 2, Matrix(2, {0.1, 0.3, 0.3, 0.9}),
                      "LA COLONNA  2 DEL SISTEMA NORMALE"},
        // A single unknown never enters the elimination loop.
        ZeroPivotCase{"SingleUnknown", 1, Matrix(1, {0}), "LA COLONNA  1 DEL SISTEMA NORMALE"}),
    [](const auto& info) { return std::string(info.param.name); });

// Normal equations of a straight line through points (t, a + b·t) near a
// large abscissa t0 (a coordinate of 10⁶ m), the unknowns a, b, and c·t² when
// `quadratic`; `slopeUnit` scales the slope's unknown (metres per metre,
// millimetres per metre, ...). Points repeated `copies` times.
struct LineFit {
  int n = 2;
  long equations = 0;
  NormalMatrix a{};
  NormalVector b{};
};

LineFit FitLine(const std::vector<double>& offsets, double t0, double slopeUnit, int copies) {
  LineFit fit;
  for (int k = 0; k < copies; ++k) {
    for (double offset : offsets) {
      const double t = t0 + offset;
      NormalVector row{};
      row[1] = 1.0;
      row[2] = t * slopeUnit;
      AddObservation(2, row, 100.0 + 0.5 * t, fit.a, fit.b);
      ++fit.equations;
    }
  }
  return fit;
}

struct NumericalCase {
  const char* name;
  std::vector<double> offsets;  // metres from t0
  double slopeUnit;
  int copies;
  bool singular;
  double slopeTolerance = 1e-6;  // when solved
};

class NumericallySingular : public ::testing::TestWithParam<NumericalCase> {};

// Points at one and the same abscissa determine no slope: the elimination
// leaves a pivot of rounding (far above the 1e-15 that is cleaned to 0), which
// must not be divided by. Points a few metres apart do, whatever the unit of
// the slope, and the solution is the line's.
TEST_P(NumericallySingular, RefusesOnlyAPivotOfRounding) {
  const NumericalCase& c = GetParam();
  const LineFit fit = FitLine(c.offsets, 4'412'345.678, c.slopeUnit, c.copies);
  NormalVector x{};
  RecordingSink sink;
  const bool solved = RISOLVE_GAUSS(fit.n, fit.a, fit.b, fit.equations, x, sink);
  if (c.singular) {
    EXPECT_FALSE(solved);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].lines,
              (std::vector<std::string>{"LA COLONNA  2 DEL SISTEMA NORMALE", "CONTIENE SOLO 0"}));
  } else {
    ASSERT_TRUE(solved);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_NEAR(x[2] * c.slopeUnit, 0.5, c.slopeTolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(
    RisolveGauss, NumericallySingular,
    ::testing::Values(NumericalCase{"ThreeIdenticalPoints", {0, 0, 0}, 1.0, 1, true},
                      NumericalCase{"IdenticalPointsInAnotherUnit", {0, 0, 0}, 1e-6, 1, true},
                      NumericalCase{"TenThousandIdenticalPoints", {0}, 1.0, 10000, true},
                      NumericalCase{"PointsTenMetresApart", {0, 10, 20}, 1.0, 1, false},
                      NumericalCase{"PointsTenMetresApartSlopeInMicro", {0, 10, 20}, 1e-6, 1, false},
                      // Ten thousand sums at 4·10⁶ m cost digits (the pivot is
                      // 1e-10 of its diagonal), but the system is no singular one.
                      NumericalCase{"ThousandsOfPointsHundredMetresApart", {0, 100}, 1.0, 5000, false, 1e-2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prisk
