// The diagnostics of the estimations against the estimations alone, on
// 10 000 double points: the spatial 7-parameter similarity (30 000
// equations) and the plane variant 5 (20 000 equations). The redundancy
// numbers come row by row from Qxx (n × n), never from the m × m matrix
// A·Qxx·Aᵀ. Target: the estimation with its diagnostics within 1.5× the
// estimation alone.
//
//   Estimate      the estimation alone
//   Diagnostics   the estimation, then the statistics of every equation
//   Texts         the estimation and the lines of the report and the
//                 parameter file (what a run writes, without the disk)
//   TextsAndDiagnostics  the same with the diagnostics: statistics, the
//                 lines of the diagnostics file and of the JSON file
// and, on one estimate made beforehand, the statistics alone
// (SpatialParts/diagnostics:0) and the whole diagnostics (…:1).
//
// Each iteration frees and makes again buffers of megabytes; glibc gives
// them back to the system every time, so every iteration pays the first
// touch of their pages as a one-off run does. With MALLOC_TRIM_THRESHOLD_
// and MALLOC_MMAP_THRESHOLD_ set high the buffers stay and only the
// computing is timed (bench/RESULTS.md gives both).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "adjustment/diagnostics_files.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/local_frame.hpp"
#include "plane/plane_diagnostics.hpp"
#include "plane/plane_report.hpp"
#include "spatial/spatial_diagnostics.hpp"
#include "spatial/spatial_files.hpp"

namespace {

using namespace prisk;

constexpr int kPoints = 10000;

// Double points spread over Italy, moved by the local-frame model of a
// 7-parameter similarity, with centimetres of noise.
const std::vector<spatial::DoublePoint>& SpatialPoints() {
  static const std::vector<spatial::DoublePoint> points = [] {
    const Ellipsoid grs80 = *EllipsoidByIndex(kGrs80Index);
    const Ellipsoid hayford = *EllipsoidByIndex(kHayfordIndex);
    ParameterVector x{};
    x[kTx] = -48.3;
    x[kTy] = 31.9;
    x[kTz] = -62.6;
    x[kRx] = 9e-6;
    x[kRy] = -1.2e-5;
    x[kRz] = 1.5e-5;
    x[kS] = 4.6e-6;
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::normal_distribution<double> noise(0, 0.02 / 6.4e6);
    const double pi = 4 * std::atan(1.0);
    std::vector<spatial::DoublePoint> out;
    for (int i = 0; i < kPoints; ++i) {
      const double lat = 37 + 10 * uniform(gen), lon = 7 + 11 * uniform(gen), h = 2000 * uniform(gen);
      const auto d = ApplyLocalFrameModel(grs80, hayford, x, lat * pi / 180, lon * pi / 180, h);
      spatial::DoublePoint p;
      p.id = "P" + std::to_string(i + 1);
      p.lat = DecimalToSexagesimal(lat);
      p.lon = DecimalToSexagesimal(lon);
      p.h = h;
      p.latArr = DecimalToSexagesimal(lat + (d->dLatRad + noise(gen)) * 180 / pi);
      p.lonArr = DecimalToSexagesimal(lon + (d->dLonRad + noise(gen)) * 180 / pi);
      p.hArr = h + d->dh + noise(gen) * 6.4e6;
      p.code = 3;
      out.push_back(p);
    }
    return out;
  }();
  return points;
}

// An affine transformation of Gauss-Boaga size, as bench/bench_plane.sh.
const std::vector<PlaneDoublePoint>& PlanePoints() {
  static const std::vector<PlaneDoublePoint> points = [] {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::normal_distribution<double> noise(0, 0.01);
    const double r = 0.0008, c = std::cos(r), s = std::sin(r);
    std::vector<PlaneDoublePoint> out;
    for (int i = 0; i < kPoints; ++i) {
      PlaneDoublePoint p;
      p.id = "P" + std::to_string(i + 1);
      p.north = 4790000 + 20000 * uniform(gen);
      p.east = 1490000 + 20000 * uniform(gen);
      p.arrivalNorth = -3800 + 1.00003 * (p.north * c - p.east * s) + noise(gen);
      p.arrivalEast = 4000 + 0.99995 * (p.north * s + p.east * c) + noise(gen);
      p.flag = i % 20 == 19 ? 0 : 1;
      out.push_back(p);
    }
    return out;
  }();
  return points;
}

enum Work { kEstimate, kDiagnostics, kTexts, kTextsAndDiagnostics };

void Spatial(benchmark::State& state) {
  const Work work = static_cast<Work>(state.range(0));
  const auto& points = SpatialPoints();
  const Ellipsoid grs80 = *EllipsoidByIndex(kGrs80Index);
  const Ellipsoid hayford = *EllipsoidByIndex(kHayfordIndex);
  TestSettings settings;
  settings.sigmaApriori = 0.02;
  for (auto _ : state) {
    RecordingSink sink;
    SpatialEstimate e;
    EstimateSpatialParameters(points, 7, grs80, hayford, '.', sink, e);
    std::size_t size = e.equations.size();
    if (work == kTexts || work == kTextsAndDiagnostics) {
      SpatialReportInput input;
      input.dataName = "doppi";
      input.reportName = "report";
      input.parameterName = "parametri";
      input.departure = grs80;
      input.arrival = hayford;
      input.points = &points;
      input.estimate = &e;
      size += SpatialReportLines(input).size() + SpatialParameterLines(input).size();
    }
    if (work != kEstimate && work != kTexts) {
      const EstimationDiagnostics d = SpatialDiagnostics(points, e, settings, true);
      size += d.statistics.equations.size();
      if (work == kTextsAndDiagnostics)
        size += DiagnosticsLines(d, {"doppi", "report"}, '.').size() + DiagnosticsJsonLines(d).size();
    }
    benchmark::DoNotOptimize(size);
  }
}

void Plane(benchmark::State& state) {
  const Work work = static_cast<Work>(state.range(0));
  const auto& table = PlanePoints();
  TestSettings settings;
  for (auto _ : state) {
    RecordingSink sink;
    PlaneEstimate e;
    EstimatePlaneParameters(table, PlaneVariant::Affine, '.', sink, e);
    std::size_t size = e.equations.size();
    if (work == kTexts || work == kTextsAndDiagnostics) {
      size += PlaneReportLines(table, e, {"doppi", "report", "parametri"}, '.').size() +
              PlaneParameterLines(e, '.').size();
    }
    if (work != kEstimate && work != kTexts) {
      const EstimationDiagnostics d = PlaneDiagnostics(table, e, settings, true);
      size += d.statistics.equations.size();
      if (work == kTextsAndDiagnostics)
        size += DiagnosticsLines(d, {"doppi", "report"}, '.').size() + DiagnosticsJsonLines(d).size();
    }
    benchmark::DoNotOptimize(size);
  }
}

void Arguments(benchmark::internal::Benchmark* b) {
  b->ArgName("work")->Arg(kEstimate)->Arg(kDiagnostics)->Arg(kTexts)->Arg(kTextsAndDiagnostics);
  b->Unit(benchmark::kMillisecond);
}

// The diagnostics alone, on one estimate made beforehand: the statistics of
// every equation (ComputeAdjustmentStatistics), then all of SpatialDiagnostics
// or PlaneDiagnostics (the points listed as well).
void SpatialParts(benchmark::State& state) {
  const auto& points = SpatialPoints();
  const Ellipsoid grs80 = *EllipsoidByIndex(kGrs80Index);
  const Ellipsoid hayford = *EllipsoidByIndex(kHayfordIndex);
  RecordingSink sink;
  SpatialEstimate e;
  EstimateSpatialParameters(points, 7, grs80, hayford, '.', sink, e);
  TestSettings settings;
  settings.sigmaApriori = 0.02;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      const AdjustmentStatistics s = ComputeAdjustmentStatistics(7, {1, 2, 3, 4, 5, 6, 7}, e.q, e.sigma0,
                                                                 e.redundancy(), e.equations, settings);
      benchmark::DoNotOptimize(s.equations.data());
    } else {
      const EstimationDiagnostics d = SpatialDiagnostics(points, e, settings, true);
      benchmark::DoNotOptimize(d.points.data());
    }
  }
}

void PlaneParts(benchmark::State& state) {
  const auto& table = PlanePoints();
  RecordingSink sink;
  PlaneEstimate e;
  EstimatePlaneParameters(table, PlaneVariant::Affine, '.', sink, e);
  TestSettings settings;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      const AdjustmentStatistics s =
          ComputeAdjustmentStatistics(5, {1, 2, 5, 4, 3}, e.q, e.sigma0, e.Redundancy(), e.equations, settings);
      benchmark::DoNotOptimize(s.equations.data());
    } else {
      const EstimationDiagnostics d = PlaneDiagnostics(table, e, settings, true);
      benchmark::DoNotOptimize(d.points.data());
    }
  }
}

BENCHMARK(Spatial)->Apply(Arguments);
BENCHMARK(Plane)->Apply(Arguments);
BENCHMARK(SpatialParts)->ArgName("diagnostics")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlaneParts)->ArgName("diagnostics")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
