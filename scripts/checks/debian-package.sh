#!/usr/bin/env bash
# Builds the Debian package, runs lintian on it, and installs it into a clean
# Debian 12 root (a minimal debootstrap, cached between runs), the way a user
# who never built anything gets it: apt resolves its Depends, lilv lists the
# LV2, the VST3 and LV2 bundles are loaded and played by the project's host
# check, brimel-render prints its help and renders a file with a factory
# preset and a report. Then the package is purged and the root must hold
# exactly the files it held before.
# Usage: debian-package.sh BUILD_DIR
set -euo pipefail

build_dir="$(cd "${1:-build}" && pwd)"
mirror="${BRIMEL_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
security_mirror="${BRIMEL_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}"
cache="${BRIMEL_DEBIAN_ROOT_CACHE:-$build_dir/debian-root-cache}"
base="$cache/bookworm-minbase.tar"
lv2_uri="https://brimel.audio/plugins/rurev-test"

say() { echo "debian-package: $*"; }
fail() { echo "debian-package: FAIL: $*" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  fail "needs root for debootstrap and chroot (run it with sudo)"
fi
for tool in debootstrap lintian dpkg-shlibdeps help2man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps.sh installs it)"
done

# The package ------------------------------------------------------------------
cmake --build "$build_dir" -j "${BRIMEL_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target package brimel_host_check >/dev/null
debs=("$build_dir"/brimel_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one brimel_<version>_<arch>.deb in $build_dir, found: ${debs[*]}"
deb="${debs[0]}"
say "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"

lintian_log="$(lintian --allow-root "$deb" 2>&1 || true)"
if grep -q '^E:' <<<"$lintian_log"; then
  echo "$lintian_log" >&2
  fail "lintian reports errors"
fi
if grep -q '^W:' <<<"$lintian_log"; then
  say "lintian warnings:"
  grep '^W:' <<<"$lintian_log"
else
  say "lintian: no errors, no warnings"
fi

# A clean Debian 12 root ----------------------------------------------------------
# A minimal debootstrap plus lilv's command-line tools (the LV2 lister), kept
# as a tar file; rebuilt after a week so its package lists stay current.
if [ ! -f "$base" ] || [ -n "$(find "$base" -mtime +7)" ]; then
  say "making a minimal Debian 12 root (once a week)"
  mkdir -p "$cache"
  fresh="$(mktemp -d "$cache/fresh.XXXXXX")"
  debootstrap --variant=minbase --include=lilv-utils bookworm "$fresh" "$mirror" >"$cache/debootstrap.log" 2>&1 \
    || { tail -20 "$cache/debootstrap.log" >&2; rm -rf "$fresh"; fail "debootstrap failed"; }
  cat >"$fresh/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security_mirror bookworm-security main
EOF
  tar -C "$fresh" -cf "$base.part" .
  mv "$base.part" "$base"
  rm -rf "$fresh"
fi

root="$(mktemp -d /var/tmp/brimel-debian-root.XXXXXX)"
chmod 755 "$root" # apt's download user must reach the root's folders
cleanup() {
  for mounted in "$root/proc" "$root/dev/pts"; do
    mountpoint -q "$mounted" && umount "$mounted"
  done
  rm -rf "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$base"
mount -t proc proc "$root/proc"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$cache/archives"
cp "$cache/archives/"*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/home LANG=C.UTF-8 \
              DEBIAN_FRONTEND=noninteractive "$@"; }

# apt's downloads run as root: the cached root's folders belong to root.
apt() { in_root apt-get -o APT::Sandbox::User=root "$@"; }

# Every file of the root but those that change by themselves (logs, caches,
# apt's and dpkg's own bookkeeping); the package's dpkg records are included.
snapshot() {
  in_root find / -xdev | grep -vE '^/(proc|sys|dev|run|tmp)(/|$)|^/var/(cache|log)/|^/var/lib/apt/|^/var/lib/dpkg/(status|status-old|available|lock[^/]*|triggers/.*|updates/.*|diversions|statoverride)$|^/etc/ld\.so\.cache$' | sort
}

apt update -qq
snapshot >"$root/tmp/before.list"

# Install and use it -----------------------------------------------------------
cp "$deb" "$root/tmp/brimel.deb"
if ! apt install -y -qq --no-install-recommends /tmp/brimel.deb >"$root/tmp/install.log" 2>&1; then
  cat "$root/tmp/install.log" >&2
  fail "apt could not install the package into a clean root"
fi
cp -n "$root/var/cache/apt/archives/"*.deb "$cache/archives/" 2>/dev/null || true
say "installed with $(grep -c '^Setting up' "$root/tmp/install.log") packages set up (the package and its dependencies)"

for path in /usr/bin/brimel /usr/bin/brimel-render "/usr/lib/vst3/Brimel Rurev Test.vst3" "/usr/lib/lv2/Brimel Rurev Test.lv2/manifest.ttl" \
            /usr/share/applications/brimel.desktop /usr/share/icons/hicolor/scalable/apps/brimel.svg \
            /usr/share/man/man1/brimel-render.1.gz /usr/share/man/man1/brimel.1.gz /usr/share/doc/brimel/user-guide.md; do
  [ -e "$root$path" ] || fail "the package did not install $path"
done

# A grep that stops at its first match can end the writer with SIGPIPE, which
# pipefail turns into a failure: the greps below read all of their input.
# Every binary finds every library it links in the clean root.
while IFS= read -r binary; do
  if in_root ldd "$binary" | grep 'not found' >/dev/null; then
    in_root ldd "$binary" >&2
    fail "$binary misses libraries in a clean root (Depends is incomplete)"
  fi
done < <(in_root dpkg -L brimel | grep -E '^/usr/bin/|\.so$')
say "every binary finds its libraries"

in_root lv2ls | grep -xF "$lv2_uri" >/dev/null || fail "lv2ls does not list $lv2_uri"
say "lv2ls lists $lv2_uri"

cp "$build_dir/tests/tools/brimel_host_check_artefacts/Release/brimel_host_check" "$root/tmp/"
for bundle in "/usr/lib/vst3/Brimel Rurev Test.vst3" "/usr/lib/lv2/Brimel Rurev Test.lv2"; do
  in_root /tmp/brimel_host_check --load "$bundle" || fail "the host check could not load and play $bundle"
done

in_root brimel-render --help | grep '^Usage: brimel-render' >/dev/null || fail "brimel-render --help"
in_root mkdir -p /tmp/home /tmp/render
# One second of 16-bit stereo noise at 48 kHz, written as a plain WAV file.
le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
{
  printf 'RIFF'; le32 $((36 + 192000)); printf 'WAVEfmt '
  printf '\x10\x00\x00\x00\x01\x00\x02\x00\x80\xbb\x00\x00\x00\xee\x02\x00\x04\x00\x10\x00'
  printf 'data'; le32 192000
  head -c 192000 /dev/urandom
} >"$root/tmp/render/noise.wav"
in_root brimel-render /tmp/render/noise.wav -o /tmp/render/tamed.wav --float --preset Sibilance --report /tmp/render/tamed.png \
  || fail "brimel-render could not render a file in the clean root"
[ "$(head -c 4 "$root/tmp/render/tamed.wav")" = "RIFF" ] || fail "the rendered file is not a WAV file"
[ "$(head -c 4 "$root/tmp/render/tamed.png" | tail -c 3)" = "PNG" ] || fail "the report is not a PNG file"
[ -f "$root/tmp/home/.config/Brimel Rurev Test/Presets/Sibilance.brpreset" ] || fail "the factory presets were not installed"
say "brimel-render rendered a file with a factory preset and wrote its report"

# Remove it: nothing may be left -------------------------------------------------
apt purge -y -qq brimel >/dev/null
apt autoremove --purge -y -qq >/dev/null
snapshot >"$root/tmp/after.list"
if ! diff -u "$root/tmp/before.list" "$root/tmp/after.list" >"$root/tmp/left.diff"; then
  cat "$root/tmp/left.diff" >&2
  fail "removing the package changed the root's files"
fi
say "purged: the root holds exactly the files it held before"
