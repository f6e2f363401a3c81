#!/usr/bin/env bash
# How fast the Monitor's log-file viewer shows its views, against grep and a
# bare setPlainText over the same generated logs in the same run.
#
#   benchmarks/log_view_benchmark.sh [build folder]   (default: build/ of the checkout)
#
# Build first (cmake --build build): it needs benchmarks/log_view_timing. It
# writes 200 MB under $TMPDIR (default /tmp), removes them at the end and
# takes about a minute. The exit status is 1 when a target is missed.
#
# Data: one log of 100 MB and twenty of 5 MB, lines of 100 bytes over thirty
# days, today's last (about a thirtieth). Targets: "Todays Entries" of the big
# log and "All Files - Todays entries only" over the twenty at most
# 2 x `LC_ALL=C grep '^<today>'` over the same files; "View Contents" of the
# big log at most 1.5 x a bare setPlainText of its text into the same kind of
# box. The views are timed through the viewer's handler in an offscreen
# window, the text put into its box included; today's lines equal grep's,
# byte for byte.
set -euo pipefail

build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
timing="$build/benchmarks/log_view_timing"
[ -x "$timing" ] || { echo "no $timing: build first" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

base=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-logview-XXXXXX")
trap 'rm -rf "$base"' EXIT
runs=3 # each figure is the best of this many runs
key=$(date +%Y%m%d)
failed=0

. "$(dirname "$0")/figures.sh"

grep_once() { # files...
  rm -f "$base/grep.out"
  local start=$EPOCHREALTIME
  LC_ALL=C grep -h "^$key" "$@" >"$base/grep.out" || true
  local end=$EPOCHREALTIME
  seconds "$start" "$end"
}
repeat() { for _ in $(seq "$runs"); do "$@"; echo; done | best; }
viewer() { "$timing" "$@" 2>/dev/null; }

echo "Generating logs in $base ..."
viewer generate "$base"
cat "$base/big.log" "$base"/twenty/*.log >/dev/null # warm the page cache

report() { # what viewer-seconds other-seconds other-name limit
  local r
  r=$(ratio "$2" "$3")
  verdict "$r" "$5"
  printf '%-34s %7ss %-14s %7ss %6s (at most %s) %s\n' "$1" "$2" "$4" "$3" "$r" "$5" "$mark"
}

echo
printf '%-34s %8s %-14s %8s %6s\n' view viewer against time ratio
report "Todays Entries, 100 MB" "$(viewer today "$base" big.log)" \
  "$(repeat grep_once "$base/big.log")" grep 2
report "All Files - Todays entries, 20x5" "$(viewer all "$base/twenty")" \
  "$(repeat grep_once "$base"/twenty/*.log)" grep 2
report "View Contents, 100 MB" "$(viewer contents "$base" big.log)" \
  "$(viewer plain "$base/big.log")" setPlainText 1.5

echo
grep_once "$base/big.log" >/dev/null
if viewer todaytext "$base/big.log" | cmp -s - "$base/grep.out"; then
  echo "Today's lines of the big log: identical to grep's ($(wc -l <"$base/grep.out") lines)"
else
  echo "Today's lines of the big log: DIFFER from grep's"
  failed=1
fi
exit "$failed"
