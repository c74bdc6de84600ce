#!/usr/bin/env bash
# Runs every test of Gridmosa, in parts: the build's own tests (ctest), the
# fuzzers over their committed corpus and a fixed seeded run, Gridmosa for
# Windows built and tested under Wine, the web page built with emscripten and
# tested in chromium, the whole suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), and the converter's tests against a
# ThreadSanitizer build of it (build-tsan/).
#
# Every part runs even when one before it failed. Each ends with one line:
# its name, its time and its result; the run ends with a summary of all parts
# and the tests that failed in each, and exits non-zero if any part failed.
#
#   bash scripts/test.sh            everything (what CI runs)
#   bash scripts/test.sh --quick    the build, its ctest and the code's layout only
#   bash scripts/test.sh PART...    those parts only: native fuzz windows web asan tsan
#
# Locally GRIDMOSA_SKIP_WINDOWS=1 or GRIDMOSA_SKIP_WEB=1 leaves that part out;
# CI (CI=true) runs everything that is asked for, and .ci/run asks for all.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
all_parts=(native fuzz windows web asan tsan)
chosen=()
for word in "$@"; do
    case "$word" in
    --quick) chosen+=(native) ;;
    native | fuzz | windows | web | asan | tsan) chosen+=("$word") ;;
    *) echo "usage: bash scripts/test.sh [--quick | PART...], a PART one of: ${all_parts[*]}" >&2; exit 2 ;;
    esac
done
((${#chosen[@]})) || chosen=("${all_parts[@]}")
wanted() { [[ " ${chosen[*]} " == *" $1 "* ]]; }

# The test tools: GoogleTest, a virtual X server, a window manager, XTEST's xdotool and xrdb for the real window, clang
# for the fuzzers, clang-format for the code's layout, strace, script(1) for a terminal, Pillow to
# compare animations with, the package's and the desktop files' checkers. The Windows part installs its own (MinGW-w64, Wine).
packages=(libgtest-dev xvfb xauth openbox xdotool x11-xserver-utils libxcb1-dev clang clang-format libclang-rt-14-dev strace bsdutils python3-pil
          desktop-file-utils appstream dpkg-dev file man-db)
bash scripts/install-packages.sh "${packages[@]}"

ci=$([ "${CI:-}" = true ] && echo ON || echo OFF)
export GRIDMOSA_WERROR=${GRIDMOSA_WERROR:-$ci}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
summary=()
parts=0
failed_parts=0

# Runs one part in a shell of its own (set -e holds inside it), its output
# shown and kept; then its line, and the names of the tests that failed in it
# as GoogleTest, ctest and Python's unittest print them.
run_part() {
    local name=$1 began=$SECONDS status log
    shift
    parts=$((parts + 1))
    log="$logs/part-$parts.log"
    echo "== $name"
    set +e
    ( set -euo pipefail; "$@" ) 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    set -e
    local seconds=$((SECONDS - began)) result=passed
    if [ "$status" != 0 ]; then
        result="FAILED (status $status)"
        failed_parts=$((failed_parts + 1))
    fi
    echo "== $name: $result in $seconds s"
    summary+=("$(printf '%-34s %-20s %5d s' "$name" "$result" "$seconds")")
    if [ "$status" != 0 ]; then
        local tests
        tests=$(sed -nE -e 's/^\[  FAILED  \] ([A-Za-z0-9_/]+\.[A-Za-z0-9_./]+)([ ,].*|)$/\1/p' \
                        -e 's/^[[:space:]]*[0-9]+ - ([^ ]+) \((Failed|Timeout|SEGFAULT|Subprocess aborted|Not Run|Exception)\).*/\1/p' \
                        -e 's/^(FAIL|ERROR): [^ ]+ \(([^)]+)\)$/\2/p' "$log" | sort -u)
        if [ -n "$tests" ]; then
            while read -r test; do summary+=("    FAILED test: $test"); done <<<"$tests"
        else
            summary+=("    FAILED before any test named a failure: see the part's last lines above")
        fi
    fi
}

native() {
    # The build of scripts/setup.sh, with the tests and the benchmarks; in CI
    # a missing test tool stops the configure instead of dropping its tests.
    cmake -S . -B build -DBUILD_TESTING=ON -DGRIDMOSA_BENCH=ON -DGRIDMOSA_REQUIRE_TEST_TOOLS="$ci" \
        -DGRIDMOSA_WERROR="$GRIDMOSA_WERROR" >/dev/null
    cmake --build build -j"$jobs"
    # ctest pads each line to its longest test name: squeezed to one space.
    ctest --test-dir build --no-tests=error --output-on-failure -j"$jobs" | sed -E 's/ \.{3,}/ /'
    # The converter alone, configured and built with Qt hidden from CMake, as
    # on a machine without it; it converts as the whole build's does. The
    # tests that need no window configure there too, and the converter's run.
    # (Unused where nothing asks for Qt, which is the point: no warning.)
    cmake --no-warn-unused-cli -S . -B build-noqt -DGRIDMOSA_WINDOW=OFF -DBUILD_TESTING=ON -DGRIDMOSA_BENCH=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE -DGRIDMOSA_WERROR="$GRIDMOSA_WERROR" >/dev/null
    cmake --build build-noqt -j"$jobs" --target gridmosa-convert convert_tests
    build-noqt/tests/convert_tests --gtest_brief=1
    local picture
    picture=$(mktemp -d)
    build/tests/picture_corpus "$picture" >/dev/null
    build-noqt/convert/gridmosa-convert -q -o "$picture/alone.map" "$picture/png-rgb8.png"
    build/convert/gridmosa-convert -q -o "$picture/whole.map" "$picture/png-rgb8.png"
    cmp "$picture/alone.map" "$picture/whole.map"
    rm -rf "$picture"
    echo "the converter and its tests build without Qt, and it converts as the whole build's does"
}

layout() {
    # Every C++ file laid out as .clang-format says (Debian 12's clang-format).
    # The repository's files; from a tree without one (a release's
    # tarball), the sources' folders.
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files '*.cpp' '*.h'
    else
        find app bench commands convert core picture tests ui web win32 -name '*.cpp' -o -name '*.h'
    fi | xargs clang-format --dry-run -Werror
    echo "every C++ file is laid out as .clang-format says"
}

fuzzers() {
    bash scripts/fuzz.sh check
}

windows() {
    if [ "${GRIDMOSA_SKIP_WINDOWS:-}" = 1 ] && [ "${CI:-}" != true ]; then
        echo "skipped (GRIDMOSA_SKIP_WINDOWS=1)"
    else
        bash scripts/windows-tests.sh
    fi
}

web() {
    if [ "${GRIDMOSA_SKIP_WEB:-}" = 1 ] && [ "${CI:-}" != true ]; then
        echo "skipped (GRIDMOSA_SKIP_WEB=1)"
    else
        bash scripts/web-tests.sh
    fi
}

address_sanitizer() {
    local sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DGRIDMOSA_BENCH=OFF \
        -DGRIDMOSA_WERROR="$GRIDMOSA_WERROR" -DGRIDMOSA_REQUIRE_TEST_TOOLS="$ci" \
        -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
    cmake --build build-asan -j"$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
        ctest --test-dir build-asan --no-tests=error --output-on-failure -j"$jobs" | sed -E 's/ \.{3,}/ /'
}

thread_sanitizer() {
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDMOSA_BENCH=OFF -DBUILD_TESTING=ON \
        -DGRIDMOSA_WERROR="$GRIDMOSA_WERROR" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
    cmake --build build-tsan -j"$jobs" --target gridmosa-convert picture_tests
    # Decodes on several threads: any state they share unlocked, however they meet.
    TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/picture_tests --gtest_filter='DecodeThreadsTest.*'
    GRIDMOSA_CONVERT_UNDER_TEST="$PWD/build-tsan/convert/gridmosa-convert" \
    TSAN_OPTIONS=halt_on_error=1 QT_QPA_PLATFORM=offscreen \
        build/tests/converter_tests --gtest_filter='ConvertTest.*:ConvertDitherTest.*:ConvertFaultsTest.*-ConvertFaultsTest.MemoryRunningOutWhileAMapIsCheckedEndsThatPictureOnly:ConvertFaultsTest.CheckComparesWithWhatTheMapMustHoldAndReportsAChangedMap:ConvertFaultsTest.ARunWithoutThreadsGivesTheSameMaps'
}

began=$SECONDS
# The native build comes first: the other parts compare with its programs.
if wanted native || ! [ -x build/tests/converter_tests ]; then run_part "tests (ctest)" native; fi
if wanted native; then run_part "code layout (clang-format)" layout; fi
if wanted fuzz; then run_part "fuzzers" fuzzers; fi
if wanted windows; then run_part "Windows (MinGW-w64 build under Wine)" windows; fi
if wanted web; then run_part "web page (emscripten, chromium)" web; fi
if wanted asan; then run_part "AddressSanitizer and UBSan" address_sanitizer; fi
if wanted tsan; then run_part "ThreadSanitizer (converter)" thread_sanitizer; fi

echo
echo "== summary ($((SECONDS - began)) s)"
printf '%s\n' "${summary[@]}"
echo "parts: $((parts - failed_parts)) passed, $failed_parts failed"
[ "$failed_parts" = 0 ]
