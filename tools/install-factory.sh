#!/usr/bin/env bash
# Lays the factory content (packs, init preset, thumbnails, stock images) into the user's data tree.
# Files that already exist are left alone, so the user's edits and tags are never overwritten.
#   Data tree root: $XDG_DATA_HOME (else ~/.local/share) / "TOVU Audio". Like the programs, a
#   relative XDG_DATA_HOME is ignored (the XDG rule: such a value is invalid).
# Whatever can be installed is installed. Each thing that cannot be (a file where a pack folder goes,
# a dangling link, a folder where a preset goes, an unwritable folder) is reported on stderr and
# skipped; the exit status is then 1.
set -uo pipefail
cd "$(dirname "$0")/.."

data_home=${XDG_DATA_HOME:-}
case "$data_home" in
    /*) ;;
    *) data_home="$HOME/.local/share" ;;
esac
root="$data_home/TOVU Audio"
src=factory
conflicts=0

conflict() {
    echo "install-factory: not installed: $1" >&2
    conflicts=$((conflicts + 1))
}

# Makes the folder $1 (and its parents) unless something else stands in the way.
make_folder() {
    local d=$1
    if [ -d "$d" ]; then
        return 0
    fi
    if [ -L "$d" ]; then
        conflict "$d is a link to nothing usable as a folder"
        return 1
    fi
    if [ -e "$d" ]; then
        conflict "$d is a file where a folder belongs"
        return 1
    fi
    if ! mkdir -p -- "$d" 2>/dev/null; then
        conflict "$d cannot be created"
        return 1
    fi
}

if [ -d "$src/presets" ] || [ -d "$src/settings" ]; then
    for part in presets settings; do
        [ -d "$src/$part" ] || continue
        dest="$root/$part/Vireo"
        make_folder "$dest" || continue

        while IFS= read -r -d '' d; do
            make_folder "$dest/${d#./}" || true
        done < <(cd "$src/$part" && find . -mindepth 1 -type d -print0)

        while IFS= read -r -d '' f; do
            f=${f#./}
            target="$dest/$f"
            if [ -L "$target" ] && [ ! -e "$target" ]; then
                conflict "$target is a dangling link"
            elif [ -d "$target" ]; then
                conflict "$target is a folder where a file belongs"
            elif [ -e "$target" ]; then
                : # the user's copy stays
            elif [ ! -d "$(dirname -- "$target")" ]; then
                : # its folder could not be made (reported above)
            elif ! cp -- "$src/$part/$f" "$target" 2>/dev/null; then
                conflict "$target cannot be written"
            fi
        done < <(cd "$src/$part" && find . -type f -print0)
    done
fi
make_folder "$root/presets/Vireo/USER" || true

if [ "$conflicts" -gt 0 ]; then
    echo "Factory content is in $root, except for $conflicts item(s) listed above" >&2
    exit 1
fi
echo "Factory content is in $root"
