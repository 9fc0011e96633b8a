#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the threaded suites (label "threads") under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc)
export LINKWELL_PAUSE_SCALE=0

cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --test-dir build/debug -j "$jobs" --output-on-failure --timeout 300

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build/tsan -L threads -j "$jobs" --output-on-failure --timeout 300 --no-tests=ignore
