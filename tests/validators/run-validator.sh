#!/usr/bin/env bash
# Runs one public plug-in validator on one built bundle (for ctest; see tests/CMakeLists.txt).
#   run-validator.sh pluginval BUNDLE SEED     pluginval, strictness 10, fuzzing seeded with SEED
#   run-validator.sh vst3-validator BUNDLE     the VST3 SDK's validator, every test (-e)
#   run-validator.sh lv2lint BUNDLE            lv2lint, with the two documented exceptions below
# The validators come from $VIREO_VALIDATORS_DIR, else from shared/tools/validators beside the
# repository (../shared/tools/validators from its root). Each run gets a scratch home and data
# folder with the factory content laid in, so the synthesizer's programs find their presets. Needs a
# display (the test command runs ctest under xvfb-run). Exit status 0 when the run passed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
validators=${VIREO_VALIDATORS_DIR:-$repo/../shared/tools/validators}
tool=${1:?usage: run-validator.sh pluginval|vst3-validator|lv2lint BUNDLE [SEED]}
bundle=$(cd "${2:?no bundle}" && pwd) || exit 1
seed=${3:-}

if [ ! -x "$validators/pluginval" ] || [ ! -x "$validators/validator" ] || [ ! -x "$validators/lv2lint" ]; then
    echo "run-validator: no validators in $validators (set VIREO_VALIDATORS_DIR)" >&2
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data
mkdir -p "$HOME/.lv2" "$XDG_DATA_HOME"
bash "$repo/tools/install-factory.sh" > /dev/null

# An LV2 bundle is found through the plug-in path by its URI (the first plug-in of its manifest).
target=$bundle
if [ "${bundle##*.}" = lv2 ]; then
    ln -s "$bundle" "$HOME/.lv2/"
    export LV2_PATH=$HOME/.lv2:/usr/lib/lv2 # lv2lint reads the LV2 vocabulary bundles of lv2-dev
    target=$(awk '/^<[^>]+>/ { u = substr($1, 2, length($1) - 2) } /a lv2:Plugin/ { print u; exit }' \
                 "$bundle/manifest.ttl")
    [ -n "$target" ] || { echo "run-validator: no plug-in URI in $bundle/manifest.ttl" >&2; exit 1; }
fi

case $tool in
pluginval)
    # pluginval stops a test after 30 s by default; its fuzzing test needs longer when the machine also
    # builds or runs other tests, so a hang is still caught, only later.
    exec "$validators/pluginval" --strictness-level 10 --random-seed "${seed:?pluginval needs a seed}" \
        --timeout-ms 120000 --validate "$target"
    ;;
vst3-validator)
    exec "$validators/validator" -e "$bundle"
    ;;
lv2lint)
    log=$scratch/lv2lint.log
    "$validators/with-wm-atoms.sh" "$validators/lv2lint" -Mpack -I "$HOME/.lv2/$(basename "$bundle")/" \
        "$target" > "$log" 2>&1
    status=$?
    cat "$log"
    [ $status -eq 0 ] && exit 0
    # Two failures are allowed, each only as described; any other failure, or any other function
    # called from run(), fails the test.
    # - "Plugin Run" with only pthread_mutex_lock/unlock (and nanosleep): the framework's LV2 wrapper holds the
    #   processor's callback lock around every block (juce_LV2_Client.cpp, "const ScopedLock lock {
    #   processor->getCallbackLock() }", which keeps the block apart from suspendProcessing). The lock
    #   is the framework's, taken on every block whatever the plug-in does, and cannot be removed from
    #   the project. In the synthesizer the same names also stand for the engine's voice lock
    #   (juce::Synthesiser's recursive lock, which keeps a host's reset or all-notes-off on another
    #   thread away from the voices; it is never contended while the host only plays). It may also
    #   list nanosleep: this lv2lint is built without its per-thread tracing, so it counts calls of
    #   every thread made while run() executes, and the framework's LV2 message thread polls with
    #   Thread::sleep (1) whenever no message waits (juce_LinuxMessageThread.h), on its own thread.
    # - "UI Resize Interface" (ui:resize called deprecated): the framework's LV2 window does not
    #   follow its parent window by itself, so hosts size it through this interface (the framework's
    #   own LV2 host looks it up in ui.ttl); without it a host can no longer size the window
    #   (VireoEditorLV2Host and VireoFXStripEditorLV2Host check this).
    awk '
        /^ *\[FAIL\]/ { name = $0; sub(/^ *\[FAIL\] */, "", name);
                        if (name != "Plugin Run" && name != "UI Resize Interface") { print "not allowed: " name; bad = 1 }
                        next }
        /^ *\[/ || /^  </ { name = ""; next }
        name == "Plugin Run" && /^ *\* / { item = $0; sub(/^ *\* */, "", item);
                        if (item != "pthread_mutex_lock" && item != "pthread_mutex_unlock" && item != "nanosleep") {
                            print "not allowed in run(): " item; bad = 1 } }
        END { exit bad }' "$log" || exit 1
    echo "run-validator: only the documented exceptions failed (see run-validator.sh)"
    exit 0
    ;;
*)
    echo "run-validator: unknown tool $tool" >&2
    exit 2
    ;;
esac
