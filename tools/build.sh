#!/usr/bin/env bash
# Configures and builds everything (both products in all formats, tools, tests) in ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VIREO_BUILD_DIR:-build}
jobs=${VIREO_JOBS:-$(nproc)}
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j"$jobs" "$@"
