#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite in build/.
# TIRRA_TEST_SANITIZE=1 runs it a second time, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ (not yet part of the default run: it has not
# been seen through the whole suite within the time a CI run allows).
# The tests start their own private MariaDB server (in <build>/test-mysql) and stop it at
# the end; sound goes through a file-backed ALSA device and keys through the stand-in
# card, so no sound card, display or digital I/O card is needed. Arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

run_suite() {
  local build=$1
  cd "$build"
  # A server left behind by an interrupted run is stopped first.
  bash "$root/scripts/private-mariadb.sh" stop "$build/test-mysql" || true
  ctest --output-on-failure -j2 --timeout 900 "${@:2}"
}

bash "$root/scripts/build.sh"
run_suite "$root/build" "$@"

if [ "${TIRRA_TEST_SANITIZE:-0}" != 0 ]; then
  echo "== The suite again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
  cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRRA_BUILD_TESTS=ON \
    -DTIRRA_SANITIZE=ON >/dev/null
  cmake --build "$root/build-asan" -j"$(nproc)"
  # Any finding ends the test program with a report. Leaks: see scripts/sanitizer/lsan.supp.
  export ASAN_OPTIONS="halt_on_error=1:detect_stack_use_after_return=0:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
  export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
  run_suite "$root/build-asan" "$@"
fi
