#!/usr/bin/env bash
# Usage: tests/fuzz/run_fuzzers.sh <build folder> <seconds> [target...]
# Runs the fuzz targets of a fuzz build side by side for `seconds` each, CVN_FUZZ_JOBS at a time (one a core), and fails
# when one of them finds a fault. Each target's corpus grows in <build>/fuzz/<target>/corpus from run to run; its seeds
# are the samples that its line of fuzz_targets.txt names, its fixture seeds and its kept cases. A finding lands in
# <build>/fuzz/<target>/findings/, with the log beside it.
set -euo pipefail
build=$(readlink -f "$1")
seconds=$2
shift 2
here=$(dirname "$(readlink -f "$0")")
samples=$(readlink -f "${CVN_SAMPLES:-$here/../samples}" || true)
jobs=${CVN_FUZZ_JOBS:-$(nproc)}

export here build seconds
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export LSAN_OPTIONS="suppressions=$here/../support/leaks_of_others.txt:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Gathers the seeds of one target: links to the samples that match its patterns, and its fixture seeds.
prepare() {
    local name=$1 pattern file
    shift 2
    local folder=$build/fuzz/$name
    rm -rf "$folder/seeds" "$folder/findings"
    mkdir -p "$folder/seeds" "$folder/corpus" "$folder/findings"
    if [ -d "$samples" ]; then
        set +f
        for pattern in "$@"; do
            for file in "$samples"/$pattern; do
                [ -f "$file" ] && ln -s "$file" "$folder/seeds/$(echo "${file#"$samples"/}" | tr / _)"
            done
        done
        set -f
    fi
    CVN_FUZZ_SEEDS=$folder/seeds "$build/fuzz_$name" >/dev/null 2>&1
}

run_one() {
    local name=$1 max_len=$2
    local folder=$build/fuzz/$name
    local inputs=("$folder/corpus" "$folder/seeds")
    [ -d "$here/cases/$name" ] && inputs+=("$here/cases/$name")
    if "$build/fuzz_$name" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$folder/findings/" "${inputs[@]}" >"$folder/log" 2>&1; then
        echo "fuzz_$name: clean"
    else
        echo "fuzz_$name: FOUND A FAULT, see $folder/log and $folder/findings/"
        grep -m1 -A12 -E '==ERROR|runtime error|terminate called|Unsound result|Timeout|out-of-memory' "$folder/log" |
            grep -v -E 'in fuzzer::|libc_start|in _start|in main ' || tail -20 "$folder/log"
        return 1
    fi
}
export -f run_one

# A line of fuzz_targets.txt: name, longest input, patterns of samples. The patterns are matched in `prepare` only.
set -f
lines=()
while read -r name max_len patterns; do
    if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
    prepare "$name" "$max_len" $patterns
    lines+=("$name $max_len")
done <"$build/fuzz_targets.txt"
set +f
[ ${#lines[@]} -gt 0 ] || { echo "No fuzz targets" >&2; exit 1; }

echo "Fuzzing ${#lines[@]} targets for $seconds s each, $jobs at a time"
results=$(printf '%s\n' "${lines[@]}" | xargs -P "$jobs" -L1 bash -c 'run_one "$@"' _ || true)
echo "$results"
failed=$(grep -c 'FOUND A FAULT' <<<"$results" || true)
echo "fuzz: $((${#lines[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
