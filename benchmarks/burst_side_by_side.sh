#!/usr/bin/env bash
# The burst of saves (burst_benchmark: 2,000 users, 50 savers x 20 saves, a
# 10 ms timer) of two builds side by side: their benchmarks run in turn, the
# order swapped every round, so that a change in the machine's load falls on
# both alike. Prints, per build, the median over the runs of the burst's total
# time, the pings' 95th percentile and the server's CPU time (user and system,
# read from /proc by the benchmark), and the ratios AFTER / BEFORE; with
# --syscalls, then the system calls per save of each build
# (benchmarks/burst_syscalls.sh). The load average is printed at the start and
# the end: a loaded machine widens the spread, so quote medians.
# Builds nothing: give it two build folders, each with its
# benchmarks/burst_benchmark built (cmake --build BUILD --target burst_benchmark).
#
#   benchmarks/burst_side_by_side.sh [--syscalls] BEFORE_BUILD AFTER_BUILD [runs]
#
# runs: rounds of one run of each build (default 5). Every run's output is kept
# in a folder whose name is printed.
set -euo pipefail

syscalls=no
if [ "${1:-}" = --syscalls ]; then
  syscalls=yes
  shift
fi
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 [--syscalls] BEFORE_BUILD AFTER_BUILD [runs]" >&2
  exit 2
fi
builds=("$(cd "$1" && pwd)" "$(cd "$2" && pwd)")
names=(before after)
runs="${3:-5}"
for build in "${builds[@]}"; do
  [ -x "$build/benchmarks/burst_benchmark" ] ||
    { echo "no $build/benchmarks/burst_benchmark: build it first" >&2; exit 1; }
done

out=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-burst-XXXXXX")
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "before: ${builds[0]}"
echo "after:  ${builds[1]}"
echo "runs:   $runs of each, in turn; outputs in $out"
echo "load average at the start: $(load) ($(nproc) processors)"

# The figures of one run's output: total seconds, ping p95 ms, server CPU seconds.
figures() {
  sed -n -e 's/^burst: *\([0-9.]*\) s, server CPU \([0-9.]*\) s$/burst \1 \2/p' \
    -e 's/^pings: .*95th percentile \([0-9.]*\) ms.*/p95 \1/p' "$1" |
    awk '$1 == "burst" { total = $2; cpu = $3 } $1 == "p95" { p95 = $2 }
         END { if (total == "" || p95 == "" || cpu == "") exit 1; print total, p95, cpu }'
}

for round in $(seq "$runs"); do
  order=(0 1)
  [ $((round % 2)) -eq 0 ] && order=(1 0)
  for i in "${order[@]}"; do
    log="$out/${names[$i]}-$round.txt"
    status=0
    "${builds[$i]}/benchmarks/burst_benchmark" >"$log" 2>&1 || status=$?
    if ! line=$(figures "$log"); then
      echo "round $round, ${names[$i]}: no figures (exit $status), see $log" >&2
      exit 1
    fi
    echo "$line" >>"$out/${names[$i]}.figures"
    # A missed aim (exit 1) still gives figures; wrong files do not count as a run.
    grep -q -e '^FAILED' -e 'WRONG' "$log" &&
      { echo "round $round, ${names[$i]}: the burst failed, see $log" >&2; exit 1; }
    printf 'round %d %-6s total %6.1f s   ping p95 %6.1f ms   server CPU %6.1f s   load %s\n' \
      "$round" "${names[$i]}" $line "$(load)"
  done
done

median() { # column of the figures file
  sort -g <(cut -d' ' -f"$2" "$1") |
    awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
echo
printf '%-12s %14s %14s %16s\n' "" "total (s)" "ping p95 (ms)" "server CPU (s)"
declare -A med
for i in 0 1; do
  for c in 1 2 3; do med[$i,$c]=$(median "$out/${names[$i]}.figures" "$c"); done
  printf '%-12s %14s %14s %16s\n' "${names[$i]}" "${med[$i,1]}" "${med[$i,2]}" "${med[$i,3]}"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }
printf '%-12s %14s %14s %16s\n' "after/before" "$(ratio "${med[1,1]}" "${med[0,1]}")" \
  "$(ratio "${med[1,2]}" "${med[0,2]}")" "$(ratio "${med[1,3]}" "${med[0,3]}")"
echo "medians of $runs runs each; load average at the end: $(load)"

if [ "$syscalls" = yes ]; then
  echo
  "$(dirname "$0")/burst_syscalls.sh" "${builds[0]}" "${builds[1]}"
fi
