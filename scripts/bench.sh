#!/usr/bin/env bash
# Builds and runs the pixel-conversion benchmarks (Release, single-threaded), then the streaming benchmark
# (simulated cameras streaming through Linkwell's read thread, a few seconds per camera), the rebuild
# of Optiport's saturation table against a memset of the same size, Orvista's paint path against a plain
# 32-bit blit (offscreen), Orvista's histogram count and background subtraction, the GStreamer source
# element against the camera API's own stream, and the Python package's stream() beside an application
# in C streaming from the same camsim camera, installing what is missing with apt-get first. Extra
# arguments go to the pixel-conversion benchmark program, e.g. --benchmark_filter=demosaic.
set -euo pipefail

cd "$(dirname "$0")/.."

# The product's own packages (the bench preset configures everything) and the benchmarks' two.
scripts/setup.sh libbenchmark-dev libopencv-dev

cmake --preset bench
cmake --build --preset bench --target pixel_convert_bench stream_bench saturation_table_bench \
    orvista_paint_bench orvista_histogram_bench gst_source_bench optiport_stream_bench optiport linkwell-run camsim

# By default every case runs seven times, the runs of all cases shuffled together so that a change in the
# machine's load hits ours and the yardstick alike; the table of ratios takes each case's fastest run.
if (($# == 0)); then
    set -- --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true
fi
build/bench/bench/pixel_convert_bench "$@"
build/bench/bench/stream_bench
build/bench/bench/saturation_table/saturation_table_bench
# The paint cases and the blit yardstick run in turns, each case's median over five runs.
QT_QPA_PLATFORM=offscreen build/bench/bench/orvista_paint_bench --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
build/bench/bench/orvista_histogram_bench
build/bench/bench/gst_source_bench

# The Python package's stream() against the C application, at 1280 x 1024 colour, from one camera that
# camsim serves as fast as it is read, in a private runtime directory.
venv=build/bench/python-venv
[[ -x $venv/bin/python ]] || /usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --no-build-isolation --no-index --quiet ./python
runtime=$(mktemp -d /tmp/camerastack-python-bench-XXXXXX)
chmod 700 "$runtime"
export LINKWELL_RUNTIME_DIR=$runtime LINKWELL_PAUSE_SCALE=0 FIREWELL_CAMERAS=
build/bench/camsim/camsim --fast-stream camsim/models/colour.json >/dev/null &
camsim_pid=$!
trap 'kill "$camsim_pid" 2>/dev/null || true; wait "$camsim_pid" 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 100); do
    [[ -S $runtime/devices/cam-0001 ]] && break
    sleep 0.05
done
OPTIPORT_LIBRARY=$PWD/build/bench/optiport/liboptiport.so \
    "$venv/bin/python" bench/python_stream_bench.py build/bench/bench/optiport_stream_bench 3 3
