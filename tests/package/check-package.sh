#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch folder
# (no system install) and checks what it holds:
#   check-package.sh BUILD_DIR WINDOW_SMOKE_PROGRAM
set -euo pipefail
build=$(cd "$1" && pwd)
smoke=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -x "$deb" "$scratch/root"

# Dependencies come from the binaries, not from a list: Qt's libraries for the
# window, the decoders' libraries for both programs.
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
# Qt's platform plugins are named by hand: the window cannot start without them.
for library in libqt6core6 libqt6gui6 libqt6widgets6 libpng16-16 libjpeg62-turbo libgif7 libc6 libstdc++6 \
    qt6-qpa-plugins; do
    grep -q "$library" <<<"$depends" || { echo "missing dependency $library"; exit 1; }
done

# The summary once, then a long description that does not repeat it.
description=$(dpkg-deb -f "$deb" Description)
summary=$(head -n 1 <<<"$description")
[ "$(grep -cF "$summary" <<<"$description")" = 1 ] ||
    { echo "the description repeats its summary:"; echo "$description"; exit 1; }
[ "$(wc -l <<<"$description")" -gt 2 ] || { echo "no long description"; exit 1; }
[ -f "$scratch/root/usr/share/doc/gridmosa/README.md" ] || { echo "no README in the package"; exit 1; }

# The manual pages, as man shows them.
for page in gridmosa gridmosa-convert; do
    file="$scratch/root/usr/share/man/man1/$page.1"
    [ -f "$file" ] || { echo "no manual page for $page"; exit 1; }
    MANPAGER=cat MANWIDTH=80 man -l "$file" | grep -q "^NAME" || { echo "man cannot show $page.1"; exit 1; }
done

# The package holds exactly what the install rule puts in place.
DESTDIR="$scratch/installed" cmake --install "$build" --prefix /usr >/dev/null
diff <(cd "$scratch/root" && find . -type f | sort) <(cd "$scratch/installed" && find . -type f | sort)

# The unpacked converter converts a 2 x 1 picture (red, black) into its map.
printf 'BM\x3e\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\x00\x00\x00\x00\x00' \
    >"$scratch/tile.bmp"
env -u DISPLAY -u QT_QPA_PLATFORM "$scratch/root/usr/bin/gridmosa-convert" "$scratch/tile.bmp"
map=$(od -An -tx1 "$scratch/tile.map" | tr -d ' \n')
[ "$map" = "0200010000fc0000" ] || { echo "unexpected map bytes: $map"; exit 1; }

# The unpacked window opens, shows its layout and closes, on a virtual X server.
xvfb-run -a -s "-screen 0 1280x1024x24" "$smoke" "$scratch/root/usr/bin/gridmosa" "$scratch/window.png"
echo "package checked"
