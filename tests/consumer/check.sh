#!/usr/bin/env bash
# Proves the build integration: installs the built converter into a fresh
# prefix, then builds the consumer project against it and against the source
# tree, and runs the README's Makefile, checking the tables and what is rebuilt.
#
# usage: check.sh <tarnvox build folder> <tarnvox source folder>
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
passed=0
# check DESCRIPTION COMMAND...: one line per check.
check() {
  local what=$1
  shift
  if "$@" >"$work/check.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
    sed 's/^/    /' "$work/check.log" | tail -20
  fi
}

# The tables in folder $1 are the expected ones.
tables_as_expected() { cmp "$1/lead.asm" "$here/expected/lead.asm" && cmp "$1/pad.asm" "$here/expected/pad.asm"; }
# Building folder $1 converts exactly the patches named after it, no others.
rebuilds() {
  local dir=$1
  shift
  cmake --build "$dir" -j 8 >"$work/build.log" 2>&1 || { cat "$work/build.log"; return 1; }
  local converted
  converted=$(grep -o 'Converting patches/[a-z]*\.json' "$work/build.log" | sed 's|.*/||; s|\.json||' | sort | xargs)
  [[ $converted == "$*" ]] || { echo "converted: '$converted', expected: '$*'"; return 1; }
}
# File times come from a clock coarser than a conversion is quick: a file
# touched just after a table was made may carry the same time, and then make
# sees nothing to do. A pause first keeps the times apart.
touch_later() { sleep 0.1 && touch "$@"; }
same_tables() { cmp "$1/lead.asm" "$2/lead.asm" && cmp "$1/pad.asm" "$2/pad.asm"; }

cp -R "$here" "$work/consumer"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
# A copy of the converter's sources, so that touching them changes no file of
# the real tree.
mkdir "$work/tarnvox"
cp -R "$source/CMakeLists.txt" "$source/cmake" "$source/src" "$source/doc" "$source/completion" \
  "$work/tarnvox/"

# Installed, found with find_package
c1=$work/c1 c2=$work/c2
check "configure against the prefix" cmake -S "$work/consumer" -B "$c1" -DCMAKE_PREFIX_PATH="$work/prefix"
check "the first build converts both"          rebuilds "$c1" lead pad
check "both tables are as expected"            tables_as_expected "$c1/tables"
check "a second build converts nothing"        rebuilds "$c1"
check "touch: a touched patch converts alone"  touch_later "$work/consumer/patches/lead.json"
check "  ...only its own table"                rebuilds "$c1" lead
check "touch: a touched converter"             touch_later "$work/prefix/bin/tarnvox"
check "  ...converts both"                     rebuilds "$c1" lead pad
check "a second build folder"                  cmake -S "$work/consumer" -B "$c2" -DCMAKE_PREFIX_PATH="$work/prefix"
check "  ...builds"                            rebuilds "$c2" lead pad
check "  ...gives byte-identical tables"       same_tables "$c1/tables" "$c2/tables"

# Built from source, through FetchContent
f=$work/fetched
check "configure with FetchContent"            cmake -S "$work/consumer" -B "$f" -DTARNVOX_SOURCE_DIR="$work/tarnvox"
check "  ...builds the converter and both"     rebuilds "$f" lead pad
check "  ...gives the expected tables"         tables_as_expected "$f/tables"
check "edit: a changed converter source"       touch_later "$work/tarnvox/src/main.cpp"
check "  ...rebuilds it and converts both"     rebuilds "$f" lead pad

# Make, with the README's Makefile, run as a user runs it: a plain `make`
m=$work/make
made() {
  make -C "$m" TARNVOX="$work/prefix/bin/tarnvox" >"$work/make.log" 2>&1 &&
    [[ $(grep -c 'tarnvox ' "$work/make.log" || true) == "$1" ]] || { cat "$work/make.log"; false; }
}
mkdir "$m" && cp -R "$work/consumer/Makefile" "$work/consumer/patches" "$m/"
check "make converts both"                     made 2
check "  ...into the expected tables"          tables_as_expected "$m/tables"
check "  ...and then nothing"                  made 0
check "touch: a touched patch"                 touch_later "$m/patches/pad.json"
check "  ...is converted alone"                made 1
check "touch: a touched converter"             touch_later "$work/prefix/bin/tarnvox"
check "  ...converts both"                     made 2

printf '%d passed, %d failed\n' "$passed" "$failed"
((failed == 0))
