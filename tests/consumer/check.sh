#!/usr/bin/env bash
# Proves the build integration: installs the built converter and checker into
# a fresh prefix, then builds the consumer project against it and against the
# source tree, and runs the README's Makefile, checking the tables, what is
# rebuilt, and that a finding of the checker stops the build.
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
  converted=$(grep -o '[Cc]onverting patches/[a-z]*\.json' "$work/build.log" | sed 's|.*/||; s|\.json||' | sort | xargs)
  [[ $converted == "$*" ]] || { echo "converted: '$converted', expected: '$*'"; return 1; }
}
# File times come from a clock coarser than a conversion is quick: a file
# touched just after a table was made may carry the same time, and then make
# sees nothing to do. A pause first keeps the times apart.
touch_later() { sleep 0.1 && touch "$@"; }
same_tables() { cmp "$1/lead.asm" "$2/lead.asm" && cmp "$1/pad.asm" "$2/pad.asm"; }
# The checker said nothing in the last log ($1): pad.json, which predates the
# level source, is clean, and its note comes only with --verbose.
checker_silent() { ! grep -E '\.json:[0-9]+:[0-9]+: |^tarnvox-check: ' "$1"; }
# A line that the checker warns about: the converter passes it over in silence.
spoil() { cp "$1" "$work/unspoilt.json" && sed -i '2a\  "osc0_active": true,' "$1"; }
mend() { cp "$work/unspoilt.json" "$1" && touch_later "$1"; }
# passes LOG PATTERN ABSENT COMMAND...: the command succeeds, and its
# output, kept in LOG, holds a line that matches PATTERN and none that
# matches ABSENT.
passes() {
  local log=$1 pattern=$2 absent=$3
  shift 3
  "$@" >"$log" 2>&1 || { cat "$log"; return 1; }
  grep -q -- "$pattern" "$log" && ! grep -q -- "$absent" "$log" || { cat "$log"; return 1; }
}
# fails LOG PATTERN COMMAND...: the command fails, and its output, kept in
# LOG, holds a line that matches PATTERN.
fails() {
  local log=$1 pattern=$2
  shift 2
  ! "$@" >"$log" 2>&1 || { cat "$log"; return 1; }
  grep -q -- "$pattern" "$log" || { cat "$log"; return 1; }
}

cp -R "$here" "$work/consumer"
# The pad patch is the shipped example that a newcomer copies in first.
cp "$source/examples/pad.json" "$work/consumer/patches/"
# The install writes its manifest into the build folder, whose own is put
# back after it.
manifest=$build/install_manifest.txt
if [[ -e $manifest ]]; then cp -p "$manifest" "$work/manifest"; fi
cmake --install "$build" --prefix "$work/prefix" >/dev/null
if [[ -e $work/manifest ]]; then cp -p "$work/manifest" "$manifest"; else rm -f "$manifest"; fi
# A copy of the converter's sources, so that touching them changes no file of
# the real tree.
mkdir "$work/tarnvox"
cp -R "$source/CMakeLists.txt" "$source/cmake" "$source/src" "$source/doc" "$source/completion" \
  "$work/tarnvox/"

# Installed, found with find_package
c1=$work/c1 c2=$work/c2
check "configure against the prefix" cmake -S "$work/consumer" -B "$c1" -DCMAKE_PREFIX_PATH="$work/prefix"
check "the first build converts both"          rebuilds "$c1" lead pad
check "  ...with CHECK silent on clean patches"  checker_silent "$work/build.log"
check "both tables are as expected"            tables_as_expected "$c1/tables"
check "a second build converts nothing"        rebuilds "$c1"
check "touch: a touched patch converts alone"  touch_later "$work/consumer/patches/lead.json"
check "  ...only its own table"                rebuilds "$c1" lead
check "touch: a touched converter"             touch_later "$work/prefix/bin/tarnvox"
check "  ...converts both"                     rebuilds "$c1" lead pad
check "touch: a touched checker"               touch_later "$work/prefix/bin/tarnvox-check"
check "  ...converts the checked patch alone"  rebuilds "$c1" lead
check "CHECK: a warning in the checked patch"  spoil "$work/consumer/patches/lead.json"
check "  ...fails the build, with its line"    fails "$work/c1.log" \
  "^$work/consumer/patches/lead.json:3:[0-9]*: warning: " cmake --build "$c1"
check "  ...and leaves the table as it was"    tables_as_expected "$c1/tables"
check "CHECK_OPTIONS: switches passed through" passes "$work/c1.log" \
  "^$work/consumer/patches/lead.json:3:[0-9]*: warning: .* \[-Wnot-a-number\]$" \
  "error: the label" cmake --build "$c1" --target lenient
check "  ...which is made once it is mended"   mend "$work/consumer/patches/lead.json"
check "  ...and converted alone"               rebuilds "$c1" lead
check "CHECK: a label the assembler refuses"   fails "$work/c1.log" "^$work/consumer/patches/pad.json:1:1: error: the label 'pad 2'" \
  cmake --build "$c1" --target refused_label
check "a second build folder"                  cmake -S "$work/consumer" -B "$c2" -DCMAKE_PREFIX_PATH="$work/prefix"
check "  ...builds"                            rebuilds "$c2" lead pad
check "  ...gives byte-identical tables"       same_tables "$c1/tables" "$c2/tables"

# A Tarnvox without the checker, as a build without the JSON parser installs
# it: CHECK stops the configuration and says why.
mkdir "$work/unchecked"
cat >"$work/unchecked/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(Unchecked NONE)
add_executable(Tarnvox::tarnvox IMPORTED)
include("$source/cmake/TarnvoxFunctions.cmake")
tarnvox_add_patch(lead.asm PATCH lead.json LABEL lead CHECK)
EOF
mkdir "$work/unoptioned"
sed 's/LABEL lead CHECK)/LABEL lead CHECK_OPTIONS -Wno-range)/' "$work/unchecked/CMakeLists.txt" \
  >"$work/unoptioned/CMakeLists.txt"
check "CHECK without a checker is refused"     fails "$work/unchecked.log" \
  "CHECK needs tarnvox-check, which this Tarnvox" \
  cmake -S "$work/unchecked" -B "$work/unchecked/build"

check "CHECK_OPTIONS without CHECK is refused" fails "$work/unchecked.log" \
  "CHECK_OPTIONS without CHECK" cmake -S "$work/unoptioned" -B "$work/unoptioned/build"

# Built from source, through FetchContent
f=$work/fetched
# Building the checker here would double this test's time for what the
# installed build above has shown: the lead table is not checked, and the
# configuration proves that CHECK finds the checker, for the refused label.
check "configure with FetchContent"            cmake -S "$work/consumer" -B "$f" \
  -DTARNVOX_SOURCE_DIR="$work/tarnvox" -DCHECK_LEAD=OFF
check "  ...builds the converter and both"     rebuilds "$f" lead pad
check "  ...gives the expected tables"         tables_as_expected "$f/tables"
check "edit: a changed converter source"       touch_later "$work/tarnvox/src/convert/main.cpp"
check "  ...rebuilds it and converts both"     rebuilds "$f" lead pad

# Make, with the README's Makefile, run as a user runs it: a plain `make`
m=$work/make
# made N [ARGUMENT...]: make succeeds and converts N patches.
made() {
  local count=$1
  shift
  make -C "$m" TARNVOX="$work/prefix/bin/tarnvox" "$@" >"$work/make.log" 2>&1 &&
    [[ $(grep -c '^cd patches && ' "$work/make.log" || true) == "$count" ]] ||
    { cat "$work/make.log"; false; }
}
not_in() { ! grep -- "$2" "$1" || { cat "$1"; false; }; }
tables_are() { [[ $(cd "$m/tables" && echo *) == "$*" ]]; }
mkdir "$m" && cp -R "$work/consumer/Makefile" "$work/consumer/patches" "$m/"
check "make converts both"                     made 2
check "  ...with the check silent on clean ones" checker_silent "$work/make.log"
check "  ...into the expected tables"          tables_as_expected "$m/tables"
check "  ...and then nothing"                  made 0
check "touch: a touched patch"                 touch_later "$m/patches/pad.json"
check "  ...is converted alone"                made 1
check "touch: a touched converter"             touch_later "$work/prefix/bin/tarnvox"
check "  ...converts both"                     made 2
check "touch: a touched checker"               touch_later "$work/prefix/bin/tarnvox-check"
check "  ...converts both"                     made 2
check "a warning in a patch"                   spoil "$m/patches/pad.json"
check "  ...stops make, with its line"         fails "$work/make.log" \
  "^patches/pad.json:3:[0-9]*: warning: " make -C "$m" TARNVOX="$work/prefix/bin/tarnvox"
check "  ...but not with TARNVOX_CHECK_FLAGS"  made 1 \
  "TARNVOX_CHECK_FLAGS=-Wno-not-a-number -Wno-level-source"
check "  ...which silence what they name"      not_in "$work/make.log" "tarnvox-check:\|\[-W"
check "  ...and is converted once mended"      mend "$m/patches/pad.json"
check "  ...alone"                             made 1
check "a relative converter path"              made 2 -B TARNVOX=../prefix/bin/tarnvox
check "a renamed patch"                        mv "$m/patches/pad.json" "$m/patches/slow_pad.json"
check "  ...is converted under its new name"   made 1
check "  ...and its old table removed"         tables_are lead.asm slow_pad.asm
check "a deleted patch"                        rm "$m/patches/slow_pad.json"
check "  ...has its table removed"             made 0
check "  ...and only that one"                 tables_are lead.asm
check "a patch name with a space"              touch "$m/patches/soft pad.json"
check "  ...is refused by name"                fails "$work/make.log" \
  "hold a space: rename patches/soft pad.json" make -C "$m" TARNVOX="$work/prefix/bin/tarnvox"
# A game whose folder's path holds a space: make takes the space for the end
# of a name, so no path in a command may hold the folder's own.
g="$work/my game"
mkdir "$g" && cp -R "$work/consumer/Makefile" "$work/consumer/patches" "$g/"
check "a game folder with a space in its path" make -C "$g" TARNVOX="$work/prefix/bin/tarnvox"
check "  ...makes its tables there"            tables_as_expected "$g/tables"
check "  ...and writes no file beside it"      test ! -e "$work/my"
ln -s prefix "$work/pre fix"
check "a converter path with a space"          fails "$work/make.log" \
  "the path of $work/pre fix/bin/tarnvox must hold no space" \
  make -C "$g" -B TARNVOX="$work/pre fix/bin/tarnvox"
check "  ...is refused by name, its tables kept" tables_as_expected "$g/tables"
check "make clean, without a converter"        made 0 clean TARNVOX=/nowhere/tarnvox
check "  ...removes the tables"                test ! -e "$m/tables"

printf '%d passed, %d failed\n' "$passed" "$failed"
((failed == 0))
