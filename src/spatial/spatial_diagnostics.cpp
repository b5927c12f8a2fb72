/*
 * Builds the EstimationDiagnostics of a spatial estimation from its double points and an Ok
 * SpatialEstimate. The parameter labels and units follow the variant for e.n, and the statistics
 * come from ComputeAdjustmentStatistics over the cofactor matrix and the observation equations.
 * Each point gets three components that index its north, east and up equations in e.equations.
 */
#include "spatial/spatial_diagnostics.hpp"

#include <cstdint>

namespace prisk {

EstimationDiagnostics SpatialDiagnostics(const std::vector<spatial::DoublePoint>& points,
                                         const SpatialEstimate& e, const TestSettings& settings,
                                         bool idsAreCp1252) {
  // Indexed by parameter position kTx..kS; rotations are in radians and S has no unit.
  static const char* const kLabels[kParameterCount] = {"Tx", "Ty", "Tz", "Rx", "Ry", "Rz", "S"};
  static const char* const kUnits[kParameterCount] = {"m", "m", "m", "rad", "rad", "rad", ""};
  const SpatialVariant& variant = SpatialVariantByCount(e.n);
  EstimationDiagnostics d;
  d.spatial = true;
  d.idsAreCp1252 = idsAreCp1252;
  std::vector<int> order;
  // The order is simply x1..xn, the layout of e.q.
  for (int j = 1; j <= variant.n; ++j) {
    order.push_back(j);
    d.parameterLabels.emplace_back(kLabels[variant.unknowns[j]]);
    d.parameterUnits.emplace_back(kUnits[variant.unknowns[j]]);
  }
  // An isodetermined estimate passes no sigma0.
  d.statistics = ComputeAdjustmentStatistics(
      variant.n, order, e.q, e.isodetermined ? std::nullopt : std::optional<double>(e.sigma0),
      e.redundancy(), e.equations, settings);

  // The plot converts the positions (once, when it shows them).
  d.geographic = true;
  d.points.reserve(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    const spatial::DoublePoint& p = points[k];
    DiagnosticsPoint dp;
    dp.id = p.id;
    dp.code = p.code;
    // Positions are the packed departure longitude and latitude; the geographic flag leaves
    // conversion to the plot.
    dp.x = p.lon;
    dp.y = p.lat;
    // The indices match e.equations, three per point in north, east, up order: point k = 2 uses
    // equations 6, 7 and 8.
    const auto first = static_cast<std::uint32_t>(3 * k);
    dp.components = {{'N', first}, {'E', first + 1}, {'U', first + 2}};
    d.points.push_back(std::move(dp));
  }
  return d;
}

}  // namespace prisk
