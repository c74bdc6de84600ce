#!/usr/bin/env bash
# Installs what Gridmosa needs on Debian 12 (only the packages that are missing)
# and builds it into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make qt6-base-dev libpng-dev libjpeg62-turbo-dev libgif-dev libgtest-dev
          xvfb xauth libxcb1-dev clang libclang-rt-14-dev strace
          desktop-file-utils appstream dpkg-dev file
          g++-mingw-w64-x86-64-posix nasm googletest librsvg2-bin icoutils wine64)
bash scripts/install-packages.sh "${packages[@]}"

# Warnings stop the build in CI (CI=true) or when GRIDMOSA_WERROR=ON is set; in
# CI a missing test tool stops the configure instead of dropping its tests.
ci=$([ "${CI:-}" = true ] && echo ON || echo OFF)
export GRIDMOSA_WERROR=${GRIDMOSA_WERROR:-$ci}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGRIDMOSA_WERROR="$GRIDMOSA_WERROR" \
    -DGRIDMOSA_REQUIRE_TEST_TOOLS="$ci"
cmake --build build -j"$(nproc)"
