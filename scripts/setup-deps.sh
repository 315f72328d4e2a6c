#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again:
# it does nothing when every package is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git patch
  juce-modules-source
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  libfreetype-dev libfontconfig1-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libflac-dev zlib1g-dev
  lv2-dev sordi lilv-utils jalv
  # Other LV2 plug-ins, as on a user's machine: the checks must find this one among them.
  calf-plugins x42-plugins zam-plugins lsp-plugins-lv2
  xvfb xauth
  clang libclang-rt-14-dev
  help2man lintian debootstrap
  ardour
  # For the editor's CPU benchmark: live audio through JACK's dummy back end.
  jackd2 libasound2-plugins alsa-utils xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
