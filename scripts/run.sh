#!/usr/bin/env bash
# Installs what is missing, builds the station, makes sure it has a database, and starts
# it. Without ~/tirra/db.properties it sets up a private MariaDB server under
# ~/tirra/mysql (its own data folder, socket and loopback port; started on demand and left
# running) with a database "tirra" and a user of its own, and writes db.properties for it.
# With no display it runs the station on a virtual one and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
NO_TESTS=1 bash "$root/scripts/build.sh" --target tirra-recorder

exec bash "$root/scripts/launch.sh" "$@"
