#!/usr/bin/env bash
# Fuzzes the code that reads outside bytes: builds the libFuzzer targets for
# host state blobs, preset files and the renderer's input files with clang
# (AddressSanitizer, UBSan) in a build folder of their own, then runs each
# from the committed seed corpus for a bounded time.
# Any crash, sanitizer report or broken state rule fails the check and leaves
# the input that caused it in the fuzz build folder.
#
# Usage: fuzz-state.sh [main build dir]   (BRIMEL_FUZZ_SECONDS=60 per target)
set -euo pipefail
cd "$(dirname "$0")/../.."

main_build="${1:-build}"
fuzz_build="${BRIMEL_FUZZ_BUILD_DIR:-${main_build%/}-fuzz}"
seconds="${BRIMEL_FUZZ_SECONDS:-60}"
jobs="${BRIMEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-state: clang++ is missing (scripts/setup-deps.sh installs it)" >&2
  exit 1
fi

start=$SECONDS
cmake -S fuzz -B "$fuzz_build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$fuzz_build" -j "$jobs"
echo "fuzz-state: built in $((SECONDS - start)) s"

for target in host-state preset-file render-input; do
  found="$fuzz_build/found-$target"
  log="$fuzz_build/fuzz-$target.log"
  mkdir -p "$found"
  echo "fuzz-state: $target for $seconds s"
  # New inputs go to the build folder; the committed corpus is only read.
  if ! "$fuzz_build/fuzz-$target" "$found" "fuzz/corpus/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$fuzz_build/crash-$target-" >"$log" 2>&1; then
    tail -n 80 "$log" >&2
    echo "fuzz-state: $target failed; the input is in $fuzz_build/crash-$target-*" >&2
    exit 1
  fi
  grep -E "^(Done [0-9]+ runs|stat::(new_units_added|peak_rss_mb))" "$log" || true
done
echo "fuzz-state: passed in $((SECONDS - start)) s"
