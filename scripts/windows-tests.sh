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

# The replacing save, observed through Wine's relay trace: the data is flushed
# (FlushFileBuffers) before the move, which replaces the earlier map and is
# written through (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH = 9).
calls=$(WINEDEBUG=+relay "$wine" build-windows/core_tests.exe \
            --gtest_filter=MapFileTest.ReplacesAnExistingFileWithoutLeavingTemporaries 2>&1 |
        grep -oE 'Call KERNEL32\.(FlushFileBuffers|MoveFileExW)\(.*' |
        sed -E 's/^Call KERNEL32\.(FlushFileBuffers)\(.*/\1/; s/^Call KERNEL32\.(MoveFileExW)\(.*,([0-9a-f]{8})\) ret=.*/\1 \2/')
echo "$calls"
[ "$calls" = "$(printf 'FlushFileBuffers\nMoveFileExW 00000009')" ] ||
    { echo "the save did not flush, then move with REPLACE_EXISTING | WRITE_THROUGH"; exit 1; }
echo "Windows save: flushed, then moved over the earlier map, written through"
