#!/usr/bin/env bash
# Follows CONTRIBUTING.md's "Adding or changing a parameter" in a scratch copy
# of the tracked files, as a newcomer would: first a changed comment, then a
# new row with the facts that the guide asks for, each time with the guide's
# commands and then the suite. On the way it holds the build and
# doc/regenerate to the messages that the guide promises. It fails where the
# guide's steps do not lead to a passing suite, so that the guide cannot go
# stale.
#
# usage: tests/contributing_test.sh   (in a git work tree or a source release)
#   TARNVOX_JOBS   the builds' and the suite's parallel jobs (default: all cores)
set -euo pipefail
source=$(realpath "$(dirname "$0")/..")
jobs=${TARNVOX_JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/source
mkdir "$copy"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z | xargs -0 cp --parents -t "$copy")
else
  (cd "$source" && find . -path './build*' -prune -o -type f -print0 |
    xargs -0 cp --parents -t "$copy")
fi
cd "$copy"
log=$work/log

step() { printf 'contributing: %s (at %d s)\n' "$*" "$SECONDS"; }
# The log's last 40 lines, or as many as `shown` says (+1: all of them).
fail() {
  printf 'contributing: FAILED: %s\n' "$*"
  tail -n "${shown:-40}" "$log" | sed 's/^/    /'
  exit 1
}

# edit FILE PERL: FILE changed by the substitution PERL, which must change it.
edit() {
  cp "$1" "$work/before"
  perl -0pi -e "$2" "$1"
  ! cmp -s "$1" "$work/before" || fail "the scratch edit of $1 changed nothing: $2"
}

# regenerate_and_test WHAT [CTEST ARGUMENTS]: the guide's commands after a
# change to the table, and then its suite.
regenerate_and_test() {
  local what=$1
  shift
  { cmake --build build --parallel "$jobs" && doc/regenerate build/tarnvox_reference &&
    cmake --build build --parallel "$jobs"; } >"$log" 2>&1 ||
    fail "$what: the build, doc/regenerate and the build again"
  ! grep 'no longer applies' "$log" || fail "$what: a mutant no longer applies"
  # The suite's log whole: ctest shows a failing case's command, expected and
  # actual output where that test ends, before the lines of the tests after it.
  ctest --test-dir build --output-on-failure --parallel "$jobs" "$@" >"$log" 2>&1 ||
    shown=+1 fail "$what: the suite"
}

# build_stops_with TEXT: the build fails, and says TEXT in its first error.
build_stops_with() {
  if cmake --build build --parallel "$jobs" >"$log" 2>&1; then
    fail "the build went on where the guide says it stops with: $1"
  fi
  grep -m1 'error:' "$log" | grep -qF -- "$1" || fail "the build's first error is not: $1"
}

# Unoptimised, since all but a few files are built twice, once for each
# change to the table: on three cores the whole run took 57 s so, 64 s as a
# Release build.
step "configuring the scratch copy"
cmake -S . -B build -DTARNVOX_TESTS=ON -DCMAKE_BUILD_TYPE=Debug >"$log" 2>&1 || fail "configuring"
table=src/params/mapping_table.h

# Only the table's own file is compiled, and the table is put back as it
# was, its time too, so that nothing is built again for it.
step "a name of six bytes, which the name hash cannot take"
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/CMakeCache.txt)
cp -p "$table" "$work/table"
edit "$table" 's/\{"voice_gate",   /{"v_gate",       /'
"$cxx" -std=c++17 -fsyntax-only -Isrc src/params/mapping_table.cpp >"$log" 2>&1 &&
  fail "a name of six bytes was taken"
grep -m1 'error:' "$log" | grep -qF 'every name must be 8 to 24 bytes for the name hash' ||
  fail "the first error is not the name hash's"
cp -p "$work/table" "$table"

step "a changed comment, in oscillator 0 and its mirror in oscillator 1"
edit "$table" 's/(\{"osc[01]_gain", .*")gain("\})/$1gain, times the input$2/g'
[[ $(grep -c '"gain, times the input"' "$table") == 2 ]] || fail "both gain rows changed"
regenerate_and_test "a changed comment"

step "a new row: the count raised first"
edit "$table" 's/kMappingCount = ([0-9]+);/"kMappingCount = " . ($1 + 1) . ";"/e'
build_stops_with 'kMappingCount counts more rows than mappings holds'

step "a new row: the row, before its facts"
edit "$table" 's/(\n *\{"lfo0_mode", [^\n]*)/$1\n    {"lfo0_depth",           0x64, ScaleKind::Linear,      0.0,  1.0,     "depth"},/'
build_stops_with 'mappings has a row that tests/params/row_facts.h does not'

step "a new row: its facts, worked out by hand"
# 0.31 * 255 / 1 = 79.05, so the byte is 79.
edit tests/params/row_facts.h 's/(\n *\{"lfo0_mode", [^\n]*)/$1\n    {"lfo0_depth", 0x64, 0.31, 79},  \/\/ 79.050000/'
cmake --build build --parallel "$jobs" --target tarnvox_reference >"$log" 2>&1 ||
  fail "the build with the row and its facts"
if doc/regenerate --check build/tarnvox_reference >"$log" 2>&1; then
  fail "doc/regenerate --check passed without the new key in full.json"
fi
grep -q 'tests/cli/patches/full.json sets no lfo0_depth' "$log" ||
  fail "doc/regenerate does not name the key that full.json lacks"
grep -q 'tests/fuzz/patch.dict lacks lfo0_depth' "$log" ||
  fail "doc/regenerate does not name the key that the fuzzing dictionary lacks"

step "a new row: the full patch, its table and the fuzzing dictionary"
edit tests/cli/patches/full.json 's/(\n  "lfo0_mode": [^\n]*)/$1\n  "lfo0_depth": 0.31,/'
edit tests/cli/expected/full.asm 's/0d([0-9]+)( +; how many pairs follow)/"0d" . ($1 + 1) . $2/e'
edit tests/cli/expected/full.asm 's/(\n  0x63 [^\n]*)/$1\n  0x64 0d79               ; depth/'
edit tests/fuzz/patch.dict 's/(\n"\\"lfo0_mode\\"")/$1\n"\\"lfo0_depth\\""/'
edit tests/mutation/mutants.txt 's/(## The table.s rows\n)/$1\@ src\/params\/mapping_table.h | the new depth bound doubled\n- {"lfo0_depth",           0x64, ScaleKind::Linear,      0.0,  1.0,     "depth"},\n+ {"lfo0_depth",           0x64, ScaleKind::Linear,      0.0,  2.0,     "depth"},\n\n/'
# The consumer's tables hold no such row, and its build is the suite's
# longest test.
regenerate_and_test "a new row" -E '^consumer$'
grep -q '^| `lfo0_depth` | 0x64 |' README.md || fail "the README's table has no line for the new row"

step "both procedures lead to a passing suite"
