#!/usr/bin/env bash
# The map reader and picture decoder fuzzers, built with clang (ASan + UBSan)
# into build-fuzz/.
#
#   scripts/fuzz.sh check     the test command's part: replays the committed
#                             corpus (tests/fuzz/corpus: seeds, the decoder
#                             tests' hand-written pictures and past findings),
#                             then fuzzes each for a fixed number of runs from
#                             a fixed seed, the same inputs on every run.
#   scripts/fuzz.sh explore   open-ended: FUZZ_SECONDS each (600 by default)
#                             from a random seed. A finding is written to
#                             build-fuzz/; once its fault is mended, add the
#                             file to tests/fuzz/corpus so that check replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-check}

werror=${GRIDMOSA_WERROR:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}
CXX=clang++ cmake -S tests/fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDMOSA_WERROR="$werror" >/dev/null
cmake --build build-fuzz -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# fuzz NAME CORPUS RUNS: new inputs go to a scratch folder, never into the
# corpus. RUNS (for check) gives each about half a minute to a minute here.
fuzz() {
    local fuzzer=build-fuzz/$1 corpus=tests/fuzz/corpus/$2 scratch=build-fuzz/new-$2 runs=$3
    rm -rf "$scratch" && mkdir -p "$scratch"
    case $mode in
    check)
        # libFuzzer's progress goes to a log, shown where a run fails.
        local log=build-fuzz/$1.log
        if ! { "$fuzzer" -artifact_prefix=build-fuzz/ "$corpus"/* &&
            "$fuzzer" -artifact_prefix=build-fuzz/ -seed=1 -runs="$runs" \
                -max_len=4096 -print_final_stats=1 "$scratch" "$corpus"; } >"$log" 2>&1; then
            tail -n 80 "$log"
            echo "$1: failed; its whole output is $log"
            return 1
        fi
        echo "$1: $(ls "$corpus" | wc -l) inputs replayed, then $runs runs from seed 1: no finding"
        ;;
    explore)
        "$fuzzer" -artifact_prefix=build-fuzz/ -max_total_time="${FUZZ_SECONDS:-600}" \
            -max_len=4096 -print_final_stats=1 "$scratch" "$corpus"
        ;;
    *)
        echo "usage: scripts/fuzz.sh [check|explore]" >&2
        exit 2
        ;;
    esac
}
fuzz map_reader_fuzzer map 100000
fuzz picture_decoder_fuzzer picture 40000
