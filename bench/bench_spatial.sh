#!/usr/bin/env bash
# Whole-process benchmark of the spatial tools of prisk3k-cli.
#
#   spatial-estimate --parameters 7 on 10 000 double points over Italy
#                    (target: under 0.2 s, report and parameter file written);
#   spatial-apply    of that parameter file to 50 000 points (target: under 0.3 s).
#
# Plain text files, decimal point, GRS80 -> Hayford. Each command runs five
# times; the best and the median wall times are printed, in seconds.
#
# Usage: bench/bench_spatial.sh [path/to/prisk3k-cli]
#   (default build/src/app/prisk3k-cli; BENCH_DIR=folder keeps the files)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/src/app/prisk3k-cli}
[ -x "$cli" ] || { echo "prisk3k-cli not found at $cli (build it first)" >&2; exit 1; }

work=${BENCH_DIR:-$(mktemp -d)}
mkdir -p "$work"
[ -n "${BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# Double points spread over Italy (lat 37°-47°, lon 7°-18° E, heights to
# 2000 m), the arrival coordinates shifted by about 100 m with a few
# centimetres of noise; one point in twenty a check point (code 0), one in ten
# heights only (code 1). Angles written packed gg.mmssdddddd.
awk 'function packed(d,   g, m, s) { g = int(d); m = int((d - g) * 60); s = ((d - g) * 60 - m) * 60
                                     return g + m / 100 + s / 10000 }
  BEGIN { srand(5)
  for (i = 1; i <= 10000; i++) {
    lat = 37 + 10 * rand(); lon = 7 + 11 * rand(); h = 2000 * rand()
    lat2 = lat - 0.00090 + 0.0000003 * (rand() - 0.5)
    lon2 = lon - 0.00110 + 0.0000003 * (rand() - 0.5)
    h2 = h + 47.3 + 0.03 * (rand() - 0.5)
    code = (i % 20 == 0) ? 0 : ((i % 10 == 5) ? 1 : 3)
    printf "P%d %.10f %.10f %.3f %.10f %.10f %.3f %d\n", i, packed(lat), packed(lon), h,
           packed(lat2), packed(lon2), h2, code } }' \
  > "$work/double_10000.txt"
awk 'function packed(d,   g, m, s) { g = int(d); m = int((d - g) * 60); s = ((d - g) * 60 - m) * 60
                                     return g + m / 100 + s / 10000 }
  BEGIN { srand(11)
  for (i = 1; i <= 50000; i++)
    printf "Q%d %.10f %.10f %.3f\n", i, packed(37 + 10 * rand()), packed(7 + 11 * rand()), 2000 * rand() }' \
  > "$work/points_50000.txt"

# Runs a command five times; prints "best median" wall seconds and the median
# CPU seconds (user + system, 10 ms resolution) when /usr/bin/time is there:
# on a loaded machine the wall time mostly measures the wait for a core.
measure() {
  local times=() cpus=() t0 t1 timer=()
  [ -x /usr/bin/time ] && timer=(/usr/bin/time -f "%U %S" -o "$work/cpu.txt")
  for _ in 1 2 3 4 5; do
    t0=$(date +%s%N)
    "${timer[@]}" "$@" >/dev/null 2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
    t1=$(date +%s%N)
    times+=("$(( (t1 - t0) / 1000 ))")
    if [ ${#timer[@]} -gt 0 ]; then cpus+=("$(awk '{ printf "%d", ($1 + $2) * 1e6 }' "$work/cpu.txt")"); else cpus+=(0); fi
  done
  local wall cpu
  wall=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.3f %.3f", v[1] / 1e6, v[3] / 1e6 }')
  cpu=$(printf '%s\n' "${cpus[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", v[3] / 1e6 }')
  echo "$wall $cpu"
}

est=$(measure "$cli" spatial-estimate --parameters 7 --from GRS80 --to Hayford --kind ascii \
  --decimal-separator . "$work/double_10000.txt" "$work/report.txt" "$work/param.txt")
app=$(measure "$cli" spatial-apply --kind ascii --decimal-separator . \
  "$work/param.txt" "$work/points_50000.txt" "$work/results.txt")

printf '%-56s %8s %8s %8s %8s\n' "case" "best" "median" "cpu" "target"
printf '%-56s %8s %8s %8s %8s\n' "spatial-estimate, 7 parameters, 10 000 double points" ${est} "0.200"
printf '%-56s %8s %8s %8s %8s\n' "spatial-apply, 50 000 points" ${app} "0.300"
echo "report $(wc -l < "$work/report.txt") lines, results $(wc -l < "$work/results.txt") lines"
