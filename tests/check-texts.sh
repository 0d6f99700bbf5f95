#!/usr/bin/env bash
# Checks the texts the packages carry for players: LUMAFIX.TXT, the guide,
# and COPYRIGHT.TXT, the zip's licences. Each must be plain ASCII and keep
# every section and the facts a player looks for in it; a program's words
# that the guide quotes must be the words the program prints, found in the
# source file that prints them. The texts are read from the folder given
# (default packaging), the program's sources from the tree.
#   tests/check-texts.sh [PACKAGING-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
texts="${1:-packaging}"
guide="$texts/LUMAFIX.TXT"
licences="$texts/COPYRIGHT.TXT"
failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

# A text as one line, each line without its indent, so that a phrase is
# found across the line breaks of the text.
flat() { sed 's/^ *//' "$1" | tr '\n' ' '; }

for text in "$guide" "$licences"; do
  if LC_ALL=C grep -n '[^ -~]' "$text" >/dev/null; then
    fail "$text: not plain ASCII: $(LC_ALL=C grep -n '[^ -~]' "$text" | head -1)"
  fi
  if grep -n ' $' "$text" >/dev/null; then
    fail "$text: a line ends in a space: $(grep -n ' $' "$text" | head -1)"
  fi
done
long=$(awk 'length > 76 { print FNR ": " length " characters" }' "$guide")
[ -z "$long" ] || fail "$guide: lines longer than 76 characters: $long"

# Each section heading, underlined to its length.
headed() {
  local text=$1 heading=$2 rule=$3 underline
  underline=$(printf '%*s' "${#heading}" '' | tr ' ' "$rule")
  grep -A1 -x -F -- "$heading" "$text" | grep -q -x -F -- "$underline" ||
    fail "$text: no section \"$heading\" underlined with $rule"
}
headed "$guide" "lumafix 1.2d" "="
for heading in \
    "Before you start" \
    "Where the programs go" \
    "First: build LUMAFIX.DAT from your own game" \
    "Then run lumafix" \
    "See it before you install it" \
    "When something goes wrong" \
    "Set the engine's own brightness to neutral" \
    "Undoing it, after one run or several"; do
  headed "$guide" "$heading" "-"
done
version=$(sed -n 's/^set(LUMAFIX_VERSION \(.*\))$/\1/p' CMakeLists.txt)
[ "$version" = "1.2d" ] || fail "$guide names lumafix 1.2d, the build $version"

# The facts, each as the guide words it, and the source that prints the
# program's words it quotes ("-" for the guide's own words).
guide_flat=$(flat "$guide")
while IFS='|' read -r phrase source; do
  [ -n "$phrase" ] || continue
  [[ $guide_flat == *"$phrase"* ]] || fail "$guide: lacks \"$phrase\""
  if [ "$source" != "-" ] && ! grep -q -F -- "$phrase" "$source"; then
    fail "$guide quotes \"$phrase\", which $source does not print"
  fi
done <<'FACTS'
Use these Values? (Y/N)|settings/dialogue.cc
Use Preselected Ideal Settings? (Y/N)|settings/dialogue.cc
Default Ideal Settings|settings/settings.cc
Leave fullbrights Alone? (y/n)|settings/dialogue.cc
Enter Quake2 Default intensity|settings/dialogue.cc
Default Intensity|settings/dialogue.cc
*Break*|driver/console.cc
Redo from start|driver/console.cc
 in module LUMAFIX  at address |driver/console.cc
Hit any key to return to system|driver/console.cc
Division by zero|driver/run_error.cc
Overflow|driver/run_error.cc
Path/File access error|driver/run_error.cc
Cannot find any PAK files|app/game_directory.cc
Lumafix is already running in this directory|app/game_directory.cc
Cannot find LUmafix.dat|app/settings_step.cc
exist: keep one of them, then run lumafix again|driver/directory.cc
is a link: lumafix replaces only plain files|driver/directory.cc
LUMAFIX.DAT is damaged: build it again with lumafix-mkdat|datafile/data_file.h
cannot be used: choose one above 0|palette/transform.cc
is not 1 (Quake), 2 (Quake 2) or 3 (Hexen 2)|settings/setting_words.cc
 created.|palette/archive_slot.cc
File not found in module LUMAFIX  at address 0002:0035|-
lumafix: pak2.pak: Permission denied|-
0    done (also after Ctrl-C at a question)|-
1    refused, with a message, and no game file changed|-
255  stopped by a run-time error, with its report|-
before any game file is touched: a run that then fails keeps them too|-
The game is running.|-
it changed while lumafix copied it|driver/files_posix.cc
A read-only file:|-
The wrong folder.|-
The wrong game chosen.|-
A letter where a number belongs.|-
"abc" is read as 0|-
however many settings you try after it|-
lumafix --undo|-
 restored from |gameconfig/script_undo.cc
, as before lumafix.|gameconfig/script_undo.cc
Quit the game first|-
LUMAFIX.UND|-
 removed.|palette/archive_undo.cc
there is nothing to undo|-
lumafix --engine yamagi|-
--engine yamagi|-
Quake II: which engine do you play with?|-
PAK4.PAK becomes PAK1.PAK and stays PAK1.PAK|-
Archives that lumafix renumbered stay renumbered.|-
is taken for lumafix's own|-
but lumafix still makes the patch archive: if the game then refuses to start, delete the archive|-
LUMAFIX.INI|-
lumafix "#bright,1,0,1,1.5,.95,3,1"|-
lumafix "[bright],1,0,1,1.5,.95,3,1"|-
lumafix MYQUAKE.INI|-
--picture|preview/preview.cc
--map|preview/preview.cc
Textures: |preview/texture_block.cc
The game's textures, each under its name, stock on the left|-
--sheet|preview/preview.cc
Not sure which settings? lumafix-preview --sheet|-
lumafix "#sheet,1,0,1,1.88,.85,3,1"|-
-o names the picture to write|-
--help|app/help.cc
The plot of the change|-
A swatch with a thin black or white frame has reached 255 in a channel|-
The grey diagonal is "no change"|-
FACTS

# A question the guide quotes is one the program asks.
while IFS= read -r question; do
  grep -q -F -- "$question" settings/dialogue.cc ||
    fail "$guide quotes the question \"$question\", which lumafix never asks"
done < <(grep -o -E '"[^"]*\((Y/N|y/n)\)"' <<<"$guide_flat" | tr -d '"' | sort -u)

# COPYRIGHT.TXT: read by people, so no machine-readable fields; lumafix's
# own licence word for word as the Debian copyright file gives it; and the
# notice of each library linked into the programs.
if grep -n -E '^(Format|Files|License|Upstream-Name|Copyright): ' "$licences" >/dev/null; then
  fail "$licences: a machine-readable field: $(grep -n -E '^(Format|Files|License|Upstream-Name|Copyright): ' "$licences" | head -1)"
fi
head -1 packaging/copyright | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "packaging/copyright: not the machine-readable copyright file"
own=$(sed -n '/^License: lumafix$/,/^[^ ]/{/^ /p}' packaging/copyright | sed 's/^ *//' | tr '\n' ' ')
licences_flat=$(flat "$licences")
[ -n "$own" ] && [[ $licences_flat == *"$own"* ]] ||
  fail "$licences: lacks lumafix's licence as packaging/copyright gives it"
copyright=$(sed -n 's/^Copyright: \(.*\)$/Copyright \1/p' packaging/copyright)
grep -q -x -F -- "$copyright" "$licences" || fail "$licences: lacks \"$copyright\""
for heading in "lumafix, lumafix-mkdat and lumafix-preview" \
    "What else the programs hold" "zlib" "stb_image_write" \
    "The mingw-w64 runtime" "winpthreads" "libstdc++ and libgcc"; do
  headed "$licences" "$heading" "-"
done
while IFS= read -r phrase; do
  [[ $licences_flat == *"$phrase"* ]] || fail "$licences: lacks \"$phrase\""
done <<'NOTICES'
Copyright 1995-2022 Jean-loup Gailly and Mark Adler
3. This notice may not be removed or altered from any source distribution.
Copyright 2014-2022 Sean Barrett
This is free and unencumbered software released into the public domain.
Copyright 2009-2016 the mingw-w64 project
2. Redistributions in binary form must reproduce the accompanying copyright notice
Copyright 1997-2001 Lucent Technologies
Copyright 2004, 2005 David M. Gay
Copyright Keith Marshall
Copyright 2011-2016 mingw-w64 project
Copyright 2010 Lockless Inc.
GCC RUNTIME LIBRARY EXCEPTION
Version 3.1, 31 March 2009
You may then convey such a combination under terms of your choice, consistent with the licensing of the Independent Modules.
NOTICES

if [ "$failures" -gt 0 ]; then
  echo "$failures fault(s) in the player's texts" >&2
  exit 1
fi
echo "player's texts: $guide and $licences hold every section and fact"
