#!/usr/bin/env bash
# Configures and builds the station into build/ (tests too unless NO_TESTS=1).
# SANITIZE=1 builds into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer.
# WERROR=1 makes compiler warnings errors in that build folder (WERROR=0 undoes it; unset
# leaves the folder's choice as it is).
# A new build folder is made for Ninja when it is installed (faster to start and to
# schedule than make); an existing one keeps the generator it was made with.
# BENCH=1 builds the benchmark programs too (BENCH=0 leaves them out; unset leaves the
# folder's choice as it is).
# Arguments go to the build (--target NAME).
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
werror=()
case "${WERROR:-}" in
  1) werror=(-DTIRRA_WERROR=ON) ;;
  0) werror=(-DTIRRA_WERROR=OFF) ;;
esac
bench=()
case "${BENCH:-}" in
  1) bench=(-DTIRRA_BUILD_BENCH=ON) ;;
  0) bench=(-DTIRRA_BUILD_BENCH=OFF) ;;
esac
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRRA_BUILD_TESTS=$tests \
  -DTIRRA_SANITIZE=$sanitize "${werror[@]}" "${bench[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" "$@"
