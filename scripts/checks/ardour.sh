#!/usr/bin/env bash
# Drives Debian's Ardour 7 headless with the built VST3 and LV2: a session with
# stereo, mono and side-chained tracks (strict I/O, as Ardour's GUI makes them),
# threshold and depth set through Ardour's controls, exports compared with
# brimel-render, the session reopened and every parameter read back (VST3
# through Ardour's controls, LV2 from the state the plug-in gave Ardour), and
# Ardour presets loaded into fresh instances (under a timeout: a hang fails).
#
# Ardour 7.3 itself sometimes aborts at exit and spoils exports, even with no
# plug-in, so every result is judged for Ardour's faults first:
# - each Ardour run must print its finishing line; one that aborted after it
#   counts as done (what it made is judged on its own);
# - plug-in exports are judged next to exports of the same session's tracks
#   without the plug-in: when one of those controls is damaged, the group is
#   Ardour's fault and is exported again (three times at most);
# - a plug-in export that differs while its controls are intact is exported
#   again: when it comes out the same, the plug-in is at fault and the check
#   fails; when it comes out different, Ardour is, and the group is redone.
# Nothing passes unless its comparison was made on intact exports.
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir="$(cd "${1:-build}" && pwd)"
artefacts="$build_dir/Brimel_artefacts/Release"
tool="$build_dir/tests/tools/ardour/brimel_ardour_tool"
renderer="$build_dir/tools/brimel-render"
ardour_lib=/usr/lib/ardour7
attempts=3
run_timeout=45

work="$build_dir/ardour-check"
rm -rf "$work"
mkdir -p "$work/home/.vst3" "$work/home/.lv2" "$work/exports" "$work/renders"
# Ardour, its scanner and the plug-in see only this scratch home and the built bundles.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" LV2_PATH="$work/home/.lv2" VST3_PATH="$work/home/.vst3"
export LADSPA_PATH="$work/home/.ladspa" LXVST_PATH="$work/home/.lxvst"
cp -r "$artefacts/VST3/Brimel Rurev Test.vst3" "$artefacts/LV2/Brimel Rurev Test.lv2" -t "$work"
# Ardour takes a scan result as stale when the module is newer than it, to the
# second; a copy made in the second of the scan would not be listed.
find "$work/Brimel Rurev Test.vst3" "$work/Brimel Rurev Test.lv2" -exec touch -d "@$(($(date +%s) - 60))" {} +
ln -s "$work/Brimel Rurev Test.vst3" "$HOME/.vst3/"
ln -s "$work/Brimel Rurev Test.lv2" "$HOME/.lv2/"

export BRIMEL_ARDOUR_SCRIPTS="$PWD/tests/tools/ardour" BRIMEL_ARDOUR_TOOL="$tool"
export BRIMEL_ARDOUR_SESSION_DIR="$work/session" BRIMEL_ARDOUR_SIGNALS="$work/signals"
export BRIMEL_ARDOUR_EXPORT_SETTINGS="$work/export-settings.txt" BRIMEL_ARDOUR_STATE_SETTINGS="$work/state-settings.txt"
export_settings=(threshold=-30 depthAmt=150)

failures=0
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }

# Runs an Ardour tool; done when its log shows the marker, even if Ardour then
# aborted on its way out (Ardour 7.3 does, also without the plug-in). A run
# that stops or hangs before finishing is made again: up to three times
# without the plug-in, where the fault can only be Ardour's; once more with
# the plug-in loaded, which fails when it happens again, since the plug-in
# does the same every time and only Ardour's faults come and go.
run_ardour() {
  local marker="$1" log="$2" plugin="$3"; shift 3
  local attempt status tries="$attempts"
  [ "$plugin" = no-plugin ] || tries=2
  for attempt in $(seq 1 "$tries"); do
    status=0
    timeout "$run_timeout" "$@" >"$log" 2>&1 </dev/null || status=$?
    cp "$log" "$log.$attempt"
    grep -v -e "Falling back to Reasonable Synth" -e "No synth for midi-audition" -e "direct dispatch of call slot" \
      -e "Butler drops pool trash" -e "Writing .*\.wav" -e "Exporting Audio" -e "^\* Done" "$log" | sed 's/^/    /' || true
    if grep -q "^$marker" "$log"; then
      if grep -q "^FAIL" "$log"; then return 1; fi
      [ "$status" -eq 0 ] || echo "    (Ardour exited with status $status after finishing: Ardour's own fault at exit)"
      return 0
    fi
    # A fault the run reported itself is a result, not an accident.
    if grep -q "^FAIL" "$log"; then return 1; fi
    if [ "$status" -eq 124 ]; then
      echo "    Ardour hung: no answer within $run_timeout s (attempt $attempt of $tries)"
    else
      echo "    Ardour stopped with status $status before finishing (attempt $attempt of $tries)"
    fi
  done
  [ "$plugin" = no-plugin ] || echo "    the same with the plug-in loaded every time: taken as the plug-in's fault"
  return 1
}

# lua MARKER SCRIPT [no-plugin]
lua() {
  run_ardour "$1" "$work/$2.log" "${3:-plugin}" env LD_LIBRARY_PATH="$ardour_lib" /usr/bin/ardour7-lua "$BRIMEL_ARDOUR_SCRIPTS/$2.lua"
}

# export_snapshot NAME [no-plugin]
export_snapshot() {
  run_ardour "\* Done" "$work/exports/$1.log" "${2:-plugin}" env LD_LIBRARY_PATH="$ardour_lib" \
    GTK_PATH="/etc/ardour7:$ardour_lib" ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
    ARDOUR_DLL_PATH="$ardour_lib" "$ardour_lib/utils/ardour7-export" -b float -o "$work/exports/$1.wav" \
    "$BRIMEL_ARDOUR_SESSION_DIR" "$1"
}

echo "-- signals, renders and parameter values"
"$tool" signals "$BRIMEL_ARDOUR_SIGNALS"
"$tool" parameters "${export_settings[@]}" >"$BRIMEL_ARDOUR_EXPORT_SETTINGS"
"$tool" parameters >"$BRIMEL_ARDOUR_STATE_SETTINGS"
render=("$renderer" -q --float --tail 0 --overwrite)
for setting in "${export_settings[@]}"; do render+=(--set "$setting"); done
"${render[@]}" "$BRIMEL_ARDOUR_SIGNALS/program-stereo.wav" -o "$work/renders/stereo.wav"
"${render[@]}" "$BRIMEL_ARDOUR_SIGNALS/program-mono.wav" -o "$work/renders/mono.wav"
"${render[@]}" -s "$BRIMEL_ARDOUR_SIGNALS/key.wav" "$BRIMEL_ARDOUR_SIGNALS/program-stereo.wav" -o "$work/renders/sidechain.wav"

echo "-- VST3 scan"
LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst3-scanner" -f "$HOME/.vst3/Brimel Rurev Test.vst3" | sed 's/^/    /'

echo "-- session"
lua CREATED CreateSession no-plugin || { echo "FAIL  Ardour cannot create the session"; exit 1; }
imports=()
while read -r track file; do imports+=("$track=$BRIMEL_ARDOUR_SIGNALS/$file"); done < <(
  sed -n 's/^\s*{ name = "\([^"]*\)".* signal = "\([^"]*\)".*/\1 \2/p' "$BRIMEL_ARDOUR_SCRIPTS/Tracks.lua")
"$tool" import "$BRIMEL_ARDOUR_SESSION_DIR/check.ardour" "${imports[@]}"
lua BUILT AddPlugins || fail "setting up the plug-ins in Ardour"
[ -f "$BRIMEL_ARDOUR_SESSION_DIR/vst3-stereo.ardour" ] || { echo "FAIL  Ardour saved no session to export"; exit 1; }

echo "-- exports"
# Each group: control snapshots, the plug-in snapshots judged next to them,
# the controls' inputs and the renderer's output the plug-in exports must equal.
groups=(
  "control-stereo|vst3-stereo lv2-stereo|program-stereo.wav|stereo.wav"
  "control-mono|vst3-mono lv2-mono|program-mono.wav|mono.wav"
  "key control-stereo|vst3-sidechain lv2-sidechain|key.wav program-stereo.wav|sidechain.wav"
)

# Exports a group and compares it: 0 all equal, 3 a control is damaged or
# could not be made (Ardour's fault), 1 a plug-in export differs with every
# control intact, 2 a plug-in export could not be made.
export_and_compare() {
  local controls="$1" plugins="$2" inputs="$3" reference="$4" i name
  local -a control_names input_files items=()
  read -r -a control_names <<<"$controls"
  read -r -a input_files <<<"$inputs"
  for i in "${!control_names[@]}"; do
    export_snapshot "${control_names[$i]}" no-plugin || return 3
    items+=("${control_names[$i]}:control:$work/exports/${control_names[$i]}.wav:$BRIMEL_ARDOUR_SIGNALS/${input_files[$i]}")
  done
  for name in $plugins; do
    export_snapshot "$name" || return 2
    items+=("$name:plugin:$work/exports/$name.wav:$work/renders/$reference")
  done
  "$tool" compare "${items[@]}"
}

# The plug-in gives the same output for the same session every time: a plug-in
# export that comes out different when made again was spoilt by Ardour.
# Returns 0 when every export came out the same again, 3 when one did not,
# 2 when one could not be made again.
plugin_exports_repeat() {
  local name
  for name in $1; do
    mv "$work/exports/$name.wav" "$work/exports/$name.first.wav"
    export_snapshot "$name" || return 2
    if ! "$tool" same "$work/exports/$name.wav" "$work/exports/$name.first.wav"; then
      echo "    $name came out different when exported again: Ardour's fault"
      return 3
    fi
  done
}

for group in "${groups[@]}"; do
  IFS='|' read -r controls plugins inputs reference <<<"$group"
  for attempt in $(seq 1 "$attempts"); do
    verdict=0
    export_and_compare "$controls" "$plugins" "$inputs" "$reference" || verdict=$?
    if [ "$verdict" -eq 1 ]; then plugin_exports_repeat "$plugins" && verdict=1 || verdict=$?; fi
    [ "$verdict" -eq 3 ] || break
    echo "    Ardour spoilt this group's exports (attempt $attempt of $attempts); exporting the group again"
  done
  case "$verdict" in
    0) ;;
    1) fail "exports of $plugins differ from brimel-render, the same when exported again" ;;
    2) fail "Ardour could not export $plugins with the plug-in loaded" ;;
    *) fail "Ardour spoilt the exports of $plugins $attempts times: nothing could be judged" ;;
  esac
done

echo "-- reopen, parameters and presets"
lua VERIFIED VerifyState || fail "the state and preset checks in Ardour"
for route in lv2-state LV2-preset; do
  "$tool" saved-state "$BRIMEL_ARDOUR_SESSION_DIR/check.ardour" "$route" "$BRIMEL_ARDOUR_STATE_SETTINGS" \
    || fail "the LV2 state Ardour saved for $route"
done

if [ "$failures" -ne 0 ]; then
  echo "Ardour check: $failures failure(s)"
  exit 1
fi
echo "Ardour check: passed"
