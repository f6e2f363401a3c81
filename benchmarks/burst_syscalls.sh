#!/usr/bin/env bash
# The system calls of one save on the real server, for one or more builds: a
# small burst of burst_benchmark (10 users, each saving 10 files, a scan
# about every 91 ms) with strace following the server and its threads from
# its start. The count starts at the first call that names a client's data
# file (the first scan that meets one) and ends with the server; the programs
# the server starts (the indexer) are left out.
#
# Two counts per save, by kind of call:
# - the save's own: the calls that name one of the save's files (the client's
#   data file and its ".OK", the master, the backup, their temporary files and
#   marks, SERVER.FIN) or the data or backup folder itself (the count of the
#   data files after a save);
# - the whole server: every call while the burst lasts, scans of the idle
#   folders, pings and the users list included.
# Needs strace, and the right to trace (root, or ptrace_scope 0).
#
#   benchmarks/burst_syscalls.sh BUILD [BUILD ...]
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 BUILD [BUILD ...]" >&2; exit 2; }
command -v strace >/dev/null || { echo "strace is missing (apt-get install strace)" >&2; exit 1; }
users=10 savers=10 saves=10 speed=2000

out=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-syscalls-XXXXXX")
tracer=""
trap '[ -z "$tracer" ] || kill "$tracer" 2>/dev/null || true' EXIT

# Runs the burst of one build under strace; its per-thread traces go to $2.
trace_burst() {
  local build=$1 traces=$2 bench server child
  mkdir -p "$traces"
  "$build/benchmarks/burst_benchmark" "$users" "$savers" "$saves" "$speed" \
    >"$traces.out" 2>&1 &
  bench=$!
  server=""
  # The server starts through setpriv, which becomes it: wait for its name.
  while [ -z "$server" ] && kill -0 "$bench" 2>/dev/null; do
    for child in $(pgrep -P "$bench" || true); do
      [ "$(cat "/proc/$child/comm" 2>/dev/null)" = OrvantaServer ] && server=$child
    done
    [ -n "$server" ] || sleep 0.01
  done
  [ -n "$server" ] || { echo "$build: the server did not start, see $traces.out" >&2; return 1; }
  strace -f -ff -ttt -y -qq -o "$traces/trace" -p "$server" 2>"$traces.strace" &
  tracer=$!
  local status=0
  wait "$bench" || status=$?
  wait "$tracer" || true
  tracer=""
  grep -q -e '^FAILED' -e 'WRONG' "$traces.out" &&
    { echo "$build: the burst failed (exit $status), see $traces.out" >&2; return 1; }
  return 0
}

# Calls per save of one traced burst: "kind own whole" lines.
count_calls() {
  local traces=$1 files=()
  for file in "$traces"/trace.*; do
    grep -q 'execve(' "$file" || files+=("$file") # a started program, not the server
  done
  cat "${files[@]}" | sort -k1,1g | awk -v saves=$((savers * saves)) '
    function kind(call) {
      if (call ~ /^(open|openat|openat2|creat)$/) return "open"
      if (call ~ /^(stat|lstat|fstat|newfstatat|statx|fstatat64|stat64|lstat64|fstat64)$/) return "stat"
      if (call ~ /^(rename|renameat|renameat2)$/) return "rename"
      if (call ~ /^(unlink|unlinkat)$/) return "unlink"
      if (call ~ /^(write|pwrite64|writev|pwritev|pwritev2)$/) return "write"
      if (call ~ /^(link|linkat)$/) return "link"
      if (call ~ /^(read|pread64|readv)$/) return "read"
      if (call ~ /^(copy_file_range|sendfile)$/) return "copy"
      if (call ~ /^(fsync|fdatasync)$/) return "fsync"
      if (call ~ /^(getdents|getdents64)$/) return "list"
      if (call ~ /^(flock|fcntl)$/) return "lock"
      if (call == "close") return "close"
      return "other"
    }
    {
      call = $2; sub(/\(.*/, "", call)
      if (call == "" || call ~ /^[<+-]/) next  # a signal or an exit, not a call
      if (!started && $0 ~ /D2003/) started = 1
      if (!started) next
      k = kind(call)
      whole[k]++; whole["all"]++
      own = ($0 ~ /D2003|SERVER\.FIN/ || $0 ~ /installation\/(data|backup)\/?[>"]/) &&
            $0 !~ /USERS\.TXT|users\.txt|datafiles\.lis|common_/
      if (own) { mine[k]++; mine["all"]++ }
    }
    END {
      n = split("open stat rename unlink write link read copy fsync list lock close other all", kinds, " ")
      for (i = 1; i <= n; i++)
        printf "%s %.1f %.1f\n", kinds[i], mine[kinds[i]] / saves, whole[kinds[i]] / saves
    }'
}

declare -a results
index=0
for build in "$@"; do
  build=$(cd "$build" && pwd)
  [ -x "$build/benchmarks/burst_benchmark" ] ||
    { echo "no $build/benchmarks/burst_benchmark: build it first" >&2; exit 1; }
  traces="$out/build$index"
  echo "tracing a burst of $((savers * saves)) saves of $build ..."
  trace_burst "$build" "$traces"
  count_calls "$traces" >"$traces.counts"
  results+=("$traces.counts")
  index=$((index + 1))
done

echo
echo "system calls per save ($users users, $savers savers x $saves saves, speed $speed);"
echo "each column: the save's own calls / the whole server's calls while the burst lasts"
header=$(printf '%-7s' kind)
for i in $(seq 0 $(($# - 1))); do header+=$(printf ' %21s' "build$i"); done
echo "$header"
paste -d' ' "${results[@]}" | awk '{
  line = sprintf("%-7s", $1)
  for (i = 1; i <= NF; i += 3) line = line sprintf(" %9s / %9s", $(i + 1), $(i + 2))
  print line
}'
index=0
for build in "$@"; do echo "build$index: $(cd "$build" && pwd)"; index=$((index + 1)); done
echo "traces in $out"
