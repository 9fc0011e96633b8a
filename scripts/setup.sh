#!/usr/bin/env bash
# Installs, with apt-get, whatever this project needs to build and test that the machine lacks.
# Usage: scripts/setup.sh [extra Debian packages...]
set -euo pipefail

packages=(cmake ninja-build g++ gcc-multilib binutils pkg-config libgtest-dev libgmock-dev nlohmann-json3-dev
    qt6-base-dev xvfb clang-19 libclang-rt-19-dev "$@")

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
