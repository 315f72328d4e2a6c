#!/usr/bin/env bash
# Runs the test suite of a build in two parts, under the virtual display that
# scripts/test.sh starts:
#  - every test without a window, once: any failure fails the run;
#  - the window tests (label gui), which share the one screen and pointer; a
#    window test that fails gets exactly one more run, and its name is printed
#    so the log shows every test that needed it.
#
# Usage: run-tests.sh [build dir]   (BRIMEL_JOBS overrides the job count)
set -uo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"
jobs="${BRIMEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
failed_list="$build_dir/Testing/Temporary/LastTestsFailed.log"

run_ctest() {
  ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 600 "$@"
}

status=0

echo "== tests without a window"
run_ctest -LE gui || status=1

echo "== window tests"
if ! run_ctest -L gui; then
  echo "== window tests that needed a retry:"
  sed 's/^[0-9]*:/  /' "$failed_list"
  run_ctest -L gui --rerun-failed || status=1
fi

exit "$status"
