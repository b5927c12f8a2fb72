#pragma once
// The diagnostics of a spatial estimation (adjustment/outlier_tests.hpp):
// three components per double point (north, east, up), the parameters in
// the report's order Tx, Ty, Tz, then Rx, Ry, Rz and S as estimated.

#include <vector>

#include "adjustment/estimation_diagnostics.hpp"
#include "spatial/spatial_estimation.hpp"

namespace prisk {

// `estimate` as EstimateSpatialParameters left it (Ok) for `points`;
// idsAreCp1252: the identifiers are bytes of a plain-text file.
EstimationDiagnostics SpatialDiagnostics(const std::vector<spatial::DoublePoint>& points,
                                         const SpatialEstimate& estimate, const TestSettings& settings,
                                         bool idsAreCp1252);

}  // namespace prisk
