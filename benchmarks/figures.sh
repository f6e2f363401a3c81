# Arithmetic on timings shared by the benchmark scripts; sourced, not run.
# A script that sources it sets failed=0 first and exits with $failed.

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
within() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
best() { sort -n | head -1; }
# Sets mark to "ok" or "MISSED"; a miss is kept in failed for the exit status.
verdict() { # value limit
  if within "$1" "$2"; then
    mark=ok
  else
    mark=MISSED
    failed=1
  fi
}
