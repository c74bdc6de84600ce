#!/usr/bin/env bash
# Builds the picture decoders for the web page: Debian 12's own source packages
# of zlib, libpng, libjpeg-turbo and giflib (scripts/debian-sources.sh), built
# with emscripten as static WebAssembly libraries into $1 (default
# build-web/deps/prefix). A prefix that is already complete is reused.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath -m "${1:-build-web/deps/prefix}")
work=$(dirname "$prefix")
stamp="$prefix/.complete"
[ -f "$stamp" ] && { echo "web decoders: reusing $prefix"; exit 0; }

# emcc's JavaScript optimizer finds Debian's node-acorn only through NODE_PATH;
# Node's own fetch would make the generated loader fetch files by their path.
export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
jobs=$(nproc)
rm -rf "$prefix" "$work/build"
mkdir -p "$prefix/lib" "$prefix/include" "$work/build"

[ -f "$work/src/VERSIONS" ] && [ -d "$work/src/giflib" ] ||
    bash scripts/debian-sources.sh "$work/src" zlib libpng1.6 libjpeg-turbo giflib
cp "$work/src/VERSIONS" "$prefix/VERSIONS"

cmake_build() {
    local name=$1 source=$2 target=$3
    shift 3
    emcmake cmake -S "$source" -B "$work/build/$name" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/build/$name.log" 2>&1 ||
        { cat "$work/build/$name.log" >&2; echo "web decoders: $name: configure failed" >&2; exit 1; }
    cmake --build "$work/build/$name" -j"$jobs" --target "$target" >>"$work/build/$name.log" 2>&1 ||
        { tail -50 "$work/build/$name.log" >&2; echo "web decoders: $name: build failed" >&2; exit 1; }
}

# zlib and giflib: a handful of C files each, compiled as they are.
CC=emcc AR=emar label="web decoders"
source scripts/c-library.sh

# Without the gz* file functions, which libpng does not use.
zlib="$work/src/zlib"
c_library z "$zlib" adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil
install -m 644 -t "$prefix/include" "$zlib/zlib.h" "$zlib/zconf.h"

cmake_build libpng "$work/src/libpng1.6" png_static -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
cp "$work/build/libpng/libpng16.a" "$prefix/lib/libpng.a"
install -m 644 -t "$prefix/include" "$work/src/libpng1.6/png.h" "$work/src/libpng1.6/pngconf.h" \
    "$work/build/libpng/pnglibconf.h"

# No SIMD: WebAssembly has none of libjpeg-turbo's assembly. Its type-size
# check misreads size_t under emscripten: the sizes are given.
cmake_build libjpeg-turbo "$work/src/libjpeg-turbo" jpeg-static -DENABLE_SHARED=OFF \
    -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=0 -DSIZE_T=4 -DHAVE_SIZE_T=TRUE
cp "$work/build/libjpeg-turbo/libjpeg.a" "$prefix/lib/libjpeg.a"
install -m 644 -t "$prefix/include" "$work/src/libjpeg-turbo/jpeglib.h" \
    "$work/src/libjpeg-turbo/jmorecfg.h" "$work/src/libjpeg-turbo/jerror.h" \
    "$work/build/libjpeg-turbo/jconfig.h"

giflib="$work/src/giflib"
c_library gif "$giflib" dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray
install -m 644 -t "$prefix/include" "$giflib/gif_lib.h"

touch "$stamp"
echo "web decoders: built into $prefix"
