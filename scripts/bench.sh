#!/usr/bin/env bash
# Builds and runs the pixel-conversion benchmarks (Release, single-threaded), then the streaming benchmark
# (simulated cameras streaming through Linkwell's read thread, a few seconds per camera) and the rebuild
# of Optiport's saturation table against a memset of the same size, and Orvista's paint path against a
# plain 32-bit blit (offscreen), installing what is missing with apt-get first. Extra arguments go to the
# pixel-conversion benchmark program, e.g. --benchmark_filter=demosaic.
set -euo pipefail

cd "$(dirname "$0")/.."

# The product's own packages (the bench preset configures everything) and the benchmarks' two.
scripts/setup.sh libbenchmark-dev libopencv-dev

cmake --preset bench
cmake --build --preset bench --target pixel_convert_bench stream_bench saturation_table_bench \
    orvista_paint_bench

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
