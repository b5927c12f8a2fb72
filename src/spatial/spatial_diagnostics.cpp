#include "spatial/spatial_diagnostics.hpp"

#include <cmath>

#include "geodesy/angles.hpp"

namespace prisk {

EstimationDiagnostics SpatialDiagnostics(const std::vector<spatial::DoublePoint>& points,
                                         const SpatialEstimate& e, const TestSettings& settings,
                                         bool idsAreCp1252) {
  static const char* const kLabels[kParameterCount] = {"Tx", "Ty", "Tz", "Rx", "Ry", "Rz", "S"};
  static const char* const kUnits[kParameterCount] = {"m", "m", "m", "rad", "rad", "rad", ""};
  const SpatialVariant& variant = SpatialVariantByCount(e.n);
  EstimationDiagnostics d;
  d.spatial = true;
  d.idsAreCp1252 = idsAreCp1252;
  std::vector<int> order;
  for (int j = 1; j <= variant.n; ++j) {
    order.push_back(j);
    d.parameterLabels.emplace_back(kLabels[variant.unknowns[j]]);
    d.parameterUnits.emplace_back(kUnits[variant.unknowns[j]]);
  }
  d.statistics = ComputeAdjustmentStatistics(
      variant.n, order, e.q, e.isodetermined ? std::nullopt : std::optional<double>(e.sigma0),
      e.redundancy(), e.equations, settings);

  // Plot positions: longitude shortened by the cosine of the mean latitude,
  // so that both axes are degrees of the meridian.
  double meanLat = 0.0;
  for (const spatial::DoublePoint& p : points) meanLat += SexagesimalToDecimal(p.lat);
  if (!points.empty()) meanLat /= static_cast<double>(points.size());
  const double shrink = std::cos(meanLat * 3.14159265358979323846 / 180.0);
  d.points.reserve(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    const spatial::DoublePoint& p = points[k];
    DiagnosticsPoint dp;
    dp.id = p.id;
    dp.code = p.code;
    dp.x = SexagesimalToDecimal(p.lon) * shrink;
    dp.y = SexagesimalToDecimal(p.lat);
    dp.components = {{'N', 3 * k}, {'E', 3 * k + 1}, {'U', 3 * k + 2}};
    d.points.push_back(std::move(dp));
  }
  return d;
}

}  // namespace prisk
