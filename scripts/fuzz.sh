#!/usr/bin/env bash
# Runs every fuzz target (fuzz/) for the given time, all at once: builds the fuzz preset (clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer), then runs each target over its stored
# corpus (fuzz/corpus/<target>, read only) and the inputs earlier runs found (build/fuzz/found/<target>,
# where new ones go). An input that crashes a target is stored in fuzz/crashes/<target>/ and the run's
# report beside it in fuzz/crashes/<target>/reports/; commit the input once the fault is fixed, so that
# the regression pass of the test command (the Fuzz.* tests) keeps it fixed.
# Usage: scripts/fuzz.sh [SECONDS per target, default 60] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
    echo "usage: scripts/fuzz.sh [SECONDS] [target...]" >&2
    exit 2
fi

# clang with its libFuzzer runtime is needed here only, not by the product or the test command.
scripts/setup.sh clang-19 libclang-rt-19-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-3}"

if (($#)); then
    targets=("$@")
else
    targets=()
    for source in fuzz/corpus/*/; do
        targets+=("$(basename "$source")")
    done
fi

runs=build/fuzz/runs
mkdir -p "$runs"
pids=()
for target in "${targets[@]}"; do
    program=build/fuzz/fuzz/fuzz_$target
    if [[ ! -x $program ]]; then
        echo "no fuzz target $target" >&2
        exit 2
    fi
    found=build/fuzz/found/$target
    crashes=fuzz/crashes/$target
    mkdir -p "$found" "$crashes"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
        -artifact_prefix="$crashes/")
    case $target in
        camsim_model | firewell_model | camsim_control) options+=(-dict=fuzz/json.dict) ;;  # model texts
    esac
    "$program" "${options[@]}" "$found" "fuzz/corpus/$target" >"$runs/$target.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        result=clean
    else
        result=FAILED
        status=1
        mkdir -p "fuzz/crashes/$target/reports"
        cp "$runs/$target.log" "fuzz/crashes/$target/reports/$(date -u +%Y%m%dT%H%M%SZ).log"
    fi
    # libFuzzer's closing lines: executions, coverage (cov: edges, ft: features) and corpus.
    summary=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$runs/$target.log" | tr '\n' ' ' || true)
    echo "$target: $result ${summary:-(see $runs/$target.log)}"
done
exit "$status"
