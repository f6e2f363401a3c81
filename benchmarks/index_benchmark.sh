#!/usr/bin/env bash
# Indexer speed against the folder listing it cannot beat by much.
#
# Usage: benchmarks/index_benchmark.sh [BUILD_FOLDER] [RUNS]
#   BUILD_FOLDER  the build folder holding bin/Indexer (default: build)
#   RUNS          timed runs of each command (default: 5)
#
# Makes a data folder of 120,000 data files ("D" + yyyymm + "." + user: 1,000
# users over 120 months, every 50th one empty) plus 600 backup copies ending in
# BAK and 400 other files, and a program folder with a copy of Indexer and a
# netServer.ini that points at the data folder. Then it times, alternately,
# `Indexer runSilent` and `ls -f <folder> | sort`, prints the median of each
# and their ratio, and removes everything it made. The indexer should take at
# most one and a half times as long as the listing.
set -euo pipefail

build="${1:-build}"
runs="${2:-5}"
indexer="$build/bin/Indexer"
if [ ! -x "$indexer" ]; then
  echo "no Indexer in $build/bin; build first (cmake --build $build --target Indexer)" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/index-benchmark-XXXXXX")
trap 'rm -rf "$work"' EXIT
data="$work/data/"
program="$work/program/"
mkdir -p "$data" "$program"

echo "making 121,000 files in $data ..."
expected=0
for ((u = 0; u < 1000; u++)); do
  printf -v user 'USER%04d' "$u"
  for ((m = 0; m < 120; m++)); do
    printf -v name 'D%04d%02d.%s' $((2000 + m / 12)) $((m % 12 + 1)) "$user"
    if (((u * 120 + m) % 50 == 0)); then
      : >"$data$name"
    else
      printf 'record of %s\r\n' "$name" >"$data$name"
      expected=$((expected + 1))
    fi
  done
  if ((u < 600)); then printf 'old\r\n' >"${data}D200001.${user}BAK"; fi
  if ((u < 400)); then printf 'other\r\n' >"${data}notes_${user}.txt"; fi
done

cp "$indexer" "$program"
printf '[server]\r\ndataPath=%s\r\n' "$data" >"${program}netServer.ini"

# Milliseconds a command takes, with fractions.
elapsed() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.1f\n", ns / 1e6 }'
}
listing() { ls -f "$data" | sort; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One untimed round of each warms the caches alike.
"${program}Indexer" runSilent
listing >/dev/null
lines=$(grep -c $'\r$' "${data}datafiles.lis" || true)
if [ "$lines" -ne "$expected" ]; then
  echo "datafiles.lis has $lines lines, $expected expected" >&2
  exit 1
fi

indexer_times=()
listing_times=()
for ((r = 0; r < runs; r++)); do
  indexer_times+=("$(elapsed "${program}Indexer" runSilent)")
  listing_times+=("$(elapsed listing)")
done

indexer_median=$(printf '%s\n' "${indexer_times[@]}" | median)
listing_median=$(printf '%s\n' "${listing_times[@]}" | median)
echo "files indexed:          $lines"
echo "ls -f | sort median:    $listing_median ms   (${listing_times[*]})"
echo "Indexer runSilent median: $indexer_median ms   (${indexer_times[*]})"
awk -v i="$indexer_median" -v l="$listing_median" \
  'BEGIN { printf "ratio indexer / listing: %.2f (at most 1.50 wanted)\n", i / l }'
