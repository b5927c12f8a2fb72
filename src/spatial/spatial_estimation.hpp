#pragma once
// Least-squares estimation of the parameters of a spatial similarity between
// two geodetic systems (3 to 7 of Tx, Ty, Tz, Rx, Ry, Rz, S) from double
// points, on the linearised local-frame model of geodesy/ellipsoids.hpp:
// every used coordinate component of a double point is one observation
// equation, metric along the local north, east or up direction.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "adjustment/normal_equations.hpp"
#include "adjustment/outlier_tests.hpp"
#include "geodesy/ellipsoid.hpp"
#include "geodesy/local_frame.hpp"
#include "shell/messages.hpp"

namespace prisk {

// Which components of a double point enter the estimation.
//   0 none, 1 height only, 2 latitude and longitude, 3 all three.
// Any other value behaves as 0 (the point is still listed and given residuals).
enum class UseCode : int { None = 0, Height = 1, Planimetric = 2, All = 3 };

bool UsesNorthEast(int code);  // code 2 or 3
bool UsesUp(int code);         // code 1 or 3

// The spatial double point lives in its own namespace: the plane tools have
// a double point of their own (north and east only) under the same name.
namespace spatial {

// One double point as read from a data file.
struct DoublePoint {
  std::string id;         // as read: bytes of a text file, UTF-8 from a workbook
  double lat = 0.0;       // departure latitude, packed gg.ppssdddd
  double lon = 0.0;       // departure longitude from Greenwich, packed gg.ppssdddd
  double h = 0.0;         // departure ellipsoidal height, metres
  double latArr = 0.0;    // arrival latitude, packed gg.ppssdddd
  double lonArr = 0.0;    // arrival longitude, packed gg.ppssdddd
  double hArr = 0.0;      // arrival ellipsoidal height, metres
  int code = 0;           // UseCode value as read (not checked for workbooks)
};

}  // namespace spatial

// The seven parameters by position kTx..kS (geodesy/local_frame.hpp):
// Tx, Ty, Tz (m), Rx, Ry, Rz (rad), S (pure number).
using SpatialParameters = ParameterVector;

// The number of parameters estimated and what goes with it.
struct SpatialVariant {
  int n = 7;
  int option = 4;                   // index of the Option1 button, 0..4
  const char* caption;              // caption of the Option1 button
  const char* transformation;       // "Rigida" or "Conforme"
  const char* reportHeading;        // "SOLUZIONE CON n PARAMETRI"
  std::array<int, 8> unknowns{};    // unknowns[1..n]: the parameter position (kTx..kS) of x1..xn
  bool Estimates(int parameter) const;
};

// The parameters after Tx, Ty, Tz in the order every file lists them:
// n = 4: S; 5: Rz, S; 6: Rx, Ry, Rz; 7: Rx, Ry, Rz, S; any other n: none.
std::vector<int> ParametersAfterTranslations(int n);

// Variant by its option index 0..4 or by n = 3..7 (other values: the 7-parameter variant).
const SpatialVariant& SpatialVariantByOption(int option);
const SpatialVariant& SpatialVariantByCount(int n);

// Residuals of one double point, observed minus computed, metres along the
// local north, east and up directions.
struct SpatialResiduals {
  double north = 0.0;
  double east = 0.0;
  double up = 0.0;
};

// Everything an adjustment computes, and its result texts (UTF-8, formatted
// once with the user's decimal separator) shared by both report kinds.
struct SpatialEstimate {
  int n = 0;
  int m = 0;                          // number of equations ("Vincoli")
  int redundancy() const { return m - n; }
  bool isodetermined = false;         // m == n: no residuals, sigma0, Q or e.q.m.
  SpatialParameters parameters{};     // those not estimated are 0
  SpatialParameters eqm{};            // e.q.m. by parameter position, units of the parameter
  double sigma0 = 0.0;                // metres
  NormalMatrix q{};                   // cofactor matrix of x1..xn
  std::vector<SpatialResiduals> residuals;  // one per double point, in file order
  // The observation equations of every double point, used or not: north,
  // east, up of the first point, then of the second..., coefficients of
  // x1..xn, residuals as `residuals` (0 when isodetermined).
  std::vector<ObservationEquation> equations;

  // Result texts by parameter position; the e.q.m. texts and sigma0Text are
  // empty when isodetermined.
  std::array<std::string, kParameterCount> valueText;
  std::array<std::string, kParameterCount> eqmText;
  std::string sigma0Text;
};

enum class EstimateStatus {
  Ok,
  InsufficientEquations,  // m < n: "NUMERO DELLE EQUAZIONI INSUFFICIENTI" shown
  SingularSystem,         // RISOLVE_GAUSS found the normal matrix singular: its message shown
};

// The masks of the result texts.
inline constexpr const char* kTranslationMask = "#####0.000";
inline constexpr const char* kScaleMask = "###0.0000";
inline constexpr const char* kRotationMask = "#0\u00B0 #0' #0.0000''";
inline constexpr const char* kSigma0Mask = "### ##0.000";

// Builds the observation equations of the used components, solves the normal
// equations with RISOLVE_GAUSS and derives residuals, sigma0, the cofactor
// matrix and the e.q.m. Messages (insufficient equations, isodetermined
// notice, singular normal matrix) go to the sink. Only with Ok is `estimate` complete.
EstimateStatus EstimateSpatialParameters(const std::vector<spatial::DoublePoint>& points, int n,
                                         const Ellipsoid& departure, const Ellipsoid& arrival,
                                         char decimalSeparator, MessageSink& sink,
                                         SpatialEstimate& estimate);

}  // namespace prisk
