#!/usr/bin/env bash
# How long a client waits for the server's answer to CHAT.TXT, measured on the
# real program with 1,000 users. Builds nothing: give it the build folder
# (default: build/ of the checkout).
#
#   benchmarks/chat_latency.sh [build folder] [pings] [interval setting]
#
# The answer should come within two timer intervals and one scan: the ping may
# land just after the scan passed its folder (one interval until the next
# tick, then that scan reaches the folder).
set -euo pipefail

build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
pings=${2:-20}
users=1000
speed=${3:-2000} # the timer runs every round(speed / 22) ms
server_file="$build/bin/OrvantaServer"
[ -x "$server_file" ] || { echo "no $server_file: build first" >&2; exit 1; }

base=$(mktemp -d /tmp/orvanta-latency-XXXXXX)
server_pid=""
. "$(dirname "$0")/server_installation.sh"

# ---- the installation ---------------------------------------------------------

program="$base/program/"
data="$base/data/"
public="$base/public/"
userdir="${public}users/"
mkdir -p "$program" "$data" "$base/backup" "${public}messages" "${public}tools" "$userdir"
cp "$server_file" "$program"

crlf "[server]" "installPath=$base/" "dataPath=$data" "BackupDataPath=$base/backup/" \
  "ClientRootDataPath=$public" "PublicMessagesPath=${public}messages/" \
  "ClientToolsPath=${public}tools/" "[network]" "userPath=$userdir" "[client]" \
  'DefaultLocalPath=C:\Program Files\quillmoor\Orvanta' 'DefaultClientsNetworkPath=N:\users\' \
  "[performance]" "interval=$speed" >"${program}netServer.ini"

{
  users_header
  for ((i = 1; i <= users; i++)); do
    name="User$i"
    mkdir "$userdir$name"
    fields "U$i" "$name" "$name" tarnwick 'C:\Program Files\quillmoor\Orvanta' \
      "N:\\users\\$name\\" "$userdir$name/" "$name's Office" "" "$name" "" "" "" "$name" 15 \
      "" "" 1 1 0 1 0 0 0 Everyone
  done
} >"${data}users.txt"

point_clients_nowhere

# ---- the server -----------------------------------------------------------------

QT_QPA_PLATFORM=offscreen ORVANTA_UNATTENDED=1 ORVANTA_SMB_CONF="$base/client.conf" \
  "${program}OrvantaServer" >"$base/server.out" 2>&1 &
server_pid=$!

started=no
for ((i = 0; i < 60000; i++)); do
  if grep -q ' , started server' "${program}SERVER.RUNNING" 2>/dev/null; then
    started=yes
    break
  fi
  kill -0 "$server_pid" 2>/dev/null || break
  pause 0.001
done
if [ "$started" = no ]; then
  echo "the server did not start:" >&2
  cat "$base/server.out" "${program}dialogs.log" >&2 2>/dev/null || true
  exit 1
fi

# Waits until the test given as arguments holds; prints the microseconds
# since $since.
wait_since() {
  wait_until "$@" || return 1
  echo $(($(now_us) - since))
}
exists() { [ -e "$1" ]; }
# The users list that the server publishes after a ping shows the pinged user
# as polled; it reaches the last folder last.
published() {
  local list="${userdir}User$users/USERS.TXT" content=""
  [ -e "$list" ] || return 1
  IFS= read -r -d '' content <"$list" || true
  [[ $content == *"User$1 , last polled"* ]]
}

# One ping to see the scans running (the start copies the default lists into
# every folder first); it is not counted.
since=$(now_us)
echo ping >"${userdir}User1/CHAT.TXT"
wait_since exists "${userdir}User1/CHAT.TXT.OK" >/dev/null
wait_since published 1 >/dev/null
interval_ms=$(awk -v s="$speed" 'BEGIN { q = s / 22; r = int(q + 0.5);
  if (r - q == 0.5 && r % 2) r--; if (r < 1) r = 1; if (r > 2000) r = 2000; print r }')

# How busy the idle server is: its CPU time over a few seconds.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$server_pid/stat"; }
idle_seconds=5
cpu_before=$(cpu_ticks)
wall_before=$(now_us)
pause "$idle_seconds"
cpu_ms=$((($(cpu_ticks) - cpu_before) * 1000 / $(getconf CLK_TCK)))
wall_ms=$((($(now_us) - wall_before) / 1000))
busy=$((cpu_ms * 100 / wall_ms))

# One scan: from the scan benchmark of the same build (1,000 idle folders)
# when it is there. Else from the program itself: with nothing to do, each
# timer tick is one scan, so the CPU time per tick is the time of one scan;
# that holds only while the timer waits its interval between ticks.
scan_benchmark="$build/benchmarks/scan_benchmark"
if [ -x "$scan_benchmark" ]; then
  scan_ms=$("$scan_benchmark" --benchmark_filter='BM_ScanIdleFolders$' \
    2>/dev/null | awk '$1 == "BM_ScanIdleFolders" && $3 == "ms" { print $2 }')
  scan_source="scan benchmark, 1,000 idle folders"
else
  scan_ms=$(awk -v c="$cpu_ms" -v w="$wall_ms" -v i="$interval_ms" \
    'BEGIN { printf "%.1f", c / (w / i) }')
  scan_source="CPU time per idle timer tick"
fi

# ---- the pings --------------------------------------------------------------------

# Each ping waits until the users list from the one before has reached every
# folder, so that it meets an idle server, and comes at a random moment within
# the timer's cycle.
latencies=()
publications=()
step=$((users / pings))
for ((n = 1; n <= pings; n++)); do
  user=$((n * step))
  folder="${userdir}User$user/"
  wait_ms=$((RANDOM % interval_ms))
  pause "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
  since=$(now_us)
  echo ping >"${folder}CHAT.TXT"
  latencies+=("$(wait_since exists "${folder}CHAT.TXT.OK")")
  publications+=("$(wait_since published "$user")")
done

rss=$(awk '/^VmRSS:/ { print $2, $3 }' "/proc/$server_pid/status")
kill -TERM "$server_pid"
wait "$server_pid" || true
server_pid=""
stopped=$(grep -c ' , stopped server' "${program}SERVER.RUNNING" || true)

# min median max of the arguments, in ms.
summary() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 / 1000 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "min %.1f ms, median %.1f ms, max %.1f ms", v[1], m, v[NR] }'
}
max_ms=$(printf '%s\n' "${latencies[@]}" | sort -n | tail -n 1 | awk '{ printf "%.1f", $1 / 1000 }')
bound=$(awk -v i="$interval_ms" -v s="$scan_ms" 'BEGIN { printf "%.1f", 2 * i + s }')
within=$(awk -v m="$max_ms" -v b="$bound" 'BEGIN { print (m <= b) ? "yes" : "NO" }')

echo "users:              $users"
echo "timer interval:     $interval_ms ms (interval setting $speed)"
echo "one scan:           $scan_ms ms ($scan_source)"
echo "idle server CPU:    $busy % over ${idle_seconds} s$([ "$busy" -lt 90 ] ||
  echo " - the timer does not wait its interval")"
echo "CHAT latency:       $(summary "${latencies[@]}") ($pings pings)"
echo "aim:                2 intervals + 1 scan = $bound ms; max within it: $within"
echo "users list in all:  $(summary "${publications[@]}") after the ping"
echo "server memory:      VmRSS $rss"
echo "stopped line:       $([ "$stopped" = 1 ] && echo written || echo MISSING)"
