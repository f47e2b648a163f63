#!/usr/bin/env bash
# Runs the properties reader under libFuzzer (clang, with address and undefined-behaviour
# checks) for the given number of seconds (default 300), starting from the corpus of
# real-looking files in fuzz/corpus/properties. New inputs it finds go to
# build-fuzz/corpus-properties; a failing input is saved in build-fuzz/ and the script
# fails. Prints the inputs tried and the time taken.
#   bash scripts/fuzz.sh 600
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
build="$root/build-fuzz"
# clang and its libFuzzer runtime, only for this command.
bash "$root/scripts/install-deps.sh" clang libclang-rt-dev
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTIRRA_BUILD_TESTS=OFF -DTIRRA_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target properties_fuzz -j"$(nproc)"
mkdir -p "$build/corpus-properties"
cd "$build"
# Each input must be read within 10 s and 512 MB; inputs up to 64 KiB.
start=$(date +%s)
set +e
./fuzz/properties_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=512 -max_len=65536 \
  -print_final_stats=1 "$build/corpus-properties" "$root/fuzz/corpus/properties" 2>&1 | tee "$build/fuzz.log" |
  grep --line-buffered -E "^(#[0-9]+ +(INITED|DONE|pulse)|==|SUMMARY|stat::number_of_executed_units|stat::peak_rss_mb|.*Test unit written)"
status=${PIPESTATUS[0]}
set -e
echo "properties reader: $(grep -o 'stat::number_of_executed_units: [0-9]*' fuzz.log | grep -o '[0-9]*$') inputs in $(( $(date +%s) - start )) s, exit status $status"
exit "$status"
