#pragma once
// Normal equations of a least-squares adjustment with unit weights, shared by
// the spatial (3 to 7 unknowns) and the plane (1 to 5 unknowns) estimations:
// the matrix and vector types, the accumulation of observation equations, and
// the cofactor matrix Q = A⁻¹ from which the mean square errors (and the
// statistics of single observations) follow.

#include <array>

#include "shell/messages.hpp"

namespace prisk {

inline constexpr int kMaxUnknowns = 7;

// A symmetric normal matrix, 1-based: a[i][j] for i, j = 1..n (index 0 unused).
using NormalMatrix = std::array<std::array<double, kMaxUnknowns + 1>, kMaxUnknowns + 1>;
// A vector of the unknowns' space, 1-based in the same way.
using NormalVector = std::array<double, kMaxUnknowns + 1>;

// Adds one observation equation of weight 1, coefficients row[1..n] and known
// term l, to the normal equations: A(i,j) += row(i)·row(j), b(i) += row(i)·l.
void AddObservation(int n, const NormalVector& row, double l, NormalMatrix& a, NormalVector& b);

// The cofactor matrix Q = A⁻¹ of a normal matrix of `equations` observation
// equations: column j is the solution of A against the unit vector of index j
// (RISOLVE_GAUSS, with its test of the pivots). False after RISOLVE_GAUSS's
// message when A is singular; q is then left untouched.
bool CofactorMatrix(int n, const NormalMatrix& a, long equations, NormalMatrix& q, MessageSink& sink);

}  // namespace prisk
