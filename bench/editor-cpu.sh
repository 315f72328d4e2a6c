#!/usr/bin/env bash
# CPU cost of an open editor: runs the Standalone app in a real window under
# Xvfb with audio paced by JACK's dummy back end, optionally feeds it a
# music-like signal, and prints the share of one core the app's process used
# over the measuring window (user + system time from /proc/PID/stat).
#
#   bash bench/editor-cpu.sh [silent|music] [WIDTHxHEIGHT] [SECONDS]
#
# Needs jackd2, libasound2-plugins, alsa-utils, xdotool, xvfb (scripts/setup-deps.sh)
# and a built Standalone (BRIMEL_BUILD_DIR, default build). With
# BRIMEL_BENCH_PERF=FILE the measuring window is also profiled with perf, and with
# BRIMEL_BENCH_APPLOG=FILE the app's output is kept there.
set -euo pipefail
cd "$(dirname "$0")/.."

signal="${1:-silent}"
size="${2:-1440x810}"
seconds="${3:-10}"
build_dir="${BRIMEL_BUILD_DIR:-build}"
app="$build_dir/Brimel_artefacts/Release/Standalone/Brimel Rurev Test"
[ -x "$app" ] || { echo "no Standalone at $app" >&2; exit 1; }

scratch="$(mktemp -d)"
pids=()
jack_pid=""
cleanup() {
  # Clients and the screen first, then the JACK server, which must exit
  # cleanly: JACK registers at most 8 server names and frees one only on a
  # clean exit (or when the same name starts again).
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$jack_pid" ]; then
    kill -TERM "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

export HOME="$scratch" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

# The app's default ALSA device is JACK; its input starts unmuted.
cat > "$HOME/.asoundrc" <<'EOF'
pcm.!default {
  type plug
  slave.pcm "jackio"
}
pcm.jackio {
  type jack
  playback_ports { 0 system:playback_1 1 system:playback_2 }
  capture_ports { 0 system:capture_1 1 system:capture_2 }
}
EOF
mkdir -p "$HOME/.config"
cat > "$HOME/.config/Brimel Rurev Test.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
EOF

# A screen of its own on the first free display (never another run's screen).
Xvfb -displayfd 3 -screen 0 2600x1500x24 -nolisten tcp 3> "$scratch/display" > "$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
[ -s "$scratch/display" ] || { echo "Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"

jack_running() { [ "$(jack_wait -c 2>/dev/null)" = "running" ]; }

# A server name from a small pool, the first one not running, so that a name
# left registered by a run that was cut short is taken over by the next one.
for slot in 0 1 2 3 4 5; do
  export JACK_DEFAULT_SERVER="brimelbench$slot"
  jack_running && continue
  jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 > "$scratch/jack.log" 2>&1 &
  jack_pid=$!
  for _ in $(seq 100); do
    jack_running && break
    kill -0 "$jack_pid" 2>/dev/null || break
    sleep 0.2
  done
  jack_running && break
  wait "$jack_pid" 2>/dev/null || true
  jack_pid=""
done
[ -n "$jack_pid" ] || { echo "no JACK server could be started" >&2; cat "$scratch/jack.log" >&2; exit 1; }

"$app" > "${BRIMEL_BENCH_APPLOG:-$scratch/app.log}" 2>&1 &
app_pid=$!
pids+=($app_pid)
# Up once its JACK ports exist; then a moment for the window to settle.
for _ in $(seq 100); do
  jack_lsp 2>/dev/null | grep -q '\.C\.[0-9]*\.[0-9]*:in_000$' && break
  sleep 0.2
done
sleep 3

if [ "$size" != "1440x810" ]; then
  window="$(xdotool search --pid "$app_pid" --onlyvisible | head -n 1)"
  xdotool windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 2
  xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: /window now /p' >&2
fi

if [ "$signal" = "music" ]; then
  # Chords with a rhythmic envelope, a bass line and a little noise, longer than the run.
  python3 - "$scratch/music.wav" "$((seconds + 20))" <<'EOF'
import math, random, struct, sys, wave
rate, seconds = 44100, int (sys.argv[2])
random.seed (7)
notes = [[220.0, 277.2, 329.6], [196.0, 246.9, 293.7], [174.6, 220.0, 261.6], [196.0, 246.9, 329.6]]
frames = bytearray()
for n in range (rate * seconds):
    t = n / rate
    beat = t * 2.0
    chord = notes[int (beat / 2) % 4]
    env = math.exp (-3.0 * (beat % 1.0))
    v = sum (math.sin (2 * math.pi * f * t) + 0.3 * math.sin (4 * math.pi * f * t) for f in chord) * 0.08 * (0.4 + env)
    v += 0.25 * env * math.sin (2 * math.pi * chord[0] / 4 * t)
    v += 0.02 * (random.random() - 0.5) * (1.0 + 4.0 * math.exp (-20.0 * (beat % 0.5)))
    s = int (max (-1.0, min (1.0, v)) * 32767)
    frames += struct.pack ("<hh", s, s)
w = wave.open (sys.argv[1], "wb")
w.setnchannels (2); w.setsampwidth (2); w.setframerate (rate); w.writeframes (bytes (frames)); w.close()
EOF
  # The app's capture ports (the ALSA plug-in names its client after the app).
  mapfile -t inputs < <(jack_lsp | grep -E '\.C\.[0-9]+\.[0-9]+:in_00[01]$' || true)
  [ "${#inputs[@]}" -eq 2 ] || { echo "app has no JACK inputs" >&2; jack_lsp >&2; cat "$scratch/app.log" >&2; exit 1; }
  cat >> "$HOME/.asoundrc" <<EOF
pcm.feed {
  type plug
  slave.pcm "feedjack"
}
pcm.feedjack {
  type jack
  playback_ports { 0 "${inputs[0]}" 1 "${inputs[1]}" }
}
EOF
  aplay -q -D feed "$scratch/music.wav" > "$scratch/aplay.log" 2>&1 &
  pids+=($!)
  sleep 2
  jack_lsp -c 2>/dev/null | grep -A2 ':in_000$' | grep -q aplay || { echo "no live signal reaches the app" >&2; exit 1; }
fi
xdotool search --pid "$app_pid" --onlyvisible > /dev/null || { echo "the app shows no window" >&2; exit 1; }

ticks_of() {
  # Fields after the closing parenthesis: utime and stime are the 12th and 13th.
  local rest
  rest="$(sed 's/.*) //' "/proc/$1/stat")"
  echo "$rest" | awk '{ print $12 + $13 }'
}

hz="$(getconf CLK_TCK)"
start_ticks="$(ticks_of "$app_pid")"
start_ns="$(date +%s%N)"
if [ -n "${BRIMEL_BENCH_PERF:-}" ]; then
  # Optional profile of the measuring window: BRIMEL_BENCH_PERF=out.data
  perf record -q ${BRIMEL_BENCH_PERF_ARGS:--g} -o "$BRIMEL_BENCH_PERF" -p "$app_pid" -- sleep "$seconds" > /dev/null 2>&1
else
  sleep "$seconds"
fi
end_ticks="$(ticks_of "$app_pid")"
end_ns="$(date +%s%N)"

# The app must still be part of the JACK graph (a client JACK dropped on a busy machine stops processing).
jack_lsp 2>/dev/null | grep -q '\.C\.[0-9]*\.[0-9]*:in_000$' || { echo "the app left the JACK graph during the run" >&2; exit 1; }
if [ "$signal" = "music" ]; then
  jack_lsp -c 2>/dev/null | grep -A2 ':in_000$' | grep -q aplay || { echo "the live signal stopped during the run" >&2; exit 1; }
fi

awk -v t=$((end_ticks - start_ticks)) -v hz="$hz" -v ns=$((end_ns - start_ns)) -v sig="$signal" -v size="$size" \
  'BEGIN { printf "editor %s %s: %.1f %% of one core\n", size, sig, 100.0 * t / hz / (ns / 1e9) }'
