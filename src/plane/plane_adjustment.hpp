#pragma once
// Least-squares estimation of a plane transformation between two systems of
// plane coordinates, from double points (points known in both systems).
//
// Coordinates: the first number of each pair is North, the second East, in
// metres. A positive rotation R (radians) turns every direction clockwise,
// from North towards East: it adds R to the azimuth atan(E/N).
//
// Models, departure (N, E) to arrival (N', E'):
//   variant 0:     N' = N cos R - E sin R;            E' = N sin R + E cos R
//   variants 1-5:  N' = Tn + Sn (N cos R - E sin R);  E' = Te + Se (N sin R + E cos R)
// with R = 0 in variants 1 and 2, Sn = Se = 1 in variants 1 and 3 and
// Sn = Se = S in variants 2 and 4.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "shell/messages.hpp"
#include "adjustment/normal_equations.hpp"
#include "adjustment/outlier_tests.hpp"

namespace prisk {

// The transformation model; the number is the option button Option1(i) of
// ca_piane and the "Tipo:" of the parameter file.
enum class PlaneVariant {
  Rotation = 0,              // R
  Translations = 1,          // Tn, Te
  TranslationsScale = 2,     // Tn, Te, S
  TranslationsRotation = 3,  // Tn, Te, R
  Similarity = 4,            // Tn, Te, R, S
  Affine = 5,                // Tn, Te, R, Sn, Se
};

inline constexpr int kPlaneVariantCount = 6;

// Capacities of the windows (the command line has none).
inline constexpr std::size_t kPlaneEstimationCapacity = 10000;  // double points
inline constexpr std::size_t kPlaneApplicationCapacity = 50000;  // points

// 0..5 -> variant; false for any other number.
bool PlaneVariantFromNumber(long number, PlaneVariant& variant);
// n_par: 1, 2, 3, 3, 4, 5.
int PlaneParameterCount(PlaneVariant variant);
// "1 parametro (R)" ... "5 parametri (Tn, Te, R, Sn, Se)": the option captions.
const char* PlaneVariantCaption(PlaneVariant variant);
// "Rigida", "Conforme" or "Affine": the caption under "Trasformazione".
const char* PlaneVariantKind(PlaneVariant variant);
// The heading of the report, such as "SOLUZIONE CON 4 PARAMETRI".
const char* PlaneReportHeading(PlaneVariant variant);

// One entry of the double-point table.
struct PlaneDoublePoint {
  std::string id;  // as read: Windows-1252 bytes from a text file, UTF-8 from a workbook
  double north = 0, east = 0;                // departure, metres
  double arrivalNorth = 0, arrivalEast = 0;  // arrival, metres
  int flag = 0;                              // only 1 puts the point into the estimation
};

// The result texts shared by the window and both reports, indexed 1..16
// (7 to 9 unused): 1 Te, 2 Tn, 3 R, 4 S, 5 Se, 6 Sn, 10 sigma0, 11..16 the
// mean square errors of Te, Tn, R, S, Se, Sn. UTF-8 ("°" is two bytes here;
// the plain-text writers convert to Windows-1252). Texts of parameters the
// variant does not estimate, and texts 10 to 16 of an isodetermined system,
// are empty.
using ResultTexts = std::array<std::string, 17>;

// Residual of one entry: observed minus transformed arrival coordinate, metres.
struct PlaneResidual {
  double north = 0;  // "Delta Nord"
  double east = 0;   // "Delta Est"
};

struct PlaneEstimate {
  PlaneVariant variant = PlaneVariant::Similarity;
  int nPar = 0;
  long nRead = 0;  // entries of the table
  long nUsed = 0;  // entries with flag 1
  long nEq = 0;    // 2 * nUsed ("Vincoli")
  long Redundancy() const { return nEq - nPar; }
  bool isodetermined = false;  // nEq == nPar: no sigma0, residuals, Q or e.q.m.
  int passes = 0;              // solutions of the iteration (1 to 6)

  // Final values. R in radians; scales as factors (1 = no change).
  double tn = 0, te = 0, r = 0, s = 1, sn = 1, se = 1;
  // Means of the used points, departure and arrival.
  double meanN = 0, meanE = 0, meanArrivalN = 0, meanArrivalE = 0;

  // Mean square errors (not computed when isodetermined).
  double sigma0 = 0;
  double eqmTn = 0, eqmTe = 0, eqmR = 0, eqmS = 0, eqmSn = 0, eqmSe = 0;
  NormalMatrix q{};  // cofactor matrix, 1-based, in the order of the unknowns

  std::vector<PlaneResidual> residuals;  // one per entry (empty when isodetermined)
  // The linearised observation equations of the last pass for every entry,
  // used or not: north then east of the first entry, then of the second...;
  // coefficients of the unknowns in their order, residuals as `residuals`
  // (0 when isodetermined).
  std::vector<ObservationEquation> equations;
  ResultTexts texts;
};

// True when every correction tested by the variant is within its threshold
// (|dR| <= 1e-5 in variant 0; |dS|, |dR|, |dSn|, |dSe| <= 1e-6 otherwise;
// variant 1 is linear and always converged). x is the solution of one pass,
// 1-based, in the order of the unknowns.
bool PlaneCorrectionsConverged(PlaneVariant variant, const NormalVector& x);

// The starting rotation's plain arctangent of num/den, in (-pi/2, pi/2]; a
// zero denominator gives +-pi/2 by the sign of num, and 0 when both are 0.
double PlainArctangent(double num, double den);

// Estimates the variant's parameters from the table (entries 1..N in file
// order) by least squares on the centroid-reduced coordinates, iterating the
// linearised normal equations where the model is not linear, then derives
// residuals, sigma0, the cofactor matrix, the e.q.m. and the result texts
// (decimalSeparator: the user's, for the texts).
//
// Shows through the sink: the insufficient-equations warning (and returns
// false), the isodetermined notice (once, and goes on), the non-convergence
// warnings and RISOLVE_GAUSS's zero-column warning (and returns false). On
// false nothing in `result` is valid and nothing may be written.
bool EstimatePlaneParameters(const std::vector<PlaneDoublePoint>& table, PlaneVariant variant,
                             char decimalSeparator, MessageSink& sink, PlaneEstimate& result);

}  // namespace prisk
