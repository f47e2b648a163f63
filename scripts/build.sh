#!/usr/bin/env bash
# Configures and builds the station into build/ (tests too unless NO_TESTS=1).
# SANITIZE=1 builds into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tests=ON
[ "${NO_TESTS:-0}" = 1 ] && tests=OFF
build=$root/build
sanitize=OFF
if [ "${SANITIZE:-0}" = 1 ]; then
  build=$root/build-asan
  sanitize=ON
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRRA_BUILD_TESTS=$tests \
  -DTIRRA_SANITIZE=$sanitize >/dev/null
cmake --build "$build" -j"$(nproc)" "$@"
