#!/usr/bin/env bash
# How long each program takes to end after SIGTERM: busy wherever a temporary
# installation can make it busy without a hand on the mouse, idle otherwise.
#
#   benchmarks/sigterm_figures.sh [build folder] [runs]
#                                  (defaults: build/ of the checkout, 5)
#
# Build first (cmake --build build): it needs the programs in bin/ and
# benchmarks/search_datagen. It writes about 200 MB and 120,000 empty files
# under $TMPDIR (default /tmp), removes them at the end and takes a few
# minutes. Each line gives the milliseconds from the signal to the program's
# end: minimum, median and maximum over the runs, and how it ended. A run
# whose program had finished its work before the signal came is counted as
# missed, not measured.
#
# Busy:
#   server start-up  OrvantaServer copying the default lists into the folders
#                    of 2,000 users (signalled once the copies have begun)
#   indexer window   Indexer started by hand, listing a data folder of 120,000
#                    files (signalled while it has the folder open); the
#                    listing itself does not stop, so this grows with the folder
#   indexer silent   Indexer runSilent, the same
#   search worker    Gatherer answering a search that takes every line of 2,400
#                    data files (signalled while its results are being written)
# At a box (someone at the screen):
#   server box       a second OrvantaServer at its "another server" box
# Idle: the running server, the Monitor, the setup program, the version
# viewer, the indexer's and the search worker's windows.
set -euo pipefail

build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
runs="${2:-5}"
index_files=120000 # as many as 1,000 users keep in ten years
generator="$build/benchmarks/search_datagen"
for file in OrvantaServer Indexer Gatherer GathererWindows Monitor Outfitter Verscope; do
  [ -x "$build/bin/$file" ] || { echo "no $build/bin/$file: build first" >&2; exit 1; }
done
[ -x "$generator" ] || { echo "no $generator: build first" >&2; exit 1; }

base=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-sigterm-XXXXXX")
cleanup() {
  local pid
  for pid in $(jobs -p); do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$base"
}
trap cleanup EXIT

mkdir -p "$base/runtime"
chmod 700 "$base/runtime"
# Windows offscreen; the share check meets a port where nothing listens.
printf '[global]\n  smb ports = 1\n  name resolve order = host\n  disable netbios = yes\n' \
  >"$base/client.conf"
export QT_QPA_PLATFORM=offscreen ORVANTA_UNATTENDED=1 XDG_RUNTIME_DIR="$base/runtime" \
  ORVANTA_SMB_CONF="$base/client.conf"

# ---- helpers -------------------------------------------------------------------

# Polls until the command succeeds; fails after a minute.
wait_for() {
  local i
  for ((i = 0; i < 12000; i++)); do
    "$@" && return 0
    sleep 0.005
  done
  return 1
}

handles_term() { # pid program: the program runs and has its own SIGTERM handler
  local mask
  [[ "$(readlink "/proc/$1/exe" 2>/dev/null)" == */program/"$2" ]] || return 1
  mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}
has_open() { # pid folder: the program holds the folder open (it lists it)
  local fd
  for fd in /proc/"$1"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$2" ] && return 0
  done
  return 1
}
ended() { # pid: a child of ours that has ended (not yet waited for)
  [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null || echo Z)" = Z ]
}
has_line() { grep -qF -- "$2" "$1" 2>/dev/null; }
has_temp() { compgen -G "$1/.$2.tmp.*" >/dev/null; }

# An installation: program folder with the programs named, netServer.ini,
# data, backup and users folders; stand-ins for the other programs.
install() { # folder program...
  local folder=$1 name
  shift
  mkdir -p "$folder"/{program,data,backup,clients/users}
  for name in Indexer Gatherer Outfitter; do
    printf '#!/bin/sh\nexit 0\n' >"$folder/program/$name"
    chmod 700 "$folder/program/$name"
  done
  for name in "$@"; do
    rm -f "$folder/program/$name"
    ln "$build/bin/$name" "$folder/program/$name" 2>/dev/null ||
      cp "$build/bin/$name" "$folder/program/$name"
  done
  printf '[server]\r\ndataPath=%s/data/\r\nBackupDataPath=%s/backup/\r\nClientRootDataPath=%s/clients/\r\n[network]\r\nuserPath=%s/clients/users/\r\n[performance]\r\ninterval=22\r\n' \
    "$folder" "$folder" "$folder" "$folder" >"$folder/program/netServer.ini"
}

# Starts a program of an installation in the background; sets pid.
start() { # folder program [argument...]
  local folder=$1 name=$2
  shift 2
  (cd "$folder" && exec "./program/$name" "$@" >/dev/null 2>&1) &
  pid=$!
}

# Sends SIGTERM and waits for the end; appends milliseconds and status.
times=() statuses=()
term() { # pid
  local from to status=0
  from=$EPOCHREALTIME
  kill -TERM "$1"
  wait "$1" || status=$?
  to=$EPOCHREALTIME
  times+=("$(awk -v a="$from" -v b="$to" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
  statuses+=("$status")
}
missed=0
# The same for a busy program; when file is there afterwards, the work was
# done before the signal came: missed, not measured.
term_busy() { # pid file
  term "$1"
  if [ -e "$2" ]; then
    unset 'times[-1]' 'statuses[-1]'
    missed=$((missed + 1))
  fi
}

report() { # what
  local sorted count
  if [ "${#times[@]}" -eq 0 ]; then
    printf '%-18s %s\n' "$1" "no run measured ($missed missed)"
  else
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    count=${#times[@]}
    printf '%-18s %8s %8s %8s   exit %s%s\n' "$1" "$(sed -n 1p <<<"$sorted")" \
      "$(sed -n "$(((count + 1) / 2))p" <<<"$sorted")" "$(sed -n "${count}p" <<<"$sorted")" \
      "$(printf '%s\n' "${statuses[@]}" | sort -u | paste -sd/)" \
      "$([ "$missed" -gt 0 ] && echo ", $missed missed")"
  fi
  times=() statuses=() missed=0
}

# ---- data ----------------------------------------------------------------------

echo "Generating the installations in $base ..."
install "$base/start" OrvantaServer
"$generator" "$base/start/data" "$base/start/clients/users" 2000 0 0
last_user="$base/start/clients/users/USER2000"

install "$base/idle" OrvantaServer Monitor Outfitter Verscope Indexer GathererWindows
"$generator" "$base/idle/data" "$base/idle/clients/users" 2 0 0

install "$base/index" Indexer
(cd "$base/index/data" && seq -f 'D%07g.USER' 1 "$index_files" | xargs touch)

install "$base/search" Gatherer
"$generator" "$base/search/data" "$base/search/clients/users" 20 120 400
(cd "$base/search/data" && ls -1 | grep '^D' | sed 's/$/\r/') >"$base/search/data/datafiles.lis"
asker="$base/search/clients/users/USER0001"

printf '\n%-18s %8s %8s %8s   (ms from SIGTERM to the end, %s runs)\n' "" min median max "$runs"

# ---- busy ----------------------------------------------------------------------

for ((r = 0; r < runs; r++)); do
  find "$base/start/clients/users" -name 'common_*' -delete
  rm -f "$base/start/program/SERVER.RUNNING"
  start "$base/start" OrvantaServer
  wait_for test -e "$base/start/clients/users/USER0001/common_references.txt"
  term_busy "$pid" "$last_user/common_references.txt"
done
report "server start-up"

for mode in window silent; do
  for ((r = 0; r < runs; r++)); do
    rm -f "$base/index/data/datafiles.lis"
    if [ "$mode" = window ]; then start "$base/index" Indexer; else start "$base/index" Indexer runSilent; fi
    wait_for eval 'has_open "$pid" "$base/index/data" || ended "$pid"'
    if has_open "$pid" "$base/index/data"; then
      term_busy "$pid" "$base/index/data/datafiles.lis"
    else
      wait "$pid" || true
      missed=$((missed + 1))
    fi
  done
  report "indexer $mode"
done

for ((r = 0; r < runs; r++)); do
  printf '[search]\r\ndetail=*\r\nreference=\r\nusers=\r\ndateStart=19800101\r\ndateEnd=29991231\r\n' \
    >"$asker/REQUEST.TXT_IN_PROGRESS"
  rm -f "$asker/RESULTS.TXT" "$asker/RESULTS.TXT.OK" "$asker"/.RESULTS.TXT.tmp.*
  start "$base/search" Gatherer \
    "$asker/REQUEST.TXT_IN_PROGRESS, $asker/RESULTS.TXT, $asker/RESULTS.TXT.OK"
  wait_for has_temp "$asker" RESULTS.TXT || true
  term_busy "$pid" "$asker/RESULTS.TXT.OK"
done
report "search worker"

# ---- at a box ------------------------------------------------------------------

idle="$base/idle"
rm -f "$idle/program/SERVER.RUNNING"
start "$idle" OrvantaServer
server=$pid
wait_for has_line "$idle/program/SERVER.RUNNING" "started server"
for ((r = 0; r < runs; r++)); do
  : >"$idle/program/OrvantaServer.log"
  (unset ORVANTA_UNATTENDED && cd "$idle" && exec ./program/OrvantaServer >/dev/null 2>&1) &
  pid=$!
  wait_for has_line "$idle/program/OrvantaServer.log" "ERROR - cant lock file when starting server"
  term "$pid"
done
report "server box"

# ---- idle ----------------------------------------------------------------------

term "$server"
for ((r = 1; r < runs; r++)); do
  rm -f "$idle/program/SERVER.RUNNING" "$idle"/clients/users/*/common_*
  start "$idle" OrvantaServer
  wait_for test -e "$idle/clients/users/USER0002/common_references.txt"
  term "$pid"
done
report "server"

for program in Monitor Outfitter Verscope Indexer GathererWindows; do
  for ((r = 0; r < runs; r++)); do
    start "$idle" "$program"
    wait_for handles_term "$pid" "$program"
    [ "$program" = Monitor ] &&
      wait_for has_line "$idle/program/dialogs.log" "You need to share the folder"
    term "$pid"
    rm -f "$idle/program/dialogs.log"
  done
  report "$program"
done
