#!/usr/bin/env bash
# Builds Release and measures, side by side in one run:
#   1. a whole Quake 2 batch run against cp of the same LUMAFIX.DAT;
#   2. the rewrite of a generated 50 MB CONFIG.CFG against grep -v of it;
#   3. the peak resident memory of both runs, and of a 5 MB config beside the
#      50 MB one to show it stays flat;
#   4. the peak resident memory of a dialogue fed one endless line;
#   5. a preview of a 320x200 picture against ImageMagick's convert writing
#      a PNG of the same size from raw RGB.
# Then runs the micro-benchmarks. Nothing here is a test: it only reports.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build-bench"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMAFIX_TESTS=OFF -DLUMAFIX_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
command -v /usr/bin/time >/dev/null || { echo "needs GNU time (apt-get install time)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/q2/baseq2"
"$build/lumafix-demo-game" "$work/q2/baseq2" quake2
(cd "$work/q2/baseq2" && "$build/lumafix-mkdat" --quake2 . >/dev/null)
game="$work/q2/baseq2"
args='#bench,2,0,2,2,.8,1,1'

now() { date +%s%N; }
# Runs "$@" N times and prints the mean in microseconds.
mean_us() {
  local n=$1; shift
  local start end
  start=$(now)
  for ((i = 0; i < n; i++)); do "$@" >/dev/null; done
  end=$(now)
  echo $(((end - start) / n / 1000))
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

echo "cores: $(nproc)"
printf 'set intensity 2\r\n' > "$game/CONFIG.CFG"
batch() { (cd "$game" && "$build/lumafix" "$args"); }
copy() { cp "$game/LUMAFIX.DAT" "$work/copy.dat"; }
batch >/dev/null
t_run=$(mean_us 200 batch)
t_cp=$(mean_us 200 copy)
echo "1. Quake 2 batch run: ${t_run} us, cp of LUMAFIX.DAT: ${t_cp} us, ratio $(ratio "$t_run" "$t_cp") (target <= 1.5)"

make_config() {  # size in MB, file
  awk -v mb="$1" 'BEGIN {
    lines = mb * 1048576 / 24
    for (i = 0; i < lines; i++) {
      if (i % 4 == 0) printf "bind k%06d \"+forward\"\r\n", i % 1000000
      else if (i % 4 == 1) printf "set intensity %d\r\n", i % 10
      else if (i % 4 == 2) printf "// vid_gamma note %d\r\n", i
      else printf "set gl_modulate %d.%d\r\n", i % 5, i % 10
    }
  }' > "$2"
}
make_config 50 "$work/big.cfg"
make_config 5 "$work/small.cfg"
rewrite() {  # config file
  cp "$1" "$game/CONFIG.CFG"
  rm -f "$game/CONFIG.LMF"
  local start end
  start=$(now)
  (cd "$game" && "$build/lumafix" "$args" >/dev/null)
  end=$(now)
  echo $(((end - start) / 1000))
}
filter() { grep -v -i -E 'intensity|vid_gamma|gl_modulate' "$work/big.cfg" > "$work/filtered.cfg" || true; }
best_rewrite=999999999
best_grep=999999999
for round in 1 2 3; do
  t=$(rewrite "$work/big.cfg"); ((t < best_rewrite)) && best_rewrite=$t
  start=$(now); filter; end=$(now)
  t=$(((end - start) / 1000)); ((t < best_grep)) && best_grep=$t
done
echo "2. rewrite of a 50 MB CONFIG.CFG: ${best_rewrite} us, grep -v: ${best_grep} us, ratio $(ratio "$best_rewrite" "$best_grep") (target <= 2, best of 3)"

cp "$work/small.cfg" "$game/CONFIG.CFG"; rm -f "$game/CONFIG.LMF"
rss_small=$(cd "$game" && peak_kb "$build/lumafix" "$args")
cp "$work/big.cfg" "$game/CONFIG.CFG"; rm -f "$game/CONFIG.LMF"
rss_big=$(cd "$game" && peak_kb "$build/lumafix" "$args")
printf 'set intensity 2\r\n' > "$game/CONFIG.CFG"; rm -f "$game/CONFIG.LMF"
rss_batch=$(cd "$game" && peak_kb "$build/lumafix" "$args")
echo "3. peak resident memory: batch run ${rss_batch} KB; with a 5 MB config ${rss_small} KB, with a 50 MB config ${rss_big} KB (target < 8192 KB, flat)"

# The dialogue fed an endless line: 100 MB of zero bytes without a line end,
# then the answer. The line beyond the longest answer is dropped as read.
endless() { (cd "$game" && { head -c 104857600 /dev/zero; printf '\ny\n'; } | peak_kb "$build/lumafix"); }
rss_endless=$(endless)
echo "4. peak resident memory with 100 MB of input on one line: ${rss_endless} KB (flat: as the batch run)"

# The preview of the demo's 320x200 console background, against convert
# encoding the very same pixels from raw RGB into a PNG.
preview() { (cd "$game" && "$build/lumafix-preview" "$args" -o "$work/preview.png"); }
if convert -version 2>/dev/null | grep -q ImageMagick; then
  preview >/dev/null
  size=$(identify -format '%wx%h' "$work/preview.png")
  convert "$work/preview.png" -depth 8 "rgb:$work/preview.rgb"
  encode() { convert -size "$size" -depth 8 "rgb:$work/preview.rgb" "$work/convert.png"; }
  t_preview=$(mean_us 20 preview)
  t_convert=$(mean_us 20 encode)
  echo "5. preview of a 320x200 picture (a ${size} PNG): ${t_preview} us, convert of the same pixels: ${t_convert} us, ratio $(ratio "$t_preview" "$t_convert") (target <= 1.5)"
else
  echo "5. preview against convert: skipped, ImageMagick's convert is not installed"
fi

echo
"$build/lumafix_bench" --benchmark_min_time=0.2
