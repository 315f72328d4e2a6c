#!/usr/bin/env bash
# Builds everything and runs the whole test suite (under a virtual display,
# since the editor tests paint real components).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

build_dir="${BRIMEL_BUILD_DIR:-build}"
jobs="$(nproc 2>/dev/null || echo 2)"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs"

# Window tests share one virtual screen and pointer and take turns on it; a test
# that still loses a race with the window system under load gets two more tries.
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:3

# Further checks with their own builds or tools (sanitizers, fuzzers, validators).
for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "== ${check##*/}"
  bash "$check" "$build_dir"
done
