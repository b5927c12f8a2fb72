// Gaussian elimination of symmetric normal matrices: solutions against
// hand-checked systems, and the zero-pivot refusals.

#include "spatial/risolve_gauss.hpp"

#include <gtest/gtest.h>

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
  ASSERT_TRUE(RISOLVE_GAUSS(3, a, b, x, sink));
  EXPECT_NEAR(x[1], 1, 1e-12);
  EXPECT_NEAR(x[2], -2, 1e-12);
  EXPECT_NEAR(x[3], 3, 1e-12);
  EXPECT_TRUE(sink.messages.empty());
}

TEST(RisolveGauss, InvertsANormalMatrixOfSevenUnknowns) {
  // A Hilbert-like but well-scaled symmetric matrix: columns of A⁻¹ from unit
  // vectors, multiplied back by A, give the identity.
  NormalMatrix a{};
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) a[i][j] = (i == j ? 10.0 : 0.0) + 1.0 / (i + j);
  NormalMatrix q{};
  RecordingSink sink;
  for (int j = 1; j <= 7; ++j) {
    NormalVector unit{};
    unit[j] = 1;
    NormalVector column{};
    ASSERT_TRUE(RISOLVE_GAUSS(7, a, unit, column, sink));
    for (int i = 1; i <= 7; ++i) q[i][j] = column[i];
  }
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) {
      double s = 0;
      for (int k = 1; k <= 7; ++k) s += a[i][k] * q[k][j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-13) << i << "," << j;
    }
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
  EXPECT_FALSE(RISOLVE_GAUSS(c.n, c.a, Vector({1, 1, 1}), x, sink));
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

}  // namespace
}  // namespace prisk
