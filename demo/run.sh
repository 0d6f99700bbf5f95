#!/usr/bin/env bash
# Builds lumafix, makes a synthetic Quake 1 directory in demo/game/id1, builds
# its LUMAFIX.DAT with lumafix-mkdat, runs lumafix there in batch mode with
# the Quake 1 presets, and shows lumafix-preview's picture of them; then the
# same for a synthetic Quake 2 directory in demo/game/baseq2, whose scripts
# lumafix rewrites.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/needs.sh
needs >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target lumafix lumafix-mkdat lumafix-preview lumafix-demo-game >/dev/null
bin="$PWD/build"
rm -rf demo/game
"$bin/lumafix-demo-game" demo/game/id1
cd demo/game/id1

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

echo
echo "== Quake 2, in demo/game/baseq2:"
cd ..
"$bin/lumafix-demo-game" baseq2 quake2
cd baseq2
"$bin/lumafix-mkdat"
echo "== config.cfg before:"
tr -d '\r' < config.cfg
echo
echo "== lumafix '#demo q2 presets,2,0,2,2,.8,1,1' (0: no ref_gl.dll to patch here)"
"$bin/lumafix" '#demo q2 presets,2,0,2,2,.8,1,1' | tr -d '\r'
echo
echo "== config.cfg after (the brightness lines replaced by lumafix's own; the"
echo "   old script is config.lmf):"
tr -d '\r' < config.cfg
echo "== autoexec.cfg after:"
tr -d '\r' < autoexec.cfg
echo
echo "== In a game engine (README, \"Seeing it in a game engine\"): the console"
echo "   background shows the patched palette's swatches; delete pak2.pak (or run"
echo "   lumafix --undo in id1) to see the stock one."
game=$(cd .. && pwd)
echo "   quakespasm -basedir $game -window -width 640 -height 480 +clear"
echo "   darkplaces -basedir $game +vid_fullscreen 0 +vid_width 640 +vid_height 480 +defer 0.5 \"togglemenu 0; clear\""
