#!/usr/bin/env bash
# Checks the built LV2 bundle the way a packager would: its Turtle metadata
# against the LV2 standard (lv2_validate, which runs sord_validate), and
# what lilv hosts read from it (lv2ls, lv2info): the plug-in, its class, its
# author, its ports and which of them are side-chain inputs.
#
# One kind of validator error is expected and allowed, once for each choice
# parameter: lv2:portProperty lv2:enumeration on a parameter (the property's
# domain is lv2:Port, and the parameters are patch properties). JUCE's LV2
# hosting shows a choice as a list only with it; any other error fails.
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
lv2_validate "$scratch"/lv2/brimel.lv2/*.ttl >"$scratch/validate.log" 2>&1 || true
if ! grep -q '^Found ' "$scratch/validate.log"; then
  cat "$scratch/validate.log" >&2
  echo "lv2-validate: lv2_validate did not run" >&2
  exit 1
fi
# Each message is a line "error: ..." or "warning: ..." and its indented
# subject, predicate and object lines (after an empty line for some).
read -r allowed others < <(awk -v prefix="$(sed -n 's/^<\([^>]*\)>$/\1/p' "$bundle/manifest.ttl" | head -n 1):" '
  function finish() {
    if (kind == "") return
    if (kind ~ /^error: Subject not in domain <http:\/\/lv2plug.in\/ns\/lv2core#Port>/ && index(subject, prefix) == 1 \
        && predicate == "http://lv2plug.in/ns/lv2core#portProperty" \
        && object == "http://lv2plug.in/ns/lv2core#enumeration") allowed++
    else { others++; print kind " " subject " " predicate " " object > "/dev/stderr" }
    kind = ""
  }
  /^(error|warning):/ { finish(); kind = $0; line = 0; subject = predicate = object = ""; next }
  kind != "" && line == 0 && /^$/ { next }
  kind != "" && /^ / { line++; sub(/^ +/, ""); if (line == 1) subject = $0; else if (line == 2) predicate = $0; else object = $0; next }
  { finish() }
  END { finish(); print allowed + 0, others + 0 }' "$scratch/validate.log")
grep -E '^Found' "$scratch/validate.log"
if [ "${others:-1}" -ne 0 ]; then
  echo "lv2-validate: the LV2 metadata has $others unexpected validator messages (above)" >&2
  exit 1
fi
echo "lv2-validate: $allowed expected messages: lv2:enumeration on choice parameters (domain lv2:Port)"

uris="$(LV2_PATH="$scratch/lv2" lv2ls)"
if [ "$(printf '%s\n' "$uris" | grep -c .)" -ne 1 ]; then
  echo "lv2-validate: expected one plug-in in the bundle, lilv found: ${uris:-none}" >&2
  exit 1
fi
case "$uris" in
  *" "*) echo "lv2-validate: the plug-in URI contains spaces: $uris" >&2; exit 1 ;;
esac

# The LV2 standard's own bundles (which define the plug-in classes) are on
# the system's path, as in a host.
info="$(LV2_PATH="$scratch/lv2:/usr/lib/lv2:/usr/local/lib/lv2" lv2info "$uris")"
fail=0
expect() {
  if ! printf '%s\n' "$info" | grep -E "$1" >/dev/null; then
    echo "lv2-validate: lv2info does not show $2" >&2
    fail=1
  fi
}
refuse() {
  if printf '%s\n' "$info" | grep -E "$1" >/dev/null; then
    echo "lv2-validate: lv2info shows $2" >&2
    fail=1
  fi
}
# The properties lv2info lists for the port with this symbol.
port_properties() {
  printf '%s\n' "$info" | awk -v symbol="$1" '
    /^\tPort [0-9]+:/ { inside = 0 }
    $1 == "Symbol:" { inside = ($2 == symbol) }
    inside && $1 == "Properties:" { collecting = 1 }
    inside && collecting && NF == 0 { collecting = 0 }
    inside && collecting { print $NF }'
}
expect 'Name: +Brimel Rurev Test$' 'the plug-in name'
expect 'Class: +Equaliser Plugin$' 'the class Equaliser Plugin'
refuse 'Author Email: +[^m]' 'an author e-mail that is not a mailto: address'
for symbol in audio_in_1 audio_in_2 audio_in_3 audio_in_4 audio_out_1 audio_out_2; do
  expect "Symbol: +$symbol\$" "the port $symbol"
  case "$symbol" in
    audio_in_3|audio_in_4) wanted=yes ;;
    *) wanted=no ;;
  esac
  if port_properties "$symbol" | grep 'lv2core#isSideChain$' >/dev/null; then found=yes; else found=no; fi
  if [ "$found" != "$wanted" ]; then
    [ "$wanted" = yes ] && what="is not marked" || what="is marked"
    echo "lv2-validate: the port $symbol $what as a side-chain input" >&2
    fail=1
  fi
done
[ "$fail" -eq 0 ] || exit 1

ports="$(printf '%s\n' "$info" | grep -cE '^\s*Port [0-9]+:')"
echo "lv2info: $uris, an Equaliser Plugin with $ports ports (main in/out stereo, side-chain stereo)"
