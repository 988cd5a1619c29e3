#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (g++, build-asan/) and runs
# every test but the end-to-end ones (they drive the real program on Xvfb and would only be slower).
# Any sanitizer report fails the test it happens in, and so this script.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-asan
mkdir -p "$build"
cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DCARD_SANITIZE=ON \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build"

# Leaks are checked; the suppressions cover what the system libraries under Qt keep for the life of
# the process (fontconfig's configuration), never the project's code. LeakSanitizer needs ptrace,
# which some containers forbid: there the leak check is left out, with a notice.
leaks=1
probe=$(ASAN_OPTIONS=detect_leaks=1 "$build/tests/fuzz/fuzz_regressions_test" --gtest_list_tests 2>&1 || true)
if [[ $probe == *"LeakSanitizer has encountered a fatal error"* ]]; then
  echo "test-sanitized: LeakSanitizer cannot run here; leaks are not checked" >&2
  leaks=0
fi
export ASAN_OPTIONS="detect_leaks=$leaks:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" -E '^e2e\.'
