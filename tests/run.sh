#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Extra arguments go to cmake,
# for example -DLUMAFIX_SANITIZE=ON with a build directory in LUMAFIX_BUILD.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/needs.sh
needs
build="${LUMAFIX_BUILD:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMAFIX_TESTS=ON "$@"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
