/*
 * Estimates 3 to 7 similarity parameters by least squares. RowsOf gives each double point three
 * rows (north, east, up) with their known terms, and the rows selected by the point's code are
 * accumulated into the normal equations, unknown i taking parameter column variant.unknowns[i].
 * After the solve, the stored rows of every point yield residuals, sigma0, the cofactor matrix and
 * e.q.m. when the system is redundant, then the full equations list and the result texts. The
 * variant table is static and shared; out-of-range requests fall back to the 7-parameter entry.
 */
#include "spatial/spatial_estimation.hpp"

#include <algorithm>
#include <cmath>

#include "adjustment/risolve_gauss.hpp"
#include "datafiles/formatting.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/local_frame.hpp"

namespace prisk {
namespace {

constexpr double Pi() { return 3.14159265358979323846; }  // equals 4·atan(1) in double

// Entry i has option i and n = i + 3, which SpatialVariantByCount relies on when it indexes by n -
// 3. unknowns[0] is a -1 placeholder for the 1-based layout.
const std::array<SpatialVariant, 5>& Variants() {
  static const std::array<SpatialVariant, 5> variants = {{
      {3, 0, "3 parametri (Tx, Ty,Tz)", "Rigida", "SOLUZIONE CON 3 PARAMETRI", {-1, kTx, kTy, kTz}},
      {4, 1, "4 parametri (Tx, Ty, Tz, S)", "Conforme", "SOLUZIONE CON 4 PARAMETRI",
       {-1, kTx, kTy, kTz, kS}},
      {5, 2, "5 parametri (Tx, Ty, Tz, Rz, S)", "Conforme", "SOLUZIONE CON 5 PARAMETRI",
       {-1, kTx, kTy, kTz, kRz, kS}},
      {6, 3, "6 parametri (Tx, Ty, Tz, Rx, Ry, Rz)", "Rigida", "SOLUZIONE CON 6 PARAMETRI",
       {-1, kTx, kTy, kTz, kRx, kRy, kRz}},
      {7, 4, "7 parametri (Tx, Ty, Tz, Rx, Ry, Rz, S)", "Conforme", "SOLUZIONE CON 7 PARAMETRI",
       {-1, kTx, kTy, kTz, kRx, kRy, kRz, kS}},
  }};
  return variants;
}

// Packed gg.ppssdddd to decimal degrees, then to radians.
double PackedToRadians(double packed) { return SexagesimalToDecimal(packed) * Pi() / 180.0; }

// The three observation rows of one double point with their known terms:
// the local-frame rows at the departure position, and the metric differences
// departure -> arrival minus the Molodensky terms of the change of ellipsoid.
struct PointRows {
  std::array<std::array<double, 7>, 3> row;  // north, east, up; columns Tx..S
  std::array<double, 3> known;               // lN, lE, lU
};

PointRows RowsOf(const spatial::DoublePoint& p, const Ellipsoid& departure, const Ellipsoid& arrival) {
  const double lat = PackedToRadians(p.lat);
  const double lon = PackedToRadians(p.lon);
  const double dLat = PackedToRadians(p.latArr) - lat;
  const double dLon = PackedToRadians(p.lonArr) - lon;
  const double dH = p.hArr - p.h;
  const Radii radii = RadiiOfCurvature(departure, lat);
  const LocalFrameRowSet frame = LocalFrameRows(departure, lat, lon, p.h);
  const EllipsoidChange change = EllipsoidChangeTerms(departure, arrival, lat);
  PointRows rows;
  rows.row = {frame.north, frame.east, frame.up};
  rows.known[0] = (radii.M + p.h) * dLat - change.cN;
  // The east known term has no ellipsoid change term, unlike north and up.
  rows.known[1] = (radii.N + p.h) * std::cos(lat) * dLon;
  rows.known[2] = dH - change.cU;
  return rows;
}

// Component 2 is up; north and east are used together. Code 1 keeps only the up row, 2 north and
// east, 3 all three, any other value none.
bool RowUsed(int component, int code) {
  return component == 2 ? UsesUp(code) : UsesNorthEast(code);
}

// Only estimated parameters get texts; e.q.m. and sigma0 texts stay empty when isodetermined.
void FormatTexts(const SpatialVariant& variant, char sep, SpatialEstimate& e) {
  for (int j = 1; j <= variant.n; ++j) {
    const int p = variant.unknowns[j];
    const double value = e.parameters[p];
    const double eqm = e.eqm[p];
    if (p <= kTz) {
      e.valueText[p] = FormatMask(value, kTranslationMask, sep);
      if (!e.isodetermined) e.eqmText[p] = FormatMask(eqm, kTranslationMask, sep);
    } else if (p == kS) {
      e.valueText[p] = FormatMask(value * 1e6, kScaleMask, sep);
      // The e.q.m. of S keeps five decimals of ppm when it is estimated
      // without rotations about x and y.
      const char* mask = variant.n == 7 ? "###0.0000" : "###0.00000";
      if (!e.isodetermined) e.eqmText[p] = FormatMask(eqm * 1e6, mask, sep);
    } else {
      // Rotation values and their e.q.m. are radians turned into angle text.
      e.valueText[p] = AngleText(value, kRotationMask, sep);
      if (!e.isodetermined) e.eqmText[p] = AngleText(eqm, kRotationMask, sep);
    }
  }
  if (!e.isodetermined) e.sigma0Text = FormatMask(e.sigma0, kSigma0Mask, sep);
}

}  // namespace

std::vector<int> ParametersAfterTranslations(int n) {
  switch (n) {
    case 4: return {kS};
    case 5: return {kRz, kS};
    case 6: return {kRx, kRy, kRz};
    case 7: return {kRx, kRy, kRz, kS};
    default: return {};
  }
}

bool UsesNorthEast(int code) { return code == 2 || code == 3; }
bool UsesUp(int code) { return code == 1 || code == 3; }

bool SpatialVariant::Estimates(int parameter) const {
  for (int j = 1; j <= n; ++j)
    if (unknowns[j] == parameter) return true;
  return false;
}

const SpatialVariant& SpatialVariantByOption(int option) {
  // An option outside 0..4 gives the 7-parameter variant.
  if (option < 0 || option > 4) option = 4;
  return Variants()[option];
}

const SpatialVariant& SpatialVariantByCount(int n) {
  // For example n = 5 selects entry 2; any n outside 3..7 selects the 7-parameter entry.
  if (n < 3 || n > 7) n = 7;
  return Variants()[n - 3];
}

EstimateStatus EstimateSpatialParameters(const std::vector<spatial::DoublePoint>& points, int n,
                                         const Ellipsoid& departure, const Ellipsoid& arrival,
                                         char decimalSeparator, MessageSink& sink,
                                         SpatialEstimate& estimate) {
  const SpatialVariant& variant = SpatialVariantByCount(n);
  // Normalised so an out-of-range request runs, and is stored, as 7.
  n = variant.n;
  // Reset first, so nothing from an earlier estimate survives an early return.
  estimate = SpatialEstimate{};
  estimate.n = n;

  // Observation equations, accumulated straight into the normal equations:
  // A = Σ a·aᵀ, b = Σ a·l over the used rows, weight 1.
  std::vector<PointRows> rows;
  rows.reserve(points.size());
  NormalMatrix a{};
  NormalVector b{};
  int m = 0;
  for (const spatial::DoublePoint& p : points) {
    rows.push_back(RowsOf(p, departure, arrival));
    const PointRows& r = rows.back();
    for (int c = 0; c < 3; ++c) {
      if (!RowUsed(c, p.code)) continue;
      ++m;
      NormalVector coefficients{};
      // With n = 5, x4 takes the Rz column and x5 the S column.
      for (int i = 1; i <= n; ++i) coefficients[i] = r.row[c][variant.unknowns[i]];
      AddObservation(n, coefficients, r.known[c], a, b);
    }
  }
  estimate.m = m;

  // Example: three points with code 1 give m = 3, fewer than the 4 unknowns of n = 4.
  if (m < n) {
    sink.Warning({"NUMERO DELLE EQUAZIONI INSUFFICIENTI",
                  "PER STIMARE I " + NumberText(n) + " PARAMERI RICHIESTI"});
    return EstimateStatus::InsufficientEquations;
  }
  // With m == n the solve still runs, but residuals, sigma0, Q and e.q.m. are skipped.
  if (m == n) {
    sink.Information({"SISTEMA ISODETERMINATO, IL CALCOLO PROSEGUIRA'", "SENZA LA STIMA DEGLI ERRORI"});
    estimate.isodetermined = true;
  }

  NormalVector x{};
  // On failure the solver has shown its message and the parameters stay 0.
  if (!RISOLVE_GAUSS(n, a, b, m, x, sink)) return EstimateStatus::SingularSystem;
  // x is indexed by unknown; parameters by position kTx..kS.
  for (int j = 1; j <= n; ++j) estimate.parameters[variant.unknowns[j]] = x[j];

  if (!estimate.isodetermined) {
    // Residuals of every point, used or not: v = a·x − l; the reports list −v.
    estimate.residuals.reserve(points.size());
    double sumV2 = 0.0;
    for (std::size_t k = 0; k < points.size(); ++k) {
      std::array<double, 3> v{};
      for (int c = 0; c < 3; ++c) {
        double ax = 0.0;
        for (int j = 1; j <= n; ++j) ax += rows[k].row[c][variant.unknowns[j]] * x[j];
        v[c] = ax - rows[k].known[c];
        // Every row gets a residual, but only used rows enter the sum for sigma0.
        if (RowUsed(c, points[k].code)) sumV2 += v[c] * v[c];
      }
      estimate.residuals.push_back({-v[0], -v[1], -v[2]});
    }
    // Here m > n, so the divisor m - n is at least 1.
    estimate.sigma0 = std::sqrt(sumV2 / (m - n));

    if (!CofactorMatrix(n, a, m, estimate.q, sink)) return EstimateStatus::SingularSystem;
    for (int j = 1; j <= n; ++j)
      // A diagonal of A⁻¹ is positive; rounding in a nearly singular system
      // must not turn it into the square root of a negative number.
      estimate.eqm[variant.unknowns[j]] = estimate.sigma0 * std::sqrt(std::max(estimate.q[j][j], 0.0));
  }

  // Equation 3k + c is component c (0 north, 1 east, 2 up) of point k.
  estimate.equations.resize(3 * points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    for (int c = 0; c < 3; ++c) {
      ObservationEquation& eq = estimate.equations[3 * k + static_cast<std::size_t>(c)];
      for (int j = 1; j <= n; ++j) eq.a[j] = rows[k].row[c][variant.unknowns[j]];
      eq.used = RowUsed(c, points[k].code);
      if (!estimate.isodetermined) {
        const SpatialResiduals& r = estimate.residuals[k];
        eq.residual = c == 0 ? r.north : (c == 1 ? r.east : r.up);
      }
    }
  }

  // Texts are formatted last, from the final numbers.
  FormatTexts(variant, decimalSeparator, estimate);
  return EstimateStatus::Ok;
}

}  // namespace prisk
