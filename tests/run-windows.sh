#!/usr/bin/env bash
# Cross-builds lumafix, lumafix-mkdat and the tests for 64-bit Windows with
# mingw-w64 and runs the whole suite under wine, with one wine server kept
# alive for the run and a display of its own (Xvfb) for the console windows
# that some tests open. Installs what it needs when run as root. Extra
# arguments go to cmake; the build directory is LUMAFIX_WIN_BUILD (build-win).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${LUMAFIX_WIN_BUILD:-build-win}"

source tests/needs.sh
needs x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
  /usr/lib/wine/wine64:wine64 /usr/src/googletest/CMakeLists.txt:googletest \
  /usr/x86_64-w64-mingw32/include/zlib.h:libz-mingw-w64-dev Xvfb:xvfb
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=$(command -v wine64)
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

# A wine of its own inside the build tree, quiet, on a display of its own
# that nothing shows: a program started in a console window of its own, as
# from Explorer, gets a window there.
mkdir -p "$build"
build=$(cd "$build" && pwd)
export WINEPREFIX="$build/wine"
export WINEDEBUG=-all
unset DISPLAY
xvfb=
for n in $(seq 99 199); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  if [ -e "/tmp/.X11-unix/X$n" ]; then
    export DISPLAY=":$n"
    break
  fi
  kill "$xvfb" 2>/dev/null || true
  xvfb=
done
# One server for the whole run: without it every program start waits for
# the last one's server to linger out, and a test that starts just as it
# goes loses its connection. It needs the prefix's directory to start in.
mkdir -p "$WINEPREFIX"
# A server left by an earlier run knows no display.
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -p || true
# Wine's own background programs start with the first program of a server;
# started here, they hold no pipe of a test's open (the test discovery would
# wait for them).
"$wine64" wineboot >/dev/null 2>&1 </dev/null || true
trap '"$wineserver" -k >/dev/null 2>&1 || true; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true' EXIT
# A program that crashes ends; no dialog waits on the display.
"$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null || true

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine64" \
  -DLUMAFIX_GTEST_SOURCE=/usr/src/googletest -DCMAKE_BUILD_TYPE=Release \
  -DLUMAFIX_TESTS=ON "$@"
cmake --build "$build" -j "$(nproc)"
# Under wine a test program now and then fails to start at all (no output,
# 0 seconds) when many start at once: such a test is run once more.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --repeat until-pass:2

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

# The guide's examples, each typed as it stands at a Command Prompt: in the
# game's folder, where the programs were copied, or elsewhere with the
# program's path, as the guide's mkdat example has it. Each must start its
# program and run through (exit 0): not "not recognized" (9009), a usage
# error (2) or a refusal (1), such as an INI file named with words after it.
# A question is answered with y.
examples="$unpacked/examples"
mkdir -p "$examples/elsewhere"
printf 'MINE,1,0,1,1.3,.9,2,1\r\n' > "$unpacked/game/id1/MYQUAKE.INI"
q2="$WINEPREFIX/drive_c/Games/Quake2/baseq2"
rm -rf "$q2"
"$wine64" "$build/lumafix-demo-game.exe" "$q2" quake2 >/dev/null
cp "$programs/lumafix-mkdat.exe" "$q2/"
n=0
while IFS= read -r example; do
  n=$((n + 1))
  example=${example#  }
  where="$unpacked/game/id1"
  [[ $example != [A-Z]:* ]] || where="$examples/elsewhere"
  printf '@%s\r\n' "$example" > "$where/example$n.bat"
  code=0
  (cd "$where" && printf 'y\r\n' | "$wine64" cmd /c "example$n.bat" >/dev/null 2>&1) || code=$?
  echo "LUMAFIX.TXT example, exit $code: $example"
  [ "$code" = 0 ] ||
    { echo "the guide's example does not run as written: $example" >&2; exit 1; }
done < <(tr -d '\r' < "$programs/LUMAFIX.TXT" | awk '
  # A block of lines indented by two, after an empty line or a heading, is
  # an example.
  { block = /^  [^ ]/ && (previous == "" || previous ~ /^-+$/ || block) }
  block && /^  ([A-Z]:\\[^ ]*\\)?lumafix(-mkdat|-preview)?( |$)/
  { previous = $0 }')
[ "$n" -gt 8 ] || { echo "only $n examples found in LUMAFIX.TXT" >&2; exit 1; }
[ -s "$examples/elsewhere/LUMAFIX.DAT" ] ||
  { echo "the guide's mkdat example wrote no LUMAFIX.DAT where it ran" >&2; exit 1; }
echo "$(basename "$zip"): $contents"

