#!/usr/bin/env python3
"""Makes the grid portion fixtures of the gridconv tests.

Every grid holds a function that is bilinear in the node indices, so the
interpolation of any point inside the grid can be worked out by hand (the
tests hold the same formulas):

  planimetric grids, u = (lat - lat0) / 5', v = (lon - lon0) / 7.5':
    roEdLat   = 6.0  + 0.1 u  + 0.05 v              (seconds)
    roEdLon   = 2.5  + 0.02 u - 0.04 v
    roE89Lat  = 2.35 + 0.1 u  + 0.02 v + 0.01 u v
    roE89Lon  = -0.65 - 0.03 u + 0.05 v
    e89Lat    = 0.010 + 0.001 u + 0.002 v
    e89Lon    = 0.020 - 0.001 u + 0.001 v
    e89H      = 0.030 + 0.005 u - 0.002 v           (metres)
  geoid, p = (lat - geoLat0) / 2', q = (lon - geoLon0) / 2':
    N         = 45.0 + 0.5 p + 0.25 q + 0.01 p q    (metres)

The ROMA40->ED50 shift of 6" in latitude is larger than the 5" that the zone
test assumes, on purpose: an ED50 point just inside the south side then passes
the zone test while its ETRF89 position lies south of the geoid grid.

  123456.GK2   PUNTO,  ROMA40 corner 44 N 11 E, geoid corner 44 01' N 11 01' E,
               CR LF line ends, fields separated by blanks and commas
  F0042.A.GK3  FOGLIO, ROMA40 corner 45 N 9 E, geoid corner 45 N 9 E, LF line ends

Usage: python3 tests/gridconv/data/make_fixture_grids.py
"""

import os

SIZES = {"PUNTO": (4, 8, 10), "FOGLIO": (6, 10, 14)}


def plan(kind, fn):
    columns = SIZES[kind][0]
    return [fn(row, col) for row in range(columns) for col in range(columns)]


def geoid(kind):
    _, rows, cols = SIZES[kind]
    # Stored from the northern row down: row 0 of the file is p = rows - 1.
    return [45.0 + 0.5 * p + 0.25 * q + 0.01 * p * q
            for p in reversed(range(rows)) for q in range(cols)]


def fmt(values, per_line, sep):
    return [sep.join(repr(round(v, 10)) for v in values[i:i + per_line])
            for i in range(0, len(values), per_line)]


def portion(kind, ro_corner, geo_corner, sep):
    columns, _, geo_cols = SIZES[kind]
    lines = [kind, "K", "RO-ED test", "EPOCA RO-ED TEST"]
    lines += fmt(plan(kind, lambda u, v: 6.0 + 0.1 * u + 0.05 * v), columns, sep)
    lines += fmt(plan(kind, lambda u, v: 2.5 + 0.02 * u - 0.04 * v), columns, sep)
    lines += ["RO-E89 test", "EPOCA RO-E89 TEST"]
    lines += fmt(plan(kind, lambda u, v: 2.35 + 0.1 * u + 0.02 * v + 0.01 * u * v), columns, sep)
    lines += fmt(plan(kind, lambda u, v: -0.65 - 0.03 * u + 0.05 * v), columns, sep)
    lines.append("%r%s%r" % (ro_corner[0], sep, ro_corner[1]))
    lines += ["E89-E2000 test", "EPOCA E89-E2000 TEST"]
    lines += fmt(plan(kind, lambda u, v: 0.010 + 0.001 * u + 0.002 * v), columns, sep)
    lines += fmt(plan(kind, lambda u, v: 0.020 - 0.001 * u + 0.001 * v), columns, sep)
    lines += fmt(plan(kind, lambda u, v: 0.030 + 0.005 * u - 0.002 * v), columns, sep)
    lines.append("%r%s%r" % (ro_corner[0], sep, ro_corner[1]))
    lines += ["GEOIDE test", "GEOIDE TEST 1"]
    lines += fmt(geoid(kind), geo_cols, sep)
    lines.append("%r%s%r" % (geo_corner[0], sep, geo_corner[1]))
    lines += ["1", "-11.99"]
    return lines


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    punto = portion("PUNTO", (44.0, 11.0), (44.0 + 1 / 60, 11.0 + 1 / 60), ", ")
    foglio = portion("FOGLIO", (45.0, 9.0), (45.0, 9.0), " ")
    foglio[-2] = "0"  # regional geoid
    with open(os.path.join(here, "123456.GK2"), "w", newline="") as f:
        f.write("\r\n".join(punto) + "\r\n")
    with open(os.path.join(here, "F0042.A.GK3"), "w", newline="") as f:
        f.write("\n".join(foglio) + "\n")


if __name__ == "__main__":
    main()
