#!/usr/bin/env bash
# Builds the plug-ins, installs them where hosts look for them (~/.vst3 and
# ~/.lv2), puts brimel-render on the PATH (~/.local/bin) and starts the
# Standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

build_dir="${BRIMEL_BUILD_DIR:-build}"
jobs="${BRIMEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs" --target Brimel_VST3 Brimel_LV2 Brimel_Standalone brimel-render

artefacts="$build_dir/Brimel_artefacts/Release"
vst3_bundle="$artefacts/VST3/Brimel Rurev Test.vst3"
lv2_bundle="$artefacts/LV2/Brimel Rurev Test.lv2"
app="$artefacts/Standalone/Brimel Rurev Test"
bin_dir="$HOME/.local/bin"

mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Brimel Rurev Test.vst3" "$HOME/.lv2/Brimel Rurev Test.lv2"
cp -R "$vst3_bundle" "$HOME/.vst3/"
cp -R "$lv2_bundle" "$HOME/.lv2/"
mkdir -p "$bin_dir"
install -m 755 "$build_dir/tools/brimel-render" "$bin_dir/brimel-render"

echo "Installed:"
echo "  VST3: $HOME/.vst3/Brimel Rurev Test.vst3"
echo "  LV2:  $HOME/.lv2/Brimel Rurev Test.lv2"
echo "  brimel-render: $bin_dir/brimel-render"
echo "  App:  $app"
case ":$PATH:" in
  *":$bin_dir:"*) ;;
  *)
    echo
    echo "$bin_dir is not on your PATH, so 'brimel-render' alone is not found yet."
    echo "Add it, for example with: echo 'export PATH=\"\$HOME/.local/bin:\$PATH\"' >> ~/.profile"
    echo "(then log in again), or run it as $bin_dir/brimel-render."
    ;;
esac

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo
  echo "No display found, so the Standalone app was not started."
  echo "On a desktop, start it with: \"$app\""
  exit 0
fi

exec "$app"
