#include "adjustment/risolve_gauss.hpp"

#include <cfloat>
#include <cmath>

#include "datafiles/formatting.hpp"

namespace prisk {
namespace {

void ZeroColumn(int column, MessageSink& sink) {
  sink.Warning({"LA COLONNA " + NumberText(column) + " DEL SISTEMA NORMALE", "CONTIENE SOLO 0"});
}

// The pivot test. For a normal matrix A = Σ a·aᵀ the pivot of column I after
// the elimination of columns 1..I-1 is d(I) = A(I,I)·sin²θ(I), θ(I) being the
// angle between the coefficients of unknown I over all equations and the span
// of those of the unknowns before it: d(I) / A(I,I) is 1 for an unknown
// independent of the others and 0 for one they determine, and it does not
// change when an unknown is measured in other units (metres or millimetres,
// radians or seconds), so the large coordinates (10⁶ m) and the small
// rotations of the same system are judged alike.
//
// Rounding: each entry of A is a sum of m products, off by at most about
// m·ε·√(A(I,I)·A(J,J)) (Cauchy–Schwarz bounds Σ|a(I)·a(J)| so), and the
// elimination of a symmetric semi-definite matrix adds a like error with n in
// place of m (the backward error of the Cholesky factorisation, Higham,
// Accuracy and Stability of Numerical Algorithms, chapter 10). A pivot
// within (m + n + 1)·ε of its column's diagonal element is therefore no
// different from the pivot of an exactly singular system, and is refused.
// Three identical double points of the 7-parameter model leave pivots of
// about 1e-16 of their diagonal (the bound is 4e-15), ten thousand of them
// about 5e-13 (bound 7e-12); the rotations of a network 15 km wide keep
// 2e-6, of one 100 m wide 7e-11, and even four points 1 m apart keep 2e-14.
bool NumericallyZero(double pivot, double diagonal, int n, long equations) {
  if (pivot == 0.0) return true;
  // Coordinates so large that their squares overflow are left to the
  // caller's checks of the solution.
  const double tolerance = (static_cast<double>(equations) + n + 1) * DBL_EPSILON;
  return std::isfinite(diagonal) && std::fabs(pivot) <= tolerance * diagonal;
}

}  // namespace

bool RISOLVE_GAUSS(int n, NormalMatrix a, NormalVector b, long equations, NormalVector& x, MessageSink& sink) {
  if (n < 1 || n > kMaxUnknowns) return false;
  NormalVector diagonal{};
  for (int i = 1; i <= n; ++i) diagonal[i] = std::fabs(a[i][i]);
  // Forward elimination by columns.
  for (int i = 1; i <= n - 1; ++i) {
    if (NumericallyZero(a[i][i], diagonal[i], n, equations)) {
      ZeroColumn(i, sink);
      return false;
    }
    for (int k = n; k >= i + 1; --k) {
      const double f = a[i][k] / a[i][i];
      b[k] -= f * b[i];
      for (int j = 1; j <= n; ++j) {
        a[j][k] -= f * a[j][i];
        if (std::fabs(a[j][k]) < 1e-15) a[j][k] = 0.0;
      }
    }
  }
  // The last pivot is never reached by the loop above; a zero there would
  // divide by zero in the back substitution.
  if (NumericallyZero(a[n][n], diagonal[n], n, equations)) {
    ZeroColumn(n, sink);
    return false;
  }
  // Back substitution.
  NormalVector solution{};
  solution[n] = b[n] / a[n][n];
  for (int i = n - 1; i >= 1; --i) {
    double s = 0.0;
    for (int j = n; j >= i + 1; --j) s += solution[j] * a[j][i];
    solution[i] = (b[i] - s) / a[i][i];
  }
  x = solution;
  return true;
}

}  // namespace prisk
