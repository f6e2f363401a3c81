#!/bin/bash
# The system calls of one save, counted by strace over a run of saves of
# build/benchmarks/save_calls (see there): prints the calls per save, by name.
#
#   benchmarks/save_calls.sh [program] [saves] [data folder files]
set -euo pipefail
program=${1:-build/benchmarks/save_calls}
saves=${2:-200}
others=${3:-2000}
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
strace -f -qq -o "$trace" "$program" "$saves" "$others"
# Between the marks: getppid() opens a save, getpgid(0) closes it.
awk -v saves="$saves" '
  /getppid\(\)/ { inside = 1; next }
  /getpgid\(0\)/ { inside = 0; next }
  inside && !/resumed>/ {
    name = $0
    sub(/^[0-9]+ +/, "", name)
    sub(/\(.*/, "", name)
    calls[name]++
    total++
  }
  END {
    printf "%.1f system calls per save (%d saves)\n", total / saves, saves
    for (name in calls) printf "  %-18s %6.1f\n", name, calls[name] / saves
  }' "$trace" | {
  read -r header
  echo "$header"
  sort -k2 -rn
}
