#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-san/ and runs the whole test suite there with leak checking on.
#   tools/sanitize.sh [ctest arguments...]
# Any sanitizer report fails the test that caused it.
#   tools/sanitize.sh --fuzz [rounds [seed [reader...]]]
# runs bench/fuzz_readers there instead: randomly damaged inputs for every file
# reader (or the named ones), with a random seed unless one is given.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-san -j"${JOBS:-4}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Only leaks inside system libraries that are not ours are let through.
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
if [ "${1-}" = --fuzz ]; then
  shift
  exec build-san/bench/fuzz_readers "${1:-5000}" "${2:--}" "${@:3}"
fi
ctest --test-dir build-san -j"${JOBS:-4}" --output-on-failure "$@"
