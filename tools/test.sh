#!/usr/bin/env bash
# One command for a fresh Debian machine: installs what is needed, builds everything and runs every
# test. Tests that need a display run under a virtual X server (Mesa's software OpenGL).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
cd "${VIREO_BUILD_DIR:-build}"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --output-on-failure --timeout 900 -j"${VIREO_TEST_JOBS:-$(nproc)}"
