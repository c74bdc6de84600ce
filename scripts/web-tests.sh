#!/usr/bin/env bash
# Builds the web page (scripts/web-build.sh) and runs its tests: the core's
# and the commands' tests (the same sources as on Linux and Windows) built as
# WebAssembly and run under Node, then the page in Debian's chromium,
# headless: the page used as a user uses it, its maps against the Linux
# converter's (build/, from scripts/setup.sh or scripts/test.sh) for the
# pictures of the decoder tests' corpus. Installs the browser, its driver and
# selenium (and unzip, a second reader of its zips, and GoogleTest's sources)
# when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
bash scripts/install-packages.sh chromium chromium-driver python3-selenium unzip googletest
bash scripts/web-build.sh
export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
emcmake cmake -S web -B build-web -DGRIDMOSA_NODE_TESTS=ON >/dev/null
cmake --build build-web -j"$(nproc)" --target core_tests commands_tests picture_tests convert_tests
failed=0
for test in core_tests commands_tests picture_tests convert_tests; do
    node "build-web/tests/$test.js" --gtest_color=no || failed=1
done
corpus=build-web/corpus
rm -rf "$corpus"
build/tests/picture_corpus "$corpus" >/dev/null
# Debian's python, which has Debian's selenium (another python may come first in PATH).
version=$(sed -nE 's/^project\(Gridmosa VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
/usr/bin/python3 tests/web/page_test.py "build-web/gridmosa-$version-web.zip" build/convert/gridmosa-convert "$corpus" || failed=1
echo "Web part: $((SECONDS - start)) s"
exit "$failed"
