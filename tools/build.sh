#!/usr/bin/env bash
# Configures and builds into build/ (the program folder is build/bin).
#   tools/build.sh [target...]   (default: everything: program, tests, benchmarks)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build build -j"$(nproc)" "${targets[@]}"
