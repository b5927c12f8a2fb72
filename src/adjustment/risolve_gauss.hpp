#pragma once
// Solution of the normal equations of both estimations (spatial and plane).

#include "adjustment/normal_equations.hpp"
#include "shell/messages.hpp"

namespace prisk {

// Gaussian elimination of a symmetric matrix kept in its lower triangle: for
// each column I the multiples F = A(I,K)/A(I,I) of column I are subtracted from
// the later columns K (entries below 1e-15 in absolute value are cleaned to 0),
// then back substitution reads the matrix below the diagonal. A and b are
// taken by value, so the caller's normal system stays intact. `equations` is
// the number of observation equations summed into A (AddObservation); it
// sets how much rounding A may hold.
//
// Every pivot, the last one A(n,n) included, is tested before use: a pivot
// that is 0, or whose size is at most (equations + n + 1)·ε times the
// diagonal element of its column in the original A, so that it cannot be told
// from rounding (a numerically singular system; the reasons are given with
// the test in risolve_gauss.cpp), shows the warning
// "LA COLONNA " + NumberText(I) + " DEL SISTEMA NORMALE" / "CONTIENE SOLO 0"
// and returns false: x is then left untouched and holds nothing valid.
bool RISOLVE_GAUSS(int n, NormalMatrix a, NormalVector b, long equations, NormalVector& x, MessageSink& sink);

}  // namespace prisk
