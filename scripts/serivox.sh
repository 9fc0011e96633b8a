#!/usr/bin/env bash
# Builds the release tree and starts Serivox with one simulated camera (the colour camera, or the model
# file given) served by the camera simulator in a private runtime directory. The simulator stops when
# Serivox closes. Serivox needs a display (DISPLAY or WAYLAND_DISPLAY).
# Usage: scripts/serivox.sh [MODEL.json]
set -euo pipefail
model=$(realpath "${1:-$(dirname "$0")/../camsim/models/colour.json}")
cd "$(dirname "$0")/.."
source scripts/simulated_cameras.sh

build_release
start_simulated_cameras serivox "$model"

echo "Cameras can be plugged in and out from another terminal while Serivox runs, e.g."
echo "  LINKWELL_RUNTIME_DIR=$runtime build/release/camsim/camsim unplug cam-0001"
build/release/serivox/serivox
