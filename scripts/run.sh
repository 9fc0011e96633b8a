#!/usr/bin/env bash
# The run command: builds the release tree and, in a private runtime directory, starts the camera
# simulator with two USB cameras (colour and monochrome) and one simulated IEEE 1394 camera, then starts
# Orvista on them, live.
# With a display (DISPLAY or WAYLAND_DISPLAY set) Orvista runs until it is closed. Without one, everything
# runs under a virtual display (Xvfb): the live view runs for SECONDS seconds (default 6), a screenshot of
# the screen is written as a PNG (default build/orvista-live.png) and its path printed, then Orvista is
# closed and the simulator, the virtual display and the runtime directory go.
# Usage: scripts/run.sh [--seconds SECONDS] [--screenshot FILE.png]
set -euo pipefail
seconds=6
screenshot=
while (($# > 0)); do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --screenshot) screenshot=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: scripts/run.sh [--seconds SECONDS] [--screenshot FILE.png]" >&2; exit 2 ;;
    esac
done
cd "$(dirname "$0")/.."
screenshot=${screenshot:-$PWD/build/orvista-live.png}
source scripts/simulated_cameras.sh

build_release
start_simulated_cameras run camsim/models/colour.json camsim/models/mono.json
# The 1394 backend finds its cameras in the runtime directory's list (the variable would override it).
unset FIREWELL_CAMERAS
printf '%s\n' "$PWD/firewell/models/colour-cf200.json" >"$runtime/firewell-cameras"
# The simulator needs none of the protocol's fixed pauses.
export LINKWELL_PAUSE_SCALE=0

if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
    build/release/orvista/orvista
    exit 0
fi

# No display: a virtual one, found free by the server itself (-displayfd), gone with the script.
display_file="$runtime/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
stop_virtual_display() {
    kill "${orvista_pid:-}" 2>/dev/null || true
    wait "${orvista_pid:-}" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    stop_simulated_cameras
}
trap stop_virtual_display EXIT
for _ in $(seq 100); do
    [[ -s $display_file ]] && break
    sleep 0.05
done
[[ -s $display_file ]] || { echo "the virtual display did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

build/release/orvista/orvista &
orvista_pid=$!
echo "Orvista runs live on a virtual display ($DISPLAY) for $seconds s"
sleep "$seconds"
kill -0 "$orvista_pid" 2>/dev/null || { echo "Orvista ended early" >&2; exit 1; }
mkdir -p "$(dirname "$screenshot")"
xwd -root -silent -display "$DISPLAY" | convert xwd:- "png:$screenshot"
echo "Screenshot of the live view: $screenshot"
# Orvista closes its cameras and ends on SIGTERM, as when its window is closed.
kill -TERM "$orvista_pid"
wait "$orvista_pid"
orvista_pid=
