#!/usr/bin/env bash
# The bash completion: the patch completes *.json files, the label nothing,
# the output *.asm files, and folders complete where files do.
#
# usage: completion_test.sh <completion script>
set -u
source "$1"
cd "$(mktemp -d)" || exit 1
mkdir -p songs
touch bass.json lead.json table.asm notes.txt songs/pad.json

passed=0
failed=0
# t WORD-NUMBER CURRENT-WORD EXPECTED...
t() {
  local word=$1 current=$2
  shift 2
  COMP_WORDS=(tarnvox a b c d)
  COMP_WORDS[word]=$current
  COMP_CWORD=$word
  _tarnvox
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  if [[ $got == "$*" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: word $word '$current': got '$got', expected '$*'"
  fi
}

t 1 ''      bass.json lead.json songs
t 1 'b'     bass.json
t 1 'songs/' songs/pad.json
t 2 ''
t 2 'b'
t 3 ''      songs table.asm
t 3 'n'
t 4 ''

printf '%d passed, %d failed\n' "$passed" "$failed"
((failed == 0))
