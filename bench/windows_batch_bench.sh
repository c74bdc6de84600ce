#!/usr/bin/env bash
# A batch of small pictures converted by the Linux converter and by the
# Windows converter under Wine: the time per map, and under Wine how often the
# folder is read (getdents64) per map. Wine finds a name that does not exist
# yet (a map to come, a temporary) by reading the whole folder, whose size
# grows with the batch; Windows itself looks a name up in the folder's index.
#   bash bench/windows_batch_bench.sh [COUNT...]    (default: 200 2000)
# Needs build/ (scripts/setup.sh) and build-windows/ (scripts/windows-tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
counts=("$@")
((${#counts[@]})) || counts=(200 2000)
linux="$root/build/convert/gridmosa-convert"
windows="$root/build-windows/convert/gridmosa-convert.exe"
[ -x "$linux" ] && [ -f "$windows" ] ||
    { echo "needs build/ and build-windows/: run scripts/setup.sh and scripts/windows-tests.sh" >&2; exit 1; }
bash scripts/install-packages.sh strace
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX="$root/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
"$wineserver" -p 2>/dev/null || true
"$wine" wineboot --init >/dev/null 2>&1 || true
trap '"$wineserver" -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
work=$(mktemp -d)
build/tests/picture_corpus "$work/corpus" >/dev/null
picture="$work/corpus/png-rgb8.png"

# Fills folder with count copies of the picture.
pictures() {
    rm -rf "$1" && mkdir -p "$1"
    for ((i = 0; i < $2; ++i)); do cp "$picture" "$(printf '%s/s%05d.png' "$1" "$i")"; done
}

printf '%-8s %-22s %12s %14s\n' pictures converter "ms per map" "folder reads"
for count in "${counts[@]}"; do
    pictures "$work/linux" "$count"
    began=$(date +%s%N)
    (cd "$work/linux" && "$linux" -q s*.png)
    ms=$((($(date +%s%N) - began) / 1000000))
    printf '%-8s %-22s %12s %14s\n' "$count" "Linux" "$(awk -v t="$ms" -v n="$count" 'BEGIN { printf "%.2f", t / n }')" "-"

    pictures "$work/wine" "$count"
    began=$(date +%s%N)
    (cd "$work/wine" && "$wine" "$windows" -q 's*.png')
    ms=$((($(date +%s%N) - began) / 1000000))
    # Again, traced: the converter's process and any it starts (Wine looks
    # names up in the process that asks).
    pictures "$work/wine" "$count"
    (cd "$work/wine" && strace -f -qq -e trace=getdents64 -o "$work/trace" "$wine" "$windows" -q 's*.png')
    reads=$(grep -c getdents64 "$work/trace" || true)
    printf '%-8s %-22s %12s %14s\n' "$count" "Windows, under Wine" \
        "$(awk -v t="$ms" -v n="$count" 'BEGIN { printf "%.2f", t / n }')" \
        "$(awk -v r="$reads" -v n="$count" 'BEGIN { printf "%.1f a map", r / n }')"
done
