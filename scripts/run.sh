#!/usr/bin/env bash
# Builds the release tree and, in a private runtime directory, starts the camera simulator with two USB
# cameras (a colour one and a monochrome one) and configures one simulated IEEE 1394 camera. Then it
# lists the USB cameras through Linkwell, and lists every camera through Optiport and runs a short live
# stream from each, printing the frames received and the frame rate.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

runtime=$(mktemp -d /tmp/camerastack-run-XXXXXX)
chmod 700 "$runtime"
export LINKWELL_RUNTIME_DIR="$runtime"
build/release/camsim/camsim camsim/models/colour.json camsim/models/mono.json &
camsim_pid=$!
trap 'kill $camsim_pid 2>/dev/null; wait $camsim_pid 2>/dev/null; rm -rf "$runtime"' EXIT

# The 1394 backend finds its cameras in the runtime directory's list (the variable would override it).
unset FIREWELL_CAMERAS
printf '%s\n' "$PWD/firewell/models/colour-cf200.json" >"$runtime/firewell-cameras"

# The simulator creates one socket per camera; wait until both are there.
for _ in $(seq 100); do
    (( $(find "$runtime/devices" -type s 2>/dev/null | wc -l) >= 2 )) && break
    kill -0 $camsim_pid 2>/dev/null || { echo "camsim did not start" >&2; exit 1; }
    sleep 0.05
done

build/release/linkwell/linkwell-list
build/release/optiport/tools/optiport-live
