/*
 * Accumulates unit-weight observations into 1-based normal equations and inverts the normal matrix
 * one unit column at a time.
 */
#include "adjustment/normal_equations.hpp"

#include "adjustment/risolve_gauss.hpp"

namespace prisk {

void AddObservation(int n, const NormalVector& row, double l, NormalMatrix& a, NormalVector& b) {
  for (int i = 1; i <= n; ++i) {
    b[i] += row[i] * l;
    for (int j = 1; j <= n; ++j) a[i][j] += row[i] * row[j];
  }
}

bool CofactorMatrix(int n, const NormalMatrix& a, long equations, NormalMatrix& q, MessageSink& sink) {
  NormalMatrix inverse{};
  for (int j = 1; j <= n; ++j) {
    NormalVector unit{};
    unit[j] = 1.0;
    NormalVector column{};
    if (!RISOLVE_GAUSS(n, a, unit, equations, column, sink)) return false;
    for (int i = 1; i <= n; ++i) inverse[i][j] = column[i];
  }
  // Copying only after every column is solved leaves q untouched when a solve fails midway.
  q = inverse;
  return true;
}

}  // namespace prisk
