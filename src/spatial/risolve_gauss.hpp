#pragma once
// Solution of the normal equations of both estimations (spatial and plane).

#include <array>

#include "shell/messages.hpp"

namespace prisk {

inline constexpr int kMaxUnknowns = 7;

// A symmetric normal matrix, 1-based: a[i][j] for i, j = 1..n (index 0 unused).
using NormalMatrix = std::array<std::array<double, kMaxUnknowns + 1>, kMaxUnknowns + 1>;
using NormalVector = std::array<double, kMaxUnknowns + 1>;

// Gaussian elimination of a symmetric matrix kept in its lower triangle: for
// each column I the multiples F = A(I,K)/A(I,I) of column I are subtracted from
// the later columns K (entries below 1e-15 in absolute value are cleaned to 0),
// then back substitution reads the matrix below the diagonal. A and b are
// taken by value, so the caller's normal system stays intact.
//
// The pivot test is for exact zero, on every pivot including the last one
// A(n,n). A zero pivot (whether or not the rest of its column holds non-zeros,
// which for a normal matrix comes only from rounding) shows the warning
// "LA COLONNA " + NumberText(I) + " DEL SISTEMA NORMALE" / "CONTIENE SOLO 0"
// and returns false: x is then left untouched and holds nothing valid.
bool RISOLVE_GAUSS(int n, NormalMatrix a, NormalVector b, NormalVector& x, MessageSink& sink);

}  // namespace prisk
