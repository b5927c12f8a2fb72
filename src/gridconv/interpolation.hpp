#pragma once
// Grid interpolation and the transformation chain between ROMA40, ED50, ETRF89
// and ETRF2000.
//
// Four interpolators read the grids of a GridPortion by bilinear interpolation
// in the cell around the point; TRASFO chains them for every pair of systems.
// Positions are decimal degrees, longitude east of Greenwich (ROMA40 too: the
// callers convert from the Rome meridian first); heights are metres.
// An interpolator that refuses a point returns a GridRefusal and leaves its
// result untouched; TRASFO then stops and the point fails: nothing is carried
// over from a previous point.

#include <vector>

#include "gridconv/grid_portion.hpp"
#include "shell/messages.hpp"

namespace prisk {

enum class GridRefusal {
  None,
  // A corner node number equals 0 (tested in the order NE, SE, SW, NW).
  ZeroNodeNE,
  ZeroNodeSE,
  ZeroNodeSW,
  ZeroNodeNW,
  // A corner of the cell is not a node of the grid (number below 1, above the
  // node count, or the cell runs off a side of the grid), or the point lies a
  // whole step or more south or west of a planimetric grid's corner (closer
  // than that, the first cell is extrapolated).
  OutsideGrid,
  // No grid portion is loaded.
  NoGrid,
};

struct LatLonShift {
  double dLat = 0;  // decimal degrees
  double dLon = 0;  // decimal degrees
};

// ROMA40 position -> correction to add to it. GRI = 1: ROMA40->ED50 grid, any
// other value: ROMA40->ETRF89 grid. Node values (seconds of arc) become
// degrees as SexagesimalToDecimal(v / 10000) before interpolating.
GridRefusal INTER_RO(const GridPortion& grid, double LATI_D, double LONI_D, int GRI,
                     LatLonShift& shift);

// ETRF89 position -> ETRF2000 minus ETRF89, decimal degrees.
GridRefusal INTER_ET(const GridPortion& grid, double LATI_D, double LONI_D, LatLonShift& shift);

// ETRF89 position -> ellipsoidal height ETRF2000 minus ETRF89, metres.
GridRefusal INTER_H_ELL(const GridPortion& grid, double LATI_D, double LONI_D, double& dH);

// ETRF89 position -> geoid undulation N in metres (h = H + N).
GridRefusal InterpolateGeoid(const GridPortion& grid, double lat, double lon, double& N);

// The message boxes of a refusal in keyboard mode: for a zero corner a
// warning "IL PUNTO A N.E. VALE 0 " (S.E., S.O., N.O.; trailing blank kept),
// followed for the geoid by a plain "ERRORE"; for a cell outside the grid the
// "Punto fuori Grigliato" warning of the zone test (kind 1 PUNTO, 2 FOGLIO).
std::vector<Message> RefusalMessages(GridRefusal refusal, bool geoid, int portionKind);

// The "Punto fuori Grigliato" warning for a portion of the given kind.
Message OutOfGridMessage(int portionKind);

struct TrasfoResult {
  double latOut = 0;  // decimal degrees
  double lonOut = 0;  // decimal degrees east of Greenwich
  // Output height in metres. For the pairs whose heights are of one kind
  // (ROMA40 <-> ED50, or one system) the input height is passed through and
  // heightConverted is false.
  double hOut = 0;
  bool heightConverted = false;
  // Which interpolator refused, when TRASFO does not return None.
  bool refusedByGeoid = false;
};

// Carries (LATI_D, LONI_D, ACCAI) from inputSystem to outputSystem
// (ReferenceSystem indexes 0..3). With R = ROMA40->ED50, E = ROMA40->ETRF89,
// T = ETRF89->ETRF2000, dH, N the geoid and Inv(g, P) = P - g(P - g(P)):
//   ROMA40:   P89 = P + E(P);  h89 = z + N(P89)
//   ED50:     P40 = Inv(R, P); P89 = P40 + E(P40); h89 = z + N(P89)
//   ETRF89:   P40 = Inv(E, P); H = z - N(P)
//   ETRF2000: P89 = Inv(T, P); h89 = z - dH(P89); P40 = Inv(E, P89); H = h89 - N(P89)
// then the output: ROMA40 P40; ED50 P40 + R(P40); ETRF89 P89 (h89);
// ETRF2000 P89 + T(P89) (h89 + dH(P89)); ROMA40/ED50 output heights are H.
// The first step runs whole whatever the output, so every grid it reads must
// cover the point. Returns the first refusal met (the result is then unusable).
GridRefusal TRASFO(const GridPortion& grid, int inputSystem, int outputSystem, double LATI_D,
                   double LONI_D, double ACCAI, TrasfoResult& result);

}  // namespace prisk
