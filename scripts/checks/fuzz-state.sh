#!/usr/bin/env bash
# Fuzzes the code that reads outside bytes: builds the libFuzzer targets for
# host state blobs, preset files and the renderer's input files with clang
# (AddressSanitizer, UBSan) in a build folder of their own, then runs each
# from the committed seed corpus. Any crash, sanitizer report or broken state
# rule fails the check and leaves the input that caused it in the fuzz build
# folder (crash-<target>-*; replay it with build-fuzz/fuzz-<target> FILE).
#
# Two ways to run:
# - As the test gate (the default): each target runs a fixed number of inputs
#   with a fixed seed, from the committed corpus alone, with address space
#   randomisation off (the targets' coverage follows where JUCE's objects lie
#   in memory, so with it on no two runs mutate alike). The same sources
#   give the same run every time, so the gate fails on what a change brings
#   in, not at random on an old fault found by chance. (The host-state and
#   preset-file runs repeat exactly; a render-input run can still part from
#   an earlier one after some thousands of inputs, through a path that
#   depends on time.) The runs per target take about a minute each on one
#   core of the development machine.
# - Exploring (BRIMEL_FUZZ_SECONDS=N): each target runs for N seconds with a
#   new random seed (BRIMEL_FUZZ_SEED=S repeats one; the log names it),
#   growing a corpus of its own in the fuzz build folder from run to run.
#   What it finds is fixed and its input added to fuzz/corpus/<target>.
#
# The targets run side by side, as many at a time as there are jobs.
#
# Usage: fuzz-state.sh [main build dir]
#   BRIMEL_JOBS          jobs for the build and targets run at once (default: nproc)
#   BRIMEL_FUZZ_RUNS     inputs per target in the gate (default: each target's own)
#   BRIMEL_FUZZ_SECONDS  explore for this many seconds per target instead
#   BRIMEL_FUZZ_SEED     the seed (gate: 1; exploring: random)
set -euo pipefail
cd "$(dirname "$0")/../.."

main_build="${1:-build}"
fuzz_build="${BRIMEL_FUZZ_BUILD_DIR:-${main_build%/}-fuzz}"
jobs="${BRIMEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
explore_seconds="${BRIMEL_FUZZ_SECONDS:-}"
targets=(host-state preset-file render-input)
# Inputs per target in the gate: about a minute of each on one core.
declare -A gate_runs=([host-state]=13000 [preset-file]=13500 [render-input]=72000)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-state: clang++ is missing (scripts/setup-deps.sh installs it)" >&2
  exit 1
fi

start=$SECONDS
cmake -S fuzz -B "$fuzz_build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$fuzz_build" -j "$jobs"
echo "fuzz-state: built in $((SECONDS - start)) s"

fixed_layout=()
if [ -z "$explore_seconds" ]; then
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed_layout=(setarch "$(uname -m)" -R)
  else
    echo "fuzz-state: cannot switch address space randomisation off here; runs may differ" >&2
  fi
fi

# Runs one target; its exit status goes to a file beside its log.
fuzz_target() {
  local target="$1" found="$fuzz_build/found-$target" log="$fuzz_build/fuzz-$target.log"
  local -a budget
  if [ -n "$explore_seconds" ]; then
    budget=(-max_total_time="$explore_seconds" -seed="${BRIMEL_FUZZ_SEED:-0}")
  else
    # A gate run starts from the committed corpus only, never from what an
    # earlier run found.
    rm -rf "$found"
    budget=(-runs="${BRIMEL_FUZZ_RUNS:-${gate_runs[$target]}}" -seed="${BRIMEL_FUZZ_SEED:-1}")
  fi
  mkdir -p "$found"
  # New inputs go to the build folder; the committed corpus is only read.
  local status=0
  "${fixed_layout[@]}" "$fuzz_build/fuzz-$target" "$found" "fuzz/corpus/$target" "${budget[@]}" \
    -reload=0 -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$fuzz_build/crash-$target-" >"$log" 2>&1 || status=$?
  echo "$status" >"$log.status"
}

rm -f "$fuzz_build"/fuzz-*.log.status
if [ -n "$explore_seconds" ]; then
  echo "fuzz-state: exploring each target for $explore_seconds s"
else
  echo "fuzz-state: gate runs, seed ${BRIMEL_FUZZ_SEED:-1}"
fi
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_target "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  log="$fuzz_build/fuzz-$target.log"
  echo "fuzz-state: $target: $(grep -m1 -o 'Seed: [0-9]*' "$log" || echo 'no seed')"
  if [ "$(cat "$log.status" 2>/dev/null || echo 1)" != 0 ]; then
    tail -n 80 "$log" >&2
    echo "fuzz-state: $target failed; the input is in $fuzz_build/crash-$target-*" >&2
    failed=1
    continue
  fi
  grep -E "^(Done [0-9]+ runs|stat::(number_of_executed_units|new_units_added|peak_rss_mb))" "$log" | sed 's/^/  /' || true
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz-state: passed in $((SECONDS - start)) s"
