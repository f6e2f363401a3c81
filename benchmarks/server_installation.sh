# shellcheck shell=bash
# Pieces of a temporary installation of the real server, shared by the
# benchmark scripts that start it; sourced, not run. The script that sources
# it uses base (the installation's folder, "" until it is made) and server_pid
# ("" while no server runs).
base=${base:-} server_pid=${server_pid:-}

# At the exit: ends the server if it still runs, and removes the installation.
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid"
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ -n "$base" ]; then rm -rf "$base"; fi
}
trap cleanup EXIT

# The build folder named (default: build/ of the checkout), once it holds the
# programs that the installation takes.
built_programs() { # [build folder]
  local build name
  build=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../build}" && pwd)
  for name in OrvantaServer Indexer Gatherer; do
    [ -x "$build/bin/$name" ] || { echo "no $build/bin/$name: build first" >&2; exit 1; }
  done
  echo "$build"
}

# Runs the script again in a mount namespace of its own, so that the mounts it
# makes go with it however it ends. Needs root.
in_own_mounts() { # script arguments...
  [ -z "${ORVANTA_OWN_MOUNTS:-}" ] || return 0
  [ "$(id -u)" = 0 ] || { echo "needs root, for its mounts" >&2; exit 1; }
  exec env ORVANTA_OWN_MOUNTS=1 unshare --mount --propagation private "$@"
}

# A pause without starting a process: read with a timeout on a pipe that
# never delivers.
exec {never}<> <(:)
pause() { read -r -t "$1" -u "$never" || true; }
now_us() { echo $((${EPOCHREALTIME/./})); }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }
# Waits, polling every millisecond, until the test given as arguments holds;
# false when it still does not after 30 s.
wait_until() {
  local limit=$(($(now_us) + 30000000))
  until "$@"; do
    if [ "$(now_us)" -gt "$limit" ]; then
      echo "gave up waiting for: $*" >&2
      return 1
    fi
    pause 0.001
  done
}
# A ping from the user folder given; prints its round trip in µs: the server
# deletes CHAT.TXT once it has answered.
ping_from() {
  local since
  since=$(now_us)
  echo ping >"$1CHAT.TXT"
  wait_until test ! -e "$1CHAT.TXT"
  echo $(($(now_us) - since))
}

crlf() { printf '%s\r\n' "$@"; }
# One line of the users database: each field followed by character 31.
fields() {
  local field
  for field in "$@"; do printf '%s\037' "$field"; done
  printf '\r\n'
}
users_header() {
  fields HDR2 DisplayName Logon Password LocalPath NetPath serverPath Location Comments \
    RealName JobTitle LevelJob LevelData PCName PCSpeed Phone Email rightsActive \
    rightsMeetings rightsTasks rightsMessages rightsAdmin rightsSecretary rightsMisc groups
}

# The share check talks to a loopback port where nothing listens, so it fails
# at once instead of reaching for a real Samba server: $base/client.conf says
# so, for ORVANTA_SMB_CONF.
point_clients_nowhere() {
  local port="" candidate try
  for ((try = 0; try < 50; try++)); do
    candidate=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
      port=$candidate
      break
    fi
  done
  [ -n "$port" ] || { echo "found no free loopback port" >&2; exit 1; }
  printf '[global]\n  smb ports = %s\n  name resolve order = host\n  disable netbios = yes\n' \
    "$port" >"$base/client.conf"
}
