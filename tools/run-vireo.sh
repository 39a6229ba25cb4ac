#!/usr/bin/env bash
# One command for a fresh Debian machine: installs what is needed, builds Vireo, lays down the
# factory content (never overwriting the user's files) and starts the standalone synthesizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh --target Vireo_Standalone
bash tools/install-factory.sh || echo "Some factory content could not be installed (listed above); starting anyway." >&2
exec "${VIREO_BUILD_DIR:-build}/Vireo_artefacts/Release/Standalone/Vireo" "$@"
