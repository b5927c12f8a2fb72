# Timing of whole processes for the benchmark scripts, sourced by them after
# they have set `work` (their scratch folder). Commands start straight from
# the shell (no wrapper process, whose own start would weigh on every figure
# alike); CPU time is the shell's children times, peak memory comes from one
# more run under GNU time.

# User + system seconds of the children this shell has waited for (the
# builtin runs in this shell: its output goes through a file, not a subshell).
children_cpu() {
  times > "$work/times.txt"
  awk 'NR == 2 { s = 0
    for (i = 1; i <= NF; i++) { split($i, q, "m"); s += q[1] * 60 + q[2] }
    printf "%.3f", s }' "$work/times.txt"
}

# timed_run IN OUT ERR COMMAND...: one run with standard input from IN,
# output to OUT and errors to ERR; prints "wall_s cpu_s".
timed_run() {
  local in=$1 out=$2 err=$3; shift 3
  local t0 t1 c0 c1
  children_cpu > "$work/cpu0.txt"
  t0=$EPOCHREALTIME
  "$@" < "$in" > "$out" 2> "$err"
  t1=$EPOCHREALTIME
  children_cpu > "$work/cpu1.txt"
  c0=$(cat "$work/cpu0.txt")
  c1=$(cat "$work/cpu1.txt")
  awk -v a="$t0" -v b="$t1" -v c="$c0" -v d="$c1" 'BEGIN { printf "%.4f %.3f\n", b - a, d - c }'
}

# peak_memory IN OUT COMMAND...: the peak resident memory of one run, kB.
peak_memory() {
  local in=$1 out=$2; shift 2
  /usr/bin/time -f "%M" -o "$work/time.txt" "$@" < "$in" > "$out" 2> /dev/null
  tail -n 1 "$work/time.txt"
}

# is_faster A B: whether wall time A is below B (B empty: yes).
is_faster() {
  [ -z "$2" ] || awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'
}

# best_of IN OUT ERR COMMAND...: BENCH_RUNS runs (5 unless set); prints
# "wall_s cpu_s maxrss_kB": the best wall time, the CPU time of that run and
# the peak memory of one more run.
best_of() {
  local in=$1 out=$2 err=$3; shift 3
  local best="" cpu="" t c
  for _ in $(seq "${BENCH_RUNS:-5}"); do
    read -r t c < <(timed_run "$in" "$out" "$err" "$@")
    if is_faster "$t" "$best"; then
      best=$t
      cpu=$c
    fi
  done
  echo "$best $cpu $(peak_memory "$in" "$out" "$@")"
}
