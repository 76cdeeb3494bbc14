#!/usr/bin/env bash
# The README's commands as a newcomer meets them, in one build folder of a
# fresh copy of the tracked files: the install command builds only what it
# installs; the README's CMake project, with find_package() and with
# FetchContent, and its Makefile build with the example that passes the check; a second command that stops for want of GoogleTest
# leaves the folder fit for the first command, which converts the example.
#
# usage: tests/readme_commands_test.sh [source folder]   (from a git work tree)
set -euo pipefail
source=$(realpath "${1:-$(dirname "$0")/..}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/source
mkdir "$copy"
(cd "$source" && git ls-files -z | xargs -0 cp --parents -t "$copy")
cd "$copy"

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
# readme_command PATTERN: the README's command line that PATTERN matches whole.
readme_command() {
  grep -m1 -x "$1" README.md || { echo "README.md: no command matches $1" >&2; exit 1; }
}
first=$(readme_command 'cmake -S . -B build && cmake --build build --target tarnvox && build/tarnvox .*')
second=$(readme_command 'cmake -S . -B build -DTARNVOX_TESTS=ON && .*')
install=$(readme_command 'cmake -S . -B build && cmake --build build.* && cmake --install build .*')
install=${install/\~\/.local/$work/prefix}
# GoogleTest out of sight for this folder from here on, as on a machine
# without libgtest-dev.
second=${second/-DTARNVOX_TESTS=ON/-DTARNVOX_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON}

echo "+ $install"
bash -c "$install" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "the install command"; }
[[ -x $work/prefix/bin/tarnvox ]] || fail "the install command installs no bin/tarnvox"
# The programs built are the ones installed: the converter, and the checker
# where the JSON parser was found.
built=$(find build -type f -perm -u+x -newer CMakeLists.txt ! -path '*/CMakeFiles/*' -printf '%P\n' |
  sort | xargs)
installed=$(ls "$work/prefix/bin" | sort | xargs)
[[ $built == "$installed" ]] || fail "the install command builds $built, and installs $installed"

# A newcomer's first build, with the shipped example that passes the check:
# the README's CMake project against the install, and its Makefile, each with
# examples/pad.json copied in, check and convert it; examples/bass.json, the
# format's surprises, fails the check there.
# game FOLDER: a project of the README's CMake lines in FOLDER.
game() {
  mkdir -p "$1/sounds"
  { printf 'cmake_minimum_required(VERSION 3.25)\nproject(Game NONE)\n'
    awk '/^find_package\(Tarnvox/ { inside = 1 } /^```$/ { inside = 0 } inside' README.md; } \
    >"$1/CMakeLists.txt"
}
game "$work/game"
cp examples/pad.json "$work/game/sounds/pad.json"
if ! cmake -S "$work/game" -B "$work/game/build" -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/game.log" 2>&1 ||
  ! cmake --build "$work/game/build" >>"$work/game.log" 2>&1; then
  cat "$work/game.log"
  fail "the README's CMake project does not build with examples/pad.json"
elif ! grep -q '^pad:$' "$work/game/build/sounds/pad.asm"; then
  fail "the README's CMake project makes no pad table"
fi
game "$work/surprises"
cp examples/bass.json "$work/surprises/sounds/pad.json"
if cmake -S "$work/surprises" -B "$work/surprises/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  >"$work/surprises.log" 2>&1 && cmake --build "$work/surprises/build" >>"$work/surprises.log" 2>&1; then
  fail "the README's CMake project builds with examples/bass.json, which its check should fail"
fi
# The README's FetchContent lines in place of find_package(), fetching this
# repository's commit.
{ printf 'cmake_minimum_required(VERSION 3.25)\nproject(Game NONE)\n'
  awk '/^include\(FetchContent\)$/ { inside = 1 } /^```$/ { inside = 0 } inside' README.md |
    sed "s|GIT_REPOSITORY .*|GIT_REPOSITORY \"$source\"|; s|GIT_TAG .*|GIT_TAG $(git -C "$source" rev-parse HEAD)|"
  grep -v '^find_package' "$work/game/CMakeLists.txt" | sed 1,2d; } >"$work/fetching.txt"
mkdir -p "$work/fetching/sounds"
mv "$work/fetching.txt" "$work/fetching/CMakeLists.txt"
cp examples/pad.json "$work/fetching/sounds/pad.json"
if ! cmake -S "$work/fetching" -B "$work/fetching/build" >"$work/fetching.log" 2>&1 ||
  ! cmake --build "$work/fetching/build" --parallel "$(nproc)" >>"$work/fetching.log" 2>&1 ||
  ! grep -q '^pad:$' "$work/fetching/build/sounds/pad.asm"; then
  cat "$work/fetching/CMakeLists.txt" "$work/fetching.log"
  fail "the README's FetchContent project does not build the pad table"
fi
mkdir -p "$work/make/patches"
cp tests/consumer/Makefile "$work/make/"
cp examples/pad.json "$work/make/patches/"
if ! make -C "$work/make" TARNVOX="$work/prefix/bin/tarnvox" >"$work/make.log" 2>&1; then
  cat "$work/make.log"
  fail "the README's Makefile does not build with examples/pad.json"
fi

for attempt in 1 2; do
  echo "+ $second"
  if bash -c "$second" >"$work/second.log" 2>&1; then
    fail "attempt $attempt: the test command went on without GoogleTest"
  elif ! grep -q 'apt-get install libgtest-dev' "$work/second.log"; then
    cat "$work/second.log"
    fail "attempt $attempt: the test command stops without naming libgtest-dev"
  fi
  echo "+ $first"
  if ! bash -c "$first" >"$work/first.out" 2>"$work/first.err"; then
    cat "$work/first.err"
    fail "attempt $attempt: the first command fails after the test command stopped"
  elif ! tail -n "$(wc -l <tests/cli/expected/bass.asm)" "$work/first.out" |
    sed 's/from examples\/bass\.json/from bass.json/' | cmp -s - tests/cli/expected/bass.asm; then
    fail "attempt $attempt: the first command does not write the example's table"
  fi
done

((failed == 0)) && echo "the README's commands work one after another in one folder"
exit "$failed"
