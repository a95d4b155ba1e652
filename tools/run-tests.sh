#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: once in an optimised
# build (build/), once under AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan/). Needs no display and no network.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTF_SANITIZE=ON -DSTF_BUILD_BENCH=OFF
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure
