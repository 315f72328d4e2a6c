#!/usr/bin/env bash
# Builds everything and runs the whole test suite (under a virtual display,
# since the editor tests paint real components).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

build_dir="${BRIMEL_BUILD_DIR:-build}"
jobs="${BRIMEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs"

# One virtual screen for the whole run. It never resets: by default a bare X
# server resets when its last client leaves and drops a client that is still
# connecting at that moment, which then dies of SIGPIPE.
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash scripts/run-tests.sh "$build_dir"

# Further checks with their own builds or tools (sanitizers, fuzzers, validators).
for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "== ${check##*/}"
  bash "$check" "$build_dir"
done
