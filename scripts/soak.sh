#!/usr/bin/env bash
# The accelerated soak: ten channels recording songs sung at random times, keys pecked
# every second on every channel, training sessions in their windows, while the station's
# clock runs simulated days much faster than real time; its own database server is
# restarted twice and the sound device stops once. Prints memory, songs/files,
# pecks/rows and playbacks triggered/rows/played, and fails when any differ or memory
# grew by more than 10 %.
#   bash scripts/soak.sh [DAYS [MINUTES]]     default: a week in 20 minutes
# TIRRA_SOAK_LOAD=N (default 2, 0 for none) keeps N processor workers of stress-ng busy
# beside it: a station must keep every row and sound on a machine doing other work too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
days=${1:-7}
minutes=${2:-20}
load=${TIRRA_SOAK_LOAD:-2}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" --target soak_tests
cd "$root/build"
if [ "$load" != 0 ]; then
  stress-ng --cpu "$load" --timeout "$(( minutes * 60 + 300 ))s" --quiet &
  stress=$!
  trap 'kill $stress 2>/dev/null || true' EXIT
fi
QT_QPA_PLATFORM=offscreen TIRRA_SOAK_DAYS=$days TIRRA_SOAK_MINUTES=$minutes tests/soak/soak_tests
