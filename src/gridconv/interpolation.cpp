// Bilinear interpolation in the grids of a grid portion, and TRASFO, the
// chain of grid corrections between ROMA40, ED50, ETRF89 and ETRF2000.
//
// In a cell with corner values a00 (SW), a10 (SE), a01 (NW), a11 (NE) and
// offsets dx, dy (degrees) from its SW node:
//   value = a00 + b dx + c dy + d dx dy,
//   b = (a10 - a00) / dlon, c = (a01 - a00) / dlat, d = (a11 - a10 - a01 + a00) / (dlon dlat).
// The inverse of a grid correction g uses one fixed-point step: the source
// position of a target position P is P - g(P - g(P)).

#include "gridconv/interpolation.hpp"

#include <cmath>


namespace prisk {
namespace {

// The cell around a point: its four corner node numbers (1-based) and the
// offsets of the point from the SW node.
struct Cell {
  int sw = 0, se = 0, nw = 0, ne = 0;
  double dx = 0, dy = 0;  // degrees
};

GridRefusal ZeroCorner(const Cell& c) {
  if (c.ne == 0) return GridRefusal::ZeroNodeNE;
  if (c.se == 0) return GridRefusal::ZeroNodeSE;
  if (c.sw == 0) return GridRefusal::ZeroNodeSW;
  if (c.nw == 0) return GridRefusal::ZeroNodeNW;
  return GridRefusal::None;
}

// A point on the last row or column of nodes belongs to the cell before it
// (its offset is then a whole step), so the edge nodes can be reached without
// a cell beyond the grid. "On" allows for the rounding of the corner and of
// the top row (SexagesimalToDecimal's guard): 1e-9 degrees is 0.1 mm.
constexpr double kOnNode = 1e-9;

// floor(x) as an int for |x| <= 1e6 (checked by the callers): truncation
// corrected below zero, without a call to floor().
int FloorToInt(double x) {
  const int i = static_cast<int>(x);
  return static_cast<double>(i) > x ? i - 1 : i;
}

int StepBackOnEdge(int index, int last, double offset, double step) {
  if (index == last && std::fabs(offset - index * step) <= kOnNode) return index - 1;
  return index;
}

// Planimetric grids, rows stored from the south. The distances from the
// corner are taken as absolute values.
[[gnu::always_inline]] inline GridRefusal PlanimetricCell(const GridPortion& g, double lat, double lon, double lat0, double lon0,
                            Cell& cell) {
  if (!g.loaded()) return GridRefusal::NoGrid;
  if (!std::isfinite(lat) || !std::isfinite(lon)) return GridRefusal::OutsideGrid;
  const double distLat = std::fabs(lat - lat0);
  const double distLon = std::fabs(lon - lon0);
  if (distLat / kGridStepLat > 1e6 || distLon / kGridStepLon > 1e6) return GridRefusal::OutsideGrid;
  int row = FloorToInt(distLat / kGridStepLat);
  int col = FloorToInt(distLon / kGridStepLon);
  row = StepBackOnEdge(row, g.rows() - 1, distLat, kGridStepLat);
  col = StepBackOnEdge(col, g.columns - 1, distLon, kGridStepLon);
  cell.sw = 1 + g.columns * row + col;
  cell.se = cell.sw + 1;
  cell.nw = cell.sw + g.columns;
  cell.ne = cell.nw + 1;
  if (const GridRefusal zero = ZeroCorner(cell); zero != GridRefusal::None) return zero;
  if (row < 0 || col < 0 || row + 1 >= g.rows() || col + 1 >= g.columns) return GridRefusal::OutsideGrid;
  // South or west of the corner the absolute distance mirrors the point into
  // the grid: within the first cell that is a short extrapolation of it, but
  // a whole step away it would read a cell that is not around the point.
  if ((lat < lat0 && row > 0) || (lon < lon0 && col > 0)) return GridRefusal::OutsideGrid;
  cell.dx = lon - (lon0 + col * kGridStepLon);
  cell.dy = lat - (lat0 + row * kGridStepLat);
  return GridRefusal::None;
}

// Geoid grid, rows stored from the north (row 0 at geoidTopLat).
[[gnu::always_inline]] inline GridRefusal GeoidCell(const GridPortion& g, double lat, double lon, Cell& cell) {
  if (!g.loaded()) return GridRefusal::NoGrid;
  if (!std::isfinite(lat) || !std::isfinite(lon)) return GridRefusal::OutsideGrid;
  const double down = (g.geoidTopLat - lat) / kGeoidStep;
  const double east = (lon - g.geoLon0) / kGeoidStep;
  if (std::fabs(down) > 1e6 || std::fabs(east) > 1e6) return GridRefusal::OutsideGrid;
  int row = FloorToInt(down);
  int col = FloorToInt(east);
  // Row `row + 1` is the southern side of the cell: on the southern row of
  // nodes the cell is the one above it.
  if (row + 1 == g.geoidRows() && std::fabs(g.geoidTopLat - lat - row * kGeoidStep) <= kOnNode) {
    --row;
  }
  col = StepBackOnEdge(col, g.geoidColumns - 1, lon - g.geoLon0, kGeoidStep);
  cell.sw = 1 + g.geoidColumns * (row + 1) + col;
  cell.se = cell.sw + 1;
  cell.nw = cell.sw - g.geoidColumns;
  cell.ne = cell.nw + 1;
  if (const GridRefusal zero = ZeroCorner(cell); zero != GridRefusal::None) return zero;
  if (row < 0 || col < 0 || row + 1 >= g.geoidRows() || col + 1 >= g.geoidColumns) {
    return GridRefusal::OutsideGrid;
  }
  cell.dx = lon - (g.geoLon0 + col * kGeoidStep);
  cell.dy = lat - (g.geoidTopLat - (row + 1) * kGeoidStep);
  return GridRefusal::None;
}

// Bilinear interpolation of the corner values SW a00, SE a10, NW a01, NE a11
// at (dx, dy) degrees from the SW node, for steps stepLon x stepLat:
// value = a00 + b dx + c dy + d dx dy with b = (a10 - a00) / stepLon,
// c = (a01 - a00) / stepLat, d = (a11 - a10 - a01 + a00) / (stepLon stepLat).
// The divisions are kept as written so that every value is the one of the
// formula to the last bit.
struct Steps {
  double lon, lat;
};
constexpr Steps kGridSteps{kGridStepLon, kGridStepLat};
constexpr Steps kGeoidSteps{kGeoidStep, kGeoidStep};

[[gnu::always_inline]] inline double Bilinear(double a00, double a10, double a01, double a11, double dx, double dy, const Steps& step) {
  const double b = (a10 - a00) / step.lon;
  const double c = (a01 - a00) / step.lat;
  const double d = (a11 - a10 - a01 + a00) / (step.lon * step.lat);
  return a00 + b * dx + c * dy + d * dx * dy;
}

// Node values already in degrees (the loader converts the seconds of arc).
template <std::size_t N>
[[gnu::always_inline]] inline double InterpolateDegrees(const std::array<double, N>& a, const Cell& c) {
  return Bilinear(a[c.sw], a[c.se], a[c.nw], a[c.ne], c.dx, c.dy, kGridSteps);
}

struct Position {
  double lat = 0, lon = 0;
};

}  // namespace

GridRefusal INTER_RO(const GridPortion& grid, double LATI_D, double LONI_D, int GRI, LatLonShift& shift) {
  Cell c;
  if (const GridRefusal r = PlanimetricCell(grid, LATI_D, LONI_D, grid.roLat0, grid.roLon0, c);
      r != GridRefusal::None) {
    return r;
  }
  const bool ed50 = GRI == 1;
  shift.dLat = InterpolateDegrees(ed50 ? grid.roEdLatDeg : grid.roE89LatDeg, c);
  shift.dLon = InterpolateDegrees(ed50 ? grid.roEdLonDeg : grid.roE89LonDeg, c);
  return GridRefusal::None;
}

GridRefusal INTER_ET(const GridPortion& grid, double LATI_D, double LONI_D, LatLonShift& shift) {
  Cell c;
  if (const GridRefusal r = PlanimetricCell(grid, LATI_D, LONI_D, grid.etLat0, grid.etLon0, c);
      r != GridRefusal::None) {
    return r;
  }
  shift.dLat = InterpolateDegrees(grid.e89E2000LatDeg, c);
  shift.dLon = InterpolateDegrees(grid.e89E2000LonDeg, c);
  return GridRefusal::None;
}

GridRefusal INTER_H_ELL(const GridPortion& grid, double LATI_D, double LONI_D, double& dH) {
  Cell c;
  if (const GridRefusal r = PlanimetricCell(grid, LATI_D, LONI_D, grid.etLat0, grid.etLon0, c);
      r != GridRefusal::None) {
    return r;
  }
  const auto& h = grid.e89E2000H;
  dH = Bilinear(h[c.sw], h[c.se], h[c.nw], h[c.ne], c.dx, c.dy, kGridSteps);
  return GridRefusal::None;
}

GridRefusal InterpolateGeoid(const GridPortion& grid, double lat, double lon, double& N) {
  Cell c;
  if (const GridRefusal r = GeoidCell(grid, lat, lon, c); r != GridRefusal::None) return r;
  const auto& n = grid.geoid;
  N = Bilinear(n[c.sw], n[c.se], n[c.nw], n[c.ne], c.dx, c.dy, kGeoidSteps);
  return GridRefusal::None;
}

Message OutOfGridMessage(int portionKind) {
  return Message{MessageIcon::Warning,
                 "Punto fuori Grigliato",
                 {"Punto non calcolabile perch\xC3\xA8 situato", "fuori della porzione di grigliato",
                  portionKind == 2 ? "relativo al foglio al 50.000 indicato"
                                   : "relativo al vertice TQR95 indicato"}};
}

std::vector<Message> RefusalMessages(GridRefusal refusal, bool geoid, int portionKind) {
  const char* corner = nullptr;
  switch (refusal) {
    case GridRefusal::None: return {};
    case GridRefusal::ZeroNodeNE: corner = "IL PUNTO A N.E. VALE 0 "; break;
    case GridRefusal::ZeroNodeSE: corner = "IL PUNTO A S.E. VALE 0 "; break;
    case GridRefusal::ZeroNodeSW: corner = "IL PUNTO A S.O. VALE 0 "; break;
    case GridRefusal::ZeroNodeNW: corner = "IL PUNTO A N.O. VALE 0 "; break;
    case GridRefusal::OutsideGrid: return {OutOfGridMessage(portionKind)};
    case GridRefusal::NoGrid:
      return {Message{MessageIcon::Warning,
                      {},
                      {"NON E' STATO SELEZIONATO  ", "NESSUN FILE CONTENENTE PORZIONI DI GRIGLIA"}}};
  }
  std::vector<Message> messages{Message{MessageIcon::Warning, {}, {corner}}};
  if (geoid) messages.push_back(Message{MessageIcon::Plain, {}, {"ERRORE"}});
  return messages;
}

GridRefusal TRASFO(const GridPortion& grid, int inputSystem, int outputSystem, double LATI_D,
                   double LONI_D, double ACCAI, TrasfoResult& result) {
  GridRefusal refusal = GridRefusal::None;
  bool geoidRefused = false;

  // Each correction adds its shift to a position; a refusal stops the chain.
  auto shifted = [&](const Position& p, int which, Position& out) {
    LatLonShift s;
    refusal = which == 3 ? INTER_ET(grid, p.lat, p.lon, s) : INTER_RO(grid, p.lat, p.lon, which, s);
    out = Position{p.lat + s.dLat, p.lon + s.dLon};
    return refusal == GridRefusal::None;
  };
  // Inv(g, P) = P - g(P - g(P)).
  auto inverse = [&](const Position& p, int which, Position& out) {
    Position once;
    if (!shifted(p, which, once)) return false;
    const Position p1{p.lat - (once.lat - p.lat), p.lon - (once.lon - p.lon)};
    Position twice;
    if (!shifted(p1, which, twice)) return false;
    out = Position{p.lat - (twice.lat - p1.lat), p.lon - (twice.lon - p1.lon)};
    return true;
  };
  auto undulation = [&](const Position& p, double& n) {
    refusal = InterpolateGeoid(grid, p.lat, p.lon, n);
    geoidRefused = refusal != GridRefusal::None;
    return !geoidRefused;
  };
  auto heightShift = [&](const Position& p, double& dh) {
    refusal = INTER_H_ELL(grid, p.lat, p.lon, dh);
    return refusal == GridRefusal::None;
  };
  constexpr int R = 1, E = 2, T = 3;  // ROMA40->ED50, ROMA40->ETRF89, ETRF89->ETRF2000

  const Position p{LATI_D, LONI_D};
  const double z = ACCAI;
  Position p40 = p, p89 = p;
  double h89 = z, H = z, n = 0;
  bool ok = true;

  // Step 1: the intermediate ROMA40 and ETRF89 positions and heights.
  switch (inputSystem) {
    case 0:
      ok = shifted(p, E, p89) && undulation(p89, n);
      h89 = z + n;
      break;
    case 1:
      ok = inverse(p, R, p40) && shifted(p40, E, p89) && undulation(p89, n);
      h89 = z + n;
      break;
    case 2:
      ok = inverse(p, E, p40) && undulation(p, n);
      H = z - n;
      break;
    case 3: {
      double dh = 0;
      ok = inverse(p, T, p89) && heightShift(p89, dh) && inverse(p89, E, p40) && undulation(p89, n);
      h89 = z - dh;
      H = h89 - n;
      break;
    }
    default: ok = false; refusal = GridRefusal::NoGrid;
  }

  // Step 2: the output system.
  TrasfoResult out;
  out.hOut = z;
  if (ok) {
    const bool geoidHeightsIn = inputSystem == 0 || inputSystem == 1;
    switch (outputSystem) {
      case 0:
      case 1: {
        Position q = inputSystem == outputSystem ? p : p40;
        if (outputSystem == 1 && inputSystem != 1) ok = shifted(p40, R, q);
        out.latOut = q.lat;
        out.lonOut = q.lon;
        if (!geoidHeightsIn) {
          out.hOut = H;
          out.heightConverted = true;
        }
        break;
      }
      case 2: {
        const Position q = inputSystem == 2 ? p : p89;
        out.latOut = q.lat;
        out.lonOut = q.lon;
        if (inputSystem != 2) {
          out.hOut = h89;
          out.heightConverted = true;
        }
        break;
      }
      case 3: {
        if (inputSystem == 3) {
          out.latOut = p.lat;
          out.lonOut = p.lon;
          break;
        }
        Position q;
        double dh = 0;
        ok = shifted(p89, T, q) && heightShift(p89, dh);
        out.latOut = q.lat;
        out.lonOut = q.lon;
        out.hOut = h89 + dh;
        out.heightConverted = true;
        break;
      }
      default: ok = false; refusal = GridRefusal::NoGrid;
    }
  }
  if (!ok) {
    result = TrasfoResult{};
    result.refusedByGeoid = geoidRefused;
    return refusal == GridRefusal::None ? GridRefusal::OutsideGrid : refusal;
  }
  result = out;
  return GridRefusal::None;
}

}  // namespace prisk
