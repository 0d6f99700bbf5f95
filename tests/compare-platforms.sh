#!/usr/bin/env bash
# Runs the Linux lumafix and the Windows lumafix.exe (under wine) on the same
# synthetic game directories and compares what they print on standard output,
# their exit codes and every file they leave, byte for byte.
#   tests/compare-platforms.sh LINUX_BUILD WINDOWS_BUILD
# The Windows build's wine prefix is WINDOWS_BUILD/wine (tests/run-windows.sh).
set -euo pipefail
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=$(command -v wine64)
export WINEPREFIX="$windows/wine" WINEDEBUG=-all
unset DISPLAY

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each scenario is made once in $work/<name>/base and copied for each side.
make_quake1() {
  mkdir -p "$1/id1"
  "$linux/lumafix-demo-game" "$1/id1" >/dev/null
  (cd "$1/id1" && "$linux/lumafix-mkdat" >/dev/null)
}
make_quake2() {
  mkdir -p "$1/baseq2"
  "$linux/lumafix-demo-game" "$1/baseq2" quake2 >/dev/null
  (cd "$1/baseq2" && "$linux/lumafix-mkdat" --quake2 . >/dev/null)
  { head -c 160676 /dev/zero | tr '\0' '\220'; printf inten; head -c 9319 /dev/zero; } > "$1/REF_GL.DLL"
  # In place of the demo's own scripts, which are in lower case.
  printf 'bind a +attack\r\nset vid_gamma 1\r\nset gl_modulate 3\r\nname me\r\n' > "$1/baseq2/config.cfg"
  printf 'exec my.cfg\r\nset intensity 2\r\n' > "$1/baseq2/autoexec.cfg"
  printf 'an older backup\r\n' > "$1/baseq2/config.lmf"
}
make_empty() { mkdir -p "$1/empty"; }

failures=0
# compare NAME MAKE SUBDIR INPUT ARGUMENTS...
compare() {
  local name=$1 make=$2 subdir=$3 input=$4
  shift 4
  local base="$work/$name"
  mkdir -p "$base/base"
  "$make" "$base/base"
  cp -a "$base/base" "$base/linux"
  cp -a "$base/base" "$base/windows"
  local linux_rc=0 windows_rc=0
  (cd "$base/linux/$subdir" && printf '%b' "$input" | "$linux/lumafix" "$@" > "$base/linux.out" 2>/dev/null) || linux_rc=$?
  (cd "$base/windows/$subdir" && printf '%b' "$input" | "$wine64" "$windows/lumafix.exe" "$@" > "$base/windows.out" 2>/dev/null) || windows_rc=$?
  # q2pro reads config.cfg on Linux and its own q2config.cfg on Windows: a
  # run that writes config.cfg records what q2pro takes of it, and q2pro's
  # values from before, on Linux alone.
  local record
  for record in "$base"/linux/*/lumafix.und "$base"/windows/*/lumafix.und; do
    [ -f "$record" ] || continue
    grep -v -E '^(player|read) q2pro ' "$record" > "$record.compared" || true
    mv "$record.compared" "$record"
  done
  local verdict=same
  if ! cmp -s "$base/linux.out" "$base/windows.out"; then
    verdict="standard output differs"
    diff <(od -c "$base/linux.out") <(od -c "$base/windows.out") | head -20 || true
  elif [ "$linux_rc" != "$windows_rc" ]; then
    verdict="exit codes differ ($linux_rc, $windows_rc)"
  elif ! diff -r "$base/linux" "$base/windows" >/dev/null; then
    verdict="files differ"
    diff -r "$base/linux" "$base/windows" | head -20 || true
  fi
  printf '%-40s exit %3s  %s\n' "$name" "$linux_rc" "$verdict"
  [ "$verdict" = same ] || failures=$((failures + 1))
}

compare "quake1 batch (the demo)" make_quake1 id1 "" '#demo q1 presets,1,0,1,1.5,.95,3,1'
compare "quake1 dialogue" make_quake1 id1 'n\n1\nn\n1.3\n.9\n2\nn\ny\n'
compare "quake2 batch, scripts and library" make_quake2 baseq2 "" '#q2,2,1.5,2,2,.8,1,1'
compare "quake2 dialogue, manual entry" make_quake2 baseq2 'n\n2\nn\n2.34\n3\n\n\n\ny\ny\n'
compare "refused directory" make_empty empty ""
compare "an INI that is not there" make_quake1 id1 "" q2.ini
compare "end of piped input" make_quake1 id1 'n\n'

if [ "$failures" -gt 0 ]; then
  echo "$failures scenario(s) differ between the platforms"
  exit 1
fi
echo "no difference between the platforms"
