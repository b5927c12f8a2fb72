#!/usr/bin/env bash
# Fuzzing campaigns with libFuzzer.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Builds the fuzz targets of tests/fuzz with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/ and runs
# each TARGET (grid, points, ... or fuzz_grid, ...; default: all) for SECONDS
# (default 60), one after the other. Each target works on its own corpus in
# build-fuzz/corpus/<name>/, which starts as a copy of the seeds in
# tests/fuzz/corpus/<name>/ and keeps growing from one campaign to the next;
# the committed seeds are never written. An input that makes a target fail
# is left in build-fuzz/crashes/<name>/ (crash-*, leak-*, timeout-*, oom-*),
# the log of each campaign in build-fuzz/logs/<name>.log. Replay one with
#   build-fuzz/tests/fuzz/fuzz_<name> build-fuzz/crashes/<name>/crash-...
# and, minimised (-minimize_crash=1 -runs=10000), add it to the seeds as
# tests/fuzz/corpus/<name>/crash-<what> once the fault is mended.
# Exits with 1 when a target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=()
if [[ $# -gt 0 ]]; then
  for t in "$@"; do targets+=("fuzz_${t#fuzz_}"); done
else
  for f in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
for t in "${targets[@]}"; do
  if [[ ! -f tests/fuzz/$t.cpp ]]; then
    echo "fuzz.sh: no target $t (tests/fuzz/$t.cpp)" >&2
    exit 2
  fi
done

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DPRISK_FUZZ=ON \
  -DPRISK_BUILD_TESTS=OFF -DPRISK_BUILD_GUI=OFF -DPRISK_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"

export UBSAN_OPTIONS=print_stacktrace=1
failed=0
summary=()
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  work=build-fuzz/corpus/$name
  crashes=build-fuzz/crashes/$name
  log=build-fuzz/logs/$name.log
  mkdir -p "$work" "$crashes" build-fuzz/logs
  if [[ -d tests/fuzz/corpus/$name ]]; then
    cp -n tests/fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
  fi
  echo "== $t: $seconds s on $work"
  status=0
  # Per input at most 10 s and 2 GB; the inputs stay small (libFuzzer's
  # default length limit, from the seeds).
  build-fuzz/tests/fuzz/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$work" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  result="ok"
  if [[ $status -ne 0 ]]; then
    failed=1
    artifact=$(sed -n "s/.*Test unit written to \(.*\)/\1/p" "$log" | tail -1)
    result="FAILED (status $status) ${artifact:-see $log}"
    grep -m1 -E '^==[0-9]+==ERROR|runtime error|check failed|ERROR: libFuzzer' "$log" >&2 || true
  fi
  summary+=("$(printf '%-28s executions %-10s cov %-6s ft %-7s %s' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result")")
done
echo
printf '%s\n' "${summary[@]}"
exit $failed
