#!/usr/bin/env bash
# Configures and builds into build/ (Release): everything, or the targets given (--target A B ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${OLMA_BUILD_DIR:-$root/build}"

# Configured every time (quick when nothing changed): a changed option, toolchain or build file is
# never silently ignored. The CLAP comes with it when OLMA_CLAP_DIR names the CLAP SDK's JUCE
# extension (see README); without it, none.
clap=(-DOLMA_CLAP_DIR="${OLMA_CLAP_DIR:-}")
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "${clap[@]}" >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${clap[@]}" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" "$@"
