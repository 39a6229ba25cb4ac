#!/usr/bin/env bash
# Runs the factory generator twice, each time on a scratch copy of its sources, and compares:
# the two runs must give the same bytes, and both must equal the committed factory/ folder.
#   check_factory_content.sh <make_factory_content> <repository root>
set -euo pipefail
generator=$1
root=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for run in first second; do
    mkdir -p "$scratch/$run/tools/factory"
    cp "$root/tools/factory/presets.txt" "$scratch/$run/tools/factory/"
    "$generator" "$scratch/$run" > /dev/null
done
if ! diff -r "$scratch/first/factory" "$scratch/second/factory"; then
    echo "make_factory_content wrote different files on two runs" >&2
    exit 1
fi
if ! diff -r "$scratch/first/factory" "$root/factory"; then
    echo "factory/ is not what tools/factory gives: run build/bin/make_factory_content . and commit" >&2
    exit 1
fi
echo "factory content matches its sources"
