#include "plane/plane_diagnostics.hpp"

namespace prisk {
namespace {

struct ParameterOrder {
  std::vector<int> unknowns;  // unknown (1..n) of each parameter in the report's order
  std::vector<std::string> labels;
  std::vector<std::string> units;
};

// The unknowns of each variant in the report's order. Variant 4 solves
// dTn, dTe, dS, dR and variant 5 dTn, dTe, dSe, dSn, dR; the report lists
// Tn, Te, R, S and Tn, Te, R, Sn, Se.
ParameterOrder OrderOf(PlaneVariant variant) {
  switch (variant) {
    case PlaneVariant::Rotation: return {{1}, {"R"}, {"rad"}};
    case PlaneVariant::Translations: return {{1, 2}, {"Tn", "Te"}, {"m", "m"}};
    case PlaneVariant::TranslationsScale: return {{1, 2, 3}, {"Tn", "Te", "S"}, {"m", "m", ""}};
    case PlaneVariant::TranslationsRotation: return {{1, 2, 3}, {"Tn", "Te", "R"}, {"m", "m", "rad"}};
    case PlaneVariant::Similarity: return {{1, 2, 4, 3}, {"Tn", "Te", "R", "S"}, {"m", "m", "rad", ""}};
    case PlaneVariant::Affine:
      return {{1, 2, 5, 4, 3}, {"Tn", "Te", "R", "Sn", "Se"}, {"m", "m", "rad", "", ""}};
  }
  return {};
}

}  // namespace

EstimationDiagnostics PlaneDiagnostics(const std::vector<PlaneDoublePoint>& table, const PlaneEstimate& e,
                                       const TestSettings& settings, bool idsAreCp1252) {
  EstimationDiagnostics d;
  d.spatial = false;
  d.idsAreCp1252 = idsAreCp1252;
  ParameterOrder order = OrderOf(e.variant);
  d.parameterLabels = std::move(order.labels);
  d.parameterUnits = std::move(order.units);
  // Variants 2 to 5 solve the translations of the coordinates reduced to the
  // centroid of the used points; the report derives Tn and Te of the origin
  // from them and from the centroid.
  if (e.variant != PlaneVariant::Rotation && e.variant != PlaneVariant::Translations)
    d.covarianceNote =
        "Tn e Te della matrice: traslazioni delle coordinate ridotte al baricentro dei punti usati "
        "(non le traslazioni dell'origine del report).";
  d.statistics = ComputeAdjustmentStatistics(e.nPar, order.unknowns, e.q,
                                             e.isodetermined ? std::nullopt : std::optional<double>(e.sigma0),
                                             e.Redundancy(), e.equations, settings);
  d.points.reserve(table.size());
  for (std::size_t k = 0; k < table.size(); ++k) {
    const PlaneDoublePoint& p = table[k];
    DiagnosticsPoint dp;
    dp.id = p.id;
    dp.code = p.flag;
    dp.x = p.east;
    dp.y = p.north;
    const auto first = static_cast<std::uint32_t>(2 * k);
    dp.components = {{'N', first}, {'E', first + 1}};
    d.points.push_back(std::move(dp));
  }
  return d;
}

}  // namespace prisk
