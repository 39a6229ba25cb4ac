#!/usr/bin/env bash
# Development build of the shared build folder. Several people may share one checkout and the
# machine has few cores, so builds queue on a lock instead of running side by side.
#   tools/dev-build.sh [target...]     (default target: VireoTests)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VIREO_BUILD_DIR:-build}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(VireoTests)
exec 9>/tmp/vireo-build.lock
flock 9
export VIREO_BUILD_LOCKED=1
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
for t in "${targets[@]}"; do
    cmake --build "$build_dir" -j2 --target "$t"
done
