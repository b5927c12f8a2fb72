#pragma once
// The local-frame similarity model of the spatial tools: how the seven
// parameters of a small spatial similarity, and a change of ellipsoid, move a
// point along its local north, east and up directions.
//
// The similarity acts on geocentric coordinates as X2 = T + (1 + S)·R·X1 with
//   R = [[1, Rz, -Ry], [-Rz, 1, Rx], [Ry, -Rx, 1]],
// taken to first order in the rotations and S. No geocentric coordinates are
// ever computed: the rows below give the displacement directly. Displacement
// model, for departure (lat, lon, h) and parameters x:
//   (M + h)·dLat          = north·x + cN
//   (N + h)·cos(lat)·dLon = east·x  + cE
//   dh                    = up·x    + cU
// with M, N from RadiiOfCurvature and cN, cE, cU from EllipsoidChangeTerms.

#include <array>
#include <optional>

#include "geodesy/ellipsoid.hpp"

namespace prisk {

// The seven parameters always in this order (absent ones are 0):
// Tx, Ty, Tz in metres; Rx, Ry, Rz in radians; S = scale - 1 (pure number,
// ppm × 1e-6).
inline constexpr int kParameterCount = 7;
enum ParameterPosition : int { kTx = 0, kTy = 1, kTz = 2, kRx = 3, kRy = 4, kRz = 5, kS = 6 };
using ParameterVector = std::array<double, kParameterCount>;
using ParameterRow = std::array<double, kParameterCount>;  // coefficient of each parameter

// Row · parameters: the displacement in metres that the row predicts.
double Dot(const ParameterRow& row, const ParameterVector& x);

struct LocalFrameRowSet {
  ParameterRow north;  // metres of displacement along local north per unit of each parameter
  ParameterRow east;   // ... along local east
  ParameterRow up;     // ... along the ellipsoidal normal
};

// Rows at a point of the departure ellipsoid: latRad, lonRad geodetic latitude
// and longitude from Greenwich in radians, h ellipsoidal height in metres.
// N comes from the stored e2; k = (1 - f)^2 and eps = 1 - k from f.
// Signs: a positive Rz moves a point west by (N + h)·cos(lat)·Rz, a positive S
// raises it by (a^2/N + h)·S.
LocalFrameRowSet LocalFrameRows(const Ellipsoid& ellipsoid, double latRad, double lonRad, double h);

// Constant terms of a change of ellipsoid (standard Molodensky terms, first
// order in da and df), metres. Every quantity but da and df is of the
// departure ellipsoid at latRad (radians). Identical ellipsoids give 0, 0, 0.
struct EllipsoidChange {
  double cN;  // metres along north
  double cE;  // always 0
  double cU;  // metres along up
};
EllipsoidChange EllipsoidChangeTerms(const Ellipsoid& departure, const Ellipsoid& arrival, double latRad);

// The forward use of the model for one point: the differences of latitude and
// longitude (radians) and of height (metres) that parameters x and the change
// departure -> arrival cause at (latRad, lonRad, h):
//   dLat = (north·x + cN) / (M + h), dLon = east·x / ((N + h)·cos lat), dh = up·x + cU.
struct GeodeticDifference {
  double dLatRad;
  double dLonRad;
  double dh;  // metres
};

// nullopt when the point lies on the axis of the ellipsoid (a pole: the
// parallel radius (N + h)·cos(lat) is under a millimetre, so the longitude
// difference is a division by zero or meaningless) or when M + h is under a
// millimetre in absolute value; callers report it as a point that cannot be
// computed.
std::optional<GeodeticDifference> ApplyLocalFrameModel(const Ellipsoid& departure, const Ellipsoid& arrival,
                                                       const ParameterVector& x, double latRad, double lonRad,
                                                       double h);

}  // namespace prisk
