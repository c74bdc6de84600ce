# Sourced by the decoder builds for Windows and the web: a library that is a
# handful of C files (zlib, giflib), compiled as they are with $CC into
# $prefix/lib/lib<name>.a with $AR. Each build sets CC, AR, prefix, work and
# label (the name its messages begin with).
#   c_library NAME FOLDER SOURCE...     (SOURCE without its .c)
c_library() {
    local name=$1 folder=$2 source
    shift 2
    mkdir -p "$work/build/$name"
    for source in "$@"; do
        "$CC" -O2 -c "$folder/$source.c" -o "$work/build/$name/$source.o" ||
            { echo "$label: $name: $source.c does not compile" >&2; exit 1; }
    done
    "$AR" rcs "$prefix/lib/lib$name.a" "$work/build/$name"/*.o
}
