#!/usr/bin/env bash
# Runs every built test executable on its own, as a developer would from the
# build folder: no arguments, an empty environment but PATH, HOME and
# QT_QPA_PLATFORM=offscreen. Prints one line per test and ends non-zero when
# any test fails. Usage: bash tools/test-alone.sh [build folder] (default build)
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
failed=0
for t in "$build"/tests/tst_*; do
  [ -x "$t" ] && [ -f "$t" ] || continue
  name=$(basename "$t")
  log="$build/tests/$name.alone.log"
  (cd "$build" && env -i PATH="$PATH" HOME="$HOME" QT_QPA_PLATFORM=offscreen "tests/$name") >"$log" 2>&1
  rc=$?
  totals=$(grep -E '^Totals:' "$log" | tail -1)
  if [ $rc -eq 0 ]; then
    echo "pass  $name  $totals"
  else
    echo "FAIL  $name  (exit $rc) $totals  see $log"
    failed=1
  fi
done
exit $failed
