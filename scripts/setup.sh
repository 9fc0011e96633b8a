#!/usr/bin/env bash
# Installs, with apt-get, whatever this project needs to build and test that the machine lacks.
# Usage: scripts/setup.sh [extra Debian packages...]
set -euo pipefail

packages=(
    # build and test
    cmake ninja-build g++ gcc-multilib binutils pkg-config libgtest-dev libgmock-dev nlohmann-json3-dev dpkg-dev
    # the formatting check
    clang-format
    # the Qt programs, their Cyrillic font, screenshots and picture checks
    qt6-base-dev xvfb x11-apps fonts-dejavu-core imagemagick
    # the Python package
    python3-dev python3-venv python3-pip python3-setuptools python3-numpy python3-pytest pybind11-dev python3-pil
    # the GStreamer source element and its test pipelines
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    gstreamer1.0-tools
    # the command-line tool's PNG files and its terminal check
    libpng-dev tmux
    "$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [[ $(id -u) -ne 0 ]]; then
        sudo=sudo
    else
        sudo=
    fi
    $sudo apt-get update -qq
    # Through env, so that sudo's reset of the environment keeps it: no question may stop the install.
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
