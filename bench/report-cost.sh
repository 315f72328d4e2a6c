#!/usr/bin/env bash
# What --report adds to a render: runs brimel-render on stereo 48 kHz files of
# 1 s, 5 s, 30 s and 3 min, and on a batch of several 5 s files, with and
# without a report, and prints the fastest wall-clock and processor time of
# several runs of the whole process for each and the report's share.
#
#   bash bench/report-cost.sh [RUNS] [png|csv]
#
# Needs python3 (for the test signals) and a built renderer (BRIMEL_BUILD_DIR,
# default build). BRIMEL_BENCH_TAIL sets --tail (default 0: the file's own
# length, the strictest case); BRIMEL_BENCH_JOBS sets --jobs for the batch.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
kind="${2:-png}"
build_dir="${BRIMEL_BUILD_DIR:-build}"
renderer="$build_dir/tools/brimel-render"
[ -x "$renderer" ] || { echo "no renderer at $renderer" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch"

python3 - "$renderer" "$scratch" "$runs" "$kind" "${BRIMEL_BENCH_TAIL:-0}" "${BRIMEL_BENCH_JOBS:-}" <<'PYTHON'
import math, os, random, resource, struct, subprocess, sys, time, wave

renderer, scratch, runs, kind, tail, jobs = sys.argv[1], sys.argv[2], int (sys.argv[3]), sys.argv[4], sys.argv[5], sys.argv[6]
rate = 48000

# One second of chords with a rhythmic envelope, noise and a ringing 2.5 kHz
# resonance that comes and goes, so the plug-in has something to cut.
def one_second (seed):
    random.seed (seed)
    frames = bytearray()
    for n in range (rate):
        t = n / rate
        env = math.exp (-6.0 * ((t * 4.0) % 1.0))
        left = sum (math.sin (2 * math.pi * f * t) for f in (220.0, 277.2, 329.6)) * 0.08 * (0.4 + env)
        right = sum (math.sin (2 * math.pi * f * t + 0.3) for f in (196.0, 246.9, 293.7)) * 0.08 * (0.4 + env)
        ring = 0.3 * env * math.sin (2 * math.pi * 2500.0 * t)
        noise = 0.02 * (random.random() - 0.5)
        frames += struct.pack ("<hh", int (max (-1.0, min (1.0, left + ring + noise)) * 32767),
                               int (max (-1.0, min (1.0, right + ring - noise)) * 32767))
    return bytes (frames)

second = one_second (7)

def write_wav (path, seconds):
    with wave.open (path, "wb") as w:
        w.setnchannels (2); w.setsampwidth (2); w.setframerate (rate)
        w.writeframes (second * seconds)
    return path

# Wall-clock time and processor time (user and system, all threads) of one run.
def run_once (arguments):
    before = resource.getrusage (resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run ([renderer] + arguments, stdout = subprocess.DEVNULL, stderr = subprocess.PIPE)
    elapsed = time.perf_counter() - start
    after = resource.getrusage (resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit ("brimel-render failed (%d): %s" % (done.returncode, done.stderr.decode()))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return elapsed, cpu

# The runs with and without the report take turns, so that a change in the
# machine's load falls on both alike. The fastest of each.
def fastest_pair (plain_arguments, report_arguments):
    plain, report = [float ("inf")] * 2, [float ("inf")] * 2
    for _ in range (runs):
        plain = [min (a, b) for a, b in zip (plain, run_once (plain_arguments))]
        report = [min (a, b) for a, b in zip (report, run_once (report_arguments))]
    return plain, report

common = ["--overwrite", "--quiet", "--tail", tail]
cases = []
for seconds in (1, 5, 30, 180):
    source = write_wav (os.path.join (scratch, "in-%ds.wav" % seconds), seconds)
    cases.append (("%d s" % seconds, [source, "-o", os.path.join (scratch, "out-%ds.wav" % seconds)]))
batch = [write_wav (os.path.join (scratch, "batch-%d.wav" % i), 5) for i in range (8)]
batch_arguments = batch + ["-o", os.path.join (scratch, "batch-out")]
if jobs:
    batch_arguments += ["--jobs", jobs]
cases.append (("8 x 5 s", batch_arguments))

print ("brimel-render, stereo 48 kHz, --tail %s, fastest of %d runs of the whole process, in ms;" % (tail, runs))
print ("wall clock, and processor time of all its threads (cpu)")
print ("%-9s %8s %9s %7s %7s | %8s %9s %7s" % ("input", "plain", "--report", "added", "share", "cpu", "cpu rep.", "added"))
for name, arguments in cases:
    plain, report = fastest_pair (arguments + common, arguments + common + ["--report", os.path.join (scratch, "report." + kind)])
    print ("%-9s %8.1f %9.1f %7.1f %6.1f%% | %8.1f %9.1f %7.1f" % (name, plain[0] * 1000, report[0] * 1000, (report[0] - plain[0]) * 1000,
                                                                100.0 * (report[0] - plain[0]) / plain[0],
                                                                plain[1] * 1000, report[1] * 1000, (report[1] - plain[1]) * 1000))
PYTHON
