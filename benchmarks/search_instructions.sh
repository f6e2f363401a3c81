#!/usr/bin/env bash
# The instructions one Gatherer search over 120,000 small files costs, counted
# by callgrind: unlike a time, the count stays the same from run to run, even
# on a busy machine, so builds can be compared closely.
#
#   benchmarks/search_instructions.sh [build folder ...]   (default: build/ of the checkout)
#
# Build first (cmake --build build --target Gatherer search_datagen); needs
# valgrind. The data (1,000 users x 120 months x 2 records, about 50 MB) are
# made once with the first build's search_datagen under $TMPDIR (default /tmp)
# and removed at the end; each build's Gatherer then searches them for a rare
# word from a program folder of its own, as the server starts it, and one line
# gives its total instructions (Ir). About a minute for each build.
set -euo pipefail

builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("$(dirname "$0")/../build")
command -v valgrind >/dev/null || { echo "no valgrind" >&2; exit 1; }
for build in "${builds[@]}"; do
  [ -x "$build/bin/Gatherer" ] || { echo "no $build/bin/Gatherer: build first" >&2; exit 1; }
done
generator="${builds[0]}/benchmarks/search_datagen"
[ -x "$generator" ] || { echo "no $generator: build first" >&2; exit 1; }

base=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-instructions-XXXXXX")
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/program" "$base/users"
"$generator" "$base/data" "$base/users" 1000 120 2
# The index format: bare names in listing order, CR LF ends.
(cd "$base/data" && LC_ALL=C ls -1 | grep '^D' | sed 's/$/\r/') >"$base/data/datafiles.lis"
printf '[server]\r\ndataPath=%s/\r\n[network]\r\nuserPath=%s/\r\n' "$base/data" "$base/users" \
  >"$base/program/netServer.ini"
folder="$base/users/USER0001"

for build in "${builds[@]}"; do
  cp "$build/bin/Gatherer" "$base/program/Gatherer"
  printf '[search]\r\ndetail=zephyr\r\nreference=\r\nusers=\r\ndateStart=19800101\r\ndateEnd=29991231\r\n' \
    >"$folder/REQUEST.TXT_IN_PROGRESS"
  rm -f "$folder/RESULTS.TXT" "$folder/RESULTS.TXT.OK" "$base/callgrind.out"
  valgrind --tool=callgrind --callgrind-out-file="$base/callgrind.out" "$base/program/Gatherer" \
    "$folder/REQUEST.TXT_IN_PROGRESS, $folder/RESULTS.TXT, $folder/RESULTS.TXT.OK" 2>/dev/null
  [ -f "$folder/RESULTS.TXT.OK" ] || { echo "$build: Gatherer gave no confirmation" >&2; exit 1; }
  printf '%s: %s instructions (Ir)\n' "$build" "$(awk '/^summary:/ { print $2 }' "$base/callgrind.out")"
done
