#!/usr/bin/env bash
# The whole lab in a browser: installs what is missing, builds tirra-lab and runs it.
#   bash scripts/lab.sh [--listen ADDRESS] [--port N] [--properties FILE]
# tirra-lab reads ~/tirra/lab.properties (under TIRRA_DRIVE_C when that is set). When
# that file is missing and ~/tirra/db.properties names the private MariaDB server that
# scripts/run.sh set up, this makes a user there that may only read (SELECT on the
# station's database) and writes lab.properties for it. For a lab's own server, write
# lab.properties by hand with a read-only login (see the README).
#   bash scripts/lab.sh --no-build [...]   runs the tirra-lab already built (the autostart's way)
#   bash scripts/lab.sh reader-user SOCKET SCHEMA USER PASSWORD
#                                          makes (or resets) such a read-only user on a server
#                                          reached as root through SOCKET (the tests use it too)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# A user that may read the schema and nothing else, made anew each time: whatever it
# could do before is taken away first.
reader_user() {
  local socket=$1 schema=$2 user=$3 password=$4
  local v
  for v in "$schema" "$user"; do
    [[ "$v" =~ ^[A-Za-z0-9_]+$ ]] || { echo "$0: '$v' is not a plain name (letters, digits and _ only)" >&2; exit 2; }
  done
  [[ "$password" =~ ^[A-Za-z0-9_.~+=-]+$ ]] || { echo "$0: the password may hold letters, digits and _ . ~ + = - only" >&2; exit 2; }
  mariadb --no-defaults -S "$socket" -uroot -e "
    CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY '$password';
    ALTER USER '$user'@'localhost' IDENTIFIED BY '$password';
    REVOKE ALL PRIVILEGES, GRANT OPTION FROM '$user'@'localhost';
    GRANT SELECT ON \`$schema\`.* TO '$user'@'localhost';
    FLUSH PRIVILEGES;"
}

# A name's value in a properties file ("name = value"; one double quote removed at each end).
property() {
  sed -n "s/^[[:space:]]*$1[[:space:]]*=[[:space:]]*//p" "$2" | head -n 1 | sed 's/[[:space:]]*$//; s/^"//; s/"$//'
}

case "${1:-}" in
  reader-user)
    [ $# -eq 5 ] || { echo "usage: $0 reader-user SOCKET SCHEMA USER PASSWORD" >&2; exit 2; }
    reader_user "$2" "$3" "$4" "$5"
    exit 0
    ;;
esac

build=1
if [ "${1:-}" = --no-build ]; then
  build=0
  shift
fi
if [ $build = 1 ]; then
  bash "$root/scripts/install-deps.sh"
  NO_TESTS=1 bash "$root/scripts/build.sh" --target tirra-lab
fi

home_dir=${TIRRA_DRIVE_C:-$HOME}
tirra_dir="$home_dir/tirra"
props="$tirra_dir/db.properties"
lab_props="$tirra_dir/lab.properties"
private="$tirra_dir/mysql"
lab="${TIRRA_BUILD_DIR:-$root/build}/src/labview/tirra-lab"

names_private() { [ -f "$1" ] && grep -q "^socket = $private/sock" "$1"; }

# Another file named on the command line is that file's business.
for arg in "$@"; do
  case "$arg" in --properties | --properties=*) lab_props= ;; esac
done

if [ -n "$lab_props" ] && [ ! -f "$lab_props" ]; then
  if names_private "$props"; then
    bash "$root/scripts/private-mariadb.sh" start "$private"
    schema=$(property schema "$props")
    password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
    reader_user "$private/sock" "$schema" tirra_lab "$password"
    token=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 32)
    # The reader takes the text before " =" as the name: keep one blank on each side.
    cat >"$lab_props" <<PROPS
# tirra-lab: the lab view, reading the station's database with a login that may only read
schema = $schema
username = tirra_lab
password = $password
socket = $private/sock
# Where the page is served. On 127.0.0.1 only this machine reaches it; any other address
# (0.0.0.0: every network) needs the token: open http://THIS-MACHINE:PORT/?token=TOKEN once.
listen = 127.0.0.1
listen_port = 8080
token = $token
PROPS
    chmod 600 "$lab_props"
    echo "Wrote $lab_props (user tirra_lab may only read $schema)"
  elif [ -f "$props" ]; then
    echo "$0: no $lab_props. $props names a server of the lab's: write $lab_props with a login" \
      "that may only read (see \"The whole lab in a browser\" in the README)." >&2
    exit 2
  else
    echo "$0: no $lab_props and no $props: run bash scripts/run.sh once (it sets up a private" \
      "database server), or write $lab_props for the lab's server (see the README)." >&2
    exit 2
  fi
elif [ -n "$lab_props" ] && names_private "$lab_props"; then
  bash "$root/scripts/private-mariadb.sh" start "$private"
fi

[ -x "$lab" ] || { echo "$0: $lab is missing: run bash scripts/lab.sh once (it builds it)" >&2; exit 1; }
exec "$lab" "$@"
