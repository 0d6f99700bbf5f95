#!/usr/bin/env bash
# Fails on an include between the product folders that runs upward. Each
# folder may include only its own headers and those of the folders below
# it; the companion programs and app/ stand side by side at the top. The
# libraries catch most such includes at link time, but not a use of an
# inline or constexpr name. Unit tests (*_test.cc) may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A level=([driver]=1 [settings]=2 [datafile]=3 [palette]=4
                  [gameconfig]=5 [app]=6 [mkdat]=6 [preview]=6)
failures=0
for folder in "${!level[@]}"; do
  for file in "$folder"/*.h "$folder"/*.cc; do
    [ -e "$file" ] || continue
    case "$file" in *_test.cc) continue ;; esac
    while IFS= read -r line; do
      included=${line#*\"}
      included=${included%%/*}
      [ "$included" = "$folder" ] && continue
      if [ -z "${level[$included]:-}" ] ||
         [ "${level[$included]}" -ge "${level[$folder]}" ]; then
        echo "$file: $line: $included is not below $folder"
        failures=$((failures + 1))
      fi
    done < <(grep -E '^#include "[a-z]+/' "$file" || true)
  done
done
if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) run upward"
  exit 1
fi
echo "every include between folders points down"
