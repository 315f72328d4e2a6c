#!/usr/bin/env bash
# Builds everything and runs the whole test suite (under a virtual display,
# since the editor tests paint real components).
#
# Every phase prints its wall time and the processor time it took (user and
# system, its child processes included), so the log shows what each costs on
# a machine with fewer cores: a phase that builds in parallel takes about its
# processor time divided by the cores, a serial one about its wall time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

build_dir="${BRIMEL_BUILD_DIR:-build}"
jobs="${BRIMEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"

phases=()
timed() {
  local name="$1" TIMEFORMAT
  shift
  TIMEFORMAT="== $name: %0R s wall, %0U s user + %0S s system"
  { time "$@" 2>&3; } 3>&2 2>"$build_dir/.phase-time"
  cat "$build_dir/.phase-time" >&2
  phases+=("$(cat "$build_dir/.phase-time")")
}

mkdir -p "$build_dir"
timed "main build" eval 'cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build "$build_dir" -j "$jobs"'

# One virtual screen for the whole run. It never resets: by default a bare X
# server resets when its last client leaves and drops a client that is still
# connecting at that moment, which then dies of SIGPIPE.
timed "test run" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash scripts/run-tests.sh "$build_dir"

# Further checks with their own builds or tools (sanitizers, fuzzers, validators).
for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "== ${check##*/}"
  timed "${check##*/}" bash "$check" "$build_dir"
done

echo "== time per phase"
printf '%s\n' "${phases[@]}"
