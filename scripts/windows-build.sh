#!/usr/bin/env bash
# Builds Gridmosa for Windows with MinGW-w64 into build-windows/: the decoders
# from Debian's sources first (once; reused when built), then the programs,
# their tests, and build-windows/gridmosa-<version>-windows-x64.zip.
# Installs the cross-compiler and the tools it needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake make g++-mingw-w64-x86-64-posix nasm googletest dpkg-dev librsvg2-bin icoutils groff-base)
bash scripts/install-packages.sh "${packages[@]}"

# Where it is, on standard error: a caller that hides the build's own output
# still shows that it goes on.
step() { echo "Windows build: $* ($SECONDS s)" >&2; }
step "the decoders from Debian's sources (built once, then reused)"
bash scripts/windows-deps.sh build-windows/deps/prefix
step "the programs, their tests and the zip"
werror=${GRIDMOSA_WERROR:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}
cmake -S windows -B build-windows -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/mingw-w64.cmake" \
    -DGRIDMOSA_WINDOWS_DEPS="$PWD/build-windows/deps/prefix" -DGRIDMOSA_WERROR="$werror" >/dev/null
cmake --build build-windows -j"$(nproc)"
ls build-windows/gridmosa-*-windows-x64.zip
step "done"
