#!/usr/bin/env bash
# Builds Release and measures what a player runs, each figure a ratio
# against its floor measured in the same run, from paired runs (the program,
# then its floor, N times over), as the median with its min and max:
#   1. a Quake 1 batch run, fresh (the patch archive removed before each
#      run, so that the template is copied) and repeated (the archive
#      reused), against the durable copy of its data file
#      (cp LUMAFIX.DAT x && sync x);
#   2. the same fresh run in a directory that also holds 2,000 screenshots
#      and demos, against the run beside the game files alone (bound 1.5);
#   3. a Quake 2 batch run, fresh and repeated, against the durable copy,
#      and a fresh run for Yamagi Quake II against one for the original
#      engine; the undo of a run against the fresh run itself, for the
#      original engine and for Yamagi Quake II with its saved config in the
#      player's home folder (bound 1);
#   4. the rewrite of a 50 MB CONFIG.CFG (with its backup, a copy of its
#      own) against grep -v of the same words writing the kept lines to a
#      file, and cp making the backup, both then flushed, on a memory file
#      system (bound 0.8) and on the disk; and against grep -v alone;
#   5. what the flushes cost: each run against itself with fsync made a
#      no-op by a preloaded shim;
#   6. the peak resident memory of the runs, and of an endless input line;
#      and of a run, a second run and an undo with a 100 MB config.cfg of
#      one line against the same with 100 MB of 1 KB lines (bound: within
#      2 MB);
#   7. a preview of a 320x200 picture against ImageMagick's convert writing
#      the same pixels (when it is installed), and the PNG's size; the
#      preview of the demo with its textures against the same preview
#      without them (--map naming a map that is not there; bound 1.5), its
#      peak resident memory (bound 16 MB), and a 500 MB map, whose texture
#      lump is small and the rest a hole: the memory and the bytes read
#      (strace, when it is installed), which show it read by seeking; the
#      contact sheet of the same picture against that one preview (bound
#      3: nine palettes are nine transforms, the cost is drawing and
#      compressing);
#   8. the preview under hostile archives (lumafix-hostile-archive), each
#      within the preview's caps: 100,000 maps that cannot be read, without
#      --map, against the same preview with --map naming the map (bound
#      2: the search is linear and tries at most 4,096); and the peak
#      resident memory of the preview and of the sheet (bound 65536 KB)
#      with twelve 4096x4096 textures and a 4096x4096 picture (Quake 1, an
#      .lmp and a map; Quake 2, a PCX and .wal textures), and with eight
#      archives of 262,144 entries each;
#   9. under wine, when the Windows build is there (build-win): the
#      Windows batch run against "wine cmd /c exit".
# Then runs the micro-benchmarks. Nothing here is a test: it only reports.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build-bench"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMAFIX_TESTS=OFF -DLUMAFIX_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
command -v /usr/bin/time >/dev/null || { echo "needs GNU time (apt-get install time)"; exit 1; }
runs=${LUMAFIX_BENCH_RUNS:-31}

work=$(mktemp -d)
shm=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$shm"' EXIT

# A shim that makes fsync and fdatasync succeed without flushing.
cat > "$work/no_fsync.c" <<'EOF'
int fsync(int fd) { (void)fd; return 0; }
int fdatasync(int fd) { (void)fd; return 0; }
EOF
cc -shared -fPIC -o "$work/no_fsync.so" "$work/no_fsync.c"

# Microseconds one command takes, its output dropped.
elapsed_us() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}
# "median min max" of the numbers on standard input.
stats() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1], v[NR] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# paired LABEL PREP A FLOOR: N times PREP, A, PREP, FLOOR; prints both
# figures and the ratio of their medians. paired_preps LABEL PREP_A A
# PREP_FLOOR FLOOR: the same with a preparation of each one's own.
paired() { paired_preps "$1" "$2" "$3" "$2" "$4"; }
paired_preps() {
  local label=$1 prep_a=$2 a=$3 prep_floor=$4 floor=$5 i
  : > "$work/a.times"
  : > "$work/floor.times"
  for ((i = 0; i < runs; i++)); do
    $prep_a; elapsed_us $a >> "$work/a.times"
    $prep_floor; elapsed_us $floor >> "$work/floor.times"
  done
  read -r a_med a_min a_max < <(stats < "$work/a.times")
  read -r f_med f_min f_max < <(stats < "$work/floor.times")
  printf '%s: %s us (%s..%s), floor %s us (%s..%s), ratio %s\n' "$label" \
    "$a_med" "$a_min" "$a_max" "$f_med" "$f_min" "$f_max" "$(ratio "$a_med" "$f_med")"
}
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
none() { :; }

echo "cores: $(nproc), $runs paired runs each"

# Quake 1: the demo game, and a copy of it among 2,000 screenshots and demos.
q1="$work/q1/id1"
mkdir -p "$q1"
"$build/lumafix-demo-game" "$q1" >/dev/null
(cd "$q1" && "$build/lumafix-mkdat" >/dev/null)
crowded="$work/crowded/id1"
mkdir -p "$crowded"
cp "$q1"/* "$crowded"
for ((i = 0; i < 1000; i++)); do
  printf -v shot 'quake%03d.tga' "$i"
  printf -v demo 'demo%04d.dem' "$i"
  : > "$crowded/$shot"
  : > "$crowded/$demo"
done
q1_args='#bench,1,0,1,1.5,.95,3,1'
q1_run() { (cd "$q1" && "$build/lumafix" "$q1_args"); }
crowded_run() { (cd "$crowded" && "$build/lumafix" "$q1_args"); }
q1_fresh() { rm -f "$q1/pak2.pak" "$crowded/pak2.pak"; }
durable_copy() { cp "$q1/LUMAFIX.DAT" "$work/copy.dat" && sync "$work/copy.dat"; }
paired "1. Quake 1 batch run, fresh, against the durable copy" q1_fresh q1_run durable_copy
q1_run >/dev/null
paired "   Quake 1 batch run, repeated, against the durable copy" none q1_run durable_copy
paired "2. Quake 1 fresh run among 2,000 screenshots and demos, against the same run without them (bound 1.5)" \
  q1_fresh crowded_run q1_run

# Quake 2: its library and scripts too.
q2="$work/q2/baseq2"
mkdir -p "$q2"
"$build/lumafix-demo-game" "$q2" quake2 >/dev/null
(cd "$q2" && "$build/lumafix-mkdat" --quake2 . >/dev/null)
{ head -c 160676 /dev/zero | tr '\0' '\220'; printf inten; head -c 9319 /dev/zero; } > "$work/q2/REF_GL.DLL"
# The demo's scripts are config.cfg and autoexec.cfg.
q2_config() {
  printf 'bind x "say hello there"\r\nseta name player\r\nset intensity 2\r\n' > "$q2/config.cfg"
  printf 'exec my.cfg\r\n' > "$q2/autoexec.cfg"
}
q2_config
q2_args='#bench,2,1.5,2,2,.8,1,1'
q2_run() { (cd "$q2" && "$build/lumafix" "$q2_args"); }
q2_fresh() { rm -f "$q2/pak1.pak"; q2_config; }
q2_copy() { cp "$q2/LUMAFIX.DAT" "$work/copy.dat" && sync "$work/copy.dat"; }
paired "3. Quake 2 batch run, fresh, against the durable copy" q2_fresh q2_run q2_copy
q2_run >/dev/null
paired "   Quake 2 batch run, repeated, against the durable copy" q2_config q2_run q2_copy
# A port's run writes its lines into autoexec.cfg instead of the library:
# it should cost no more than the original engine's.
q2_port_run() { (cd "$q2" && "$build/lumafix" --engine yamagi "$q2_args"); }
q2_port_fresh() { q2_fresh; rm -f "$q2/config.lmf" "$q2/autoexec.lmf"; }
paired "   Quake 2 batch run for Yamagi Quake II, fresh, against the same run for the original engine" \
  q2_port_fresh q2_port_run q2_run
# The undo puts back what a run changed: it should cost no more than the
# run. For Yamagi Quake II it also reads and writes the config the game
# saved in the player's home folder.
home="$work/home"
mkdir -p "$home/.yq2/baseq2"
q2_undone() { q2_fresh; rm -f "$q2/config.lmf" "$q2/autoexec.lmf" "$q2/lumafix.und"; }
q2_ran() { q2_undone; q2_run >/dev/null 2>&1; }
q2_undo() { (cd "$q2" && "$build/lumafix" --undo); }
paired_preps "   undo of a Quake 2 run, against the fresh run itself (bound 1)" \
  q2_ran q2_undo q2_undone q2_run
q2_port_home() {
  printf 'bind a "+attack"\nset vid_gamma "1.25"\nset gl1_intensity "1.5"\nset gl3_intensity "1.5"\nset r_modulate "2"\n' \
    > "$home/.yq2/baseq2/config.cfg"
}
q2_port_ran() { q2_undone; printf 'set vid_gamma "1.1"\n' > "$home/.yq2/baseq2/config.cfg"; HOME="$home" q2_port_run >/dev/null 2>&1; q2_port_home; }
q2_port_undone() { q2_undone; printf 'set vid_gamma "1.1"\n' > "$home/.yq2/baseq2/config.cfg"; }
q2_port_undo() { (cd "$q2" && HOME="$home" "$build/lumafix" --engine yamagi --undo); }
q2_port_home_run() { (cd "$q2" && HOME="$home" "$build/lumafix" --engine yamagi "$q2_args"); }
paired_preps "   undo of a Yamagi Quake II run with its home config, against the fresh run itself (bound 1)" \
  q2_port_ran q2_port_undo q2_port_undone q2_port_home_run
q2_undone

# The 50 MB script, on a memory file system and on the disk.
make_config() {  # size in MB, file
  awk -v mb="$1" 'BEGIN {
    lines = mb * 1048576 / 24
    for (i = 0; i < lines; i++) {
      if (i % 4 == 0) printf "bind k%06d \"say hello there\"\r\n", i % 1000000
      else if (i % 4 == 1) printf "seta name player%d\r\n", i % 10
      else if (i % 4 == 2) printf "set intensity %d\r\n", i % 10
      else printf "set gl_modulate %d.%d\r\n", i % 5, i % 10
    }
  }' > "$2"
}
for place in "$shm" "$work"; do
  mkdir -p "$place/big/baseq2"
  cp "$q2"/LUMAFIX.DAT "$q2"/pak0.pak "$place/big/baseq2/"
  make_config 50 "$place/big.cfg"
done
rewrite_in() { (cd "$1/big/baseq2" && "$build/lumafix" '#bench,2,0,2,2,.8,1,1'); }
rewrite_prep_in() { cp "$1/big.cfg" "$1/big/baseq2/CONFIG.CFG"; rm -f "$1/big/baseq2/CONFIG.LMF" "$1/big/baseq2/pak1.pak"; }
grep_in() {
  LC_ALL=C grep -v -i -e intensity -e vid_gamma -e gl_modulate "$1/big.cfg" > "$1/kept.cfg" || true
  sync "$1/kept.cfg"
}
# The same, and the backup a run now makes as a file of its own: a copy of
# the script, synced.
grep_copy_in() {
  grep_in "$1"
  cp "$1/big.cfg" "$1/backup.cfg" && sync "$1/backup.cfg"
}
shm_prep() { rewrite_prep_in "$shm"; }
shm_rewrite() { rewrite_in "$shm"; }
shm_grep() { grep_in "$shm"; }
disk_prep() { rewrite_prep_in "$work"; }
disk_rewrite() { rewrite_in "$work"; }
disk_grep() { grep_in "$work"; }
saved_runs=$runs
runs=${LUMAFIX_BENCH_BIG_RUNS:-7}
shm_grep_copy() { grep_copy_in "$shm"; }
disk_grep_copy() { grep_copy_in "$work"; }
paired "4. rewrite of a 50 MB CONFIG.CFG on /dev/shm, against grep -v and a copy of the script, synced (bound 0.8)" shm_prep shm_rewrite shm_grep_copy
paired "   the same against grep -v and sync alone" shm_prep shm_rewrite shm_grep
paired "   the same on the disk, against grep -v and a copy" disk_prep disk_rewrite disk_grep_copy
runs=$saved_runs

# What the flushes cost.
without_fsync() { LD_PRELOAD="$work/no_fsync.so" "$@"; }
q1_unsynced() { (cd "$q1" && without_fsync "$build/lumafix" "$q1_args"); }
q2_unsynced() { (cd "$q2" && without_fsync "$build/lumafix" "$q2_args"); }
paired "5. Quake 1 fresh run with its flushes, against the same run without them" q1_fresh q1_run q1_unsynced
paired "   Quake 2 fresh run with its flushes, against the same run without them" q2_fresh q2_run q2_unsynced
runs=${LUMAFIX_BENCH_BIG_RUNS:-7}
shm_unsynced() { (cd "$shm/big/baseq2" && without_fsync "$build/lumafix" '#bench,2,0,2,2,.8,1,1'); }
disk_unsynced() { (cd "$work/big/baseq2" && without_fsync "$build/lumafix" '#bench,2,0,2,2,.8,1,1'); }
paired "   rewrite of the 50 MB script on the disk with its flushes, against it without them" disk_prep disk_rewrite disk_unsynced
runs=$saved_runs

# Memory.
disk_prep
rss_big=$(cd "$work/big/baseq2" && peak_kb "$build/lumafix" '#bench,2,0,2,2,.8,1,1')
q2_fresh
rss_batch=$(cd "$q2" && peak_kb "$build/lumafix" "$q2_args")
rss_endless=$(cd "$q2" && { head -c 104857600 /dev/zero; printf '\ny\n'; } | peak_kb "$build/lumafix")
echo "6. peak resident memory: Quake 2 batch run ${rss_batch} KB, with a 50 MB config ${rss_big} KB, with 100 MB of input on one line ${rss_endless} KB"
# A config.cfg of 100 MB on one line, and of 100 MB in 1 KB lines: a run, a
# second run (which compares the script with its backup) and an undo each
# hold a line in pieces, so that both take as much memory.
one_line() { { printf 'bind x "'; head -c 104857600 /dev/zero | tr '\0' a; printf '"\r\n'; } > "$1"; }
short_lines() { awk 'BEGIN { line = sprintf("bind x \"%01014d\"", 0); for (i = 0; i < 102400; i++) printf "%s\r\n", line }' > "$1"; }
long="$work/long/baseq2"
mkdir -p "$long"
cp "$q2"/LUMAFIX.DAT "$q2"/pak0.pak "$long/"
for shape in one_line short_lines; do
  rm -f "$long"/config.* "$long"/lumafix.und "$long"/pak1.pak
  $shape "$long/config.cfg"
  first=$(cd "$long" && peak_kb "$build/lumafix" '#bench,2,0,2,2,.8,1,1')
  second=$(cd "$long" && peak_kb "$build/lumafix" '#bench,2,0,2,2,.9,1,1')
  undone=$(cd "$long" && peak_kb "$build/lumafix" --undo)
  echo "   a 100 MB config.cfg, $shape: run ${first} KB, second run ${second} KB, undo ${undone} KB"
done

# The preview of the demo's 320x200 console background.
preview() { (cd "$q1" && "$build/lumafix-preview" "$q1_args" -o "$work/preview.png"); }
preview >/dev/null
png_size=$(wc -c < "$work/preview.png")
if convert -version 2>/dev/null | grep -q '^Version: ImageMagick' && command -v identify >/dev/null; then
  size=$(identify -format '%wx%h' "$work/preview.png")
  convert "$work/preview.png" -depth 8 "rgb:$work/preview.rgb"
  encode() { convert -size "$size" -depth 8 "rgb:$work/preview.rgb" "$work/convert.png"; }
  paired "7. preview of a 320x200 picture (a ${size} PNG of ${png_size} bytes), against convert of the same pixels" none preview encode
else
  echo "7. preview: a PNG of ${png_size} bytes; against convert: skipped, ImageMagick's convert is not installed"
fi
sheet() { (cd "$q1" && "$build/lumafix-preview" --sheet "$q1_args" -o "$work/sheet.png"); }
sheet >/dev/null
sheet_size=$(wc -c < "$work/sheet.png")
paired "   contact sheet of the same picture (a PNG of ${sheet_size} bytes), against the preview (bound 3)" none sheet preview

# The preview's own textures: the demo's start map, against the same run
# with no map to read (the block is then its one line).
no_map_preview() { (cd "$q1" && "$build/lumafix-preview" "$q1_args" --map nosuchmap -o "$work/no_map.png"); }
paired "   preview with the demo's textures, against the same preview without them (bound 1.5)" none preview no_map_preview
rss_preview=$(cd "$q1" && peak_kb "$build/lumafix-preview" "$q1_args" -o "$work/preview.png")
rss_no_map=$(cd "$q1" && peak_kb "$build/lumafix-preview" "$q1_args" --map nosuchmap -o "$work/no_map.png")

# A 500 MB map in pak1.pak above the demo's archives: the demo's start map
# followed by a hole, so that its texture lump is small and the rest is
# never written. Read whole, it would take 500 MB of memory or of reads.
le32() {
  local v=$1
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) \
    $(((v >> 16) & 255)) $(((v >> 24) & 255)))"
}
u32_at() { od -A n -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }
big="$work/big_map/id1"
mkdir -p "$big"
cp "$q1/LUMAFIX.DAT" "$q1/pak0.pak" "$big/"
pak0="$q1/pak0.pak"
dir_at=$(u32_at "$pak0" 4)
entries=$(($(u32_at "$pak0" 8) / 64))
for ((i = 0; i < entries; i++)); do
  entry=$((dir_at + 64 * i))
  if [ "$(head -c $((entry + 56)) "$pak0" | tail -c 56 | tr -d '\0')" = maps/start.bsp ]; then
    map_at=$(u32_at "$pak0" $((entry + 56)))
    map_length=$(u32_at "$pak0" $((entry + 60)))
  fi
done
map_size=$((500 * 1024 * 1024))
{
  printf PACK; le32 $((12 + map_size)); le32 64
  tail -c +$((map_at + 1)) "$pak0" | head -c "$map_length"
} > "$big/pak1.pak"
truncate -s $((12 + map_size)) "$big/pak1.pak"
{ printf maps/start.bsp; head -c 42 /dev/zero; le32 12; le32 "$map_size"; } >> "$big/pak1.pak"
big_preview() { (cd "$big" && "$build/lumafix-preview" "$q1_args" -o "$work/big.png"); }
big_line=$(big_preview | grep '^Textures: ')
rss_big_map=$(cd "$big" && peak_kb "$build/lumafix-preview" "$q1_args" -o "$work/big.png")
echo "   peak resident memory of the preview: with the demo's textures ${rss_preview} KB (bound 16384), without them ${rss_no_map} KB, with a 500 MB map ${rss_big_map} KB"
if command -v strace >/dev/null; then
  # Every byte the program reads, from any file, by any read call.
  (cd "$big" && strace -f -qq -e trace=read,pread64,readv,preadv -e signal=none -o "$work/reads.log" \
    "$build/lumafix-preview" "$q1_args" -o "$work/big.png" >/dev/null)
  read_bytes=$(awk '/= [0-9]+$/ { total += $NF } END { print total + 0 }' "$work/reads.log")
  read_calls=$(grep -c '= [0-9]*$' "$work/reads.log" || true)
  echo "   the preview of the 500 MB map ($big_line) read ${read_bytes} bytes in ${read_calls} calls, of $(du -k --apparent-size "$big/pak1.pak" | cut -f1) KB of archive ($(du -k "$big/pak1.pak" | cut -f1) KB on the disk)"
else
  echo "   the preview of the 500 MB map ($big_line): bytes read not counted, strace is not installed"
fi

# The preview under hostile archives, every size within its caps.
hostile="$build/lumafix-hostile-archive"
maps="$work/maps/id1"
mkdir -p "$maps"
cp "$q1/LUMAFIX.DAT" "$q1/pak0.pak" "$q1/pak1.pak" "$maps/"
"$hostile" "$maps/pak2.pak" maps 100000
all_maps() { (cd "$maps" && "$build/lumafix-preview" "$q1_args" -o "$work/maps.png"); }
one_map() { (cd "$maps" && "$build/lumafix-preview" "$q1_args" --map start -o "$work/maps.png"); }
maps_line=$(all_maps 2>/dev/null | grep '^Textures: ')
maps_errors=$(all_maps 2>&1 >/dev/null | wc -l)
saved_runs=$runs
runs=${LUMAFIX_BENCH_BIG_RUNS:-7}
paired "8. preview among 100,000 maps that cannot be read ($maps_line; $maps_errors lines on standard error), against it with --map (bound 2)" \
  none all_maps one_map
runs=$saved_runs
q1_caps="$work/q1_caps/id1"
mkdir -p "$q1_caps"
cp "$q1/LUMAFIX.DAT" "$q1/pak0.pak" "$q1/pak1.pak" "$q1_caps/"
"$hostile" "$q1_caps/pak2.pak" textures
"$hostile" "$q1_caps/pak3.pak" lmp
q2_caps="$work/q2_caps/baseq2"
mkdir -p "$q2_caps"
cp "$q2/LUMAFIX.DAT" "$q2/pak0.pak" "$q2_caps/"
"$hostile" "$q2_caps/pak1.pak" wals
"$hostile" "$q2_caps/pak2.pak" pcx
entries="$work/entries/id1"
mkdir -p "$entries"
cp "$q1/LUMAFIX.DAT" "$q1/pak0.pak" "$q1/pak1.pak" "$entries/"
for slot in 2 3 4 5 6 7 8 9; do "$hostile" "$entries/pak$slot.pak" entries; done
caps_kb() {  # directory, settings, then --sheet or nothing
  (cd "$1" && peak_kb "$build/lumafix-preview" ${3:-} "$2" -o "$work/caps.png")
}
echo "   peak resident memory at the caps (bound 65536 KB):" \
  "Quake 1 12 textures and a picture of 4096x4096: preview $(caps_kb "$q1_caps" "$q1_args") KB, sheet $(caps_kb "$q1_caps" "$q1_args" --sheet) KB;" \
  "Quake 2 the same as .wal and PCX: preview $(caps_kb "$q2_caps" "$q2_args") KB, sheet $(caps_kb "$q2_caps" "$q2_args" --sheet) KB;" \
  "8 archives of 262,144 entries: preview $(caps_kb "$entries" "$q1_args") KB, sheet $(caps_kb "$entries" "$q1_args" --sheet) KB"

# The Windows build under wine, when it is there.
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=$(command -v wine64 || true)
if [ -x "$root/build-win/lumafix.exe" ] && [ -n "$wine64" ]; then
  export WINEPREFIX="$root/build-win/wine" WINEDEBUG=-all
  unset DISPLAY
  /usr/lib/wine/wineserver -p 2>/dev/null || wineserver -p 2>/dev/null || true
  "$wine64" cmd /c exit >/dev/null 2>&1 || true
  w1="$work/w1/id1"
  mkdir -p "$w1"
  cp "$q1"/LUMAFIX.DAT "$q1"/pak0.pak "$q1"/pak1.pak "$w1/"
  wine_run() { (cd "$w1" && "$wine64" "$root/build-win/lumafix.exe" "$q1_args"); }
  wine_floor() { "$wine64" cmd /c exit; }
  wine_fresh() { rm -f "$w1/pak2.pak"; }
  saved_runs=$runs
  runs=${LUMAFIX_BENCH_WINE_RUNS:-11}
  paired "9. wine: the Windows Quake 1 fresh batch run, against wine cmd /c exit" wine_fresh wine_run wine_floor
  runs=$saved_runs
  (/usr/lib/wine/wineserver -k 2>/dev/null || wineserver -k 2>/dev/null || true)
else
  echo "9. wine: skipped, no Windows build in build-win (bash tests/run-windows.sh)"
fi

echo
"$build/lumafix_bench" --benchmark_min_time=0.2
