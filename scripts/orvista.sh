#!/usr/bin/env bash
# Builds the release tree and starts Orvista, by default with two simulated USB cameras (colour and
# monochrome) served by the camera simulator in a private runtime directory; with --no-cameras in a
# private runtime directory with no camera attached. With cameras, the first one opens at once and shows
# live video, with the full-view window and the settings dialog. A BMP file given is opened as the first
# picture.
# The simulator stops and the directory goes when Orvista closes. Orvista needs a display (DISPLAY or
# WAYLAND_DISPLAY), e.g. Xvfb: `Xvfb :9 & DISPLAY=:9 scripts/orvista.sh`.
# Usage: scripts/orvista.sh [--no-cameras] [PICTURE.bmp]
set -euo pipefail
cameras=yes
if [[ ${1:-} == --no-cameras ]]; then
    cameras=no
    shift
fi
picture=()
if (($# > 0)); then
    picture=("$(realpath "$1")")
fi
cd "$(dirname "$0")/.."
source scripts/simulated_cameras.sh

build_release
if [[ $cameras == yes ]]; then
    start_simulated_cameras orvista camsim/models/colour.json camsim/models/mono.json
    echo "Cameras can be plugged in and out from another terminal while Orvista runs, e.g."
    echo "  LINKWELL_RUNTIME_DIR=$runtime build/release/camsim/camsim unplug cam-0001"
else
    runtime=$(mktemp -d /tmp/camerastack-orvista-XXXXXX)
    chmod 700 "$runtime"
    export LINKWELL_RUNTIME_DIR="$runtime"
    trap 'rm -rf "$runtime"' EXIT
fi
build/release/orvista/orvista "${picture[@]}"
