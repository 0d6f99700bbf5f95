#!/usr/bin/env bash
# Builds the Debian package from the build directory (default build), checks
# the manual pages (tests/check-manual-pages.sh), unpacks the package into a
# scratch root and runs the programs found there, then runs lintian on the
# package.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

bash tests/check-manual-pages.sh "$build"

cmake --build "$build" --target package >/dev/null
deb=$(ls "$build"/lumafix_*_amd64.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
version=$("$root/usr/bin/lumafix" --version | tr -d '\r')
for program in lumafix-mkdat lumafix-preview; do
  other=$("$root/usr/bin/$program" --version)
  [ "${other#"$program "}" = "${version#lumafix }" ] || {
    echo "$program says $other, lumafix says $version" >&2
    exit 1
  }
done
"$root/usr/bin/lumafix" --help | head -1
# The documents as the source tree has them; the copyright file is Debian's
# machine-readable one (the zip carries COPYRIGHT.TXT instead).
for doc in README.md packaging/LUMAFIX.TXT packaging/copyright; do
  installed="$root/usr/share/doc/lumafix/$(basename "$doc")"
  [ -s "$installed" ] || { echo "the package lacks $(basename "$doc")" >&2; exit 1; }
  cmp -s "$installed" "$doc" || { echo "the package's $(basename "$doc") is not $doc" >&2; exit 1; }
done
[ ! -e "$root/usr/share/doc/lumafix/COPYRIGHT.TXT" ] ||
  { echo "the package carries COPYRIGHT.TXT beside its copyright file" >&2; exit 1; }
gzip -dc "$root/usr/share/man/man1/lumafix.1.gz" | grep -q -F '/usr/share/doc/lumafix/LUMAFIX.TXT' ||
  { echo "the package's lumafix(1) does not name /usr/share/doc/lumafix/LUMAFIX.TXT" >&2; exit 1; }
bash tests/check-texts.sh
echo "$(basename "$deb"): $version; depends on $(dpkg-deb -f "$deb" Depends)"

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'root privileges' || true
  lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || {
    echo "lintian reports errors or warnings" >&2
    exit 1
  }
  echo "lintian: no errors, no warnings"
fi
