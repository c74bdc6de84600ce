#!/usr/bin/env bash
# Builds the map reader fuzzer with clang (ASan + UBSan) into build-fuzz/ and runs
# it for a bounded time (FUZZ_SECONDS, 60 by default) from a small seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

CXX=clang++ cmake -S tests/fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"

# Seeds: the maps the tests use, a refused header of each kind and a short file.
corpus=build-fuzz/corpus
mkdir -p "$corpus"
seed() { printf "$2" >"$corpus/$1"; }
seed two-by-one '\x02\x00\x01\x00\x00\xfc\x00\x00'
seed one-by-two-transparent '\x01\x00\x02\x00\x1f\x80\xff\x7f'
seed three-by-two '\x03\x00\x02\x00\x01\x80\x02\x80\x03\x80\x04\x80\x05\x00\x06\x80'
seed zero-by-seven '\x00\x00\x07\x00'
seed trailing-bytes '\x01\x00\x01\x00\x00\xfc\x12\x34\x56'
seed truncated '\x02\x00\x02\x00\x00\x7c\x00\x7c\x00'
seed too-wide '\x70\x17\x0a\x00'
seed three-bytes '\x01\x00\x01'

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build-fuzz/map_reader_fuzzer -max_total_time="${FUZZ_SECONDS:-60}" -max_len=4096 \
    -print_final_stats=1 "$corpus"
