#!/usr/bin/env bash
# Builds the shared code and the thread test with ThreadSanitizer and runs it:
# the audio callback on one thread, the display's reads of the engine's
# publication areas on another, host automation on a third. Any data race
# fails the check. Only what the thread test needs is compiled, at -O1
# (thread-sanitizer.cmake).
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir="${1:-build}"
tsan_dir="$build_dir/thread-sanitizer"
jobs="${BRIMEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
flags="-fsanitize=thread -g1"

cmake -S . -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBRIMEL_BUILD_BENCHMARKS=OFF \
  -DCMAKE_PROJECT_INCLUDE="$PWD/scripts/checks/thread-sanitizer.cmake" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$tsan_dir" -j "$jobs" --target brimel_thread_check

scratch_home="$(mktemp -d)"
trap 'rm -rf "$scratch_home"' EXIT
HOME="$scratch_home" TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$tsan_dir/tests/tools/brimel_thread_check"
