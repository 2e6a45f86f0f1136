#!/usr/bin/env bash
# Cross-builds ZIV-OLMA for Windows x64 with Debian's MinGW-w64, into build-windows/ (the same
# artefact layout as build/, plus build-windows/ziv-olma-render.exe), then runs the Windows checks
# under Wine with a virtual display.
#   OLMA_WINDOWS_JUCE_DIR=/path/to/JUCE-7.0.5 scripts/build-windows.sh [--no-checks]
# JUCE 8 refuses MinGW, so the Windows build takes an upstream JUCE 7 tree, kept outside the
# project. expat and libsndfile have no Windows builds in Debian: their Debian source packages are
# fetched with apt and built here, static, into build-windows/deps/ (libsndfile without its codec
# libraries: WAV, RF64, Wave64 and AIFF).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
juce=${OLMA_WINDOWS_JUCE_DIR:-}
out=${OLMA_WINDOWS_BUILD_DIR:-$root/build-windows}
checks=1
[ "${1:-}" = "--no-checks" ] && checks=0

if [ -z "$juce" ] || [ ! -f "$juce/CMakeLists.txt" ] || [ ! -d "$juce/modules/juce_core" ]; then
  echo "build-windows: set OLMA_WINDOWS_JUCE_DIR to an upstream JUCE 7 source tree (tag 7.0.5)" >&2
  exit 2
fi
if grep -q 'MinGW is not supported' "$juce/modules/juce_core/system/juce_TargetPlatform.h" 2>/dev/null; then
  echo "build-windows: $juce is JUCE 8, which refuses MinGW: give a JUCE 7 tree (tag 7.0.5)" >&2
  exit 2
fi

# --- Debian packages, only when missing ----------------------------------------------------
packages=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 dpkg-dev xvfb xauth cmake ninja-build pkg-config)
missing=()
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "build-windows: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q >/dev/null
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

toolchain="$root/cmake/MinGW-w64-x86_64.cmake"
deps="$out/deps"
prefix="$deps/prefix"

# --- expat and libsndfile from Debian's source packages ----------------------------------------
# apt reads source indexes of its own here (the machine's apt configuration is left as it is);
# apt checks what it fetches against Debian's signed indexes and applies Debian's patches.
fetch_sources() {
  local apt="$deps/apt"
  mkdir -p "$apt/lists/partial" "$apt/parts" "$deps/src"
  printf 'deb-src http://deb.debian.org/debian bookworm main\ndeb-src http://deb.debian.org/debian bookworm-updates main\n' \
    > "$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
              -o "Dir::State::Lists=$apt/lists" -o "APT::Sandbox::User=root")
  apt-get -q "${opts[@]}" update >/dev/null
  (cd "$deps/src" && apt-get -q "${opts[@]}" source expat libsndfile >/dev/null)
}

build_deps() {
  [ -f "$prefix/lib/libexpat.a" ] && [ -f "$prefix/lib/libsndfile.a" ] && return 0
  echo "build-windows: building expat and libsndfile for Windows from Debian's sources"
  ls -d "$deps"/src/expat-*/expat "$deps"/src/libsndfile-*/ >/dev/null 2>&1 || fetch_sources
  local expat_src sndfile_src
  expat_src=$(ls -d "$deps"/src/expat-*/expat | head -n1)
  sndfile_src=$(ls -d "$deps"/src/libsndfile-*/ | head -n1)
  local common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")

  cmake -S "$expat_src" -B "$deps/build-expat" "${common[@]}" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON >/dev/null
  # Debian's security patches test `XML_DTD == 1`, as its autotools build defines it; the CMake
  # build defines it empty.
  sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$deps/build-expat/expat_config.h"
  cmake --build "$deps/build-expat" >/dev/null
  cmake --install "$deps/build-expat" >/dev/null

  cmake -S "$sndfile_src" -B "$deps/build-sndfile" "${common[@]}" -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
    -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF >/dev/null
  cmake --build "$deps/build-sndfile" >/dev/null
  cmake --install "$deps/build-sndfile" >/dev/null
}

build_deps

# --- The product ------------------------------------------------------------------------------
"$root/scripts/setup.sh"   # the typefaces the editor embeds, and the Linux build's packages
# Configured every time (quick when nothing changed): a changed JUCE tree or option is taken.
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DOLMA_JUCE_DIR="$juce" -DOLMA_BUILD_TESTS=OFF -DOLMA_PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" >/dev/null
cmake --build "$out" -j"$(nproc)"

[ $checks = 1 ] || exit 0
# The checks compare with the Linux build (build/, or OLMA_BUILD_DIR): its renderer and the programs they share.
linux=${OLMA_BUILD_DIR:-$root/build}
OLMA_BUILD_DIR=$linux "$root/scripts/build.sh" --target ziv-olma-render ziv-olma-demo-voice olma-state-probe olma-audio-diff olma-window-picture ZivOlma_Standalone >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/tests/windows/checks.sh" "$linux" "$out" "$root/../shared/tools"
