#!/usr/bin/env bash
# What the largest files a client can send cost the real server: its peak
# memory while a 3 GB sparse data file waits as a second save; the slowest
# ping of another user (Cy) while Ann's change request of just under 1 MiB
# (every group naming Bob ten times) and an ADD.TXT of just under 1 MiB are
# handled; the time from SIGTERM to the server's exit during each; and the
# log lines and boxes while 8,000 files over their limit fail at once.
# Builds nothing: give it the build folder (default: build/ of the checkout).
#
#   benchmarks/bounds_figures.sh [build folder]
set -euo pipefail
shopt -s inherit_errexit # a wait given up in $(...) ends the script too

. "$(dirname "$0")/server_installation.sh"
build=$(built_programs "${1:-}")
base=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-bounds-XXXXXX")

# ---- the installation ---------------------------------------------------------

program="$base/program/"
data="$base/data/"
userdir="$base/users/"
mkdir -p "$program" "$data" "$base/backup" "${userdir}Ann" "${userdir}Bob" "${userdir}Cy"
cp "$build/bin/OrvantaServer" "$build/bin/Indexer" "$build/bin/Gatherer" "$program"
crlf "[server]" "dataPath=$data" "BackupDataPath=$base/backup/" "ClientRootDataPath=$base/" \
  "[network]" "userPath=$userdir" "[performance]" "interval=22" >"${program}netServer.ini"
{
  users_header
  for name in Ann Bob Cy; do
    fields "U$name" "$name" "$name" pw 'C:\Orvanta\' "N:\\users\\$name\\" "$userdir$name/"
  done
} >"${data}users.txt"
ann="${userdir}Ann/" bob="${userdir}Bob/" cy="${userdir}Cy/"

point_clients_nowhere

# ---- the server -----------------------------------------------------------------

gone() { [ ! -e "$1" ]; }
holds() { grep -q -- "$2" "$1" 2>/dev/null; }
line_count() { { wc -l <"$1"; } 2>/dev/null || echo 0; }
has_lines() { [ "$(line_count "$1")" -ge "$2" ]; }

start_server() {
  rm -f "${program}SERVER.RUNNING"
  QT_QPA_PLATFORM=offscreen ORVANTA_UNATTENDED=1 ORVANTA_SMB_CONF="$base/client.conf" \
    "${program}OrvantaServer" >>"$base/server.out" 2>&1 &
  server_pid=$!
  wait_until holds "${program}SERVER.RUNNING" ' , started server'
}
# SIGTERM; sets stopped_us to the time until the server has ended (in this
# shell: only the shell that started it can wait for it).
stop_server() {
  local since status=0
  since=$(now_us)
  kill -TERM "$server_pid"
  wait "$server_pid" || status=$?
  stopped_us=$(($(now_us) - since))
  server_pid=""
  [ "$status" = 0 ] || { echo "the server ended with status $status" >&2; exit 1; }
}
peak_memory() { awk '/^VmHWM:/ { print $2, $3 }' "/proc/$server_pid/status"; }
send() { # user folder, name, content file
  cp "$3" "$1$2"
  : >"$1$2.OK"
}

# ---- the requests ---------------------------------------------------------------

limit=1048576 # the server's largest request
# Ann's change request: groups naming Bob ten times; her invitations of Bob,
# one a line. Each stops just under the limit and prints its groups or lines.
make_request() { # kind, file
  awk -v kind="$1" -v limit="$limit" -v out="$2" 'BEGIN {
    sep = "\037"; bobs = "Meeting with:      Bob"
    for (i = 1; i < 10; i++) bobs = bobs ", Bob"
    for (n = 0; ; n++) {
      if (kind == "change")
        piece = ";\r\nOLD " record(bobs, "Lunch " n) "\r\nNEW " record(bobs, "Dinner " n) "\r\n"
      else
        piece = "Bob" sep record("Meeting with:      Ann, Bob", "Lunch " n) "\r\n"
      if (size + length(piece) >= limit) break
      printf "%s", piece > out
      size += length(piece)
    }
    print n
  }
  function record(action, details) {
    return "7" sep "20031015" sep "General Work" sep "10:00" sep "60" sep action sep sep sep sep \
      sep sep "1" sep sep sep details sep
  }'
}
groups=$(LC_ALL=C make_request change "$base/change.txt")
invitations=$(LC_ALL=C make_request add "$base/add.txt")

# ---- a 3 GB sparse data file as a second save ---------------------------------

start_server
ping_from "$cy" >/dev/null
memory_idle=$(peak_memory)
printf 'small\r\n' >"$base/small.dat"
send "$ann" D202612.DAT "$base/small.dat"
wait_until holds "${ann}SERVER.FIN" DONE
truncate -s 3G "${ann}D202612.DAT"
: >"${ann}D202612.DAT.OK"
wait_until holds "${program}OrvantaServer.log" "D202612.DAT .*File too large"
ping_from "$cy" >/dev/null
ping_from "$cy" >/dev/null
memory_sparse=$(peak_memory)
stop_server
stop_sparse=$stopped_us
rm -f "$ann"D202612.DAT*

# ---- the largest requests, with Cy pinging --------------------------------------

# Sends the request and pings Cy until Bob has every answer; sets slowest_us
# to the slowest ping and handled_us to the time until Bob had them all.
handle_with_pings() { # name, content file, Bob's answer file, lines expected
  local since ping
  rm -f "$bob$3"
  slowest_us=0
  since=$(now_us)
  send "$ann" "$1" "$2"
  until has_lines "$bob$3" "$4"; do
    ping=$(ping_from "$cy")
    [ "$ping" -gt "$slowest_us" ] && slowest_us=$ping
  done
  handled_us=$(($(now_us) - since))
}
# Sends the request, waits until the server has taken it up (its .OK gone),
# and ends the server; sets stopped_us, and answered to how much of Bob's
# answer was there then.
stop_while_handling() { # name, content file, Bob's answer file
  rm -f "$bob$3"
  start_server
  ping_from "$cy" >/dev/null
  send "$ann" "$1" "$2"
  wait_until gone "$ann$1.OK"
  stop_server
  answered=$(line_count "$bob$3")
  left=$(find "$ann" "$bob" "$data" -name '.*.tmp.*' | wc -l)
}

start_server
ping_from "$cy" >/dev/null
handle_with_pings _CHANGE_REQUEST.TXT "$base/change.txt" _4CLIENT.CHANGE $((3 * groups))
change_ping=$slowest_us change_time=$handled_us
handle_with_pings ADD.TXT "$base/add.txt" _4CLIENT.ADD "$invitations"
add_ping=$slowest_us add_time=$handled_us
memory_requests=$(peak_memory)
stop_server
stop_while_handling _CHANGE_REQUEST.TXT "$base/change.txt" _4CLIENT.CHANGE
change_stop=$stopped_us change_lines=$answered change_left=$left
stop_while_handling ADD.TXT "$base/add.txt" _4CLIENT.ADD
add_stop=$stopped_us add_lines=$answered add_left=$left

# ---- many failing requests at once ----------------------------------------------

# 3,000 data saves and 5,000 unknown files, each just over the largest file
# the server takes from a user folder, fail at every try. Pauses of 10 s
# rather than 60, so that six of them pass in a minute: the budget is per
# pause, and so the figures per pause are those per minute at the default.
pause_seconds=10 pauses=6
largest_client_file=$((64 * 1048576))
(
  cd "$ann"
  seq -f 'D%.0fBAK' 1 3000 | xargs truncate -s $((largest_client_file + 1))
  seq -f 'D%.0fBAK.OK' 1 3000 | xargs touch
  seq -f 'X%.0f.TXT' 1 5000 | xargs truncate -s $((largest_client_file + 1))
)
summary="more failures in the user folders in the last $pause_seconds s"
log="${program}OrvantaServer.log" boxes="${program}dialogs.log"
log_start=$(wc -c <"$log")
log_since_start() { tail -c +$((log_start + 1)) "$log"; }
boxes_start=$(line_count "$boxes")
ORVANTA_RETRY_SECONDS=$pause_seconds start_server
flood_ping=0
until [ "$(log_since_start | grep -c -- "$summary")" -ge "$pauses" ]; do
  ping=$(ping_from "$cy")
  [ "$ping" -gt "$flood_ping" ] && flood_ping=$ping
done
stop_server
flood_log=$(log_since_start | awk -v summary="$summary" \
  '{ lines++; bytes += length($0) + 1 } index($0, summary) && ++told == '"$pauses"' { exit }
   END { printf "%d lines, %d bytes", lines, bytes }')
# The share warning of the start is no failure's box.
flood_boxes=$(tail -n +$((boxes_start + 1)) "$boxes" | grep -vc 'You need to share the folder' || true)
flood_tries=$(log_since_start | grep -- "$summary" | head -n "$pauses" |
  awk '{ for (i = 1; i < NF; i++) if ($(i + 1) == "more") sum += $i } END { print sum }')

echo "peak memory (VmHWM), idle:                 $memory_idle"
echo "  while a 3 GB sparse save waits:          $memory_sparse"
echo "  after the largest requests:              $memory_requests"
echo "SIGTERM to exit while the 3 GB save waits: $(ms "$stop_sparse")"
echo "change request: $(wc -c <"$base/change.txt") bytes, $groups groups naming Bob 10 times"
echo "  handled in:                              $(ms "$change_time")"
echo "  slowest ping of Cy meanwhile:            $(ms "$change_ping")"
echo "  SIGTERM to exit while handled:           $(ms "$change_stop")" \
  "(then Bob had $change_lines of $((3 * groups)) lines; temporary files left: $change_left)"
echo "ADD.TXT: $(wc -c <"$base/add.txt") bytes, $invitations invitations of Bob"
echo "  handled in:                              $(ms "$add_time")"
echo "  slowest ping of Cy meanwhile:            $(ms "$add_ping")"
echo "  SIGTERM to exit while handled:           $(ms "$add_stop")" \
  "(then Bob had $add_lines of $invitations lines; temporary files left: $add_left)"
echo "8,000 files over their limit failing, $pauses pauses of $pause_seconds s:"
echo "  log from the start to the ${pauses}th summary:   $flood_log"
echo "  boxes, until the stop in pause $((pauses + 1)):        $flood_boxes"
echo "  failures told only in the summaries:     $flood_tries"
echo "  slowest ping of Cy meanwhile:            $(ms "$flood_ping")"
