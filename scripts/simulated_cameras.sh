# Sourced by the run scripts: builds the release tree and serves simulated cameras in a private runtime
# directory for the rest of the script.
#   start_simulated_cameras NAME MODEL.json...
# starts camsim with the given model files in a new runtime directory /tmp/camerastack-NAME-XXXXXX
# (exported as LINKWELL_RUNTIME_DIR, in $runtime), waits until every camera's socket is there, and stops
# camsim and removes the directory when the script exits.

build_release() {
    scripts/setup.sh
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$(nproc)"
}

stop_simulated_cameras() {
    # Under set -e a failing kill or wait (camsim already gone, or ended by the signal) would end the
    # clean-up early, hence the "|| true".
    kill "$camsim_pid" 2>/dev/null || true
    wait "$camsim_pid" 2>/dev/null || true
    rm -rf "$runtime"
}

start_simulated_cameras() {
    local name=$1
    shift
    runtime=$(mktemp -d "/tmp/camerastack-$name-XXXXXX")
    chmod 700 "$runtime"
    export LINKWELL_RUNTIME_DIR="$runtime"
    build/release/camsim/camsim "$@" &
    camsim_pid=$!
    trap stop_simulated_cameras EXIT
    # camsim creates one socket per camera once it serves it.
    for _ in $(seq 100); do
        (($(find "$runtime/devices" -type s 2>/dev/null | wc -l) >= $#)) && return 0
        kill -0 "$camsim_pid" 2>/dev/null || { echo "camsim did not start" >&2; exit 1; }
        sleep 0.05
    done
    echo "camsim did not serve its $# cameras in time" >&2
    exit 1
}
