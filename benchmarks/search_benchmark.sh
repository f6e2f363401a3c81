#!/usr/bin/env bash
# How fast Gatherer answers a search, against grep and cat over the same files
# in the same run, on generated diary data. Gatherer runs as the server starts
# it: from a program folder of its own (a copy of the program, netServer.ini,
# the users database and datafiles.lis), with the three paths as one argument.
#
#   benchmarks/search_benchmark.sh [build folder]   (default: build/ of the checkout)
#
# Build first (cmake --build build): it needs bin/Gatherer and
# benchmarks/search_datagen; bin/Indexer writes datafiles.lis when it is there.
# It writes about 2 GB under $TMPDIR (default /tmp), removes them at the end
# and takes two to three minutes. The exit status is 1 when a target is missed.
#
# Data: 50 users x 120 months x 200 records (about 230 MB), the same with 400
# records (for the scaling), 120,000 small files (1,000 users x 120 months x 2
# records), and one file of 200,000 records (for the memory). Queries: a rare
# word, a frequent one (about 30 % of the lines), an absent one, and "*" (every
# file whole). Targets: line searches at most 1.5 x `LC_ALL=C grep -F -i`,
# whole files at most 1.5 x `cat`, twice the records at most 2.2 x the time,
# at most 64 MB resident, and the matching lines equal to grep's, byte for byte.
set -euo pipefail

build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
gatherer="$build/bin/Gatherer"
generator="$build/benchmarks/search_datagen"
indexer="$build/bin/Indexer"
for file in "$gatherer" "$generator"; do
  [ -x "$file" ] || { echo "no $file: build first" >&2; exit 1; }
done

base=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-search-XXXXXX")
trap 'rm -rf "$base"' EXIT
runs=3 # each figure is the best of this many runs
rare=zephyr frequent=budget absent=quokka
failed=0

. "$(dirname "$0")/figures.sh"

# ---- installations ---------------------------------------------------------

# A program folder, data folder and users folder with generated data, and the
# data files in index order (one full path a line) for grep and cat.
install_set() { # name users months records
  local set="$base/$1"
  mkdir -p "$set/program" "$set/users"
  "$generator" "$set/data" "$set/users" "$2" "$3" "$4"
  cp "$gatherer" "$set/program/Gatherer"
  printf '[server]\r\ndataPath=%s/\r\n[network]\r\nuserPath=%s/\r\n' "$set/data" "$set/users" \
    >"$set/program/netServer.ini"
  local names
  names=$(cd "$set/data" && ls -1 | grep -c '^D')
  if [ -x "$indexer" ]; then
    cp "$indexer" "$set/program/Indexer"
    (cd "$set/program" && timeout 300 ./Indexer runSilent >/dev/null 2>&1) || true
  fi
  if [ -f "$set/data/datafiles.lis" ] && [ "$(wc -l <"$set/data/datafiles.lis")" = "$names" ]; then
    echo "Indexer" >"$set/indexed-by"
  else
    # The index format: bare names in listing order, CR LF ends.
    (cd "$set/data" && ls -1 | grep '^D' | sed 's/$/\r/') >"$set/data/datafiles.lis"
    echo "this script" >"$set/indexed-by"
  fi
  tr -d '\r' <"$set/data/datafiles.lis" | sed "s|^|$set/data/|" >"$set/files"
}

# ---- the measured commands ---------------------------------------------------

# One search as the server hands it over; prints its seconds.
gatherer_once() { # set detail
  local set="$base/$1" folder="$base/$1/users/USER0001"
  printf '[search]\r\ndetail=%s\r\nreference=\r\nusers=\r\ndateStart=19800101\r\ndateEnd=29991231\r\n' \
    "$2" >"$folder/REQUEST.TXT_IN_PROGRESS"
  rm -f "$folder/RESULTS.TXT" "$folder/RESULTS.TXT.OK"
  sync
  local start=$EPOCHREALTIME
  "$set/program/Gatherer" \
    "$folder/REQUEST.TXT_IN_PROGRESS, $folder/RESULTS.TXT, $folder/RESULTS.TXT.OK"
  local end=$EPOCHREALTIME
  [ -f "$folder/RESULTS.TXT.OK" ] || { echo "Gatherer gave no confirmation" >&2; exit 1; }
  seconds "$start" "$end"
}

grep_once() { # set word
  local set="$base/$1"
  rm -f "$set/grep.out"
  sync
  local start=$EPOCHREALTIME
  LC_ALL=C xargs -a "$set/files" -d '\n' grep -F -i -h -- "$2" >"$set/grep.out" || true
  local end=$EPOCHREALTIME
  seconds "$start" "$end"
}

cat_once() { # set
  local set="$base/$1"
  rm -f "$set/cat.out"
  sync
  local start=$EPOCHREALTIME
  xargs -a "$set/files" -d '\n' cat >"$set/cat.out"
  local end=$EPOCHREALTIME
  seconds "$start" "$end"
}

repeat() { for _ in $(seq "$runs"); do "$@"; echo; done | best; }

# The results without their headers and block ends: the lines grep or cat give.
results_lines() { # set
  LC_ALL=C grep -a -v -e $'^\r$' -e '^; ----- Searching ' "$base/$1/users/USER0001/RESULTS.TXT" || true
}

# ---- memory ------------------------------------------------------------------

max_rss_kb() { # command...
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M' -o "$base/rss" "$@" >/dev/null
    tail -1 "$base/rss"
  else
    "$@" >/dev/null &
    local pid=$! peak=0 now
    while kill -0 "$pid" 2>/dev/null; do
      now=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
      [ "${now:-0}" -gt "$peak" ] && peak=$now
      sleep 0.005
    done
    wait "$pid"
    echo "$peak"
  fi
}

gatherer_rss() { # set detail
  local set="$base/$1" folder="$base/$1/users/USER0001"
  printf '[search]\r\ndetail=%s\r\n' "$2" >"$folder/REQUEST.TXT_IN_PROGRESS"
  rm -f "$folder/RESULTS.TXT"
  max_rss_kb "$set/program/Gatherer" \
    "$folder/REQUEST.TXT_IN_PROGRESS, $folder/RESULTS.TXT, $folder/RESULTS.TXT.OK"
}

# ---- the run -------------------------------------------------------------------

echo "Generating data in $base ..."
install_set big 50 120 200
install_set double 50 120 400
install_set small 1000 120 2
install_set one 1 1 200000
for set in big double small; do
  printf '  %-6s %7d files %6d MB, datafiles.lis written by %s\n' "$set" \
    "$(wc -l <"$base/$set/files")" "$(du -sm --apparent-size "$base/$set/data" | cut -f1)" \
    "$(cat "$base/$set/indexed-by")"
done
xargs -a "$base/big/files" -d '\n' cat >/dev/null # warm the page cache

declare -A took
differential=()
echo
printf '%-7s %-8s %10s %12s %7s %s\n' set query Gatherer "grep/cat" ratio ""
for set in big small double; do
  for query in "$rare" "$frequent" "$absent" '*'; do
    gatherer_time=$(repeat gatherer_once "$set" "$query")
    if [ "$query" = '*' ]; then
      other_time=$(repeat cat_once "$set")
      other=cat
    else
      other_time=$(repeat grep_once "$set" "$query")
      other=grep
    fi
    took[$set,$query]=$gatherer_time
    r=$(ratio "$gatherer_time" "$other_time")
    verdict "$r" 1.5
    printf '%-7s %-8s %9ss %5s %5ss %7s %s\n' "$set" "$query" "$gatherer_time" "$other" \
      "$other_time" "$r" "$mark"
    # The last runs' outputs, byte for byte.
    if results_lines "$set" | cmp -s - "$base/$set/$other.out"; then
      differential+=("$set $query: identical to $other")
    else
      differential+=("$set $query: DIFFERS from $other")
      failed=1
    fi
  done
done

echo
echo "Twice the records (double / big):"
for query in "$rare" "$frequent" "$absent" '*'; do
  r=$(ratio "${took[double,$query]}" "${took[big,$query]}")
  verdict "$r" 2.2
  printf '  %-8s %6ss / %6ss = %5s %s\n' "$query" "${took[double,$query]}" "${took[big,$query]}" \
    "$r" "$mark"
done

echo
echo "Resident memory on one file of 200,000 records:"
for query in "$frequent" '*'; do
  kb=$(gatherer_rss one "$query")
  verdict "$kb" 65535
  printf '  %-8s %6.1f MB %s\n' "$query" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$mark"
done

echo
echo "Matching lines against grep (headers set aside), whole files against cat:"
printf '  %s\n' "${differential[@]}"
exit "$failed"
