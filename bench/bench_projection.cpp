// One GeographicToPlane plus one PlaneToGeographic per point, over 1 000 000
// points spread over Italy (latitudes 36°-47.1°, longitudes 6.6°-18.5° E).
// The counter "pair" is the time of one forward plus one inverse projection.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "geodesy/projection.hpp"

namespace {

using prisk::ReferenceSystem;
using prisk::ZoneCode;

constexpr int kPoints = 1000000;

struct LatLon {
  double lat, lon;  // decimal degrees from Greenwich
};

const std::vector<LatLon>& ItalianPoints() {
  static const std::vector<LatLon> points = [] {
    std::mt19937_64 random(20260101);
    std::uniform_real_distribution<double> lat(36.0, 47.1);
    std::uniform_real_distribution<double> lon(6.6, 18.5);
    std::vector<LatLon> p(kPoints);
    for (LatLon& q : p) q = {lat(random), lon(random)};
    return p;
  }();
  return points;
}

// outputZone kAutomatic: each point goes to its own zone (UTM 32/33/34 or
// Gauss-Boaga Ovest/Est); kFusoItalia: one zone for all.
void RunPairs(benchmark::State& state, ReferenceSystem system, ZoneCode outputZone) {
  const std::vector<LatLon>& points = ItalianPoints();
  // ZoneOfPoint works on the longitude as entered: ROMA40 from the Rome meridian.
  const double meridianShift = system == ReferenceSystem::kRoma40 ? prisk::RomeMeridianDegrees() : 0;
  double sink = 0;
  int failures = 0;
  for (auto _ : state) {
    for (const LatLon& p : points) {
      const ZoneCode pointZone = prisk::ZoneOfPoint(p.lon - meridianShift, system);
      const auto plane = prisk::GeographicToPlane(p.lat, p.lon, system, outputZone, pointZone);
      if (!plane) {
        ++failures;
        continue;
      }
      const auto back = prisk::PlaneToGeographic(plane->north, plane->east, system, plane->zone);
      if (!back) {
        ++failures;
        continue;
      }
      sink += back->latDeg + back->lonDeg;
    }
    benchmark::DoNotOptimize(sink);
  }
  if (failures != 0) state.SkipWithError("a projection failed");
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["pair"] =
      benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_Etrf89UtmAutomatic(benchmark::State& state) {
  RunPairs(state, ReferenceSystem::kEtrf89, ZoneCode::kAutomatic);
}
void BM_Etrf2000FusoItalia(benchmark::State& state) {
  RunPairs(state, ReferenceSystem::kEtrf2000, ZoneCode::kFusoItalia);
}
void BM_Roma40GaussBoagaAutomatic(benchmark::State& state) {
  RunPairs(state, ReferenceSystem::kRoma40, ZoneCode::kAutomatic);
}

BENCHMARK(BM_Etrf89UtmAutomatic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Etrf2000FusoItalia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Roma40GaussBoagaAutomatic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
