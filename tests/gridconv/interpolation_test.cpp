// Interpolation in the fixture grids and the TRASFO chain.
//
// The fixture grids hold functions that are bilinear in the node indices
// (tests/gridconv/data/make_fixture_grids.py), so bilinear interpolation must
// give the closed-form value at any point inside the grids: the expected
// values below come from those formulas, not from a cell lookup.

#include "gridconv/interpolation.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/angles.hpp"

namespace prisk {
namespace {

// Test data directory, fixed at build time through PRISK_TEST_DATA_DIR; every fixture path is
// built from it.
const std::string kData = PRISK_TEST_DATA_DIR;

// Uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's fatal assertions only work in void
// functions. A failed load is recorded and the test goes on with the grid as the loader left it.
GridPortion LoadFixture() {
  RecordingSink sink;
  GridPortion g;
  EXPECT_TRUE(LoadGridPortionFile(kData + "/123456.GK2", g, sink));
  return g;
}

// Fractional node indices of the planimetric grids (corner 44 N, 11 E) and of
// the geoid (corner 44 01' N, 11 01' E).
double U(double lat) { return (lat - 44.0) / kGridStepLat; }
double V(double lon) { return (lon - 11.0) / kGridStepLon; }
// The geoid corner sits one minute (1/60 degree) north-east of the planimetric corner. So a point
// such as 44.005 N is inside the planimetric grids but gives a negative P, south of the geoid
// grid; the refusal tests rely on this.
double P(double lat) { return (lat - (44.0 + 1.0 / 60)) / kGeoidStep; }
double Q(double lon) { return (lon - (11.0 + 1.0 / 60)) / kGeoidStep; }

// Takes seconds through the packed DD.MMSS form: 6 seconds becomes 0.0006, which is 6/3600 ≈
// 0.0016667 degrees. Negative seconds keep their sign.
double Sec(double seconds) { return SexagesimalToDecimal(seconds / 10000); }

struct Pos {
  double lat, lon;
};
Pos Add(Pos a, Pos shift) { return {a.lat + shift.lat, a.lon + shift.lon}; }
Pos Sub(Pos a, Pos shift) { return {a.lat - shift.lat, a.lon - shift.lon}; }

// The fixture's corrections in closed form (degrees, metres).
Pos R(Pos x) {
  // Correction added to a ROMA40 position to reach ED50. At the corner (u = v = 0) it is 6" in
  // latitude and 2.5" in longitude, linear in the node indices.
  const double u = U(x.lat), v = V(x.lon);
  return {Sec(6.0 + 0.1 * u + 0.05 * v), Sec(2.5 + 0.02 * u - 0.04 * v)};
}
// ROMA40 to ETRF89 correction. The u*v term makes it truly bilinear, so the interpolation's cross
// term is exercised, not only its linear part.
Pos E(Pos x) {
  const double u = U(x.lat), v = V(x.lon);
  return {Sec(2.35 + 0.1 * u + 0.02 * v + 0.01 * u * v), Sec(-0.65 - 0.03 * u + 0.05 * v)};
}
Pos T(Pos x) {
  const double u = U(x.lat), v = V(x.lon);
  return {Sec(0.010 + 0.001 * u + 0.002 * v), Sec(0.020 - 0.001 * u + 0.001 * v)};
}
// Height correction in metres, not passed through Sec. It is added going from ETRF89 to ETRF2000
// and subtracted going back.
double DH(Pos x) { return 0.030 + 0.005 * U(x.lat) - 0.002 * V(x.lon); }
// Geoid undulation in metres, in geoid node indices: 45 at the geoid's south-west node.
double N(Pos x) {
  const double p = P(x.lat), q = Q(x.lon);
  return 45.0 + 0.5 * p + 0.25 * q + 0.01 * p * q;
}
// One fixed-point step back through a correction g: P - g(P - g(P)).
template <typename G>
Pos Inv(G g, Pos x) {
  // Mirrors the two evaluations of g done by TRASFO. This is not an exact inverse, so the chain
  // tests must use it rather than solving for x.
  return Sub(x, g(Sub(x, g(x))));
}

// Inverse of U and V: turns fractional node indices into a position, so each case can name a node,
// an edge or a cell interior.
Pos AtGrid(double u, double v) { return {44.0 + u * kGridStepLat, 11.0 + v * kGridStepLon}; }
Pos AtGeoid(double p, double q) { return {44.0 + 1.0 / 60 + p * kGeoidStep, 11.0 + 1.0 / 60 + q * kGeoidStep}; }

TEST(Interpolation, PlanimetricGridsAtNodesEdgesAndInsideCells) {
  const GridPortion g = LoadFixture();
  struct Case {
    const char* name;
    double u, v;
  };
  // Node indices run 0..3 in both directions. The last case lies a small fraction of a cell
  // outside and is still accepted, while the refusal test shows that -1.2 of a step is refused.
  const Case cases[] = {
      {"south-west node", 0, 0},       {"inner node", 1, 2},
      {"inside a cell", 1.3, 2.6},     {"western edge of a cell", 0.5, 1},
      {"southern edge of a cell", 2, 0.25},
      {"eastern edge node", 2, 3},     {"north-east node", 3, 3},
      {"northern edge", 3, 1.75},
      // Just south-west of the corner: the first cell extrapolated.
      {"3 seconds south-west of the corner", -3.0 / 300, -3.0 / 450},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pos x = AtGrid(c.u, c.v);
    LatLonShift ed, e89, et;
    double dh = -1;
    // GRI 1 reads the grid checked against R, GRI 2 the one checked against E.
    ASSERT_EQ(INTER_RO(g, x.lat, x.lon, 1, ed), GridRefusal::None);
    ASSERT_EQ(INTER_RO(g, x.lat, x.lon, 2, e89), GridRefusal::None);
    ASSERT_EQ(INTER_ET(g, x.lat, x.lon, et), GridRefusal::None);
    ASSERT_EQ(INTER_H_ELL(g, x.lat, x.lon, dh), GridRefusal::None);
    // Bilinear interpolation of a bilinear function is exact up to rounding, hence the 1e-13
    // degree tolerance.
    EXPECT_NEAR(ed.dLat, R(x).lat, 1e-13);
    EXPECT_NEAR(ed.dLon, R(x).lon, 1e-13);
    EXPECT_NEAR(e89.dLat, E(x).lat, 1e-13);
    EXPECT_NEAR(e89.dLon, E(x).lon, 1e-13);
    EXPECT_NEAR(et.dLat, T(x).lat, 1e-13);
    EXPECT_NEAR(et.dLon, T(x).lon, 1e-13);
    EXPECT_NEAR(dh, DH(x), 1e-10);
  }
  // Any GRI other than 1 reads the ROMA40->ETRF89 grid.
  LatLonShift other;
  // Only dLat is compared; the point is that GRI 7 reaches the E grid and is not refused.
  const Pos x = AtGrid(1.3, 2.6);
  ASSERT_EQ(INTER_RO(g, x.lat, x.lon, 7, other), GridRefusal::None);
  EXPECT_NEAR(other.dLat, E(x).lat, 1e-13);
}

TEST(Interpolation, GeoidRowsRunFromNorthToSouth) {
  const GridPortion g = LoadFixture();
  struct Case {
    const char* name;
    double p, q, n;  // n: the value by hand
  };
  // Each expected value is N worked by hand. For the cell case (3.25, 4.5): 0.5*3.25 = 1.625,
  // 0.25*4.5 = 1.125 and 0.01*3.25*4.5 = 0.14625. Indices run 0..7 in p and 0..9 in q.
  const Case cases[] = {
      {"south-west node", 0, 0, 45.0},
      {"north-west node", 7, 0, 48.5},
      {"north-east node", 7, 9, 45.0 + 3.5 + 2.25 + 0.63},
      {"south-east node", 0, 9, 47.25},
      {"inside a cell", 3.25, 4.5, 45.0 + 1.625 + 1.125 + 0.14625},
      {"on the northern row", 7, 2.5, 45.0 + 3.5 + 0.625 + 0.175},
      {"western edge of a cell", 1.5, 3, 45.0 + 0.75 + 0.75 + 0.045},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pos x = AtGeoid(c.p, c.q);
    double n = -1;
    ASSERT_EQ(InterpolateGeoid(g, x.lat, x.lon, n), GridRefusal::None);
    EXPECT_NEAR(n, c.n, 1e-8);
  }
}

TEST(Interpolation, CellsOutsideTheGridsAreRefused) {
  const GridPortion g = LoadFixture();
  struct Case {
    const char* name;
    bool geoid;
    Pos x;
    GridRefusal expected;
  };
  // Above the northern row, the last two columns report a zero-node refusal naming the corner
  // instead of OutsideGrid.
  const Case cases[] = {
      {"geoid: above the northern row", true, AtGeoid(7.5, 4.5), GridRefusal::OutsideGrid},
      {"geoid: above, next to last column (NE node 0)", true, AtGeoid(7.5, 8.5), GridRefusal::ZeroNodeNE},
      {"geoid: above, last column (NW node 0)", true, AtGeoid(7.5, 9.5), GridRefusal::ZeroNodeNW},
      {"geoid: below the southern row", true, AtGeoid(-0.5, 4.5), GridRefusal::OutsideGrid},
      {"geoid: west of the grid (would wrap a row)", true, AtGeoid(3.5, -0.5), GridRefusal::OutsideGrid},
      {"geoid: east of the grid (would wrap a row)", true, AtGeoid(3.5, 9.5), GridRefusal::OutsideGrid},
      {"planimetric: north of the grid", false, AtGrid(3.5, 1.5), GridRefusal::OutsideGrid},
      {"planimetric: east of the grid (would wrap a row)", false, AtGrid(1.5, 3.2), GridRefusal::OutsideGrid},
      {"planimetric: a step south of the corner (would mirror)", false, AtGrid(-1.2, 1.5), GridRefusal::OutsideGrid},
      {"planimetric: a step west of the corner (would mirror)", false, AtGrid(1.5, -1.5), GridRefusal::OutsideGrid},
      {"planimetric: not a number", false, {std::nan(""), 11.1}, GridRefusal::OutsideGrid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.geoid) {
      double n = 123;
      EXPECT_EQ(InterpolateGeoid(g, c.x.lat, c.x.lon, n), c.expected);
      // A refused interpolation must leave its output argument as it was.
      EXPECT_EQ(n, 123);  // untouched
    } else {
      LatLonShift s{123, 123};
      double dh = 123;
      // The same s serves both INTER_RO and INTER_ET, so its dLat stays 123 only if neither call
      // writes to it.
      EXPECT_EQ(INTER_RO(g, c.x.lat, c.x.lon, 2, s), c.expected);
      EXPECT_EQ(INTER_ET(g, c.x.lat, c.x.lon, s), c.expected);
      EXPECT_EQ(INTER_H_ELL(g, c.x.lat, c.x.lon, dh), c.expected);
      EXPECT_EQ(s.dLat, 123);
      EXPECT_EQ(dh, 123);
    }
  }
  double n = 0;
  // A default-constructed GridPortion gives NoGrid, distinct from OutsideGrid.
  EXPECT_EQ(InterpolateGeoid(GridPortion{}, 44.1, 11.1, n), GridRefusal::NoGrid);
}

TEST(Interpolation, RefusalMessagesNameTheCorner) {
  // A geoid refusal yields a Warning naming the corner followed by a Plain "ERRORE"; a planimetric
  // one yields only the warning.
  const auto geoid = RefusalMessages(GridRefusal::ZeroNodeNW, true, 1);
  ASSERT_EQ(geoid.size(), 2u);
  EXPECT_EQ(geoid[0].icon, MessageIcon::Warning);
  EXPECT_EQ(geoid[0].lines, std::vector<std::string>{"IL PUNTO A N.O. VALE 0 "});
  EXPECT_EQ(geoid[1].icon, MessageIcon::Plain);
  EXPECT_EQ(geoid[1].lines, std::vector<std::string>{"ERRORE"});
  const auto plan = RefusalMessages(GridRefusal::ZeroNodeSE, false, 1);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].lines, std::vector<std::string>{"IL PUNTO A S.E. VALE 0 "});
  // With the third argument 2, the outside-grid message's last line refers to the sheet.
  const auto outside = RefusalMessages(GridRefusal::OutsideGrid, true, 2);
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_EQ(outside[0].title, "Punto fuori Grigliato");
  EXPECT_EQ(outside[0].lines.back(), "relativo al foglio al 50.000 indicato");
}

// The whole chain for every pair, by the closed-form corrections.
struct Expected {
  // Expected output position (degrees) and height, and whether the height was converted.
  Pos out;
  double h;
  bool heightConverted;
};

// Systems are 0 ROMA40, 1 ED50, 2 ETRF89, 3 ETRF2000. The first switch brings the input to its
// ROMA40 position p40, its ETRF89 position p89, its ETRF89 ellipsoidal height h89 and its geoid
// height H. N is always taken at the ETRF89 position.
Expected Chain(int s, int t, Pos p, double z) {
  Pos p40 = p, p89 = p;
  double h89 = z, H = z;
  switch (s) {
    case 0: p89 = Add(p, E(p)); h89 = z + N(p89); break;
    case 1: p40 = Inv(R, p); p89 = Add(p40, E(p40)); h89 = z + N(p89); break;
    case 2: p40 = Inv(E, p); H = z - N(p); break;
    case 3:
      p89 = Inv(T, p);
      h89 = z - DH(p89);
      p40 = Inv(E, p89);
      H = h89 - N(p89);
      break;
  }
  // ROMA40 and ED50 carry geoid heights, ETRF89 and ETRF2000 ellipsoidal ones.
  const bool geoidIn = s <= 1;
  switch (t) {
    // When s equals t the input position and height come back unchanged and heightConverted is
    // false. Otherwise the flag is set whenever a correction changes the height: for example 3 ->
    // 2 subtracts DH, while 1 -> 0 keeps z.
    case 0: return {s == 0 ? p : p40, geoidIn ? z : H, !geoidIn};
    case 1: return {s == 1 ? p : Add(p40, R(p40)), geoidIn ? z : H, !geoidIn};
    case 2: return {s == 2 ? p : p89, s == 2 ? z : h89, s != 2};
    default: return {s == 3 ? p : Add(p89, T(p89)), s == 3 ? z : h89 + DH(p89), s != 3};
  }
}

TEST(Trasfo, AllSixteenPairsWithHeights) {
  const GridPortion g = LoadFixture();
  // This point lies inside both the planimetric and the geoid boxes, so all 16 pairs convert.
  const Pos p{44.1, 11.1};
  const double z = 100;
  for (int s = 0; s < 4; ++s) {
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(std::to_string(s) + " -> " + std::to_string(t));
      TrasfoResult r;
      ASSERT_EQ(TRASFO(g, s, t, p.lat, p.lon, z, r), GridRefusal::None);
      const Expected e = Chain(s, t, p, z);
      EXPECT_NEAR(r.latOut, e.out.lat, 1e-12);
      EXPECT_NEAR(r.lonOut, e.out.lon, 1e-12);
      EXPECT_NEAR(r.hOut, e.h, 1e-9);
      EXPECT_EQ(r.heightConverted, e.heightConverted);
    }
  }
}

TEST(Trasfo, InverseIsOneFixedPointStep) {
  const GridPortion g = LoadFixture();
  const Pos p{44.1, 11.1};
  TrasfoResult r;
  // ETRF89 to ROMA40 with height 0, so only the position is checked.
  ASSERT_EQ(TRASFO(g, 2, 0, p.lat, p.lon, 0, r), GridRefusal::None);
  const Pos twice = Sub(p, E(Sub(p, E(p))));
  const Pos once = Sub(p, E(p));
  EXPECT_NEAR(r.latOut, twice.lat, 1e-13);
  EXPECT_NEAR(r.lonOut, twice.lon, 1e-13);
  // The second evaluation matters: it moves the result by about 0.0008".
  EXPECT_GT(std::fabs(r.latOut - once.lat), 1e-7);
}

TEST(Trasfo, HeightsBetweenGeoidAndEllipsoid) {
  const GridPortion g = LoadFixture();
  // ROMA40 -> ETRF89: h = H + N at the ETRF89 position.
  const Pos p{44.1, 11.1};
  TrasfoResult r;
  ASSERT_EQ(TRASFO(g, 0, 2, p.lat, p.lon, 100, r), GridRefusal::None);
  EXPECT_NEAR(r.hOut, 100 + N(Add(p, E(p))), 1e-9);
  // N is at least 45 m north-east of the geoid corner, so 100 m of geoid height gives over 145 m.
  EXPECT_GT(r.hOut, 145);
  // ETRF89 -> ETRF2000: z + dH at the input position; and back: z - dH.
  ASSERT_EQ(TRASFO(g, 2, 3, p.lat, p.lon, 100, r), GridRefusal::None);
  EXPECT_NEAR(r.hOut, 100 + DH(p), 1e-12);
  ASSERT_EQ(TRASFO(g, 3, 2, p.lat, p.lon, 100, r), GridRefusal::None);
  // The way back takes DH at the inverted ETRF89 position, not at the input, so it is not an exact
  // mirror of the forward step.
  EXPECT_NEAR(r.hOut, 100 - DH(Inv(T, p)), 1e-12);
  // ROMA40 <-> ED50 keep the geoid height.
  ASSERT_EQ(TRASFO(g, 0, 1, p.lat, p.lon, 100, r), GridRefusal::None);
  // Exact equality: the height passes through without arithmetic.
  EXPECT_EQ(r.hOut, 100);
  EXPECT_FALSE(r.heightConverted);
}

TEST(Trasfo, ARefusedPointFailsWithoutCarryingOverValues) {
  const GridPortion g = LoadFixture();
  TrasfoResult r;
  // A successful call first fills r, so the refused call below must clear the values rather than
  // keep them.
  ASSERT_EQ(TRASFO(g, 2, 0, 44.1, 11.1, 100, r), GridRefusal::None);
  // ROMA40 -> ED50 still reads the geoid: a point inside the ROMA40 grids but
  // south of the geoid grid is refused by the geoid.
  EXPECT_EQ(TRASFO(g, 0, 1, 44.005, 11.1, 100, r), GridRefusal::OutsideGrid);
  EXPECT_TRUE(r.refusedByGeoid);
  EXPECT_EQ(r.latOut, 0);
  EXPECT_EQ(r.hOut, 0);
  EXPECT_EQ(TRASFO(GridPortion{}, 2, 0, 44.1, 11.1, 100, r), GridRefusal::NoGrid);
}

}  // namespace
}  // namespace prisk
