#!/usr/bin/env bash
# Installs, only when missing, everything the build and the tests need on Debian 12:
# the Debian packages and the Poppins typefaces (npm package, unpacked into .deps/fonts).
# Idempotent and quiet when all is there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  juce-modules-source
  libexpat1-dev libpng-dev libjpeg-dev zlib1g-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libcurl4-gnutls-dev
  libx11-dev libxtst-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libxrender-dev
  libjack-jackd2-dev
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth qtractor
  lv2-dev sordi lilv-utils jackd2 ardour
  clang libclang-rt-14-dev
  locales libebur128-dev libsndfile1-dev libtag1-dev ffmpeg slurm-wlm munge lintian desktop-file-utils parallel man-db espeak-ng xsettingsd
  npm
)

missing=()
for p in "${packages[@]}"; do
  # npm may come from outside Debian (a newer Node.js); only install Debian's when there is none.
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q >/dev/null
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

# A decimal-comma locale, for the tests that read and write numbers the way a German host's process does.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi

# The Poppins faces are a dependency, not project code: fetched from npm, never committed.
fonts="$root/.deps/fonts"
want=(Poppins_400Regular.ttf Poppins_500Medium.ttf Poppins_700Bold.ttf)
have=1
for f in "${want[@]}"; do [ -s "$fonts/$f" ] || have=0; done
if [ $have -eq 0 ]; then
  echo "setup: fetching @expo-google-fonts/poppins@0.4.1"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && npm pack --silent @expo-google-fonts/poppins@0.4.1 >/dev/null)
  tar -xzf "$tmp"/expo-google-fonts-poppins-0.4.1.tgz -C "$tmp"
  mkdir -p "$fonts"
  cp "$tmp/package/400Regular/Poppins_400Regular.ttf" \
     "$tmp/package/500Medium/Poppins_500Medium.ttf" \
     "$tmp/package/700Bold/Poppins_700Bold.ttf" \
     "$tmp/package/LICENSE_FONT" "$fonts/"
fi
