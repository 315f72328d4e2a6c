#!/usr/bin/env bash
# Removes what scripts/install-and-run.sh installed (the VST3 bundle in
# ~/.vst3, the LV2 bundle in ~/.lv2 and brimel-render in ~/.local/bin).
# Presets are yours and stay.
set -euo pipefail

bundles=(
  "$HOME/.vst3/Brimel Rurev Test.vst3"
  "$HOME/.lv2/Brimel Rurev Test.lv2"
  "$HOME/.local/bin/brimel-render"
)

removed=0
for bundle in "${bundles[@]}"; do
  if [ -e "$bundle" ]; then
    rm -rf -- "$bundle"
    echo "Removed: $bundle"
    removed=$((removed + 1))
  fi
done

if [ "$removed" -eq 0 ]; then
  echo "Nothing to remove: Brimel Rurev Test is not installed in ~/.vst3, ~/.lv2 or ~/.local/bin."
fi

presets="${XDG_CONFIG_HOME:-$HOME/.config}/Brimel Rurev Test/Presets"
if [ -d "$presets" ]; then
  echo "Your presets are kept in: $presets"
fi
