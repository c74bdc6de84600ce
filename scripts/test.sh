#!/usr/bin/env bash
# Runs every test of a build made by scripts/setup.sh, then the fuzzers over
# their committed corpus and a fixed run from a fixed seed, then Gridmosa for Windows: built, tested under Wine and zipped
# (locally GRIDMOSA_SKIP_WINDOWS=1 skips it; CI always runs it), then the web
# page: built with emscripten and tested in chromium (locally GRIDMOSA_SKIP_WEB=1
# skips it; CI always runs it), then the whole suite
# again in a build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/),
# then the converter's tests against a ThreadSanitizer build of it (build-tsan/).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# The test tools: GoogleTest, a virtual X server for the real window, clang
# for the fuzzers, strace, script(1) for a terminal, the package's and the
# desktop files' checkers. The Windows part installs its own (MinGW-w64, Wine).
packages=(libgtest-dev xvfb xauth libxcb1-dev clang libclang-rt-14-dev strace bsdutils
          desktop-file-utils appstream dpkg-dev file man-db)
bash scripts/install-packages.sh "${packages[@]}"

# The build of scripts/setup.sh, with the tests and the benchmarks; in CI a
# missing test tool stops the configure instead of dropping its tests.
ci=$([ "${CI:-}" = true ] && echo ON || echo OFF)
export GRIDMOSA_WERROR=${GRIDMOSA_WERROR:-$ci}
cmake -S . -B build -DBUILD_TESTING=ON -DGRIDMOSA_BENCH=ON -DGRIDMOSA_REQUIRE_TEST_TOOLS="$ci" \
    -DGRIDMOSA_WERROR="$GRIDMOSA_WERROR" >/dev/null
cmake --build build -j"$jobs"

echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== fuzzers: map reader and picture decoders (the committed corpus, then a fixed seeded run)"
bash scripts/fuzz.sh check

echo "== Gridmosa for Windows: MinGW-w64 build under Wine"
if [ "${GRIDMOSA_SKIP_WINDOWS:-}" = 1 ] && [ "${CI:-}" != true ]; then
    echo "skipped (GRIDMOSA_SKIP_WINDOWS=1)"
else
    bash scripts/windows-tests.sh
fi

echo "== the web page: built with emscripten, tested in chromium"
if [ "${GRIDMOSA_SKIP_WEB:-}" = 1 ] && [ "${CI:-}" != true ]; then
    echo "skipped (GRIDMOSA_SKIP_WEB=1)"
else
    bash scripts/web-tests.sh
fi

echo "== tests with AddressSanitizer, UndefinedBehaviorSanitizer and leak checking"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDMOSA_BENCH=OFF \
    -DGRIDMOSA_WERROR="$GRIDMOSA_WERROR" -DGRIDMOSA_REQUIRE_TEST_TOOLS="$ci" \
    -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== the converter's tests against a ThreadSanitizer build of it (it converts several pictures at once)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDMOSA_BENCH=OFF \
    -DGRIDMOSA_WERROR="$GRIDMOSA_WERROR" -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan -j"$jobs" --target gridmosa-convert
GRIDMOSA_CONVERT_UNDER_TEST="$PWD/build-tsan/convert/gridmosa-convert" \
TSAN_OPTIONS=halt_on_error=1 QT_QPA_PLATFORM=offscreen \
    build/tests/ui_tests --gtest_filter='ConvertTest.*:ConvertDitherTest.*:ConvertFaultsTest.*-ConvertFaultsTest.MemoryRunningOutWhileAMapIsCheckedEndsThatPictureOnly:ConvertFaultsTest.CheckComparesWithWhatTheMapMustHoldAndReportsAChangedMap:ConvertFaultsTest.ARunWithoutThreadsGivesTheSameMaps'
