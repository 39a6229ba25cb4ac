#!/usr/bin/env bash
# Lays the factory content (packs, init preset, thumbnails, stock images) into the user's data tree.
# Files that already exist are left alone, so the user's edits and tags are never overwritten.
#   Data tree root: $XDG_DATA_HOME (else ~/.local/share) / "TOVU Audio"
set -euo pipefail
cd "$(dirname "$0")/.."
root="${XDG_DATA_HOME:-$HOME/.local/share}/TOVU Audio"
src=factory
[ -d "$src/presets" ] || [ -d "$src/settings" ] || exit 0
for part in presets settings; do
    [ -d "$src/$part" ] || continue
    dest="$root/$part/Vireo"
    mkdir -p "$dest"
    (cd "$src/$part" && find . -type d -print0) | while IFS= read -r -d '' d; do
        mkdir -p "$dest/$d"
    done
    (cd "$src/$part" && find . -type f -print0) | while IFS= read -r -d '' f; do
        [ -e "$dest/$f" ] || cp "$src/$part/$f" "$dest/$f"
    done
done
mkdir -p "$root/presets/Vireo/USER"
echo "Factory content is in $root"
