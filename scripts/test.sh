#!/usr/bin/env bash
# Checks the formatting, builds everything and runs every test: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the threaded suites (label "threads") under ThreadSanitizer. A test
# that fails is run once more (the cross-process tests depend on the machine's timing) and named as
# such at the end of its suite; a failure that repeats fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

# Every C and C++ file is formatted as .clang-format says; a file that is not fails the run at once.
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

jobs=$(nproc)
export LINKWELL_PAUSE_SCALE=0

# run_suite BUILD_DIR [CTEST_ARGS...]: runs the tests, then once more those that failed; prints the
# names of the tests that passed only the second time and returns non-zero if any failed twice.
run_suite() {
    local dir=$1
    shift
    if ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 "$@"; then
        return 0
    fi
    local failed_log=$dir/Testing/Temporary/LastTestsFailed.log
    local first_failures
    first_failures=$(cut -d: -f2- "$failed_log")
    local status=0
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 --rerun-failed "$@" || status=$?
    local repeated=""
    [[ $status -ne 0 ]] && repeated=$(cut -d: -f2- "$failed_log")
    echo "Tests that failed the first run and passed the second (in $dir):"
    local name
    while IFS= read -r name; do
        grep -qxF "$name" <<<"$repeated" || echo "  $name"
    done <<<"$first_failures"
    return "$status"
}

cmake --preset debug
cmake --build --preset debug -j "$jobs"
run_suite build/debug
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
    run_suite build/tsan -L threads --no-tests=ignore || status=$?
if compgen -G "$reports/tsan*" >/dev/null; then
    echo "ThreadSanitizer reports:"
    cat "$reports"/tsan*
    status=1
fi
exit "$status"
