#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Vireo. Runs apt only when something is
# missing; uses sudo when not root.
set -euo pipefail

packages=(
    juce-modules-source g++ make cmake pkg-config ccache python3
    libgtest-dev libbenchmark-dev
    xvfb xauth x11-utils libgl1-mesa-dri
    lv2file
    # what the public plug-in validators need at run time (tests/validators/run-validator.sh)
    liblilv-0-0 libelf1 libsratom-0-0 libsord-0-0 libserd-0-0 lv2-dev libflac12 libvorbisenc2 libjpeg62-turbo
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
