#!/usr/bin/env bash
# Builds and runs the sanitizer test runs with clang:
#   build-asan: AddressSanitizer + UndefinedBehaviorSanitizer on the engine, preset, state and
#               processor tests, and the libFuzzer targets for a bounded time;
#   build-tsan: ThreadSanitizer on the audio thread against the message thread.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Configured every time (quick when nothing changed), so a changed option is never silently ignored.
configure() {
  local dir=$1; shift
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" "$@" >/dev/null
}

configure build-asan -DOLMA_SANITIZE=address -DOLMA_FUZZ=ON
configure build-tsan -DOLMA_SANITIZE=thread
cmake --build build-asan -j"$(nproc)"
cmake --build build-tsan -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --test-dir build-tsan --output-on-failure
