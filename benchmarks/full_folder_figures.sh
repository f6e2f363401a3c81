#!/usr/bin/env bash
# What a full recipient folder does to the real server: Bob's folder lies on a
# small tmpfs that is full but for 4 KB, and Ann sends him a message of about
# 8 KB, and her next one each time the last has gone, every two seconds.
# Counts the log lines and boxes in that time, then frees the space and tells
# what reaches Bob once it is back: how many of Ann's messages arrive, how
# many whole, how many more than once, and whether a line is cut or glued to
# another. Builds nothing: give it the build folder (default:
# build/ of the checkout). Needs root: the small disk is a mount, made in a
# mount namespace of the script's own, so that it goes with it however it
# ends.
#
#   benchmarks/full_folder_figures.sh [build folder] [seconds]
set -euo pipefail
shopt -s inherit_errexit

. "$(dirname "$0")/server_installation.sh"
in_own_mounts "$0" "$@"
build=$(built_programs "${1:-}")
seconds=${2:-30}
base=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-full-XXXXXX")

program="$base/program/"
data="$base/data/"
users="$base/users/"
mkdir -p "$program" "$data" "$base/backup" "$users"Ann "$users"Bob
cp "$build/bin/OrvantaServer" "$build/bin/Indexer" "$build/bin/Gatherer" "$program"
crlf "[server]" "dataPath=$data" "BackupDataPath=$base/backup/" "ClientRootDataPath=$base/" \
  "[network]" "userPath=$users" "[performance]" "interval=220" >"${program}netServer.ini"
{
  users_header
  for name in Ann Bob; do
    fields "U$name" "$name" "$name" pw 'C:\Orvanta\' "N:\\users\\$name\\" "$users$name/"
  done
} >"${data}users.txt"
mount -t tmpfs -o size=256k tmpfs "${users}Bob"
trap 'umount -l "${users}Bob"; cleanup' EXIT
point_clients_nowhere

QT_QPA_PLATFORM=offscreen ORVANTA_UNATTENDED=1 ORVANTA_SMB_CONF="$base/client.conf" \
  "${program}OrvantaServer" >>"$base/server.out" 2>&1 &
server_pid=$!
wait_until grep -qs ' , started server' "${program}SERVER.RUNNING"
wait_until test -e "${users}Bob/common_references.txt" # the start's copies are in
# Full but for 4 KB: half of the first message would fit. A "." name, which
# the scan leaves alone.
dd if=/dev/zero of="${users}Bob/.filler" bs=1k 2>/dev/null || true
truncate -s -4096 "${users}Bob/.filler"

log="${program}OrvantaServer.log"
boxes="${program}dialogs.log"
log_start=$(wc -c <"$log")
box_start=$({ wc -l <"$boxes"; } 2>/dev/null || echo 0)
ann="${users}Ann/"
text=$(head -c 8000 /dev/zero | tr '\0' 'x')
sent=0
until_us=$(($(now_us) + seconds * 1000000))
while [ "$(now_us)" -lt "$until_us" ]; do
  if [ ! -e "${ann}MESSAGE.TXT" ] && [ ! -e "${ann}MESSAGE.TXT.OK" ]; then
    sent=$((sent + 1))
    crlf Bob "Message $sent" "$text" >"${ann}.MESSAGE.TXT.new"
    mv "${ann}.MESSAGE.TXT.new" "${ann}MESSAGE.TXT"
    : >"${ann}MESSAGE.TXT.OK"
  fi
  pause 2
done
lines=$(tail -c +$((log_start + 1)) "$log" | grep -c '' || true)
box_count=$(($({ wc -l <"$boxes"; } 2>/dev/null || echo 0) - box_start))
waiting=$(ls "$ann" | grep -i '^message' | grep -vci '\.ok$' || true)

rm -f "${users}Bob/.filler"
gone() { ! ls "$ann" | grep -qi '^message'; }
# A request kept is tried again after the retry pause, a minute.
for ((try = 0; try < 5; try++)); do wait_until gone 2>/dev/null && break; done
answer="${users}Bob/_4CLIENT.MESSAGE"
arrived=$(grep -c '^Message [0-9]*'$'\r''$' "$answer" || true)
distinct=$({ grep -o '^Message [0-9]*' "$answer" || true; } | sort -u | wc -l)
whole=$(grep -c "^${text}"$'\r''$' "$answer" || true)
cut=$(grep -v -c -e '^Message [0-9]*'$'\r''$' -e '^Ann'$'\r''$' -e "^${text}"$'\r''$' "$answer" || true)

echo "Bob's folder with 4 KB free, Ann sending a message of 8 KB every 2 s for $seconds s:"
echo "  log lines: $lines, boxes: $box_count, messages sent: $sent, messages still waiting in Ann's folder: $waiting"
echo "once the space is back:"
echo "  messages in Bob's _4CLIENT.MESSAGE: $arrived ($distinct of the $sent sent), texts whole: $whole, other lines (cut or glued): $cut"
