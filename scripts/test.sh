#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite: every test built with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/, where any memory error or
# undefined behaviour ends the test program with a report, and the soak (soak_tests) built
# plainly in build/, run while the sanitizer build compiles beside it (its processor load).
# TIRRA_TEST_SANITIZE=0 builds everything plainly in build/ and runs the whole suite there,
# the soak with it, without the sanitizers. TIRRA_TEST_SOAK=0 leaves the soak out.
# TIRRA_TEST_JOBS: tests run at once (default 4). Arguments go to ctest (not the soak's).
# The tests start their own private MariaDB server (in <build>/test-mysql) and stop it at
# the end; sound goes through a file-backed ALSA device and keys through the stand-in
# card, so no sound card, display or digital I/O card is needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

# Tests at once: they mostly wait for the clock, the sound device and the server. The few
# that must be alone or share a server of their own say so (RESOURCE_LOCK, RUN_SERIAL).
jobs=${TIRRA_TEST_JOBS:-4}

# In a subshell of its own (it ends in ctest).
run_suite() (
  local build=$1
  cd "$build"
  # A server left behind by an interrupted run is stopped first.
  bash "$root/scripts/private-mariadb.sh" stop "$build/test-mysql" || true
  exec ctest --output-on-failure -j"$jobs" --timeout 900 "${@:2}"
)

phase() { echo "== $(date -u +%H:%M:%S) $*"; }
# A new warning fails the test builds (a lab's own build only warns).
export WERROR=1

sanitize=${TIRRA_TEST_SANITIZE:-1}
soak=${TIRRA_TEST_SOAK:-1}
if [ "$sanitize" = 0 ]; then
  phase "Build (build/)"
  bash "$root/scripts/build.sh"
  phase "The suite (build/)"
  if [ "$soak" = 0 ]; then set -- -E '^soak_tests\.' "$@"; fi
  run_suite "$root/build" "$@"
  phase "Done"
  exit 0
fi

# The soak first: what it needs, built plainly (under the sanitizer its memory figures
# would be the sanitizer's own: freed memory is held back on purpose to catch use after
# free), then run in the background while the sanitizer build keeps the processors busy.
status=0
if [ "$soak" != 0 ]; then
  phase "Build of the soak (build/, plain)"
  bash "$root/scripts/build.sh" --target soak_tests
  phase "The soak starts (build/, in the background)"
  soak_log=$(mktemp)
  run_suite "$root/build" -R '^soak_tests\.' >"$soak_log" 2>&1 &
  soak_run=$!
  trap 'kill $soak_run 2>/dev/null || true' EXIT
fi

phase "Build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
SANITIZE=1 bash "$root/scripts/build.sh"

if [ "$soak" != 0 ]; then
  phase "The soak's result"
  wait "$soak_run" || status=$?
  trap - EXIT
  cat "$soak_log"
  rm -f "$soak_log"
  [ "$status" = 0 ] || echo "The soak failed." >&2
fi

phase "The suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
# Any finding ends the test program with a report. Leaks: see scripts/sanitizer/lsan.supp.
export ASAN_OPTIONS="halt_on_error=1:detect_stack_use_after_return=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
run_suite "$root/build-asan" -E '^soak_tests\.' "$@" || status=$?
phase "Done"
exit "$status"
