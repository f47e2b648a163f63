#!/usr/bin/env bash
# The lab view under many stations: a private MariaDB server of its own, tirra-lab on a
# free loopback port with a read-only login, and tirra-lab-load playing STATIONS stations
# (ten channels each) against the server for SECONDS, timing the page all along. With
# LOAD=1 a CPU load (stress-ng, one worker per processor) runs beside it.
#   bash scripts/lab-load.sh [STATIONS] [SECONDS]        (default 50 stations, 120 s)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stations=${1:-50}
seconds=${2:-120}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" --target tirra-lab --target tirra-lab-load >/dev/null
build="$root/build"
work=$(mktemp -d)
server="$work/mysql"
cleanup() {
  [ -n "${lab_pid:-}" ] && kill "$lab_pid" 2>/dev/null || true
  [ -n "${stress_pid:-}" ] && kill "$stress_pid" 2>/dev/null || true
  bash "$root/scripts/private-mariadb.sh" stop "$server" || true
  rm -rf "$work"
}
trap cleanup EXIT
bash "$root/scripts/private-mariadb.sh" start "$server" test-user
mariadb --no-defaults -S "$server/sock" -uroot -e "CREATE DATABASE IF NOT EXISTS tirra"
printf 'schema = tirra\nusername = tirra\npassword = tirra\nsocket = %s\n' "$server/sock" >"$work/db.properties"
bash "$root/scripts/lab.sh" reader-user "$server/sock" tirra tirra_lab_reader reader
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'schema = tirra\nusername = tirra_lab_reader\npassword = reader\nsocket = %s\n' "$server/sock" >"$work/lab.properties"
# The tables exist before the page is asked for them: one short run of the tool first.
"$build/tools/lab_load/tirra-lab-load" --properties "$work/db.properties" --stations "$stations" --seconds 2 \
  --heartbeat-seconds 1 >/dev/null
"$build/src/labview/tirra-lab" --properties "$work/lab.properties" --port "$port" >"$work/lab.log" 2>&1 &
lab_pid=$!
for _ in $(seq 1 40); do
  python3 -c "import urllib.request,sys; urllib.request.urlopen(sys.argv[1], timeout=1)" \
    "http://127.0.0.1:$port/api/stations" 2>/dev/null && break
  sleep 0.25
done
if [ "${LOAD:-0}" = 1 ]; then
  stress-ng --cpu "$(nproc)" --timeout "$((seconds + 30))s" >/dev/null 2>&1 &
  stress_pid=$!
  echo "with a CPU load beside it: stress-ng --cpu $(nproc)"
fi
"$build/tools/lab_load/tirra-lab-load" --properties "$work/db.properties" --stations "$stations" \
  --seconds "$seconds" --server-pid "$(cat "$server/pid")" \
  --page "http://127.0.0.1:$port/" --page "http://127.0.0.1:$port/api/stations"
