#!/usr/bin/env bash
# Drives Debian's Ardour 7 headless with the built VST3 and LV2: a session with
# stereo, mono and side-chained tracks (strict I/O, as Ardour's GUI makes them),
# threshold and depth set through Ardour's controls, exports compared with
# brimel-render, the session reopened and every parameter read back (VST3
# through Ardour's controls, LV2 from the state the plug-in gave Ardour), and
# Ardour presets loaded into fresh instances (under a timeout: a hang fails).
#
# Ardour 7.3 itself sometimes aborts at exit and spoils exports, even with no
# plug-in. Each Ardour run must print its finishing line; a run that aborted
# after it counts as done. Plug-in exports are judged only next to the export
# of a track without the plug-in: when that control export is damaged too, the
# exports are Ardour's fault and are made again; a plug-in export that differs
# while its control is intact fails the check.
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir="${1:-build}"
artefacts="$build_dir/Brimel_artefacts/Release"
tool="$PWD/$build_dir/tests/tools/ardour/brimel_ardour_tool"
renderer="$PWD/$build_dir/tools/brimel-render"
ardour_lib=/usr/lib/ardour7
attempts=3
run_timeout=60

work="$PWD/$build_dir/ardour-check"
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

# Runs an Ardour tool; done when its log ends with the marker, even if Ardour
# then aborted on its way out. A run cut short is repeated; one that timed out
# is a hang and is not.
run_ardour() {
  local marker="$1" log="$2"; shift 2
  local attempt status
  for attempt in $(seq 1 "$attempts"); do
    status=0
    timeout "$run_timeout" "$@" >"$log" 2>&1 </dev/null || status=$?
    grep -v -e "Falling back to Reasonable Synth" -e "No synth for midi-audition" -e "direct dispatch of call slot" \
      -e "Butler drops pool trash" "$log" | sed 's/^/    /' || true
    if grep -q "^$marker" "$log"; then
      if grep -q "^FAIL" "$log"; then return 1; fi
      [ "$status" -eq 0 ] || echo "    (Ardour exited with status $status after finishing: Ardour's own fault at exit)"
      return 0
    fi
    if [ "$status" -eq 124 ]; then
      echo "    Ardour hung: no answer within $run_timeout s"
      return 1
    fi
    if grep -q "^FAIL" "$log"; then return 1; fi
    echo "    Ardour stopped with status $status before finishing (attempt $attempt of $attempts)"
  done
  return 1
}

lua() { run_ardour "$1" "$work/$2.log" env LD_LIBRARY_PATH="$ardour_lib" /usr/bin/ardour7-lua "$BRIMEL_ARDOUR_SCRIPTS/$2.lua"; }

export_snapshot() {
  run_ardour "\* Done" "$work/exports/$1.log" env LD_LIBRARY_PATH="$ardour_lib" GTK_PATH="/etc/ardour7:$ardour_lib" \
    ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH="$ardour_lib" \
    "$ardour_lib/utils/ardour7-export" -b float -o "$work/exports/$1.wav" "$BRIMEL_ARDOUR_SESSION_DIR" "$1"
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
lua CREATED CreateSession || { echo "FAIL  Ardour cannot create the session"; exit 1; }
imports=()
while read -r track file; do imports+=("$track=$BRIMEL_ARDOUR_SIGNALS/$file"); done < <(
  sed -n 's/^\s*{ "\([^"]*\)", [0-9], [A-Z0-9nil]*, [a-z]*, "\([^"]*\)".*/\1 \2/p' "$BRIMEL_ARDOUR_SCRIPTS/Tracks.lua")
"$tool" import "$BRIMEL_ARDOUR_SESSION_DIR/check.ardour" "${imports[@]}"
lua BUILT AddPlugins || fail "setting up the plug-ins in Ardour"
[ -f "$BRIMEL_ARDOUR_SESSION_DIR/vst3-stereo.ardour" ] || { echo "FAIL  Ardour saved no session to export"; exit 1; }

echo "-- exports"
# control export, plug-in exports, reference of the plug-in exports
groups=(
  "control-stereo|vst3-stereo lv2-stereo|program-stereo.wav|stereo.wav"
  "control-mono|vst3-mono lv2-mono|program-mono.wav|mono.wav"
  "key control-stereo|vst3-sidechain lv2-sidechain|key.wav program-stereo.wav|sidechain.wav"
)
for group in "${groups[@]}"; do
  IFS='|' read -r controls plugins inputs reference <<<"$group"
  read -r -a control_names <<<"$controls"
  read -r -a input_files <<<"$inputs"
  judged=no
  for attempt in $(seq 1 "$attempts"); do
    items=()
    for i in "${!control_names[@]}"; do
      export_snapshot "${control_names[$i]}" || true
      items+=("${control_names[$i]}:control:$work/exports/${control_names[$i]}.wav:$BRIMEL_ARDOUR_SIGNALS/${input_files[$i]}")
    done
    for name in $plugins; do
      export_snapshot "$name" || true
      items+=("$name:plugin:$work/exports/$name.wav:$work/renders/$reference")
    done
    verdict=0
    "$tool" compare "${items[@]}" || verdict=$?
    if [ "$verdict" -eq 3 ]; then
      echo "    a control export is damaged too: Ardour's fault, exporting again (attempt $attempt of $attempts)"
      continue
    fi
    [ "$verdict" -eq 0 ] || fail "exports of $plugins differ from brimel-render"
    judged=yes
    break
  done
  [ "$judged" = yes ] || fail "Ardour damaged the control exports of $plugins $attempts times: nothing could be judged"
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
