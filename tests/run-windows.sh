#!/usr/bin/env bash
# Cross-builds lumafix, lumafix-mkdat and the tests for 64-bit Windows with
# mingw-w64 and runs the whole suite under wine, with one wine server kept
# alive for the run. Installs what it needs when run as root. Extra arguments
# go to cmake; the build directory is LUMAFIX_WIN_BUILD (build-win).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${LUMAFIX_WIN_BUILD:-build-win}"

source tests/needs.sh
needs x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
  /usr/lib/wine/wine64:wine64 /usr/src/googletest/CMakeLists.txt:googletest \
  /usr/x86_64-w64-mingw32/include/zlib.h:libz-mingw-w64-dev
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=$(command -v wine64)
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

# A wine of its own inside the build tree, quiet, without a display.
mkdir -p "$build"
build=$(cd "$build" && pwd)
export WINEPREFIX="$build/wine"
export WINEDEBUG=-all
unset DISPLAY
# One server for the whole run: without it every program start waits for
# the last one's server to linger out, and a test that starts just as it
# goes loses its connection. It needs the prefix's directory to start in.
mkdir -p "$WINEPREFIX"
"$wineserver" -p || true  # one may be running already
# Wine's own background programs start with the first program of a server;
# started here, they hold no pipe of a test's open (the test discovery would
# wait for them).
"$wine64" wineboot >/dev/null 2>&1 </dev/null || true
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine64" \
  -DLUMAFIX_GTEST_SOURCE=/usr/src/googletest -DCMAKE_BUILD_TYPE=Release \
  -DLUMAFIX_TESTS=ON "$@"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The zip a player downloads: unpacked, its programs run from a game
# directory.
cmake --build "$build" --target package >/dev/null
zip=$(ls "$build"/lumafix-*-win64.zip)
unpacked="$build/unpacked"
rm -rf "$unpacked" && mkdir -p "$unpacked/game/id1"
(cd "$unpacked" && cmake -E tar xf "$zip")
programs=$(ls -d "$unpacked"/lumafix-*-win64)
"$wine64" "$build/lumafix-demo-game.exe" "$unpacked/game/id1"
(
  cd "$unpacked/game/id1"
  cp "$programs"/*.exe .
  "$wine64" lumafix-mkdat.exe
  out=$("$wine64" lumafix.exe '#zip,1,0,1,1.5,.95,3,1' | tr -d '\r')
  echo "$out"
  [ "$out" = "pak2.pak created." ] || { echo "the zip's lumafix did not run" >&2; exit 1; }
)
contents=$(cmake -E tar tf "$zip" | sed 's|^[^/]*/||' | sort | tr '\n' ' ')
expected="COPYRIGHT.TXT LUMAFIX.TXT lumafix-mkdat.exe lumafix-preview.exe lumafix.exe "
[ "$contents" = "$expected" ] || { echo "the zip holds $contents, not $expected" >&2; exit 1; }
# The player's texts with CR LF line ends, every one of them, and
# otherwise the texts of the source tree (whose contents
# tests/check-texts.sh checks): the guide, and the licences for people to
# read, not the Debian package's machine-readable copyright file.
for text in LUMAFIX.TXT COPYRIGHT.TXT; do
  lines=$(wc -l < "$programs/$text")
  crlf=$(grep -c $'\r$' "$programs/$text" || true)
  [ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || { echo "$text: $crlf of $lines lines end in CR LF" >&2; exit 1; }
  tr -d '\r' < "$programs/$text" | cmp -s - "packaging/$text" ||
    { echo "the zip's $text is not packaging/$text" >&2; exit 1; }
done
bash tests/check-texts.sh
echo "$(basename "$zip"): $contents"

