#!/usr/bin/env bash
# Installs what Gridmosa needs to be built and run on Debian 12 (only the
# packages that are missing) and builds both programs into build/. The test
# tools come with scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# file and dpkg-dev: what `cpack -G DEB` asks of the machine after set-up.
packages=(cmake g++ make qt6-base-dev qt6-qpa-plugins libxcb1-dev libpng-dev libjpeg62-turbo-dev libgif-dev
    file dpkg-dev)
bash scripts/install-packages.sh "${packages[@]}"

# Warnings stop the build in CI (CI=true) or when GRIDMOSA_WERROR=ON is set.
ci=$([ "${CI:-}" = true ] && echo ON || echo OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGRIDMOSA_WERROR="${GRIDMOSA_WERROR:-$ci}" \
    -DBUILD_TESTING=OFF -DGRIDMOSA_BENCH=OFF
cmake --build build -j"$(nproc)"
