#pragma once
// Synthetic double points of Gauss-Boaga size with a known transformation and
// centimetre noise, for the least-squares tests.

#include <cmath>
#include <random>
#include <vector>

#include "plane/plane_adjustment.hpp"

namespace prisk::testing {

// The transformation that generated the arrival coordinates.
struct TrueTransform {
  double tn = 0, te = 0, r = 0, sn = 1, se = 1;
  bool aboutOrigin = false;  // a pure rotation about the origin (variant 0)
};

inline void Transform(const TrueTransform& t, double n, double e, double& n2, double& e2) {
  const double c = std::cos(t.r), s = std::sin(t.r);
  if (t.aboutOrigin) {
    n2 = n * c - e * s;
    e2 = n * s + e * c;
  } else {
    n2 = t.tn + t.sn * (n * c - e * s);
    e2 = t.te + t.se * (n * s + e * c);
  }
}

// `count` points scattered over some 20 km around N 4 800 000, E 1 500 000,
// all used, with normal noise of `noise` metres on the arrival coordinates.
inline std::vector<PlaneDoublePoint> SyntheticPoints(const TrueTransform& t, int count, double noise,
                                                unsigned seed = 7) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> spread(-10000.0, 10000.0);
  std::normal_distribution<double> err(0.0, noise);
  std::vector<PlaneDoublePoint> points;
  for (int i = 0; i < count; ++i) {
    PlaneDoublePoint p;
    p.id = "P" + std::to_string(i + 1);
    p.north = 4800000.0 + spread(gen);
    p.east = 1500000.0 + spread(gen);
    Transform(t, p.north, p.east, p.arrivalNorth, p.arrivalEast);
    if (noise > 0) {
      p.arrivalNorth += err(gen);
      p.arrivalEast += err(gen);
    }
    p.flag = 1;
    points.push_back(p);
  }
  return points;
}

}  // namespace prisk::testing
