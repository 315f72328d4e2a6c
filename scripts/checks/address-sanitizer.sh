#!/usr/bin/env bash
# Builds the main test binary and the renderer with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own, with the DSP's
# two-lane kernels built from their plain fallback (BRIMEL_NO_SIMD) so the
# fallback is proven too, and runs every test without a window. Any sanitizer
# report fails the test it happens in. Window tests are left to the main run,
# which has the virtual screen they take turns on. The build is kept short:
# the product at -O1, the tests' own code at -O0, and the framework's modules
# uninstrumented (address-sanitizer.cmake,
# tests/support/sanitizers/SanitizerBuild.cmake).
#
# The only suppressed findings are listed, with the reason, in
# tests/support/sanitizers/ubsan.supp.
#
# Usage: address-sanitizer.sh [main build dir]   (BRIMEL_JOBS overrides the job count)
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir="${1:-build}"
asan_dir="$build_dir/address-sanitizer"
jobs="${BRIMEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -g1"

start=$SECONDS
cmake -S . -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBRIMEL_BUILD_BENCHMARKS=OFF -DBRIMEL_NO_SIMD=ON \
  -DCMAKE_PROJECT_INCLUDE="$PWD/scripts/checks/address-sanitizer.cmake" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$asan_dir" -j "$jobs" --target brimel_tests brimel-render
echo "address-sanitizer: built in $((SECONDS - start)) s"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/support/sanitizers/ubsan.supp"
# The host and fuzz tests need builds of their own (the plug-in bundles, clang).
ctest --test-dir "$asan_dir" --output-on-failure -j "$jobs" --timeout 1200 \
  -LE gui -E "^(host_|fuzz_)"
echo "address-sanitizer: passed in $((SECONDS - start)) s"
