#!/usr/bin/env bash
# Builds the picture decoders for Windows: Debian 12's own source packages of
# zlib, libpng, libjpeg-turbo and giflib, fetched with apt-get source through a
# sources list of our own (made from this machine's apt sources, as deb-src;
# the machine's apt configuration is not touched), cross-built with MinGW-w64
# as static libraries into $1 (default build-windows/deps/prefix).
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
apt="$work/apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
# Each deb822 stanza as deb-src; a CD-ROM holds no sources and is left out.
: >"$apt/sources.list.d/deb-src.sources"
for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" } !/URIs:[[:space:]]*cdrom:/' "$list" |
        sed -E 's/^Types:.*/Types: deb-src/' >>"$apt/sources.list.d/deb-src.sources"
done
: >"$apt/sources.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -nE '/cdrom:/d; s/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$list" >>"$apt/sources.list"
done
if ! grep -qs . "$apt/sources.list" "$apt/sources.list.d/deb-src.sources"; then
    echo "Windows decoders: this machine's apt sources name no archive to fetch Debian's" \
        "source packages from (only CD-ROMs, or none)" >&2
    exit 1
fi
cat >"$apt/apt.conf" <<EOF2
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
Debug::NoLocking "true";
APT::Sandbox::User "root";
EOF2
export APT_CONFIG="$apt/apt.conf"
# Without --error-on=any, an archive that cannot be reached is only a warning,
# and the fetch below would fail with a misleading message.
if ! apt-get -q update --error-on=any >"$apt/update.log" 2>&1; then
    cat "$apt/update.log" >&2
    echo "Windows decoders: the source lists made from this machine's apt sources" \
        "could not be read (above: apt-get update)" >&2
    exit 1
fi

# Newest first; a version whose files the mirror no longer serves (a security
# update that moved on) gives way to the next one listed.
fetch() {
    local package=$1 version
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -urV); do
        (cd "$work/src" && apt-get -q source --download-only "$package=$version" >"$apt/$package.log" 2>&1) &&
            { echo "$version"; return 0; }
    done
    tail -n 20 "$apt/$package.log" >&2
    echo "Windows decoders: no version of Debian's source package $package could be" \
        "fetched (above: apt-get source)" >&2
    return 1
}

unpack() {
    local package=$1 version=$2
    (cd "$work/src" && dpkg-source --no-check -x "${package}_${2#*:}.dsc" "$package" >/dev/null)
    echo "$package $version" >>"$prefix/VERSIONS"
}

for package in zlib libpng1.6 libjpeg-turbo giflib; do
    version=$(fetch "$package") || exit 1
    echo "Windows decoders: $package $version"
    unpack "$package" "$version"
done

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

# A library that is a handful of C files: compiled as they are, into lib$1.a.
c_library() {
    local name=$1 folder=$2 source
    shift 2
    mkdir -p "$work/build/$name"
    for source in "$@"; do
        "$host-gcc-posix" -O2 -c "$folder/$source.c" -o "$work/build/$name/$source.o" ||
            { echo "Windows decoders: $name: $source.c does not compile" >&2; exit 1; }
    done
    "$host-ar" rcs "$prefix/lib/lib$name.a" "$work/build/$name"/*.o
}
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
