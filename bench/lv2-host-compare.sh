#!/bin/bash
# Speed through an LV2 host, on one file: the whole plug-in (stereo, threshold
# -30 dB) against Debian's single-band ZamDynamicEQ (zam-plugins; peak band
# on, mono, so one instance per channel for a stereo file), each played by
# the same small host (JUCE's LV2 hosting, 512-sample blocks, 48 kHz). The
# file is pink noise with two strong resonances, 20 s, stereo, written by the
# host program.
#
# Usage: bench/lv2-host-compare.sh [build folder] [rounds]
# Prints each plug-in's best CPU nanoseconds per stereo frame over the rounds
# (the plug-ins take turns, so a busy machine slows them alike) and the
# ratios. This plug-in is loaded from the build folder only (LV2_PATH), so
# nothing is installed; BRIMEL_LV2_FOLDER names another folder holding its
# bundle (an earlier build, to compare).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds="${2:-5}"
ours_uri="https://brimel.audio/plugins/rurev-test"
zam_uri="urn:zamaudio:ZamDynamicEQ"
zam_path="/usr/lib/lv2"

cmake --build "$build" --target Brimel_LV2 brimel_lv2_host_bench > /dev/null
host="$build/bench/lv2host/brimel_lv2_host_bench_artefacts/Release/brimel_lv2_host_bench"
ours_path="${BRIMEL_LV2_FOLDER:-$build/Brimel_artefacts/Release/LV2}"
[ -d "$zam_path/ZamDynamicEQ.lv2" ] || { echo "ZamDynamicEQ is not installed (Debian package zam-plugins)"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$host" --write-pink "$work/pink.wav"

# One run: prints the CPU nanoseconds per frame the plug-in(s) took.
run() {
    local path="$1"; shift
    LV2_PATH="$path" "$host" "$work/pink.wav" "$@" 2> "$work/host.log" \
        | sed -n 's/.*cpu_ns_per_frame=\([0-9.]*\).*/\1/p'
}

declare -A best
cases=(ours zam_peak_mono zam_peak_stereo zam_peak30_mono zam_peak30_stereo)
for ((r = 0; r < rounds; ++r)); do
    for c in "${cases[@]}"; do
        case "$c" in
            ours) ns=$(run "$ours_path" "$ours_uri" 1 Threshold=-30) ;;
            zam_peak_mono) ns=$(run "$zam_path" "$zam_uri" 1 Peak=1) ;;
            zam_peak_stereo) ns=$(run "$zam_path" "$zam_uri" 2 Peak=1) ;;
            zam_peak30_mono) ns=$(run "$zam_path" "$zam_uri" 1 Peak=1 Threshold=-30) ;;
            zam_peak30_stereo) ns=$(run "$zam_path" "$zam_uri" 2 Peak=1 Threshold=-30) ;;
        esac
        [ -n "$ns" ] || { echo "run $c failed:"; cat "$work/host.log"; exit 1; }
        if [ -z "${best[$c]:-}" ] || awk "BEGIN { exit !($ns < ${best[$c]}) }"; then best[$c]=$ns; fi
    done
done

echo "CPU ns per frame (best of $rounds), 48 kHz, 512-sample blocks:"
echo "  this plug-in, stereo, 30 bands, threshold -30 dB:        ${best[ours]}"
echo "  ZamDynamicEQ peak band, defaults, one channel:           ${best[zam_peak_mono]}"
echo "  ZamDynamicEQ peak band, defaults, two channels:          ${best[zam_peak_stereo]}"
echo "  ZamDynamicEQ peak band, threshold -30 dB, one channel:   ${best[zam_peak30_mono]}"
echo "  ZamDynamicEQ peak band, threshold -30 dB, two channels:  ${best[zam_peak30_stereo]}"
awk -v o="${best[ours]}" -v a="${best[zam_peak30_mono]}" -v b="${best[zam_peak30_stereo]}" \
    -v c="${best[zam_peak_mono]}" -v d="${best[zam_peak_stereo]}" 'BEGIN {
    printf "Speed ratio (ZamDynamicEQ time / this plug-in'"'"'s time):\n"
    printf "  threshold -30 dB: one channel %.2f, two channels %.2f\n", a / o, b / o
    printf "  ZamDynamicEQ at its defaults: one channel %.2f, two channels %.2f\n", c / o, d / o
}'
