#!/usr/bin/env bash
# Whole-process benchmark of the plane tools of prisk3k-cli.
#
#   plane-estimate --variant 5 on 10 000 double points of Gauss-Boaga size
#                  (target: under 0.2 s, report and parameter file written);
#   plane-apply    of that parameter file to 50 000 points (target: under 0.3 s).
#
# Plain text files, decimal point. Each command runs five times; the best and
# the median wall times are printed, in seconds.
#
# Usage: bench/bench_plane.sh [path/to/prisk3k-cli]
#   (default build/src/app/prisk3k-cli; BENCH_DIR=folder keeps the files)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/src/app/prisk3k-cli}
[ -x "$cli" ] || { echo "prisk3k-cli not found at $cli (build it first)" >&2; exit 1; }

work=${BENCH_DIR:-$(mktemp -d)}
mkdir -p "$work"
[ -n "${BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# Double points over 20 km around N 4 800 000, E 1 500 000: an affine
# transformation (R = 0.0008 rad, Sn = 1.00003, Se = 0.99995) with noise of a
# centimetre; one point in twenty left out as a check point.
awk 'BEGIN { srand(7); r = 0.0008; c = cos(r); s = sin(r)
  for (i = 1; i <= 10000; i++) {
    n = 4790000 + 20000 * rand(); e = 1490000 + 20000 * rand()
    n2 = -3800 + 1.00003 * (n * c - e * s) + 0.01 * (rand() - 0.5)
    e2 = 4000 + 0.99995 * (n * s + e * c) + 0.01 * (rand() - 0.5)
    printf "P%d %.3f %.3f %.3f %.3f %d\n", i, n, e, n2, e2, (i % 20 == 0) ? 0 : 1 } }' \
  > "$work/double_10000.txt"
awk 'BEGIN { srand(11)
  for (i = 1; i <= 50000; i++)
    printf "Q%d %.3f %.3f\n", i, 4790000 + 20000 * rand(), 1490000 + 20000 * rand() }' \
  > "$work/points_50000.txt"

# Runs a command five times; prints "best median" wall seconds.
measure() {
  local times=() t0 t1
  for _ in 1 2 3 4 5; do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
    t1=$(date +%s%N)
    times+=("$(( (t1 - t0) / 1000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.3f %.3f\n", v[1] / 1e6, v[3] / 1e6 }'
}

est=$(measure "$cli" plane-estimate --variant 5 --kind ascii --decimal-separator . \
  "$work/double_10000.txt" "$work/report.txt" "$work/param.txt")
app=$(measure "$cli" plane-apply --kind ascii --decimal-separator . \
  "$work/param.txt" "$work/points_50000.txt" "$work/results.txt")

printf '%-52s %8s %8s %8s\n' "case" "best" "median" "target"
printf '%-52s %8s %8s %8s\n' "plane-estimate, variant 5, 10 000 double points" ${est} "0.200"
printf '%-52s %8s %8s %8s\n' "plane-apply, 50 000 points" ${app} "0.300"
echo "report $(wc -l < "$work/report.txt") lines, results $(wc -l < "$work/results.txt") lines"
