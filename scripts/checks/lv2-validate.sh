#!/usr/bin/env bash
# Checks the built LV2 bundle the way a packager would: its Turtle metadata
# against the LV2 standard (lv2_validate, which runs sord_validate), and
# that lilv finds the plug-in with its ports (lv2ls, lv2info).
# Usage: lv2-validate.sh BUILD_DIR
set -euo pipefail

build_dir="${1:-build}"
for tool in lv2_validate sord_validate lv2ls lv2info; do
  if ! command -v "$tool" >/dev/null; then
    echo "lv2-validate: $tool is missing (scripts/setup-deps.sh installs it)" >&2
    exit 1
  fi
done

bundle=""
for candidate in "$build_dir"/Brimel_artefacts/*/LV2/"Brimel Rurev Test.lv2"; do
  [ -d "$candidate" ] && bundle="$candidate" && break
done
if [ -z "$bundle" ]; then
  echo "lv2-validate: no LV2 bundle under $build_dir/Brimel_artefacts (build Brimel_LV2 first)" >&2
  exit 1
fi

# lv2_validate passes its arguments on unquoted, so the bundle is checked
# from a copy whose path has no spaces.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/lv2"
cp -R "$bundle" "$scratch/lv2/brimel.lv2"

echo "Validating $bundle"
if ! lv2_validate "$scratch"/lv2/brimel.lv2/*.ttl >"$scratch/validate.log" 2>&1; then
  grep -v '^Skipping file' "$scratch/validate.log" >&2
  echo "lv2-validate: the LV2 metadata has errors" >&2
  exit 1
fi
grep -E '^(Found|warning)' "$scratch/validate.log" || true

uris="$(LV2_PATH="$scratch/lv2" lv2ls)"
if [ "$(printf '%s\n' "$uris" | grep -c .)" -ne 1 ]; then
  echo "lv2-validate: expected one plug-in in the bundle, lilv found: ${uris:-none}" >&2
  exit 1
fi
case "$uris" in
  *" "*) echo "lv2-validate: the plug-in URI contains spaces: $uris" >&2; exit 1 ;;
esac

info="$(LV2_PATH="$scratch/lv2" lv2info "$uris")"
fail=0
expect() {
  if ! printf '%s\n' "$info" | grep -qE "$1"; then
    echo "lv2-validate: lv2info does not show $2" >&2
    fail=1
  fi
}
expect 'Name: +Brimel Rurev Test$' 'the plug-in name'
for symbol in audio_in_1 audio_in_2 audio_in_3 audio_in_4 audio_out_1 audio_out_2; do
  expect "Symbol: +$symbol\$" "the port $symbol"
done
[ "$fail" -eq 0 ] || exit 1

ports="$(printf '%s\n' "$info" | grep -cE '^\s*Port [0-9]+:')"
echo "lv2info: $uris with $ports ports (main in/out stereo, side-chain stereo)"
