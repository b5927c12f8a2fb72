#!/usr/bin/env bash
# Whole-process benchmark of the batch conversion of prisk3k-cli.
#
# For 50 000 and 1 000 000 points (ETRF89 plane UTM 32 with heights ->
# ROMA40 geographic, plain text, sample grid data/grids/F900.GK1) it times,
# side by side, on the same coordinates:
#   prisk3k-cli convert   the whole chain (read, project, grids, geoid, write);
#   cs2cs                 PROJ, UTM 32 -> geographic only (less work);
#   awk                   reading each line and printing three fields (the floor).
# Each command runs five times (BENCH_RUNS), started straight from this
# shell: the run with the best wall time (measured to the microsecond) is
# kept, with its CPU time (user + system, to the millisecond); one more run
# under GNU time gives the peak memory. On a shared or virtual machine the
# same binary's time moves from run to run: the best of several runs is the
# figure least disturbed by other work. The prepared files are flushed to
# disk before the runs, so that no program waits for their write-back.
#
# Usage: bench/bench_convert.sh [path/to/prisk3k-cli]
#   (default build/src/app/prisk3k-cli; BENCH_DIR=folder keeps the files)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/src/app/prisk3k-cli}
grid=$root/data/grids/F900.GK1
[ -x "$cli" ] || { echo "prisk3k-cli not found at $cli (build it first)" >&2; exit 1; }

# Bench-time tools only: PROJ's cs2cs and GNU time.
need=()
command -v cs2cs >/dev/null || need+=(proj-bin)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

work=${BENCH_DIR:-$(mktemp -d)}
. "$root/bench/timing.sh"
mkdir -p "$work"
rm -f "$work/cpu.txt"
[ -n "${BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# Points spread over the sample grid's zone (about 41 46' - 42 02' N,
# 12 18' - 12 43' E), packed gg.ppssdddd, heights 0 - 1000 m.
make_points() {  # n -> geographic file, then UTM 32 data file and cs2cs input
  local n=$1
  awk -v n="$n" 'function packed(x,  g, m, s) {
      g = int(x); m = int((x - g) * 60); s = ((x - g) * 60 - m) * 60
      return sprintf("%.9f", g + m / 100 + s / 10000) }
    BEGIN { srand(42)
      for (i = 1; i <= n; i++)
        printf "P%d %s %s\n", i, packed(41.77 + 0.27 * rand()), packed(12.31 + 0.41 * rand()) }' \
    > "$work/geo_$n.txt"
  "$cli" convert --kind ascii --decimal-separator . --from ETRF89 --from-coords geo \
    --to ETRF89 --to-coords plane --to-zone 1 "$work/geo_$n.txt" "$work/plane_$n.txt" 2>/dev/null
  awk '!/^\// { h = (NR * 37) % 1000 + 0.125; printf "%s %s %s %.3f\n", $1, $4, $5, h }' \
    "$work/plane_$n.txt" > "$work/data_$n.txt"
  awk '{ print $3, $2, $4 }' "$work/data_$n.txt" > "$work/cs2cs_$n.txt"
}

# measure IN OUT command...: the command with standard input from IN and
# output to OUT, best of BENCH_RUNS runs: "wall_s cpu_s maxrss_kB".
measure() {
  local in=$1 out=$2; shift 2
  best_of "$in" "$out" /dev/null "$@"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# cs2cs's own start-up (PROJ database, no point): part of its time at every size.
read -r start start_cpu _ < <(measure /dev/null /dev/null cs2cs +proj=utm +zone=32 +ellps=GRS80 +units=m +to \
  +proj=longlat +ellps=GRS80)
echo "cs2cs start-up without points: ${start} s wall (${start_cpu} s cpu)"
printf '| Points | ours wall (cpu) | cs2cs wall (cpu) | awk wall (cpu) | cs2cs / ours wall (cpu) | ours / awk wall (cpu) | max RSS ours / cs2cs / awk |\n'
printf '|---|---|---|---|---|---|---|\n'
for n in 50000 1000000; do
  make_points "$n"
  # The prepared files go to disk first: otherwise the first program that
  # commits a file (ours, with fsync) would wait for their write-back too.
  sync
  read -r ours ours_cpu ours_rss < <(measure /dev/null /dev/null "$cli" convert --kind ascii \
    --decimal-separator . --grid "$grid" --from ETRF89 --from-coords plane --from-zone 1 \
    --to ROMA40 --to-coords geo --heights "$work/data_$n.txt" "$work/out_$n.txt")
  read -r proj proj_cpu proj_rss < <(measure "$work/cs2cs_$n.txt" "$work/proj_$n.txt" cs2cs -f %.9f \
    +proj=utm +zone=32 +ellps=GRS80 +units=m +to +proj=longlat +ellps=GRS80)
  read -r floor floor_cpu floor_rss < <(measure /dev/null "$work/awk_$n.txt" awk '{ print $1, $2, $3 }' \
    "$work/data_$n.txt")
  awk -v n="$n" -v o="$ours" -v p="$proj" -v a="$floor" -v oc="$ours_cpu" -v pc="$proj_cpu" -v ac="$floor_cpu" \
    -v ro="$ours_rss" -v rp="$proj_rss" -v ra="$floor_rss" '
    function ratio(x, y) { return x / (y > 0 ? y : 0.01) }
    BEGIN { printf "| %d | %.3f s (%.2f s) | %.3f s (%.2f s) | %.3f s (%.2f s) | %.1fx (%.1fx) | %.1fx (%.1fx) | %d / %d / %d kB |\n",
            n, o, oc, p, pc, a, ac, ratio(p, o), ratio(pc, oc), ratio(o, a), ratio(oc, ac), ro, rp, ra }'
  echo "$n $ours_cpu $proj_cpu $floor_cpu" >> "$work/cpu.txt"
done
# Cost of one more point, start-up left out: CPU time difference between the
# two sizes over the difference in points.
awk 'NR == 1 { n0 = $1; o0 = $2; p0 = $3; a0 = $4 }
     NR == 2 { d = $1 - n0
               o = ($2 - o0) / d * 1e6; p = ($3 - p0) / d * 1e6; a = ($4 - a0) / d * 1e6
               printf "\nCPU per point beyond the first %d: ours %.2f us, cs2cs %.2f us, awk %.2f us; cs2cs / ours %.1fx, ours / awk %.1fx\n",
                      n0, o, p, a, p / (o > 0 ? o : 0.001), o / (a > 0 ? a : 0.001) }' "$work/cpu.txt"
