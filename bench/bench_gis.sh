#!/usr/bin/env bash
# Whole-process benchmark of prisk3k-cli convert over GeoPackages, side by
# side with GDAL's ogr2ogr doing the same conversion with PROJ and the grids
# that prisk3k-cli grid-export writes.
#
# In a temporary folder it makes two GeoPackages of ROMA40 Gauss-Boaga Est
# coordinates with geoid heights (EPSG:3004, 3D), every vertex inside the
# working zone of the sample grid data/grids/F900.GK1:
#   points.gpkg  BENCH_POINTS points (default 1 000 000), two fields each
#   lines.gpkg   BENCH_LINES polylines (default 20 000) of 50 vertices
# and converts each to ETRF2000 UTM 33 with ellipsoidal heights (EPSG:6708):
#   ours     prisk3k-cli convert --grid F900.GK1 --from ROMA40 --from-coords plane
#            --from-zone 2 --to ETRF2000 --to-coords plane --to-zone 2 --heights
#   ogr2ogr  ogr2ogr -s_srs EPSG:3004 -t_srs EPSG:6708 -ct PIPELINE, where
#            PIPELINE is Gauss-Boaga Est inverse, the ROMA40 -> ETRF2000 steps
#            of the export's pipelines.txt (grid shifts of the same portion,
#            geoid and height shift) and UTM 33, with PROJ_DATA on the export;
#            the axes swapped at the end, as EPSG:6708 is North, East.
# Both write a GeoPackage of the same features with a spatial index. A few
# features of each pair of outputs are compared: the coordinates agree within
# a millimetre (PROJ's transverse Mercator and the program's series differ by
# 0.3 mm at most).
# Each command runs BENCH_RUNS times (default 3) straight from this shell:
# ours and ogr2ogr alternately, so that both meet the same load; the best
# wall time of each is kept with its CPU time (user + system); one more run
# under GNU time gives the peak memory. Runs of ours over a tenth of the
# points (and, with BENCH_DOUBLE=1, twice them) show how memory goes with
# the number of features.
#
# Usage: bench/bench_gis.sh [path/to/prisk3k-cli]
#   (default build/src/app/prisk3k-cli; BENCH_DIR=folder keeps the files;
#    BENCH_POINTS, BENCH_LINES, BENCH_RUNS, BENCH_DOUBLE=1 as above)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/src/app/prisk3k-cli}
[ -x "$cli" ] || { echo "prisk3k-cli not found at $cli (build it first)" >&2; exit 1; }
command -v ogr2ogr > /dev/null || { echo "ogr2ogr is needed (apt-get install gdal-bin)" >&2; exit 1; }
command -v cs2cs > /dev/null || { echo "cs2cs is needed (apt-get install proj-bin)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is needed (apt-get install time)" >&2; exit 1; }
points=${BENCH_POINTS:-1000000}
lines=${BENCH_LINES:-20000}
grid=$root/data/grids/F900.GK1

work=${BENCH_DIR:-$(mktemp -d)}
. "$root/bench/timing.sh"
mkdir -p "$work"
[ -n "${BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
export LC_ALL=C
gb_est="+proj=tmerc +lat_0=0 +lon_0=15 +k=0.9996 +x_0=2520000 +y_0=0 +ellps=intl +units=m +no_defs"

# The data: random positions in the working zone (about 41 46'-42 02' N,
# 12 19'-12 43' E), projected to Gauss-Boaga Est by PROJ, as CSV files that
# ogr2ogr turns into the GeoPackages.
if [ ! -f "$work/points.gpkg" ] || [ ! -f "$work/lines.gpkg" ]; then
  awk -v n="$points" -v m="$lines" 'BEGIN {
    srand(42)
    for (i = 1; i <= n; i++) printf "%.9f %.9f %.3f P%d\n", 12.32 + 0.39 * rand(), 41.77 + 0.26 * rand(), 20 + 300 * rand(), i
    # Polylines: a random walk of 50 vertices about 20 m apart.
    for (j = 1; j <= m; j++) {
      lon = 12.33 + 0.36 * rand(); lat = 41.78 + 0.23 * rand(); h = 20 + 300 * rand()
      for (k = 1; k <= 50; k++) {
        printf "%.9f %.9f %.3f L%d\n", lon, lat, h, j
        lon += 0.0002 * (rand() - 0.5); lat += 0.0002 * (rand() - 0.5); h += rand() - 0.5
      }
    }
  }' > "$work/geo.txt"
  cs2cs -f %.4f +proj=longlat +ellps=intl +to $gb_est < "$work/geo.txt" > "$work/gb.txt"
  awk -v n="$points" 'BEGIN { print "id,codice,x,y,z" } NR <= n { printf "%d,%s,%s,%s,%s\n", NR, $4, $1, $2, $3 }' \
    "$work/gb.txt" > "$work/points.csv"
  awk -v n="$points" 'BEGIN { print "id,nome,WKT" }
    NR > n {
      if ($4 != name) {
        if (name != "") printf ")\"\n"
        name = $4; printf "%d,%s,\"LINESTRING Z (%s %s %s", ++id, name, $1, $2, $3
      } else printf ",%s %s %s", $1, $2, $3
    }
    END { if (name != "") printf ")\"\n" }' "$work/gb.txt" > "$work/lines.csv"
  ogr2ogr -f GPKG -a_srs EPSG:3004 -nln punti -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y -oo Z_POSSIBLE_NAMES=z \
    -oo KEEP_GEOM_COLUMNS=NO "$work/points.gpkg" "$work/points.csv"
  ogr2ogr -f GPKG -a_srs EPSG:3004 -nln strade -nlt LINESTRINGZ -oo GEOM_POSSIBLE_NAMES=WKT \
    -oo KEEP_GEOM_COLUMNS=NO "$work/lines.gpkg" "$work/lines.csv"
  rm -f "$work/geo.txt" "$work/gb.txt" "$work/points.csv" "$work/lines.csv"
fi
if [ "$points" -ge 10 ] && [ ! -f "$work/tenth.gpkg" ]; then
  ogr2ogr -f GPKG -limit $((points / 10)) "$work/tenth.gpkg" "$work/points.gpkg"
fi
if [ -n "${BENCH_DOUBLE:-}" ] && [ ! -f "$work/double.gpkg" ]; then
  ogr2ogr -f GPKG "$work/double.gpkg" "$work/points.gpkg"
  ogr2ogr -append "$work/double.gpkg" "$work/points.gpkg"
fi

# The pipeline of ogr2ogr: the grids of the same portion, exported.
rm -rf "$work/proj"
"$cli" grid-export --grid "$grid" "$work/proj" > /dev/null 2>&1
steps=$(awk -F'\t' '$1 == "ROMA40" && $2 == "ETRF2000" { print $3 }' "$work/proj/pipelines.txt" | tr -d '\r')
steps=${steps#+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad }
steps=${steps% +step +proj=unitconvert +xy_in=rad +xy_out=deg}
pipeline="+proj=pipeline +step +inv $gb_est $steps +step +proj=utm +zone=33 +ellps=GRS80 +step +proj=axisswap +order=2,1"
export PROJ_DATA="$work/proj:/usr/share/proj" PROJ_LIB="$work/proj:/usr/share/proj"
sync

# pair OUT1 OUT2 -- COMMAND1... -- COMMAND2...: both commands BENCH_RUNS
# times, one after the other (so that both see the same load), the best
# wall time of each with its CPU time; then one more run of each under GNU
# time for the peak memory: "wall1 cpu1 rss1 wall2 cpu2 rss2". The outputs
# are removed before each run (ogr2ogr refuses to overwrite a GeoPackage).
run_one() {  # OUT COMMAND...: "wall cpu"
  local out=$1; shift
  rm -f "$out"
  timed_run /dev/null /dev/null "$work/err.txt" "$@"
  [ -s "$out" ] || { echo "no $out from $1:" >&2; cat "$work/err.txt" >&2; }
}
peak() {  # OUT COMMAND...: peak memory, kB
  local out=$1; shift
  rm -f "$out"
  peak_memory /dev/null /dev/null "$@"
}
pair() {
  local out1=$1 out2=$2; shift 2
  shift  # --
  local first=() second=()
  while [ "$1" != "--" ]; do first+=("$1"); shift; done
  shift
  second=("$@")
  local b1="" c1="" b2="" c2="" w c
  for _ in $(seq "${BENCH_RUNS:-3}"); do
    read -r w c < <(run_one "$out1" "${first[@]}")
    if is_faster "$w" "$b1"; then b1=$w; c1=$c; fi
    read -r w c < <(run_one "$out2" "${second[@]}")
    if is_faster "$w" "$b2"; then b2=$w; c2=$c; fi
  done
  echo "$b1 $c1 $(peak "$out1" "${first[@]}") $b2 $c2 $(peak "$out2" "${second[@]}")"
}

ours=(convert --grid "$grid" --from ROMA40 --from-coords plane --from-zone 2 --to ETRF2000 --to-coords plane
      --to-zone 2 --heights)
theirs=(-f GPKG -s_srs EPSG:3004 -t_srs EPSG:6708 -ct "$pipeline")

# The first feature of both outputs agree within a millimetre.
numbers() {
  ogrinfo -q -al -fid 1 "$1" | grep -E '^ *(POINT|LINESTRING)' | tr -c '0-9.\n-' ' ' | tr -s ' ' '\n' | sed '/^$/d'
}
compare() {
  paste <(numbers "$1") <(numbers "$2") | awk '
    { d = $1 - $2; if (d < 0) d = -d; if (d > m) m = d; n++ }
    END { if (n == 0 || m > 0.001) { print "outputs differ: " n " numbers, " m " m" > "/dev/stderr"; exit 1 } }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$(gdalinfo --version); PROJ $(projinfo 2>&1 | head -n 1 | sed 's/Rel\. \([0-9.]*\).*/\1/')"
printf '| Data | ours wall (cpu) | ogr2ogr wall (cpu) | ogr2ogr / ours wall | max RSS ours / ogr2ogr |\n'
printf '|---|---|---|---|---|\n'
for data in points lines; do
  read -r o o_cpu o_rss g g_cpu g_rss < <(pair "$work/ours_$data.gpkg" "$work/ogr_$data.gpkg" \
    -- "$cli" "${ours[@]}" "$work/$data.gpkg" "$work/ours_$data.gpkg" \
    -- ogr2ogr "${theirs[@]}" "$work/ogr_$data.gpkg" "$work/$data.gpkg")
  "$cli" "${ours[@]}" "$work/$data.gpkg" "$work/ours_$data.gpkg" > /dev/null 2> "$work/summary.txt"
  grep -q "NON CALCOLABILI:  0$" "$work/summary.txt" || { echo "$data: features left out:" >&2; cat "$work/summary.txt" >&2; exit 1; }
  ogr2ogr "${theirs[@]}" "$work/ogr_$data.gpkg" "$work/$data.gpkg"
  compare "$work/ours_$data.gpkg" "$work/ogr_$data.gpkg"
  label=$([ "$data" = points ] && echo "$points points" || echo "$lines polylines x 50 vertices")
  awk -v d="$label" -v o="$o" -v oc="$o_cpu" -v g="$g" -v gc="$g_cpu" -v or="$o_rss" -v gr="$g_rss" \
    'BEGIN { printf "| %s | %.2f s (%.2f s) | %.2f s (%.2f s) | %.2fx | %d / %d kB |\n", d, o, oc, g, gc, g / o, or, gr }'
done
# Memory against the number of features: a tenth of the points, and twice them.
for data in tenth double; do
  [ -f "$work/$data.gpkg" ] || continue
  read -r w c < <(run_one "$work/ours_$data.gpkg" "$cli" "${ours[@]}" "$work/$data.gpkg" "$work/ours_$data.gpkg")
  r=$(peak "$work/ours_$data.gpkg" "$cli" "${ours[@]}" "$work/$data.gpkg" "$work/ours_$data.gpkg")
  n=$([ "$data" = tenth ] && echo $((points / 10)) || echo $((points * 2)))
  awk -v n="$n" -v w="$w" -v c="$c" -v r="$r" \
    'BEGIN { printf "| %d points (memory check, one run) | %.2f s (%.2f s) | | | %d kB |\n", n, w, c, r }'
done
