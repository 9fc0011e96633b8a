#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the threaded suites (label "threads") under ThreadSanitizer. A test
# that fails is run once more (the cross-process tests depend on the machine's timing); a failure that
# repeats fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc)
export LINKWELL_PAUSE_SCALE=0

cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --test-dir build/debug -j "$jobs" --output-on-failure --timeout 300 --repeat until-pass:2
# The Python package under pytest, against the debug tree (its sanitizers watch the package's buffers too).
tests/python/run_pytest.sh build/debug

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
# Reports go to files, so that those of child processes whose standard error is closed (the library's
# helper process) are seen too; any report fails the run.
reports=build/tsan/reports
rm -rf "$reports" && mkdir -p "$reports"
status=0
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 log_path=$PWD/$reports/tsan" \
    ctest --test-dir build/tsan -L threads -j "$jobs" --output-on-failure --timeout 300 --repeat until-pass:2 --no-tests=ignore || status=$?
if compgen -G "$reports/tsan*" >/dev/null; then
    echo "ThreadSanitizer reports:"
    cat "$reports"/tsan*
    status=1
fi
exit "$status"
