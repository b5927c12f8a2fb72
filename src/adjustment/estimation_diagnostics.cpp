/*
 * Drives data snooping over a caller-supplied re-estimation. SnoopCandidate picks the suspect
 * equation with the largest |w|, PointOfEquation finds the point that holds it, and
 * RunDataSnooping removes that point and reruns on the remaining data-file indices. Each
 * successful rerun replaces the diagnostics whole, carrying the exclusions forward.
 */
#include "adjustment/estimation_diagnostics.hpp"

#include <cmath>
#include <numeric>

namespace prisk {

std::optional<std::size_t> SnoopCandidate(const AdjustmentStatistics& statistics) {
  std::optional<std::size_t> best;
  double largest = 0.0;
  for (std::size_t i = 0; i < statistics.equations.size(); ++i) {
    const EquationTest& t = statistics.equations[i];
    if (!t.used || t.uncontrolled || !t.suspect || !t.w) continue;
    // Only a strictly larger |w| replaces the best, so ties keep the earlier equation.
    if (!best || std::fabs(*t.w) > largest) {
      best = i;
      largest = std::fabs(*t.w);
    }
  }
  return best;
}

std::size_t PointOfEquation(const EstimationDiagnostics& d, std::size_t equation) {
  for (std::size_t k = 0; k < d.points.size(); ++k)
    for (const DiagnosticsComponent& c : d.points[k].components)
      if (c.equation == equation) return k;
  return d.points.size();
}

bool HasSuspectUsedEquation(const AdjustmentStatistics& statistics) {
  return SnoopCandidate(statistics).has_value();
}

void RunDataSnooping(std::size_t pointCount, const Reestimation& reestimate, EstimationDiagnostics& d) {
  // kept[k]: the index in the data file of d.points[k].
  std::vector<std::size_t> kept(pointCount);
  std::iota(kept.begin(), kept.end(), std::size_t{0});
  for (;;) {
    const std::optional<std::size_t> equation = SnoopCandidate(d.statistics);
    if (!equation) {
      d.snoopEnd = SnoopEnd::NoSuspect;
      return;
    }
    const std::size_t point = PointOfEquation(d, *equation);
    if (point == d.points.size()) {
      d.snoopEnd = SnoopEnd::NoSuspect;
      return;
    }
    const DiagnosticsPoint& p = d.points[point];
    long usedHere = 0;
    char axis = 'N';
    for (const DiagnosticsComponent& c : p.components) {
      if (d.statistics.equations[c.equation].used) ++usedHere;
      if (c.equation == *equation) axis = c.axis;
    }
    // Removing the point drops all its used equations from m − n. Example: redundancy 4 and a
    // point with three used components leaves 1, so it goes ahead; redundancy 3 stops here.
    if (d.statistics.redundancy - usedHere <= 0) {
      d.snoopEnd = SnoopEnd::RedundancyExhausted;
      d.snoopStopId = p.id;
      return;
    }
    // The copy leaves kept and d as the last successful run if this rerun fails.
    std::vector<std::size_t> next = kept;
    next.erase(next.begin() + static_cast<std::ptrdiff_t>(point));
    EstimationDiagnostics rerun;
    if (!reestimate(next, rerun)) {
      d.snoopEnd = SnoopEnd::EstimationFailed;
      d.snoopStopId = p.id;
      return;
    }
    // The rerun knows no earlier removals. The list moves over from d before d is replaced. The w
    // recorded is the one from the run that removed the point.
    rerun.excluded = std::move(d.excluded);
    rerun.excluded.push_back({p.id, p.code, axis, *d.statistics.equations[*equation].w});
    d = std::move(rerun);
    kept = std::move(next);
  }
}

}  // namespace prisk
