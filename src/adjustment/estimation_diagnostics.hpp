#pragma once
// The diagnostics of one estimation run, by double point and coordinate
// component, as the diagnostics files, the command line's JSON and the
// windows' residual plot show them; and Baarda's data snooping, which
// removes suspected outliers one point at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "adjustment/outlier_tests.hpp"

namespace prisk {

// One coordinate component of a double point: its axis and the index of its
// equation in AdjustmentStatistics::equations.
struct DiagnosticsComponent {
  char axis = 'N';  // 'N' north, 'E' east, 'U' up (height)
  std::uint32_t equation = 0;
};

// The components of one point, at most three, kept in place (ten thousand
// points make no ten thousand allocations).
class DiagnosticsComponents {
 public:
  DiagnosticsComponents() = default;
  DiagnosticsComponents(std::initializer_list<DiagnosticsComponent> list) {
    for (const DiagnosticsComponent& c : list)
      if (count_ < items_.size()) items_[count_++] = c;
  }
  const DiagnosticsComponent* begin() const { return items_.data(); }
  const DiagnosticsComponent* end() const { return items_.data() + count_; }
  std::size_t size() const { return count_; }

 private:
  std::array<DiagnosticsComponent, 3> items_{};
  std::size_t count_ = 0;
};

struct DiagnosticsPoint {
  std::string id;  // as read: Windows-1252 bytes of a plain-text file, UTF-8 of a workbook
  int code = 0;    // the use code or flag as read
  // Position for the residual plot: x towards east, y towards north; plane
  // coordinates in metres, or (EstimationDiagnostics::geographic) departure
  // longitude and latitude, packed gg.ppssdddd as read.
  double x = 0, y = 0;
  DiagnosticsComponents components;
};

// A point removed by data snooping, with the component and the w that
// removed it.
struct Exclusion {
  std::string id;  // as DiagnosticsPoint::id
  int code = 0;
  char axis = 'N';
  double w = 0;
};

enum class SnoopEnd {
  NotAsked,
  NoSuspect,          // no used equation above the critical value
  RedundancyExhausted,  // the next removal would leave no redundancy
  EstimationFailed,   // the estimation without the next point failed
};

struct EstimationDiagnostics {
  bool spatial = true;        // which tool: the heading of the files
  bool geographic = false;    // point positions are packed longitude and latitude
  bool idsAreCp1252 = false;  // identifiers from a plain-text file
  std::vector<std::string> parameterLabels;  // report's order: "Tx", ..., "S"; "Tn", ...
  std::vector<std::string> parameterUnits;   // "m", "rad" or "" (a pure number)
  // A note on the parameters the covariance holds (UTF-8), empty when they
  // are the report's.
  std::string covarianceNote;
  AdjustmentStatistics statistics;
  std::vector<DiagnosticsPoint> points;  // in the order of the data file
  std::vector<Exclusion> excluded;       // in the order of removal
  SnoopEnd snoopEnd = SnoopEnd::NotAsked;
  std::string snoopStopId;  // the point snooping stopped at (RedundancyExhausted, EstimationFailed)
};

// The used, controlled equation with the largest |w| above the critical
// value, or none.
std::optional<std::size_t> SnoopCandidate(const AdjustmentStatistics& statistics);

// The point that holds equation `equation`, or points.size() when none does.
std::size_t PointOfEquation(const EstimationDiagnostics& diagnostics, std::size_t equation);

// Whether some used equation is suspect (what the windows' snooping acts on).
bool HasSuspectUsedEquation(const AdjustmentStatistics& statistics);

// Re-estimates from the points of the data file whose indices are in `kept`
// (increasing), filling `next`; false when that estimation fails. Whatever
// the caller keeps of a successful estimation (the point list, the estimate
// for the report) it takes in here.
using Reestimation = std::function<bool(const std::vector<std::size_t>& kept, EstimationDiagnostics& next)>;

// Baarda's data snooping: while SnoopCandidate finds an equation, removes its
// point and re-estimates, until none is left above the critical value, the
// removal would leave a redundancy of 0, or the estimation without the point
// fails. `diagnostics` starts as the run on all `pointCount` points and ends
// as the last successful run, with every removed point in `excluded` (in
// order) and snoopEnd saying why it stopped.
void RunDataSnooping(std::size_t pointCount, const Reestimation& reestimate, EstimationDiagnostics& diagnostics);

// RunDataSnooping over the double points of an estimation: every
// re-estimation is `run(kept, trial, next)` over the points kept (false when
// the estimation fails; its messages are its own business), and at the end
// `points` and `estimate` are those of the last successful run, as a run on
// a file without the removed points would give them.
template <typename Point, typename Estimate, typename Run>
void SnoopPoints(std::vector<Point>& points, Estimate& estimate, EstimationDiagnostics& diagnostics, Run run) {
  const std::vector<Point> all = points;
  RunDataSnooping(
      all.size(),
      [&](const std::vector<std::size_t>& kept, EstimationDiagnostics& next) {
        std::vector<Point> subset;
        subset.reserve(kept.size());
        for (std::size_t k : kept) subset.push_back(all[k]);
        Estimate trial;
        if (!run(subset, trial, next)) return false;
        points = std::move(subset);
        estimate = std::move(trial);
        return true;
      },
      diagnostics);
}

}  // namespace prisk
