#!/usr/bin/env bash
# The headless check in text: builds the release tree and, in a private runtime directory, starts the
# camera simulator with two USB cameras (a colour one and a monochrome one) and configures one simulated
# IEEE 1394 camera. Then it lists the USB cameras through Linkwell, and lists every camera through
# Optiport and runs a short live stream from each, printing the frames received and the frame rate.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/simulated_cameras.sh

build_release
start_simulated_cameras run camsim/models/colour.json camsim/models/mono.json

# The 1394 backend finds its cameras in the runtime directory's list (the variable would override it).
unset FIREWELL_CAMERAS
printf '%s\n' "$PWD/firewell/models/colour-cf200.json" >"$runtime/firewell-cameras"

build/release/linkwell/linkwell-list
build/release/optiport/tools/optiport-live
