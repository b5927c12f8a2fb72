#include "geodesy/local_frame.hpp"

#include <cmath>

namespace prisk {
namespace {

// Below a millimetre the parallel radius or the meridian radius plus height
// leaves the longitude (latitude) difference undefined or meaningless.
constexpr double kMinimumRadius = 1e-3;  // metres

}  // namespace

double Dot(const ParameterRow& row, const ParameterVector& x) {
  double sum = 0;
  for (int i = 0; i < kParameterCount; ++i) sum += row[i] * x[i];
  return sum;
}

// The rows are the geocentric displacement dX = T + S·X + (R - I)·X projected
// on the local unit vectors n = (-sinφ cosλ, -sinφ sinλ, cosφ),
// e = (-sinλ, cosλ, 0), u = (cosφ cosλ, cosφ sinλ, sinφ), with
// X = ((N + h) cosφ cosλ, (N + h) cosφ sinλ, (k N + h) sinφ).
LocalFrameRowSet LocalFrameRows(const Ellipsoid& ellipsoid, double latRad, double lonRad, double h) {
  const double sphi = std::sin(latRad);
  const double cphi = std::cos(latRad);
  const double slam = std::sin(lonRad);
  const double clam = std::cos(lonRad);
  const double n = RadiiOfCurvature(ellipsoid, latRad).N;
  const double a = ellipsoid.a;
  const double k = (1 - ellipsoid.f) * (1 - ellipsoid.f);  // b^2 / a^2
  const double eps = 1 - k;                                // e^2 from f
  const double aw = a * a / n + h;                         // a^2/N + h = a W + h
  const double kn = k * n + h;
  const double nh = n + h;
  const double epsNsc = eps * n * sphi * cphi;

  LocalFrameRowSet rows;
  rows.north = {-sphi * clam, -sphi * slam, cphi, -aw * slam, aw * clam, 0, -epsNsc};
  rows.east = {-slam, clam, 0, kn * sphi * clam, kn * sphi * slam, -nh * cphi, 0};
  rows.up = {cphi * clam, cphi * slam, sphi, -epsNsc * slam, epsNsc * clam, 0, aw};
  return rows;
}

// Standard Molodensky terms of a change of ellipsoid, departure quantities.
EllipsoidChange EllipsoidChangeTerms(const Ellipsoid& departure, const Ellipsoid& arrival, double latRad) {
  const double da = arrival.a - departure.a;
  const double df = arrival.f - departure.f;
  const Radii r = RadiiOfCurvature(departure, latRad);
  const double a = departure.a;
  const double f = departure.f;
  const double k = (1 - f) * (1 - f);
  const double eps = 1 - k;
  const double sphi = std::sin(latRad);
  const double cphi = std::cos(latRad);

  EllipsoidChange c;
  c.cN = eps * r.N * sphi * cphi * da / a + (k * r.N + r.M) * sphi * cphi * df / (1 - f);
  c.cE = 0;
  c.cU = -(a / r.N) * da + k * r.N * sphi * sphi * df / (1 - f);
  return c;
}

std::optional<GeodeticDifference> ApplyLocalFrameModel(const Ellipsoid& departure, const Ellipsoid& arrival,
                                                       const ParameterVector& x, double latRad, double lonRad,
                                                       double h) {
  const Radii r = RadiiOfCurvature(departure, latRad);
  const double parallelRadius = (r.N + h) * std::cos(latRad);
  const double meridianRadius = r.M + h;
  if (!(std::fabs(parallelRadius) >= kMinimumRadius) || !(std::fabs(meridianRadius) >= kMinimumRadius)) {
    return std::nullopt;
  }
  const LocalFrameRowSet rows = LocalFrameRows(departure, latRad, lonRad, h);
  const EllipsoidChange c = EllipsoidChangeTerms(departure, arrival, latRad);
  return GeodeticDifference{(Dot(rows.north, x) + c.cN) / meridianRadius, Dot(rows.east, x) / parallelRadius,
                            Dot(rows.up, x) + c.cU};
}

}  // namespace prisk
