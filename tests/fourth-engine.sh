#!/usr/bin/env bash
# Builds the programs with the engine table's file replaced by one that adds
# a made-up fourth Quake 2 engine (tests/fourth_engine), no other file
# changed, and runs them on a synthetic game: the engine is told from the
# folder above and by --engine, named in --help and the notes, its own
# lines filtered, its settings written and undone in the game folder and in
# its home config, and its preview drawn.
#   tests/fourth-engine.sh BUILD-DIR [C++-COMPILER]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$1/fourth-engine
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DLUMAFIX_TESTS=OFF ${2:+-DCMAKE_CXX_COMPILER="$2"} \
  -DLUMAFIX_ENGINE_TABLE="$source_dir/tests/fourth_engine/quake2_engine_table.cc" \
  >/dev/null
cmake --build "$build" -j "$(nproc)" --target lumafix lumafix-mkdat \
  lumafix-preview lumafix-demo-game >/dev/null

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# expect WHAT EXPECTED ACTUAL
expect() {
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
unset XDG_DATA_HOME
home_config="$HOME/.kestrel/baseq2/kestrel.cfg"
mkdir -p "$work/quake2" "$(dirname "$home_config")"
"$build/lumafix-demo-game" "$work/quake2/baseq2" quake2 >/dev/null
cd "$work/quake2/baseq2"
"$build/lumafix-mkdat" >/dev/null
# The player's own lines: one of Kestrel's variables, which a run drops for
# its own, and a bind it keeps.
printf 'bind k "echo hi"\nset k_lightmix 3\n' >>autoexec.cfg
printf 'seta k_brightness "1.7"\nseta vid_gamma "0.9"\nbind j "echo j"\n' \
  >"$home_config"
cp autoexec.cfg "$work/autoexec.before"
cp config.cfg "$work/config.before"
cp "$home_config" "$work/home.before"
lumafix() { "$build/lumafix" "$@" 2>"$work/err" | tr -d '\r'; }
settings='#k,2,1.5,2,2,.8,1,1'

# Named in --help.
"$build/lumafix" --help | tr -d '\r' | tr -s ' \n' '  ' >"$work/help"
grep -q -F -- "--engine ENGINE Quake 2: write the settings for original, yamagi, q2pro or kestrel" \
  "$work/help" || fail "--help does not name kestrel: $(cat "$work/help")"

# Told from the folder above.
touch ../kestrel.exe
out=$(lumafix "$settings")
expect "the run's last line" \
  "Kestrel Quake II: vid_gamma 1.25, k_brightness 1.5, k_lightmix 2 in autoexec.cfg" \
  "$(tail -n 1 <<<"$out")"
expect "the run's standard error" "" "$(cat "$work/err")"
expect "autoexec.cfg after the run" \
  "$(printf 'exec my.cfg\nbind k "echo hi"\nset vid_gamma 1.25\nset k_brightness 1.5\nset k_lightmix 2')" \
  "$(tr -d '\r' <autoexec.cfg)"
# A second run replaces its lines rather than adding to them.
lumafix "$settings" >/dev/null
expect "autoexec.cfg after a second run" \
  "$(printf 'exec my.cfg\nbind k "echo hi"\nset vid_gamma 1.25\nset k_brightness 1.5\nset k_lightmix 2')" \
  "$(tr -d '\r' <autoexec.cfg)"

# Kestrel quits and saves what the run set, then the undo puts back the
# player's values, in the game folder and in its home config.
printf 'seta k_brightness "1.5"\nseta vid_gamma "1.25"\nseta k_lightmix "2"\nbind j "echo j"\n' \
  >"$home_config"
out=$(lumafix --undo)
grep -q -F "~/.kestrel/baseq2/kestrel.cfg: k_brightness 1.7, vid_gamma 0.9, k_lightmix 3, as before lumafix." \
  <<<"$out" || fail "the undo's report: $out"
cmp -s autoexec.cfg "$work/autoexec.before" || fail "autoexec.cfg is not as before"
cmp -s config.cfg "$work/config.before" || fail "config.cfg is not as before"
expect "the home config after the undo" \
  "$(printf 'seta k_brightness "1.7"\nseta vid_gamma "0.9"\nseta k_lightmix "3"\nbind j "echo j"')" \
  "$(cat "$home_config")"
[ ! -e lumafix.und ] || fail "the record stays after the undo"

# Named in the notes: where nothing tells, and beside the original's files.
rm ../kestrel.exe
lumafix "$settings" >/dev/null
grep -q -F "lumafix: the Quake 2 settings were written for the original engine: nothing beside this folder tells which engine you play with (for Yamagi Quake II, q2pro or Kestrel Quake II, give --engine yamagi, --engine q2pro or --engine kestrel)" \
  <(tr -s '\n' ' ' <"$work/err") || fail "the note where nothing tells: $(cat "$work/err")"
lumafix --undo >/dev/null
touch ../kestrel.exe ../quake2.exe ../ref_soft.dll
lumafix "$settings" >/dev/null
grep -q -F "Kestrel Quake II stands beside the original engine's files: the Quake 2 settings were written for the original engine (for Kestrel Quake II, give --engine kestrel)" \
  <(tr -s '\n' ' ' <"$work/err") || fail "the note beside the original: $(cat "$work/err")"
lumafix --undo >/dev/null
# Told by --engine.
out=$(lumafix --engine kestrel "$settings")
expect "the run with --engine" \
  "Kestrel Quake II: vid_gamma 1.25, k_brightness 1.5, k_lightmix 2 in autoexec.cfg" \
  "$(tail -n 1 <<<"$out")"
lumafix --undo >/dev/null
cmp -s autoexec.cfg "$work/autoexec.before" || fail "autoexec.cfg is not as before the runs"
rm ../quake2.exe ../ref_soft.dll

# Its preview, drawn by its own renderers.
preview() { "$build/lumafix-preview" "$@" 2>"$work/err"; }
out=$(preview --engine kestrel -o "$work/preview.png")
times=$(printf '\xc3\x97\xc2\xa0')  # a multiplication sign, a no-break space
grep -q -F "Drawn as Kestrel Quake II's sharp renderer draws: the walls ${times}k_brightness, the console, menus and HUD ${times}1, then each colour to the power 1 / vid_gamma. Stock: vid_gamma 1 and k_brightness 1.5." \
  <<<"$out" || fail "the preview's note: $out"
[ "$(head -c 8 "$work/preview.png" | od -A n -t x1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
  fail "the preview is no PNG"
out=$(preview --renderer flat -o "$work/flat.png")
grep -q -F "Drawn as Kestrel Quake II's flat renderer draws" <<<"$out" ||
  fail "the flat renderer's note: $out"
cmp -s "$work/preview.png" "$work/flat.png" && fail "the two renderers draw alike"
preview --renderer gl4 >/dev/null && fail "--renderer gl4 is taken"
expect "the refusal of --renderer" \
  "lumafix-preview: --renderer takes gl3, gl1, soft, sharp or flat" \
  "$(head -n 1 "$work/err")"
preview --engine kestrel --renderer gl3 >/dev/null && fail "gl3 is taken for kestrel"
expect "the refusal of another engine's renderer" \
  "lumafix-preview: --renderer gl3 is for Yamagi Quake II, not Kestrel Quake II" \
  "$(head -n 1 "$work/err")"
out=$(preview --sheet -o "$work/sheet.png")
grep -q -F '5. lumafix "#sheet,2,1.5,2,2,.8,1,1"' <<<"$out" ||
  fail "the sheet's commands: $out"
[ "$(ls)" = "$(printf 'LUMAFIX.DAT\nautoexec.cfg\nconfig.cfg\nlumafix.ini\npak0.pak')" ] ||
  fail "the folder after the preview: $(ls)"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s) with a fourth engine"
  exit 1
fi
echo "a fourth engine's row is told, named, filtered, written, undone and drawn"
