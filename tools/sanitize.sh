#!/usr/bin/env bash
# The test suites under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of their
# own (build-sanitize). Not part of the normal CI run: building the framework once more with the
# sanitizers costs about as much as the rest of CI on two cores. Run it before landing work on the
# readers, the state code or the effect units.
#   tools/sanitize.sh                     every test of both products
#   tools/sanitize.sh 'HostileInput*'     a gtest filter for both test programs
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VIREO_SANITIZE_BUILD_DIR:-build-sanitize}
filter=${1:-*}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-time_macros}

started=$(date +%s)
# Builds queue on the machine-wide lock like tools/dev-build.sh, one target at a time so that other
# builds can run in between.
for target in vireo-render vireo-render-fx VireoTests VireoFXStripTests; do
    (
        exec 9>/tmp/vireo-build.lock
        flock 9
        if [ ! -f "$build_dir/CMakeCache.txt" ]; then
            cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIREO_SANITIZE=ON \
                -DVIREO_BUILD_BENCHMARKS=OFF > /dev/null
        fi
        cmake --build "$build_dir" -j2 --target "$target"
    )
done
built=$(date +%s)

# Leak reports would come mostly from the X and GL libraries the GUI tests load; errors and undefined
# behaviour stop the run at the first report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
data_home=$(mktemp -d)
trap 'rm -rf "$data_home"' EXIT
status=0
for program in VireoTests VireoFXStripTests; do
    binary=$(find "$build_dir" -name "$program" -type f -perm -u+x | head -n 1)
    XDG_DATA_HOME="$data_home" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
        "$binary" --gtest_filter="$filter" --gtest_brief=1 || status=1
done
finished=$(date +%s)
echo "sanitize: build $((built - started)) s, tests $((finished - built)) s, status $status"
exit $status
