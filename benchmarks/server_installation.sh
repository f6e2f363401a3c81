# shellcheck shell=bash
# Pieces of a temporary installation of the real server, shared by the
# benchmark scripts that start it; sourced, not run. The script that sources
# it sets base (the installation's folder) and server_pid ("" while no server
# runs) first.

# At the exit: ends the server if it still runs, and removes the installation.
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid"
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$base"
}
trap cleanup EXIT

# A pause without starting a process: read with a timeout on a pipe that
# never delivers.
exec {never}<> <(:)
pause() { read -r -t "$1" -u "$never" || true; }
now_us() { echo $((${EPOCHREALTIME/./})); }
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
