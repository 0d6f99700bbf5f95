#!/usr/bin/env bash
# Checks the manual pages against the programs of a build: every page
# renders without a warning from groff; every option that a program's
# --help names (the options of its usage line and of its table, and --help
# and --version, which every program answers) stands at the start of a line
# of its own in the program's page; and the pages that `cmake --install`
# puts under a prefix name the documents' folder there, where LUMAFIX.TXT is.
#   tests/check-manual-pages.sh [BUILD-DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

# A page as a reader sees it: plain text, 80 columns.
render() { groff -man -Tascii -P-cbou -rLL=80n "$@" 2>/dev/null; }

for page in packaging/man/*.1; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# The options a program's --help names: the words beginning with "-" of its
# usage line (and the lines that go on with it), and the first word of each
# line of its table that is an option.
options_of() {
  "$1" --help | tr -d '\r' | awk '
    NR == 1 || (usage && /^ +\[/) {
      usage = 1
      for (i = 1; i <= NF; i++) {
        word = $i
        gsub(/[][|]/, "", word)
        if (word ~ /^-/) print word
      }
      next
    }
    { usage = 0 }
    /^ +-/ { print $1 }'
  printf '%s\n' --help --version
}

for program in lumafix lumafix-mkdat lumafix-preview; do
  page="packaging/man/$program.1"
  text=$(render "$page")
  options=$(options_of "$build/$program" | sort -u)
  [ -n "$options" ] || fail "$program --help names no option"
  while IFS= read -r option; do
    grep -q -E -- "^ *$option([ ,]|\$)" <<<"$text" ||
      fail "$page: no line of its own begins with $option, which $program --help names"
  done <<<"$options"
done

# The pages as they are installed, under a prefix of this check's own.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
docs="$prefix/share/doc/lumafix"
[ -s "$docs/LUMAFIX.TXT" ] || fail "the install has no $docs/LUMAFIX.TXT"
for installed in "$prefix"/share/man/man1/*.1.gz; do
  flat=$(gzip -dc "$installed" | render | tr -s ' \n' '  ')
  [[ $flat != *"@LUMAFIX_DOCDIR@"* ]] || fail "$installed: names no folder for the documents"
done
flat=$(gzip -dc "$prefix/share/man/man1/lumafix.1.gz" | render | tr -s ' \n' '  ')
[[ $flat == *"$docs/LUMAFIX.TXT says the same"* ]] ||
  fail "the installed lumafix(1) does not name $docs/LUMAFIX.TXT"

if [ "$failures" -gt 0 ]; then
  echo "$failures fault(s) in the manual pages" >&2
  exit 1
fi
echo "manual pages: rendered without warnings; every option of --help has a line of its own; the installed pages name $docs"
