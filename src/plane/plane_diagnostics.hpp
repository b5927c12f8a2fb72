#pragma once
// The diagnostics of a plane estimation (adjustment/outlier_tests.hpp): two
// components per double point (north, east), on the linearised equations of
// the last pass for the iterated variants, the parameters in the report's
// order (Tn, Te, then R, S or R, Sn, Se as the variant estimates them).

#include <vector>

#include "adjustment/estimation_diagnostics.hpp"
#include "plane/plane_adjustment.hpp"

namespace prisk {

// `estimate` as EstimatePlaneParameters left it (true) for `table`;
// idsAreCp1252: the identifiers are bytes of a plain-text file.
EstimationDiagnostics PlaneDiagnostics(const std::vector<PlaneDoublePoint>& table, const PlaneEstimate& estimate,
                                       const TestSettings& settings, bool idsAreCp1252);

}  // namespace prisk
