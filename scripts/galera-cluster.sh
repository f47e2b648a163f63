#!/usr/bin/env bash
# A three-node MariaDB Galera cluster on loopback, for trying and testing stations against a
# lab database that is more than one server. Each node lives in DIR/nodeN (N = 1..3): its
# data, socket, log, and its ports on 127.0.0.1 (SQL, group communication, incremental and
# whole state transfer), so it needs no system service and touches no other server.
#   galera-cluster.sh start DIR        start the nodes that are not running (idempotent) and
#                                      wait until all are synced. The first node starts a
#                                      new cluster when none runs; the others join it. A
#                                      new cluster gets the database 'tirra' and a user
#                                      'tirra' (password 'tirra') that may do everything.
#   galera-cluster.sh stop DIR         stop every node
#   galera-cluster.sh kill N DIR       kill node N at once (SIGKILL), as a power cut would
#   galera-cluster.sh restart N DIR    start node N again (after kill or stop); returns once
#                                      it has caught up with the others (IST, or a whole copy)
#   galera-cluster.sh status DIR       each node's state; exit 0 when all three are synced
# After start, DIR/nodeN/sock is a node's socket and DIR/nodeN/port its SQL port. root has
# no password but is reached only through the sockets. A joining node takes what it
# missed from another (IST) when it can, else a whole copy (SST by mariabackup, which
# works as root and as any user: rsync's daemon, started as root, writes as nobody).
# Needs galera-4, mariadb-backup, socat and ss (iproute2): scripts/install-deps.sh.
set -euo pipefail
usage() { echo "usage: $0 start|stop|status DIR, or $0 kill|restart N DIR" >&2; exit 2; }
cmd=${1:-}
case "$cmd" in
  start|stop|status) [ $# -eq 2 ] || usage; dir=$2 ;;
  kill|restart) [ $# -eq 3 ] || usage; node=$2; dir=$3
    case "$node" in 1|2|3) ;; *) echo "$0: no node $node (1, 2 or 3)" >&2; exit 2 ;; esac ;;
  *) usage ;;
esac
nodes=(1 2 3)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

server_bin() { command -v mariadbd || command -v mysqld || echo /usr/sbin/mariadbd; }
provider=/usr/lib/galera/libgalera_smm.so
client() { local n=$1; shift; mariadb --no-defaults -S "$dir/node$n/sock" -uroot "$@"; }
answers() { [ -S "$dir/node$1/sock" ] && client "$1" -e 'select 1' >/dev/null 2>&1; }
running() { [ -s "$dir/node$1/pid" ] && kill -0 "$(cat "$dir/node$1/pid")" 2>/dev/null; }
state() { client "$1" -N -B -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | cut -f2; }
synced() { [ "$(state "$1")" = Synced ]; }

# Twelve distinct free ports on loopback, held open together while they are chosen,
# taken below the range the system hands out for outgoing connections and for port 0
# (ip_local_port_range): there no client connection, and no other server of a test run
# started beside this one, takes a port between its choice here and the node's start.
free_ports() {
  python3 - <<'PY'
import random, socket
try:
    low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
except (OSError, ValueError, IndexError):
    low = 32768
held, ports = [], []
pick = random.SystemRandom()
while len(held) < 12:
    port = pick.randrange(10000, low) if low > 11000 else 0
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
    except OSError:
        s.close()
        continue
    if s.getsockname()[1] in ports:
        s.close()
        continue
    held.append(s); ports.append(s.getsockname()[1])
print(" ".join(str(p) for p in ports))
for s in held: s.close()
PY
}

# Whether every port named (as arguments) is free on loopback.
ports_free() {
  python3 - "$@" <<'PY'
import socket, sys
for p in sys.argv[1:]:
    s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try: s.bind(("127.0.0.1", int(p)))
    except OSError: sys.exit(1)
    finally: s.close()
PY
}

# Per node four ports: SQL, group communication, incremental transfer, whole copy. Kept
# in DIR/ports; chosen anew when the cluster does not run and one of them has been taken
# meanwhile (a node's data does not depend on them).
ports() {
  local fresh=${1:-}
  if [ -s "$dir/ports" ] && [ -n "$fresh" ]; then
    read -r -a all <"$dir/ports"
    ports_free "${all[@]}" || rm -f "$dir/ports"
  fi
  [ -s "$dir/ports" ] || free_ports >"$dir/ports"
  read -r -a all <"$dir/ports"
  [ ${#all[@]} -eq 12 ] || { echo "$0: $dir/ports holds no twelve ports" >&2; exit 1; }
}
sql_port() { echo "${all[$(( ($1 - 1) * 4 ))]}"; }
gcomm_port() { echo "${all[$(( ($1 - 1) * 4 + 1 ))]}"; }
ist_port() { echo "${all[$(( ($1 - 1) * 4 + 2 ))]}"; }
sst_port() { echo "${all[$(( ($1 - 1) * 4 + 3 ))]}"; }

write_config() {
  local n=$1 d="$dir/node$1" peers=()
  for m in "${nodes[@]}"; do peers+=("127.0.0.1:$(gcomm_port "$m")"); done
  mkdir -p "$d/data" "$d/tmp"
  sql_port "$n" >"$d/port"
  # The EVS timeouts are short: on loopback a node that is gone is gone, and the others
  # go on without it after about three seconds rather than the default five to fifteen
  # (still long enough for a node starved of the CPU by a busy test run not to be taken
  # for gone).
  cat >"$d/my.cnf" <<EOF
[mysqld]
datadir=$d/data
tmpdir=$d/tmp
socket=$d/sock
port=$(sql_port "$n")
bind-address=127.0.0.1
user=$(id -un)
pid-file=$d/pid
log-error=$d/server.log
skip-name-resolve
innodb-buffer-pool-size=64M
innodb-flush-log-at-trx-commit=2
default-storage-engine=InnoDB
binlog_format=ROW
innodb_autoinc_lock_mode=2
wsrep_on=ON
wsrep_provider=$provider
wsrep_cluster_name=tirra-test
wsrep_cluster_address=gcomm://$(IFS=,; echo "${peers[*]}")
wsrep_node_name=node$n
wsrep_node_address=127.0.0.1
wsrep_node_incoming_address=127.0.0.1:$(sql_port "$n")
wsrep_sst_method=mariabackup
wsrep_sst_auth=root:
wsrep_sst_receive_address=127.0.0.1:$(sst_port "$n")
wsrep_provider_options="base_host=127.0.0.1;base_port=$(gcomm_port "$n");gmcast.listen_addr=tcp://127.0.0.1:$(gcomm_port "$n");ist.recv_addr=127.0.0.1:$(ist_port "$n");gcache.size=32M;evs.keepalive_period=PT1S;evs.inactive_check_period=PT0.5S;evs.suspect_timeout=PT3S;evs.inactive_timeout=PT6S;evs.install_timeout=PT6S"
EOF
}

# A node killed in the middle of its work has not written where it stood (its
# grastate.dat says seqno -1); its storage knows. Asked here, so that the node starts from
# there and takes only the missed transactions from another node (IST), not a whole copy.
recovered_position() {
  local d="$dir/node$1"
  grep -q '^seqno: *-1' "$d/data/grastate.dat" 2>/dev/null || return 0
  [ -d "$d/data/mysql" ] || return 0
  "$(server_bin)" --defaults-file="$d/my.cnf" --wsrep-recover --log-error="$d/recover.log" >/dev/null 2>&1 || true
  sed -n 's/.*WSREP: Recovered position: *\([0-9a-f-]*:[0-9-]*\).*/\1/p' "$d/recover.log" | tail -1
}

# How far node n got: its last transaction's number (-1 when it has none).
declare -A recovered=()
last_seqno() {
  local d="$dir/node$1" seqno
  seqno=$(sed -n 's/^seqno: *//p' "$d/data/grastate.dat" 2>/dev/null)
  if [ "${seqno:--1}" = -1 ]; then
    recovered[$1]=$(recovered_position "$1")
    seqno=${recovered[$1]##*:}
  fi
  echo "${seqno:--1}"
}

# Starts node n in the background (new_cluster: as the first node of a new cluster).
launch_node() {
  local n=$1 new_cluster=${2:-} d="$dir/node$1" extra=() position
  write_config "$n"
  if [ -n "$new_cluster" ]; then
    extra=(--wsrep-new-cluster)
    # A test cluster: whichever node went last, the first one starts it again.
    [ -f "$d/data/grastate.dat" ] && sed -i 's/^safe_to_bootstrap:.*/safe_to_bootstrap: 1/' "$d/data/grastate.dat"
  fi
  position=${recovered[$n]:-$(recovered_position "$n")}
  [ -n "$position" ] && extra+=("--wsrep-start-position=$position")
  rm -f "$d/sock" "$d/pid"
  "$(server_bin)" --defaults-file="$d/my.cnf" "${extra[@]}" >>"$d/start.log" 2>&1 &
  echo $! >"$d/launched"
}

# Waits until node n answers and is synced with the others (a whole copy may take a
# while: four minutes at most).
wait_synced() {
  local n=$1 d="$dir/node$1" pid deadline=$((SECONDS + 240))
  pid=$(cat "$d/launched")
  while [ $SECONDS -lt $deadline ]; do
    if answers "$n" && synced "$n"; then return 0; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "galera node $n in $d did not start or sync (state: $(state "$n")); see $d/server.log" >&2
  tail -30 "$d/server.log" >&2 || true
  exit 1
}

start_node() { launch_node "$@"; wait_synced "$1"; }

stop_node() {
  local d="$dir/node$1"
  if [ -s "$d/pid" ]; then
    local pid
    pid=$(cat "$d/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$d/pid"
  fi
}

any_running() {
  for m in "${nodes[@]}"; do running "$m" && answers "$m" && return 0; done
  return 1
}

case "$cmd" in
  status)
    all_synced=0
    for n in "${nodes[@]}"; do
      s=$(state "$n" || true)
      echo "node$n: ${s:-not answering}"
      [ "$s" = Synced ] || all_synced=1
    done
    exit $all_synced
    ;;
  start)
    if any_running; then ports; else ports check-free; fi
    if [ ! -d "$dir/node1/data/mysql" ]; then
      # A new cluster. Its first node is made and started alone, given the database and
      # the user, and stopped; the others begin as copies of it, so that they join without
      # a whole copy over the network (seconds rather than a minute).
      for n in "${nodes[@]}"; do rm -rf "$dir/node$n/data"; done
      mkdir -p "$dir/node1/data" "$dir/node1/tmp"
      mariadb-install-db --no-defaults --datadir="$dir/node1/data" --tmpdir="$dir/node1/tmp" \
        --auth-root-authentication-method=normal --user="$(id -un)" --skip-test-db \
        >"$dir/node1/install.log" 2>&1 || { cat "$dir/node1/install.log" >&2; exit 1; }
      start_node 1 new-cluster
      client 1 -e "CREATE DATABASE IF NOT EXISTS tirra;
        CREATE USER IF NOT EXISTS 'tirra'@'localhost' IDENTIFIED BY 'tirra';
        CREATE USER IF NOT EXISTS 'tirra'@'127.0.0.1' IDENTIFIED BY 'tirra';
        GRANT ALL ON *.* TO 'tirra'@'localhost' WITH GRANT OPTION;
        GRANT ALL ON *.* TO 'tirra'@'127.0.0.1' WITH GRANT OPTION;"
      stop_node 1
      for n in 2 3; do
        mkdir -p "$dir/node$n"
        cp -a "$dir/node1/data" "$dir/node$n/data"
        rm -f "$dir/node$n/data/gvwstate.dat" "$dir/node$n/data/galera.cache"
        sed -i 's/^safe_to_bootstrap:.*/safe_to_bootstrap: 0/' "$dir/node$n/data/grastate.dat"
      done
    fi
    order=("${nodes[@]}")
    if ! any_running; then
      # The node that got furthest starts the cluster again, so that the others only catch
      # up with it (a node killed before the others were stopped is behind them).
      first=1 furthest=-2
      for n in "${nodes[@]}"; do
        seqno=$(last_seqno "$n")
        if [ "$seqno" -gt "$furthest" ]; then first=$n furthest=$seqno; fi
      done
      order=("$first")
      for n in "${nodes[@]}"; do [ "$n" = "$first" ] || order+=("$n"); done
    else
      first=
    fi
    launched=()
    for n in "${order[@]}"; do
      answers "$n" && continue
      stop_node "$n"  # a node that runs but does not answer
      if [ "$n" = "$first" ]; then
        start_node "$n" new-cluster  # the others join it once it runs
      else
        launch_node "$n"
        launched+=("$n")
      fi
    done
    for n in "${launched[@]}"; do wait_synced "$n"; done
    ;;
  stop)
    # The first node last: it then holds the newest state and may start the cluster again.
    for n in 3 2 1; do stop_node "$n"; done
    ;;
  kill)
    d="$dir/node$node"
    if [ -s "$d/pid" ]; then
      pid=$(cat "$d/pid")
      kill -9 "$pid" 2>/dev/null || true
      for _ in $(seq 1 80); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    fi
    ;;
  restart)
    ports
    stop_node "$node"
    if any_running; then start_node "$node"; else start_node "$node" new-cluster; fi
    ;;
esac
