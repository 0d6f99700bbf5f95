#!/usr/bin/env bash
# Fails on an include that the build's links do not allow, and on a circle
# of includes. A file may include the headers of its own folder and of the
# folders whose libraries its target links, directly or through others, as
# the CMakeLists.txt files say (target_link_libraries): the file's own
# targets where CMake names it as a source, else its folder's library.
# Every folder with code must be built by a target. The libraries catch
# most upward includes at link time, but not a use of an inline or
# constexpr name. A file and its header are one unit, and no unit may
# include itself through others. Unit tests (*_test.cc) and tests/ may
# include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

# The files below the top folders that match the find(1) test given, but
# for tests/ and build folders (one that holds a CMakeCache.txt).
source_files() {
  local folder
  for folder in */; do
    folder=${folder%/}
    [ "$folder" != tests ] && [ ! -e "$folder/CMakeCache.txt" ] || continue
    find "$folder" -type f "$@"
  done | sort
}

# The targets of the build files, one line each: "T library|program name",
# "S name source" for a source named in it (as a path from the top), "L
# name linked" for a target it links. Comments, quoted strings and names
# made from variables are passed over.
read_targets() {
  local file folder
  for file in CMakeLists.txt $(source_files -name CMakeLists.txt); do
    folder=$(dirname "$file")
    awk -v folder="$folder" '
      function flush(   i) {
        if (words[1] ~ /[$]/) return
        if (command == "add_library" || command == "add_executable") {
          print "T", (command == "add_library" ? "library" : "program"),
                words[1]
          for (i = 2; i <= count; i++) {
            if (words[i] ~ /[$]/ || words[i] !~ /\.(cc|h)$/) continue
            print "S", words[1], (folder == "." ? "" : folder "/") words[i]
          }
        } else if (command == "target_link_libraries") {
          for (i = 2; i <= count; i++) {
            if (words[i] !~ /^(PUBLIC|PRIVATE|INTERFACE)$/ &&
                words[i] !~ /[$:]/) {
              print "L", words[1], words[i]
            }
          }
        }
      }
      { text = text $0 "\n" }
      END {
        depth = 0; word = ""; quoted = 0; comment = 0
        for (at = 1; at <= length(text); at++) {
          c = substr(text, at, 1)
          if (comment) { if (c == "\n") comment = 0; continue }
          if (quoted) { if (c == "\"") quoted = 0; continue }
          if (c == "\"") { quoted = 1; continue }
          if (c == "#") { comment = 1; c = "\n" }
          if (c == "(") {
            if (depth == 0) { command = tolower(word); count = 0 }
            depth++
            word = ""
            continue
          }
          if (c == ")" || c == " " || c == "\t" || c == "\n") {
            if (word != "" && depth == 1) words[++count] = word
            word = ""
            if (c == ")" && --depth == 0) flush()
            continue
          }
          word = word c
        }
      }' "$file"
  done
}

is_test() { [[ $1 == tests/* || $1 == *_test.cc ]]; }

declare -A kind_of=() links=() sources_of=() targets_of_file=()
while read -r line_kind first second; do
  case "$line_kind" in
    T) kind_of[$second]=$first ;;
    S)
      is_test "$second" && continue
      sources_of[$first]+=" $second"
      targets_of_file[$second]+=" $first"
      ;;
    L) links[$first]+=" $second" ;;
  esac
done < <(read_targets)

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

# The folders of a target's sources.
folders_of() {
  local source
  for source in ${sources_of[$1]:-}; do dirname "$source"; done | sort -u
}

# A folder's library: the library whose sources all lie in it.
declare -A library_of=()
for name in "${!sources_of[@]}"; do
  [ "${kind_of[$name]:-}" = library ] || continue
  folders=$(folders_of "$name")
  [ "$(wc -l <<<"$folders")" -eq 1 ] || continue
  if [ -n "${library_of[$folders]:-}" ]; then
    fail "$folders/ is the folder of two libraries: ${library_of[$folders]} and $name"
  fi
  library_of[$folders]=$name
done

# The folders whose headers a target may include: its sources' folders and
# those of every target it links, directly or through others.
declare -A reach=()
for name in "${!kind_of[@]}"; do
  seen=" $name "
  queue=("$name")
  folders=""
  while [ ${#queue[@]} -gt 0 ]; do
    next=${queue[0]}
    queue=("${queue[@]:1}")
    folders+=" $(folders_of "$next" | tr '\n' ' ')"
    for linked in ${links[$next]:-}; do
      [ -n "${kind_of[$linked]:-}" ] || continue
      [[ $seen == *" $linked "* ]] && continue
      seen+="$linked "
      queue+=("$linked")
    done
  done
  reach[$name]=" $(tr ' ' '\n' <<<"$folders" | sed '/^$/d' | sort -u |
                   tr '\n' ' ')"
done

# The code of the tree: every C++ file outside tests/ and the build
# folders, unit tests excluded.
mapfile -t files < <(source_files \( -name '*.cc' -o -name '*.h' \) |
                     grep -v -E '_test\.cc$')

edges=""
for file in "${files[@]}"; do
  folder=$(dirname "$file")
  targets=${targets_of_file[$file]:-${library_of[$folder]:-}}
  if [ -z "$targets" ]; then
    fail "$file: no CMake target builds it, nor a library of $folder/"
    continue
  fi
  allowed=""
  for target in $targets; do allowed+="${reach[$target]}"; done
  unit=${file%.*}
  while IFS= read -r line; do
    included=${line#*\"}
    included=${included%%\"*}
    included_folder=${included%%/*}
    if [[ $included_folder != "$folder" && $allowed != *" $included_folder "* ]]; then
      fail "$file: $line: $(tr ' ' '\n' <<<"$targets" | sed '/^$/d' |
        tr '\n' ' ')links nothing of $included_folder/"
    fi
    [ -e "$included" ] || continue
    [ "${included%.*}" = "$unit" ] || edges+="$unit ${included%.*}"$'\n'
  done < <(grep -E '^#include "[a-z0-9_]+/' "$file" || true)
done

# The circles among the units: each set of units that reach each other
# through their includes (a strongly connected component, by Tarjan's
# walk), its units in order on one line.
circles() {
  awk '
    function walk(v,   i, w) {
      index_of[v] = lowlink[v] = ++counter
      stack[++top] = v
      on_stack[v] = 1
      for (i = 1; i <= out[v]; i++) {
        w = edge[v, i]
        if (!(w in index_of)) {
          walk(w)
          if (lowlink[w] < lowlink[v]) lowlink[v] = lowlink[w]
        } else if (on_stack[w] && index_of[w] < lowlink[v]) {
          lowlink[v] = index_of[w]
        }
      }
      if (lowlink[v] != index_of[v]) return
      members = 0
      do {
        w = stack[top--]
        on_stack[w] = 0
        member[++members] = w
      } while (w != v)
      if (members < 2) return
      line = ""
      for (i = 1; i <= members; i++) line = line " " member[i]
      print substr(line, 2)
    }
    NF == 2 { edge[$1, ++out[$1]] = $2; node[$1]; node[$2] }
    END { for (v in node) if (!(v in index_of)) walk(v) }' |
    while read -r line; do tr ' ' '\n' <<<"$line" | sort | tr '\n' ' ' |
      sed 's/ $//'; echo; done | sort
}
while IFS= read -r circle; do
  [ -n "$circle" ] || continue
  fail "includes that run in a circle: $circle"
done < <(circles <<<"$edges")

if [ "$failures" -gt 0 ]; then
  echo "$failures fault(s) in the includes"
  exit 1
fi
echo "every include is of a folder the build links, and no includes run in a circle"
