#!/usr/bin/env bash
# Whole-process benchmark of prisk3k-cli convert through a mosaic of grid
# portions against the same work through one portion.
#
# In a temporary folder it makes, with data/grids/make_sample_grids.py's
# portion() (its one synthetic field), 500 PUNTO portions on a 25 x 20 grid
# whose neighbours overlap (every 10' of latitude and 15' of longitude, about
# 40 N - 44 15' N, 10 E - 15 E), and 1 000 000 ETRF89 geographic points with
# heights, each inside the working zone of a portion picked at random.
# The same points moved into the first portion (each by the offset of its
# own portion's corner from the first one's) give a file of the same work
# through one portion. Both files are converted to ROMA40 geographic with
# geoid heights:
#   mosaic  --grid FOLDER          (the 500 files loaded, every point found
#                                   through the bin index)
#   single  --grid FOLDER/first    (one portion)
# Each command runs BENCH_RUNS times (default 5) straight from this shell: the
# best wall time (to the microsecond) is kept with its CPU time (user +
# system); one more run under GNU time gives the peak memory. The target:
# mosaic within 1.5 x the single portion's wall time.
#
# Usage: bench/bench_mosaic.sh [path/to/prisk3k-cli]
#   (default build/src/app/prisk3k-cli; BENCH_DIR=folder keeps the files;
#    BENCH_POINTS=n for another number of points)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/src/app/prisk3k-cli}
[ -x "$cli" ] || { echo "prisk3k-cli not found at $cli (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is needed (apt-get install time)" >&2; exit 1; }
points=${BENCH_POINTS:-1000000}

work=${BENCH_DIR:-$(mktemp -d)}
. "$root/bench/timing.sh"
mkdir -p "$work"
[ -n "${BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# The portions and both point files.
python3 - "$root/data/grids" "$work" "$points" <<'EOF'
import os, random, sys
sys.path.insert(0, sys.argv[1])
import make_sample_grids as g

work, n = sys.argv[2], int(sys.argv[3])
grids = os.path.join(work, "grids")
os.makedirs(grids, exist_ok=True)
LAT0, LON0, ROWS, COLS = 40.0, 10.0, 25, 20
corners = []
for i in range(ROWS):
    for j in range(COLS):
        lat, lon = LAT0 + 2 * i * g.STEP_LAT, LON0 + 2 * j * g.STEP_LON
        geo = (lat + g.STEP_GEOID, lon + g.STEP_GEOID)
        # Names in an order unlike the places: 7919 is prime to 500.
        name = "%06d.GK1" % (100000 + (i * COLS + j) * 7919 % 500)
        with open(os.path.join(grids, name), "w", newline="", encoding="ascii") as f:
            f.write(g.portion("PUNTO", (lat, lon), geo))
        corners.append(geo)

def packed(x):
    d = int(x); m = int((x - d) * 60); s = ((x - d) * 60 - m) * 60
    return "%.9f" % (d + m / 100 + s / 10000)

# Inside the working zone of a PUNTO: from the geoid corner (2' north and
# east of the planimetric one) 1'-12' north (the planimetric nodes end 13'
# north of it) and 1'-17' east (the geoid nodes end 18' east of it).
random.seed(42)
first = corners[0]
with open(os.path.join(work, "mosaic.txt"), "w", newline="") as mosaic, \
     open(os.path.join(work, "single.txt"), "w", newline="") as single:
    for k in range(1, n + 1):
        c = corners[random.randrange(len(corners))]
        dlat = (1 + 11 * random.random()) / 60
        dlon = (1 + 16 * random.random()) / 60
        h = "%.3f" % (k * 37 % 1000 + 0.125)
        mosaic.write("P%d %s %s %s\r\n" % (k, packed(c[0] + dlat), packed(c[1] + dlon), h))
        single.write("P%d %s %s %s\r\n" % (k, packed(first[0] + dlat), packed(first[1] + dlon), h))
EOF
# The portion the single file's points were moved into: the south-west one,
# (0, 0), named 100000.GK1.
first=100000.GK1
sync

# measure OUT command...: best wall time of BENCH_RUNS runs with its CPU time,
# and the peak memory of one more run: "wall_s cpu_s maxrss_kB"; the
# messages of the runs in OUT.err.
measure() {
  local out=$1; shift
  best_of /dev/null /dev/null "$out.err" "$@"
}

options=(--kind ascii --decimal-separator . --from ETRF89 --from-coords geo --to ROMA40 --to-coords geo --heights)

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "portions: $(ls "$work/grids" | wc -l), first $first; points: $points"
read -r m m_cpu m_rss < <(measure "$work/out_mosaic" "$cli" convert "${options[@]}" --grid "$work/grids" \
  "$work/mosaic.txt" "$work/out_mosaic.txt")
read -r s s_cpu s_rss < <(measure "$work/out_single" "$cli" convert "${options[@]}" --grid "$work/grids/$first" \
  "$work/single.txt" "$work/out_single.txt")
# Load alone: the 500 files and no point (one point outside every portion).
printf 'X 30 5 0\r\n' > "$work/none.txt"
read -r l l_cpu _ < <(measure "$work/out_none" "$cli" convert "${options[@]}" --grid "$work/grids" \
  "$work/none.txt" "$work/out_none.txt")
for f in out_mosaic out_single; do
  grep -q "FUORI DALLA GRIGLIA:  0$" "$work/$f.err" || { echo "$f: points out of grid:" >&2; cat "$work/$f.err" >&2; exit 1; }
done
printf '| Points | mosaic of 500 wall (cpu) | one portion wall (cpu) | mosaic / one wall (cpu) | loading 500, no point, wall (cpu) | max RSS mosaic / one |\n'
printf '|---|---|---|---|---|---|\n'
awk -v n="$points" -v m="$m" -v mc="$m_cpu" -v s="$s" -v sc="$s_cpu" -v l="$l" -v lc="$l_cpu" -v mr="$m_rss" -v sr="$s_rss" '
  BEGIN { printf "| %d | %.3f s (%.2f s) | %.3f s (%.2f s) | %.2fx (%.2fx) | %.3f s (%.2f s) | %d / %d kB |\n",
          n, m, mc, s, sc, m / s, mc / (sc > 0 ? sc : 0.01), l, lc, mr, sr }'
