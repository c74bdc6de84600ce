#!/usr/bin/env bash
# Cross-builds core/ and its tests for Windows with MinGW-w64 into build-windows/
# and runs them under Wine, in a Wine prefix of their own.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S tests/windows -B build-windows -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/tests/windows/mingw-w64.cmake" >/dev/null
cmake --build build-windows -j"$(nproc)"

# Debian's wine64 keeps its launcher off PATH.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot --init >/dev/null 2>&1 || true
"$wine" build-windows/core_tests.exe --gtest_color=no
