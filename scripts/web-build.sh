#!/usr/bin/env bash
# Builds Gridmosa's web page into build-web/site/ (a folder a browser opens
# from disk, or any static web server serves) and
# build-web/gridmosa-<version>-web.zip of it: the decoders from Debian's
# sources first (once; reused when built), then the project's code as
# WebAssembly. Installs emscripten when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh emscripten cmake make zip
export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch

bash scripts/web-deps.sh build-web/deps/prefix
# Warnings stop the build in CI (CI=true) or when GRIDMOSA_WERROR=ON is set.
werror=${GRIDMOSA_WERROR:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}
emcmake cmake -S web -B build-web -DGRIDMOSA_WEB_DEPS="$PWD/build-web/deps/prefix" \
    -DGRIDMOSA_WERROR="$werror" >/dev/null
cmake --build build-web -j"$(nproc)"

version=$(sed -nE 's/^project\(Gridmosa VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
site=build-web/site
rm -rf "$site" && mkdir -p "$site"
cp web/page/index.html web/page/page.css web/page/page.js web/page/zip.js build-web/layout.css "$site/"
python3 scripts/web-worker-source.py build-web/gridmosa.js build-web/gridmosa.wasm web/page/worker.js \
    "$site/worker-source.js"
cp data/org.gridmosa.Gridmosa.svg "$site/icon.svg"
zip_name="gridmosa-$version-web"
rm -rf "build-web/$zip_name" "build-web/$zip_name.zip"
cp -r "$site" "build-web/$zip_name"
(cd build-web && zip -qr "$zip_name.zip" "$zip_name")
rm -rf "build-web/$zip_name"
echo "build-web/site and build-web/$zip_name.zip"
