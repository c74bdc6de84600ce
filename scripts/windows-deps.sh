#!/usr/bin/env bash
# Builds the picture decoders for Windows: Debian 12's own source packages of
# zlib, libpng, libjpeg-turbo and giflib (scripts/debian-sources.sh),
# cross-built with MinGW-w64 as static libraries into $1 (default
# build-windows/deps/prefix).
# A prefix that is already complete is reused.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath -m "${1:-build-windows/deps/prefix}")
work=$(dirname "$prefix")
stamp="$prefix/.complete"
[ -f "$stamp" ] && { echo "Windows decoders: reusing $prefix"; exit 0; }

host=x86_64-w64-mingw32
toolchain="$PWD/windows/mingw-w64.cmake"
jobs=$(nproc)
rm -rf "$prefix" "$work/src" "$work/build"
mkdir -p "$prefix" "$work/src" "$work/build"

# --- the sources: Debian's source packages, as Debian 12 ships them ----------
bash scripts/debian-sources.sh "$work/src" zlib libpng1.6 libjpeg-turbo giflib
cp "$work/src/VERSIONS" "$prefix/VERSIONS"

# --- the builds ---------------------------------------------------------------
cmake_build() {
    local name=$1 source=$2
    shift 2
    cmake -S "$source" -B "$work/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$work/build/$name.log" 2>&1 ||
        { cat "$work/build/$name.log" >&2; echo "Windows decoders: $name: configure failed" >&2; exit 1; }
    cmake --build "$work/build/$name" -j"$jobs" --target install >>"$work/build/$name.log" 2>&1 ||
        { tail -50 "$work/build/$name.log" >&2; echo "Windows decoders: $name: build failed" >&2; exit 1; }
}

# zlib and giflib: a handful of C files each, compiled as they are.
CC=$host-gcc-posix AR=$host-ar label="Windows decoders"
source scripts/c-library.sh
mkdir -p "$prefix/lib" "$prefix/include"

zlib="$work/src/zlib"
c_library z "$zlib" adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
    inffast inflate inftrees trees uncompr zutil
install -m 644 -t "$prefix/include" "$zlib/zlib.h" "$zlib/zconf.h"

cmake_build libpng "$work/src/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"

# The same SIMD code as Debian's Linux library (nasm assembles it).
cmake_build libjpeg-turbo "$work/src/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm

# giflib: its makefile builds for Unix only; the library is these sources.
giflib="$work/src/giflib"
c_library gif "$giflib" dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray
install -m 644 -t "$prefix/include" "$giflib/gif_lib.h"

touch "$stamp"
echo "Windows decoders: built into $prefix"
