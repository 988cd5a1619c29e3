#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ with clang in build-fuzz/ and runs each of them for a
# bounded time, side by side, starting from the seed corpus in tests/fuzz/corpus/ and every saved
# failing input in tests/fuzz/regressions/.
#
#   bash tools/fuzz.sh [seconds per target, default 20]
#
# New interesting inputs collect in build-fuzz/fuzz-corpus/<target>/ and carry over to the next run.
# An input that crashes, trips a sanitizer, fails a check, runs over 10 s or asks for too much memory
# is saved to build-fuzz/fuzz-artifacts/<target>/ and the script exits non-zero. To keep it as a
# regression test, copy it to tests/fuzz/regressions/<target>/ (fuzz_regressions_test replays it).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
build=build-fuzz
targets=(picture_bytes dropped_files date_time http_response)

mkdir -p "$build"
cmake -G Ninja -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=ON -DCARD_FUZZ=ON >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target fuzz_all

# Qt's offscreen platform; leaks are checked per input by libFuzzer itself, where LeakSanitizer can
# run (it needs ptrace, which some containers forbid).
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
leaks=1
probe=$("$build/tests/fuzz/fuzz_date_time" -runs=1 2>&1 || true)
if [[ $probe == *"LeakSanitizer has encountered a fatal error"* ]]; then
  echo "fuzz: LeakSanitizer cannot run here; leaks are not checked" >&2
  leaks=0
fi

# CI repeats the same mutations from run to run, so that its verdict depends on the code alone;
# elsewhere every run explores afresh. FUZZ_SEED overrides either.
seed=${FUZZ_SEED:-0}
[[ -z ${FUZZ_SEED:-} && ${CI:-} == true ]] && seed=1

pids=()
for t in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$t"
  artifacts="$build/fuzz-artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  seeds=(tests/fuzz/corpus/"$t")
  [ -d tests/fuzz/regressions/"$t" ] && seeds+=(tests/fuzz/regressions/"$t")
  # A single allocation over 512 MB counts as a failure: no picture the program shows needs one.
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -detect_leaks="$leaks" -seed="$seed" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$t.log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz_$t: ok, $runs inputs in ${seconds}s"
  else
    failed=1
    echo "fuzz_$t: FAILED, log $build/fuzz-$t.log, inputs in $build/fuzz-artifacts/$t/:" >&2
    tail -n 60 "$build/fuzz-$t.log" >&2
  fi
done
exit "$failed"
