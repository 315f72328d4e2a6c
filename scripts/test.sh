#!/usr/bin/env bash
# Builds everything and runs the whole test suite (under a virtual display,
# since the editor tests paint real components), then the further checks.
#
# The checks that make builds of their own (sanitizers, fuzzers) run one
# after another with all the jobs; the others, which only use the main
# build's results and mostly wait on a host, the network or one process
# (Ardour, the Debian package, the LV2 validator), run beside them. Each
# check's output is printed in one piece when it ends.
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
# The checks that build with all the jobs; every other check runs beside them.
building_checks=" address-sanitizer.sh fuzz-state.sh thread-sanitizer.sh "

mkdir -p "$build_dir"
logs="$build_dir/check-logs"
rm -rf "$logs"
mkdir -p "$logs"

# timed NAME COMMAND...: runs the command and appends its times to NAME.time.
timed() {
  local name="$1" TIMEFORMAT status=0
  shift
  TIMEFORMAT="$name: %0R s wall, %0U s user + %0S s system"
  { time "$@" 2>&3; } 3>&2 2>"$logs/$name.time" || status=$?
  cat "$logs/$name.time"
  return "$status"
}

timed main-build eval 'cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build "$build_dir" -j "$jobs"'

# One virtual screen for the whole run. It never resets: by default a bare X
# server resets when its last client leaves and drops a client that is still
# connecting at that moment, which then dies of SIGPIPE.
timed test-run xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash scripts/run-tests.sh "$build_dir"

# run_check SCRIPT: runs one check into its log, then prints the log; the
# exit status is kept beside it.
run_check() {
  local check="$1" name="${1##*/}" status=0
  timed "$name" bash "$check" "$build_dir" >"$logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$logs/$name.status"
  echo "== $name"
  cat "$logs/$name.log"
  [ "$status" -eq 0 ] || echo "== $name FAILED (exit status $status)"
}

beside=()
for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  case "$building_checks" in *" ${check##*/} "*) ;; *) beside+=("$check") ;; esac
done
(
  for check in "${beside[@]}"; do run_check "$check"; done
) &
beside_pid=$!
for check in scripts/checks/*.sh; do
  case "$building_checks" in *" ${check##*/} "*) run_check "$check" ;; esac
done
wait "$beside_pid" || true

echo "== time per phase"
cat "$logs/main-build.time" "$logs/test-run.time"
failed=()
for check in scripts/checks/*.sh; do
  name="${check##*/}"
  cat "$logs/$name.time" 2>/dev/null || echo "$name: no time"
  [ "$(cat "$logs/$name.status" 2>/dev/null)" = 0 ] || failed+=("$name")
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "== failed checks: ${failed[*]}"
  exit 1
fi
echo "== all checks passed"
