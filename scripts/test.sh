#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite twice: in
# build/, and built with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/,
# where any memory error or undefined behaviour ends the test program with a report.
# TIRRA_TEST_SANITIZE=0 leaves the second run out (a quicker run by hand).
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

# A new warning fails the test build (a lab's own build only warns).
WERROR=1 bash "$root/scripts/build.sh"

sanitize=${TIRRA_TEST_SANITIZE:-1}
if [ "$sanitize" != 0 ]; then
  # The sanitizer build runs while the first suite runs, at the lowest priority: the tests
  # mostly wait for the clock, the sound device and the server, and keep the processor
  # they need.
  asan_log=$(mktemp)
  SANITIZE=1 nice -n 19 bash "$root/scripts/build.sh" >"$asan_log" 2>&1 &
  asan_build=$!
  trap 'kill $asan_build 2>/dev/null || true' EXIT
fi

run_suite "$root/build" "$@"

if [ "$sanitize" != 0 ]; then
  echo "== The suite again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
  if ! wait "$asan_build"; then
    cat "$asan_log"
    echo "The sanitizer build failed." >&2
    exit 1
  fi
  trap - EXIT
  tail -n 1 "$asan_log"
  # Any finding ends the test program with a report. Leaks: see scripts/sanitizer/lsan.supp.
  export ASAN_OPTIONS="halt_on_error=1:detect_stack_use_after_return=0:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
  export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
  # The soak ran above. Under the sanitizer its memory figures would be the sanitizer's
  # own (freed memory is held back on purpose to catch use after free), so it is left out.
  run_suite "$root/build-asan" -E '^soak_tests\.' "$@"
fi
