#!/usr/bin/env python3
"""Makes the sample grid portion files shipped in data/grids.

The grids are SYNTHETIC: smooth functions of latitude and longitude with the
size of the real corrections around Rome, so that a newcomer can convert the
sample points at once. They are not for real work, and their edition labels
say so.

  900001.GK1  kind PUNTO  (4 x 4 planimetric nodes, 8 x 10 geoid nodes)
  F900.GK1    kind FOGLIO (6 x 6 planimetric nodes, 10 x 14 geoid nodes)

Both cover the points of data/examples/esempio_conversione.txt and of the
sample data files in this folder (about 41 deg 50' N, 12 deg 30' E).

The folder mosaico/ holds a mosaic: four portions side by side and
overlapping, made from the same fields on one lattice of nodes (planimetric
nodes every 5' x 7.5' from 41 45' N 12 15' E, geoid nodes every 2' from the
same corner), so that portions that overlap hold the same values at the
nodes they share:

  mosaico/910001.GK1  PUNTO   working zone about 41 47'-42 00' N, 12 17'-12 35' E
  mosaico/910002.GK1  PUNTO   east of 910001 (12 33'-12 51' E), sharing its
                              two eastern columns of planimetric nodes
  mosaico/910003.gk1  PUNTO   north of 910001 (41 57'-42 10' N), overlapping
                              it; lower-case extension: any letter case is a
                              grid file
  mosaico/F910.GK1    FOGLIO  south of both (41 35'-41 50' N, 12 17'-12 43' E),
                              overlapping their southern part

Corrections (seconds of arc unless stated):
  ROMA40 -> ED50      lat about +4.9, lon about +2.5
  ROMA40 -> ETRF89    lat about +2.35, lon about -0.65, varying by tenths
  ETRF89 -> ETRF2000  thousandths of a second; height a few centimetres
  geoid N             about 46-52 m, rising to the north-east

Usage: python3 data/grids/make_sample_grids.py   (rewrites every file)
"""

import math
import os

STEP_LAT = 5.0 / 60   # planimetric grids: 5' of latitude
STEP_LON = 7.5 / 60   # and 7.5' of longitude
STEP_GEOID = 2.0 / 60  # geoid: 2' both ways

LAT_C, LON_C = 41.9, 12.45  # centre of the synthetic fields


def ro_ed(lat, lon):
    x, y = lat - LAT_C, lon - LON_C
    return 4.90 + 0.8 * x - 0.5 * y + 0.3 * x * y, 2.50 - 0.6 * x + 0.7 * y


def ro_e89(lat, lon):
    x, y = lat - LAT_C, lon - LON_C
    return (2.35 + 0.9 * x + 0.4 * y + 0.2 * math.sin(3 * x + 2 * y),
            -0.65 + 0.5 * x - 0.8 * y + 0.1 * math.cos(4 * x - y))


def e89_e2000(lat, lon):
    x, y = lat - LAT_C, lon - LON_C
    return (0.0040 + 0.004 * x - 0.002 * y,
            0.0060 - 0.003 * x + 0.005 * y,
            0.045 + 0.02 * x + 0.01 * y)  # metres


def geoid(lat, lon):
    x, y = lat - LAT_C, lon - LON_C
    return 48.9 + 9.0 * x + 6.0 * y + 0.4 * math.sin(9 * x) * math.cos(7 * y)


def numbers(values, fmt, per_line):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append(" ".join(fmt % v for v in values[i:i + per_line]))
    return lines


def planimetric(lat0, lon0, columns, fn):
    """Node values k = 1 + columns * row + column, row 0 the southernmost."""
    out = [[] for _ in range(3)]
    for row in range(columns):
        for col in range(columns):
            vals = fn(lat0 + row * STEP_LAT, lon0 + col * STEP_LON)
            for i, v in enumerate(vals):
                out[i].append(v)
    return out


def portion(kind, ro_corner, geo_corner):
    columns, geo_rows, geo_cols = (4, 8, 10) if kind == "PUNTO" else (6, 10, 14)
    ro_lat0, ro_lon0 = ro_corner
    geo_lat0, geo_lon0 = geo_corner
    label = "CAMPIONE SINTETICO 2026"
    lines = [kind, "K"]

    lines += ["ROMA40-ED50 griglia di prova", label]
    lat, lon = planimetric(ro_lat0, ro_lon0, columns, ro_ed)[:2]
    lines += numbers(lat, "%.4f", columns) + numbers(lon, "%.4f", columns)

    lines += ["ROMA40-ETRF89 griglia di prova", label]
    lat, lon = planimetric(ro_lat0, ro_lon0, columns, ro_e89)[:2]
    lines += numbers(lat, "%.4f", columns) + numbers(lon, "%.4f", columns)
    lines.append("%.10f %.10f" % (ro_lat0, ro_lon0))

    lines += ["ETRF89-ETRF2000 griglia di prova", label]
    lat, lon, h = planimetric(ro_lat0, ro_lon0, columns, e89_e2000)
    lines += numbers(lat, "%.5f", columns) + numbers(lon, "%.5f", columns) + numbers(h, "%.4f", columns)
    lines.append("%.10f %.10f" % (ro_lat0, ro_lon0))

    lines += ["GEOIDE griglia di prova", "GEOIDE CAMPIONE SINTETICO 2026"]
    values = []
    for row in range(geo_rows):  # stored from the northern row down
        lat = geo_lat0 + (geo_rows - 1 - row) * STEP_GEOID
        for col in range(geo_cols):
            values.append(geoid(lat, geo_lon0 + col * STEP_GEOID))
    lines += numbers(values, "%.3f", geo_cols)
    lines.append("%.10f %.10f" % (geo_lat0, geo_lon0))
    lines += ["0", "-11.99"]
    return "\r\n".join(lines) + "\r\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    files = {
        "900001.GK1": portion("PUNTO", (41.75, 12.25), (41.0 + 46.0 / 60, 12.3)),
        "F900.GK1": portion("FOGLIO", (41.7, 12.2), (41.75, 12.3)),
    }
    # The mosaic: corners on the lattice of LAT0, LON0 (planimetric steps)
    # and of the same corner in geoid steps.
    lat0, lon0 = 41.75, 12.25

    def plan_corner(rows, cols):
        return (lat0 + rows * STEP_LAT, lon0 + cols * STEP_LON)

    def geo_corner(rows, cols):
        return (lat0 + rows * STEP_GEOID, lon0 + cols * STEP_GEOID)

    files.update({
        "mosaico/910001.GK1": portion("PUNTO", plan_corner(0, 0), geo_corner(1, 1)),
        "mosaico/910002.GK1": portion("PUNTO", plan_corner(0, 2), geo_corner(1, 9)),
        "mosaico/910003.gk1": portion("PUNTO", plan_corner(2, 0), geo_corner(6, 1)),
        "mosaico/F910.GK1": portion("FOGLIO", plan_corner(-4, 0), geo_corner(-5, 1)),
    })
    os.makedirs(os.path.join(here, "mosaico"), exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(here, name), "w", newline="", encoding="ascii") as f:
            f.write(text)


if __name__ == "__main__":
    main()
