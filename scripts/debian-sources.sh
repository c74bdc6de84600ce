#!/usr/bin/env bash
# Fetches Debian 12's own source packages with apt-get source, through a
# sources list of our own made from this machine's apt sources (as deb-src;
# the machine's apt configuration is not touched), and unpacks each with
# Debian's patches applied into DEST/NAME. DEST/VERSIONS names the versions.
#   debian-sources.sh DEST PACKAGE...
# The Windows build and the web page build their decoders from these trees;
# the decoder sweep mutates their test pictures.
set -euo pipefail
work=$(realpath -m "$1")
shift
mkdir -p "$work"
: >"$work/VERSIONS"

apt="$work/.apt"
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
    echo "Debian sources: this machine's apt sources name no archive to fetch Debian's" \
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
    echo "Debian sources: the source lists made from this machine's apt sources" \
        "could not be read (above: apt-get update)" >&2
    exit 1
fi

# Newest first; a version whose files the mirror no longer serves (a security
# update that moved on) gives way to the next one listed.
fetch() {
    local package=$1 version
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -urV); do
        (cd "$work" && apt-get -q source --download-only "$package=$version" >"$apt/$package.log" 2>&1) &&
            { echo "$version"; return 0; }
    done
    tail -n 20 "$apt/$package.log" >&2
    echo "Debian sources: no version of Debian's source package $package could be" \
        "fetched (above: apt-get source)" >&2
    return 1
}

unpack() {
    local package=$1 version=$2
    rm -rf "${work:?}/$package"
    (cd "$work" && dpkg-source --no-check -x "${package}_${2#*:}.dsc" "$package" >/dev/null)
    echo "$package $version" >>"$work/VERSIONS"
}

for package in "$@"; do
    version=$(fetch "$package") || exit 1
    echo "Debian sources: $package $version"
    unpack "$package" "$version"
done

