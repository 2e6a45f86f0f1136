#!/usr/bin/env bash
# Configures and builds into build/ (Release): everything, or the targets given (--target A B ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${OLMA_BUILD_DIR:-$root/build}"

# Configured every time (quick when nothing changed): a changed option, toolchain or build file is
# never silently ignored.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j"$(nproc)" "$@"
