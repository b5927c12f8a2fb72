#include "spatial/risolve_gauss.hpp"

#include <cmath>

#include "datafiles/formatting.hpp"

namespace prisk {
namespace {

void ZeroColumn(int column, MessageSink& sink) {
  sink.Warning({"LA COLONNA " + NumberText(column) + " DEL SISTEMA NORMALE", "CONTIENE SOLO 0"});
}

}  // namespace

bool RISOLVE_GAUSS(int n, NormalMatrix a, NormalVector b, NormalVector& x, MessageSink& sink) {
  if (n < 1 || n > kMaxUnknowns) return false;
  // Forward elimination by columns.
  for (int i = 1; i <= n - 1; ++i) {
    if (a[i][i] == 0.0) {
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
  if (a[n][n] == 0.0) {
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
