#!/usr/bin/env bash
# Cross-builds ZIV-OLMA for Windows x64 with Debian's MinGW-w64, into build-windows/ (the same
# artefact layout as build/, plus build-windows/ziv-olma-render.exe), then runs the Windows checks
# under Wine with a virtual display.
#   OLMA_WINDOWS_JUCE_DIR=/path/to/JUCE-7.0.5 scripts/build-windows.sh [--no-checks]
# JUCE 8 refuses MinGW, so the Windows build takes an upstream JUCE 7 tree, kept outside the
# project. expat, libsndfile and its codec libraries (FLAC, Ogg, Vorbis, Opus, mpg123, LAME) have
# no Windows builds in Debian: their Debian source packages are fetched with apt and built here,
# static, into build-windows/deps/, so the Windows renderer reads and writes every format the
# Linux one does.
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
  (cd "$deps/src" && apt-get -q "${opts[@]}" source "${sources[@]}" >/dev/null)
}
sources=(expat libsndfile libogg libvorbis flac opus mpg123 lame)

# An autotools source built for Windows, static, into the prefix.
build_autotools() {
  local name=$1 src=$2; shift 2
  mkdir -p "$deps/build-$name"
  (cd "$deps/build-$name" && "$src/configure" --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
     --prefix="$prefix" --disable-shared --enable-static "$@" >/dev/null && make -j"$(nproc)" >/dev/null 2>&1 && make install >/dev/null)
}

source_of() { ls -d "$deps"/src/"$1"-[0-9]*/ 2>/dev/null | head -n1; }

build_deps() {
  # A libsndfile built with its codecs is the last thing made: it says the rest is there.
  [ -f "$prefix/lib/libexpat.a" ] && [ -f "$prefix/lib/libsndfile.a" ] && grep -q 'flac' "$prefix/lib/pkgconfig/sndfile.pc" 2>/dev/null && return 0
  echo "build-windows: building expat, libsndfile and its codecs for Windows from Debian's sources"
  local s
  for s in "${sources[@]}"; do [ -n "$(source_of "$s")" ] || { fetch_sources; break; }; done
  local expat_src sndfile_src
  expat_src=$(source_of expat)expat
  sndfile_src=$(source_of libsndfile)
  # The libraries built here are found in the prefix, a root of the target's of its own.
  local deps_toolchain="$deps/toolchain.cmake"
  printf 'include("%s")\nlist(APPEND CMAKE_FIND_ROOT_PATH "%s")\n' "$toolchain" "$prefix" > "$deps_toolchain"
  local common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$deps_toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")
  export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"

  local lib
  for lib in libogg libvorbis flac; do
    local extra=()
    case $lib in
      libogg) extra=(-DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF) ;;
      flac) extra=(-DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF
                   -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF -DBUILD_CXXLIBS=OFF) ;;
    esac
    cmake -S "$(source_of $lib)" -B "$deps/build-$lib" "${common[@]}" -DBUILD_SHARED_LIBS=OFF "${extra[@]}" >/dev/null
    cmake --build "$deps/build-$lib" >/dev/null
    cmake --install "$deps/build-$lib" >/dev/null
  done
  # Debian's Opus tarball lacks a file its CMake build needs; mpg123 and LAME build with autotools.
  build_autotools opus "$(source_of opus)" --disable-extra-programs --disable-doc --disable-stack-protector \
    CFLAGS="-O2 -D_FORTIFY_SOURCE=0"  # MinGW's fortified string functions would need libssp
  build_autotools mpg123 "$(source_of mpg123)" --with-cpu=x86-64 --disable-modules
  build_autotools lame "$(source_of lame)" --disable-frontend --disable-decoder --disable-gtktest

  cmake -S "$expat_src" -B "$deps/build-expat" "${common[@]}" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON >/dev/null
  # Debian's security patches test `XML_DTD == 1`, as its autotools build defines it; the CMake
  # build defines it empty.
  sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$deps/build-expat/expat_config.h"
  cmake --build "$deps/build-expat" >/dev/null
  cmake --install "$deps/build-expat" >/dev/null

  rm -rf "$deps/build-sndfile"   # an earlier one without its codecs
  cmake -S "$sndfile_src" -B "$deps/build-sndfile" "${common[@]}" -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Speex=ON -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON -DCMAKE_C_FLAGS="-DFLAC__NO_DLL" \
    -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF >/dev/null
  cmake --build "$deps/build-sndfile" >/dev/null
  cmake --install "$deps/build-sndfile" >/dev/null
  # The product's configuration looks its libraries up afresh (what libsndfile links has changed).
  rm -f "$out/CMakeCache.txt"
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
