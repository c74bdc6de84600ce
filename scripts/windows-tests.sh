#!/usr/bin/env bash
# Gridmosa for Windows, built and tested here: the decoders from Debian's
# sources (once, into build-windows/deps/), then the Windows programs, their
# tests and the zip (build-windows/), all run under Wine in a prefix of their
# own. Needs the Linux build (scripts/setup.sh) for the comparisons.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
start=$SECONDS

# Wine runs the programs, on a virtual X server where they open windows.
bash scripts/install-packages.sh wine64 xvfb xauth xdotool python3-pil
bash scripts/windows-build.sh >/dev/null
windows=$root/build-windows
echo "Windows build ready after $((SECONDS - start)) s"

# The zip as users unpack it: its programs are the ones tested below where
# they run as programs.
zip=$(ls "$windows"/gridmosa-*-windows-x64.zip)
unpacked="$windows/unpacked"
rm -rf "$unpacked" && mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
folder=$(ls -d "$unpacked"/gridmosa-*-windows-x64)
for file in gridmosa.exe gridmosa-convert.exe LICENSE README.txt gridmosa.txt gridmosa-convert.txt; do
    [ -f "$folder/$file" ] || { echo "the zip lacks $file"; exit 1; }
done
grep -q -- "--fit-filter" "$folder/gridmosa-convert.txt" && [ "$(head -c 1 "$folder/gridmosa-convert.txt")" = G ] &&
    ! grep -q $'\e\|\b' "$folder/gridmosa-convert.txt" && grep -q $'\r$' "$folder/gridmosa-convert.txt" ||
    { echo "gridmosa-convert.txt is not the manual as plain CR LF text"; exit 1; }
# Only DLLs that every Windows 10 and 11 has: no C++ runtime, no decoder DLL.
system_dlls='^(KERNEL32|msvcrt|USER32|GDI32|COMDLG32|COMCTL32|SHELL32|OLE32|ADVAPI32|UxTheme|SHLWAPI)\.dll$'
for program in "$folder"/*.exe; do
    imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
    echo "$(basename "$program") imports: $(echo $imports)"
    if echo "$imports" | grep -Evi "$system_dlls"; then
        echo "$(basename "$program") needs a DLL that Windows does not have"
        exit 1
    fi
done

# Wine's console, where a program has one, moves the cursor instead of
# writing spaces and adds other cursor movements: the moves are put back as
# spaces, the rest left out, so that the log is plain text.
plain_text() {
    perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[a-zA-Z]//g; s/\r//g'
}

# Runs a test program: its last line when it passes, everything when it fails,
# as plain text either way.
run_tests() {
    local log status=0
    log=$(mktemp)
    "$@" >"$log" 2>&1 || status=$?
    if [ "$status" = 0 ]; then
        tail -n 1 "$log" | plain_text
    else
        plain_text <"$log"
    fi
    rm -f "$log"
    return "$status"
}

# The same in a terminal (script(1)), so that Wine gives the program a
# console to press Ctrl-C in; its output goes to a file, not to the console.
run_tests_in_terminal() {
    local log status=0 quoted
    log=$(mktemp)
    quoted=$(printf '%q ' "$@")
    script -qec "$quoted >'$log' 2>&1" /dev/null >/dev/null 2>&1 || status=$?
    # script(1) gives the program's status; a missing log line means it never ran.
    if [ "$status" = 0 ] && grep -q '^\[  PASSED  \]' "$log"; then
        tail -n 1 "$log" | plain_text
    else
        plain_text <"$log"
        [ "$status" != 0 ] || status=1
    fi
    rm -f "$log"
    return "$status"
}

# Debian's wine64 keeps its launcher off PATH.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX="$windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
# One Wine server for every program started below, not one each (a server
# already running for this prefix is used as it is).
"$wineserver" -p 2>/dev/null || true
"$wine" wineboot --init >/dev/null 2>&1 || true
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT

echo "== core/ on Windows"
run_tests "$wine" "$windows/tests/core_tests.exe" --gtest_color=no

# The replacing save, observed through Wine's relay trace: the data is flushed
# (FlushFileBuffers) before the move, which replaces the earlier map and is
# written through (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH = 9).
calls=$(WINEDEBUG=+relay "$wine" "$windows/tests/core_tests.exe" \
            --gtest_filter=MapFileTest.ReplacesAnExistingFileWithoutLeavingTemporaries 2>&1 |
        grep -oE 'Call KERNEL32\.(FlushFileBuffers|MoveFileExW)\(.*' |
        sed -E 's/^Call KERNEL32\.(FlushFileBuffers)\(.*/\1/; s/^Call KERNEL32\.(MoveFileExW)\(.*,([0-9a-f]{8})\) ret=.*/\1 \2/')
[ "$calls" = "$(printf 'FlushFileBuffers\nMoveFileExW 00000009')" ] ||
    { echo "the save did not flush, then move with REPLACE_EXISTING | WRITE_THROUGH: $calls"; exit 1; }
echo "Windows save: flushed, then moved over the earlier map, written through"

# Wine does not hold paths to 260 characters, so the long form is checked in
# the calls themselves: the temporary past the limit is made as \\?\...
made=$(WINEDEBUG=+relay "$wine" "$windows/tests/core_tests.exe" \
           --gtest_filter=LongPath.MapIsSavedWhereItsTemporaryNameIsPastTheLimit 2>&1 |
       grep -cE 'Call KERNEL32\.CreateFileW\([0-9a-f]+ L"\\\\\\\\\?\\\\[^"]*\.gridmosa-[0-9a-f]{12}\.tmp"' || true)
[ "$made" = 1 ] || { echo "the temporary past the 260-character limit was not made by its long form"; exit 1; }
echo "Windows save: a temporary past the classic limit is made by its \\\\?\\ form"

echo "== gridmosa-convert.exe as Windows users meet it"
# In a terminal (script(1)), so that Wine gives the programs a console to press Ctrl-C in.
GRIDMOSA_CONVERT_EXE="Z:$(tr / '\\' <<<"$folder")\gridmosa-convert.exe" \
    run_tests_in_terminal "$wine" "$windows/convert/convert_windows_tests.exe" --gtest_color=no

echo "== the same pictures, the same maps or refusals, on Linux and on Windows"
corpus="$windows/corpus"
rm -rf "$corpus"
build/tests/picture_corpus "$corpus/linux"
cp -r "$corpus/linux" "$corpus/windows"
convert_both() {
    local status
    (cd "$corpus/linux" && "$root/build/convert/gridmosa-convert" "$@" * >../linux.out 2>../linux.err) &&
        status=0 || status=$?
    echo "$status" >"$corpus/linux.status"
    (cd "$corpus/windows" && "$wine" "$folder/gridmosa-convert.exe" "$@" * >../windows.out 2>../windows.err) &&
        status=0 || status=$?
    echo "$status" >"$corpus/windows.status"
    # Windows ends its lines with CR LF and prints names with "\".
    for stream in out err; do
        tr -d '\r' <"$corpus/windows.$stream" | tr '\\' / >"$corpus/windows.$stream.lf"
        diff -u "$corpus/linux.$stream" "$corpus/windows.$stream.lf" ||
            { echo "standard $stream differs ($*)"; exit 1; }
    done
    diff "$corpus/linux.status" "$corpus/windows.status" || { echo "exit status differs ($*)"; exit 1; }
}
convert_both --check
convert_both --check -k @1,0 -o keyed
convert_both --check --dither -o dithered
convert_both --dither -k none -o streamed
convert_both --check --fit 24x16 -k magenta -o fitted
convert_both --fit 24x16 --fit-filter nearest --dither -o fitted-nearest
diff -r "$corpus/linux" "$corpus/windows" || { echo "the maps differ"; exit 1; }
echo "$(find "$corpus/linux" -name '*.map' | wc -l) maps alike and every refusal alike, for" \
     "$(find "$corpus/linux" -maxdepth 1 -type f ! -name '*.map' | wc -l) pictures: plain, keyed, dithered and fitted"

echo "== the converter's table of invocations and its dithering, run against the Windows build"
# Wine's client now and then loses its server ("wine client error: ...
# Connection reset by peer") and the run is lost: such a run is
# made once more. Any other outcome is the converter's own answer.
cat >"$windows/gridmosa-convert-under-wine" <<EOF
#!/bin/sh
out=\$(mktemp) err=\$(mktemp)
trap 'rm -f "\$out" "\$err"' EXIT
for attempt in 1 2; do
    status=0
    "$wine" "$folder/gridmosa-convert.exe" "\$@" >"\$out" 2>"\$err" || status=\$?
    grep -q '^wine client error' "\$err" || break
done
cat "\$out"
cat "\$err" >&2
exit "\$status"
EOF
chmod +x "$windows/gridmosa-convert-under-wine"
GRIDMOSA_CONVERT_UNDER_TEST="$windows/gridmosa-convert-under-wine" GRIDMOSA_CONVERT_ON_WINDOWS=1 \
QT_QPA_PLATFORM=offscreen run_tests build/tests/converter_tests --gtest_color=no \
    --gtest_filter='ConvertTest.WritesTheSameBytesAsTheWindow:ConvertTest.ShowAndPreviewHandWrittenMaps:ConvertTest.InvocationsGiveTheirStatusOutputAndFiles:ConvertTest.NoKeyLeavesEveryPixelOpaque:ConvertTest.LongBatchKeepsItsOrderAndEachPictureItsMap:ConvertTest.KeyFromThe*:ConvertDitherTest.*:ConvertPiecesTest.*'

echo "== the window on Windows: its commands, its form on a screen, the real program"
run_tests "$wine" "$windows/tests/commands_tests.exe" --gtest_color=no
echo "== the decoders as built for Windows, by the decoding tables; the converter's options"
run_tests "$wine" "$windows/tests/picture_tests.exe" --gtest_color=no
run_tests "$wine" "$windows/tests/convert_tests.exe" --gtest_color=no
cat >"$windows/gridmosa-under-wine" <<EOF
#!/bin/sh
exec "$wine" "$folder/gridmosa.exe" "\$@"
EOF
chmod +x "$windows/gridmosa-under-wine"
# One virtual display for both, with a Wine server of its own: Wine's desktop
# process stays with the display it started on.
"$wineserver" -k 2>/dev/null || true
# (xvfb-run is a sh script: the function goes in the command itself.)
export wine windows
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f plain_text run_tests)"'
    set -euo pipefail
    run_tests "$wine" "$windows/tests/win32_tests.exe" --gtest_color=no
    run_tests build/tests/window_smoke "$windows/gridmosa-under-wine" "$windows/window-smoke.png"'
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p 2>/dev/null || true
echo "the real window under Wine: its screenshot is build-windows/window-smoke.png"

# At 150 % and 200 %: Wine takes the display's scaling from LogPixels when its
# server starts. Each caption must fit its button, the display stay one
# screen pixel a cell, the zoom and the key made visible work.
set_dpi() {
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
}
trap 'set_dpi 96' EXIT
for dpi in 144 192; do
    set_dpi "$dpi"
    xvfb-run -a -s "-screen 0 1920x1440x24" bash -c "$(declare -f plain_text run_tests)"'
        set -euo pipefail
        run_tests "$wine" "$windows/tests/win32_tests.exe" --gtest_color=no \
            --gtest_filter="*CaptionsFit*:*ZoomTheKey*:*DoubleClicked*"'
    echo "at $dpi dpi: the captions fit their buttons"
    # Clicks and keys through the X server's own input path (XTEST), as
    # under the Linux window: the cell shown under the pointer is picked.
    xvfb-run -a -s "-screen 0 1920x1440x24" \
        /usr/bin/python3 tests/input/window_picks_test.py "$windows/gridmosa-under-wine" given=wine
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
done
set_dpi 96
trap - EXIT

# The window's resources: the icon at its four sizes (256 is stored as 0), and the version.
icons=$(wrestool -x --raw --type=14 "$windows/win32/gridmosa.exe" |
        od -A n -t u1 -j 6 -w14 -v | awk '{ printf "%s ", $1 }')
[ "$icons" = "16 32 48 0 " ] || { echo "the icon's images are not 16, 32, 48 and 256 pixels: $icons"; exit 1; }
version=$(wrestool -x --raw --type=16 "$windows/win32/gridmosa.exe" | iconv -f UTF-16LE -t UTF-8 -c |
          tr -c '[:print:]' ' ' | tr -s ' ')
project_version=$(sed -nE 's/^project\(Gridmosa VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
for field in "ProductName Gridmosa" "ProductVersion $project_version" "MIT License"; do
    grep -q "$field" <<<"$version" || { echo "the version resource lacks: $field"; exit 1; }
done
echo "gridmosa.exe has its icon (16, 32, 48 and 256 pixels) and its version resource"
# Both programs list an icon (3 and 14), a version (16) and a manifest (24).
for program in "$folder/gridmosa.exe" "$folder/gridmosa-convert.exe"; do
    listed=$(wrestool -l "$program")
    for type in 3 14 16 24; do
        grep -q -- "--type=$type " <<<"$listed" ||
            { echo "$(basename "$program") has no resource of type $type:"; echo "$listed"; exit 1; }
    done
done
grep -q "gridmosa-convert.exe" <<<"$(wrestool -x --raw --type=16 "$folder/gridmosa-convert.exe" |
                                     iconv -f UTF-16LE -t UTF-8 -c | tr -d '\0')" ||
    { echo "gridmosa-convert.exe's version resource does not name it"; exit 1; }
echo "both programs list an icon, a version and a manifest (wrestool -l)"

echo "== the zip's converter"
cp "$corpus/linux/png-rgb8.png" "$unpacked/picture.png"
(cd "$unpacked" && "$wine" "$folder/gridmosa-convert.exe" picture.png | tr -d '\r') >"$unpacked/result"
[ "$(cat "$unpacked/result")" = "picture.png -> picture.map (37 x 23, 0 transparent)" ] || { cat "$unpacked/result"; exit 1; }
cmp "$unpacked/picture.map" "$corpus/linux/png-rgb8.map"
echo "the zip's converter converts a picture to the same map as on Linux"

echo "== the converter in cmd, and in a console of its own"
console="$windows/console"
rm -rf "$console" && mkdir -p "$console"
cp "$corpus/linux/png-rgb8.png" "$console/one.png"
cp "$corpus/linux/png-rgb8.png" "$console/two.png"
cp "$corpus/linux/png-rgb8.png" "$console/three.jpg"  # matches no *.png
cp "$folder/gridmosa-convert.exe" "$console/"  # as a user keeps it beside the pictures
(cd "$console" && "$wine" cmd /c "gridmosa-convert.exe -k magenta *.png" </dev/null |
    tr -d '\r') >"$console/cmd.out"
[ "$(cat "$console/cmd.out")" = "$(printf 'one.png -> one.map (37 x 23, 0 transparent)\ntwo.png -> two.map (37 x 23, 0 transparent)')" ] ||
    { echo "cmd: gridmosa-convert -k magenta *.png:"; cat "$console/cmd.out"; exit 1; }
cmp "$console/one.map" "$corpus/linux/png-rgb8.map"
echo "in cmd, -k magenta *.png converts the two pictures that match"
# A console of its own, as a double-click or pictures dropped onto the
# program give: Wine makes one on the terminal that script(1) provides. The
# program must say how to use it and wait for a key before its window closes.
own_console() {
    local began=$SECONDS
    # A limit only for a hang: the program waits for the key sent after 3 s.
    (sleep 3; printf x) | (cd "$console" && timeout 600 script -qec "$*" /dev/null) >"$console/own.raw" ||
        { echo "the converter in a console of its own did not finish in 600 s: $*"; exit 1; }
    waited=$((SECONDS - began))
    # The console's cursor moves stand for spaces; other escapes are dropped.
    plain_text <"$console/own.raw" >"$console/own.txt"
}
own_console "$wine" "$folder/gridmosa-convert.exe"
grep -q "drop them onto gridmosa-convert.exe" "$console/own.txt" && grep -q "gridmosa-convert --help" "$console/own.txt" &&
    grep -q "Press any key to close this window." "$console/own.txt" && [ "$waited" -ge 3 ] ||
    { echo "double-click: no message, or no wait for a key ($waited s):"; cat "$console/own.txt"; exit 1; }
rm "$console"/*.map
own_console "$wine" "$folder/gridmosa-convert.exe" two.png
grep -q "two.png -> two.map (37 x 23, 0 transparent)" "$console/own.txt" && [ -f "$console/two.map" ] &&
    [ ! -f "$console/one.map" ] && [ "$waited" -ge 3 ] ||
    { echo "a dropped picture: not converted, or no wait for a key ($waited s):"; cat "$console/own.txt"; exit 1; }
echo "double-clicked, it says how to use it and waits for a key; a dropped picture is converted"
echo "Windows part: $((SECONDS - start)) s"
