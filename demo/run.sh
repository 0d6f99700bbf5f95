#!/usr/bin/env bash
# Builds lumafix, makes a synthetic Quake 1 directory in demo/game/id1, builds
# its LUMAFIX.DAT with lumafix-mkdat, runs lumafix there in batch mode with
# the Quake 1 presets, and ends with lumafix-preview's picture of them.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/needs.sh
needs >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target lumafix lumafix-mkdat lumafix-preview lumafix-demo-game >/dev/null
bin="$PWD/build"
game=demo/game/id1
rm -rf demo/game
mkdir -p "$game"
"$bin/lumafix-demo-game" "$game"
cd "$game"

echo "== The demo game directory (demo/game/id1) before:"
ls -l
echo
echo "== lumafix-mkdat (run inside ID1, so it takes the directory as Quake 1):"
"$bin/lumafix-mkdat"
echo
echo "== lumafix '#demo q1 presets,1,0,1,1.5,.95,3,1'"
"$bin/lumafix" '#demo q1 presets,1,0,1,1.5,.95,3,1' | tr -d '\r'
echo
echo "== After:"
ls -l
echo
palette() { od -A n -t u1 -j 12 -N 48 -w24 "$1"; }
echo "== The first 16 palette entries (red green blue), stock in pak0.pak:"
palette pak0.pak
echo "== and brightened in the patch archive pak2.pak:"
palette pak2.pak
echo
echo "== lumafix-preview '#demo q1 presets,1,0,1,1.5,.95,3,1' -o ../preview.png"
"$bin/lumafix-preview" '#demo q1 presets,1,0,1,1.5,.95,3,1' -o ../preview.png
echo "The preview is $(cd .. && pwd)/preview.png"
