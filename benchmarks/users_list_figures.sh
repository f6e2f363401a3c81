#!/usr/bin/env bash
# What a data file waiting for its .OK costs the real server when the users
# list cannot be written or given: the log lines and boxes in 30 s with the
# data folder read-only (quiet, and with another user pinging once a second),
# and with the users folder on a full disk (a small tmpfs); how often an
# unchanged list is written in 20 s; and, with 2,000
# users each with a waiting file, Cy's slowest ping. Builds nothing: give it
# the build folder (default: build/ of the checkout). Needs root: the
# read-only folder and the full disk are mounts, made in a mount namespace
# of the script's own, so that they go with it however it ends.
#
#   benchmarks/users_list_figures.sh [build folder] [seconds]
set -euo pipefail
shopt -s inherit_errexit # a wait given up in $(...) ends the script too

. "$(dirname "$0")/server_installation.sh"
in_own_mounts "$0" "$@"
build=$(built_programs "${1:-}")
seconds=${2:-30}
base=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-lists-XXXXXX")

program="$base/program/"
log="${program}OrvantaServer.log"
boxes="${program}dialogs.log"

# A fresh installation with Cy and the given users, each with a data file
# that waits for its .OK; the users folder may be a mount of its own.
install() { # users...
  local name
  rm -rf "$base/data" "$base/backup" "$program" "$base/users/"*
  mkdir -p "$program" "$base/data" "$base/backup" "$base/users"
  data="$base/data/" userdir="$base/users/"
  cp "$build/bin/OrvantaServer" "$build/bin/Indexer" "$build/bin/Gatherer" "$program"
  crlf "[server]" "dataPath=$data" "BackupDataPath=$base/backup/" "ClientRootDataPath=$base/" \
    "[network]" "userPath=$userdir" "[performance]" "interval=22" >"${program}netServer.ini"
  {
    users_header
    for name in "$@" Cy; do
      mkdir -p "$userdir$name"
      fields "U$name" "$name" "$name" pw 'C:\Orvanta\' "N:\\users\\$name\\" "$userdir$name/"
    done
  } >"${data}users.txt"
  for name in "$@"; do printf 'half written\r\n' >"$userdir$name/D200310.DAT"; done
  cy="${userdir}Cy/"
}

gone() { [ ! -e "$1" ]; }
holds() { grep -q -- "$2" "$1" 2>/dev/null; }
line_count() { { wc -l <"$1"; } 2>/dev/null || echo 0; }

start_server() {
  QT_QPA_PLATFORM=offscreen ORVANTA_UNATTENDED=1 ORVANTA_SMB_CONF="$base/client.conf" \
    "${program}OrvantaServer" >>"$base/server.out" 2>&1 &
  server_pid=$!
  wait_until holds "${program}SERVER.RUNNING" ' , started server'
}
stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid" || true
  server_pid=""
}

# The log lines and boxes from now until $seconds have passed, and the lines
# among them that hold a text: sets lines, told and box_count.
# With pinging=yes Cy pings once a second meanwhile, so that the states
# change as they do while people work.
count_for_a_while() { # text
  local log_start box_start written until_us
  log_start=$(wc -c <"$log")
  box_start=$(line_count "$boxes")
  if [ "${pinging:-no}" = yes ]; then
    until_us=$(($(now_us) + seconds * 1000000))
    while [ "$(now_us)" -lt "$until_us" ]; do
      ping_from "$cy" >/dev/null
      pause 1
    done
  else
    pause "$seconds"
  fi
  written=$(tail -c +$((log_start + 1)) "$log")
  lines=$(printf '%s' "$written" | grep -c '' || true)
  told=$(printf '%s' "$written" | grep -c -- "$1" || true)
  box_count=$(($(line_count "$boxes") - box_start))
}
# How often the users list is written in $1 seconds: its name gets a new
# file at each write (polled, so at least that often).
count_list_writes() { # seconds
  local list="${data}CUSERS.TXT" last inode until_us
  writes=0 last=$(stat -c %i "$list")
  until_us=$(($(now_us) + $1 * 1000000))
  while [ "$(now_us)" -lt "$until_us" ]; do
    inode=$(stat -c %i "$list" 2>/dev/null || echo "$last")
    [ "$inode" = "$last" ] || writes=$((writes + 1))
    last=$inode
  done
}

point_clients_nowhere

# ---- the data folder read-only --------------------------------------------------

install Ann
start_server
ping_from "$cy" >/dev/null
mount --bind "$data" "$data"
# Refused while the server has a file of the folder open for writing, as a
# server that rewrites the list at every scan nearly always has.
read_only() { mount -o remount,bind,ro "$data" 2>/dev/null; }
wait_until read_only
count_for_a_while "Cannot write the users list"
readonly_figures="$lines log lines ($told of the users list), $box_count boxes"
pinging=yes count_for_a_while "Cannot write the users list"
readonly_pinging="$lines log lines ($told of the users list), $box_count boxes"
stop_server
umount -l "$data" # a program the server started may still be in it

# ---- the users folder on a full disk -------------------------------------------

mount -t tmpfs -o size=1m tmpfs "$base/users"
install Ann
start_server
ping_from "$cy" >/dev/null
dd if=/dev/zero of="$base/users/filler" bs=4k 2>/dev/null || true # until it is full
count_for_a_while "users list\|SafeFileCopy"
full_figures="$lines log lines ($told of the users list), $box_count boxes"
stop_server
umount -l "$base/users"

# ---- an unchanged list, written again? ------------------------------------------

install Ann
start_server
ping_from "$cy" >/dev/null
count_list_writes 20
one_user_writes=$writes
stop_server

# ---- 2,000 users, each with a waiting file --------------------------------------

mapfile -t many < <(seq -f 'User%.0f' 1 2000)
install "${many[@]}"
start_server
ping_from "$cy" >/dev/null
count_list_writes 10
many_writes=$writes
pings=()
for ((n = 0; n < 50; n++)); do pings+=("$(ping_from "$cy")"); done
stop_server
slowest=$(printf '%s\n' "${pings[@]}" | sort -n | tail -n 1)
median=$(printf '%s\n' "${pings[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')

echo "one data file waiting for its .OK, $seconds s:"
echo "  data folder read-only:          $readonly_figures"
echo "    and Cy pinging once a second: $readonly_pinging"
echo "  users folder on a full disk:    $full_figures"
echo "users list written in 20 s, nothing changed: $one_user_writes times (at least; polled)"
echo "2,000 users each with a waiting file:"
echo "  users list written in 10 s:     $many_writes times"
echo "  50 pings of Cy:                 median $(ms "$median"), slowest $(ms "$slowest")"
