#!/usr/bin/env bash
# The bash completions. tarnvox: the patch completes *.json files, the label
# nothing, the output *.asm files. tarnvox-check: options after a dash until
# "--", nothing after --label or --label=, *.json files anywhere else. Folders complete
# where files do. After -W, the switches of the classes that the checker's
# help lists, when the checker is given.
#
# usage: completion_test.sh <tarnvox completion> <tarnvox-check completion> [tarnvox-check]
set -u
source "$1"
source "$2"
checker=${3:+$(realpath "$3")}
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir -p songs
touch bass.json lead.json table.asm notes.txt songs/pad.json

passed=0
failed=0
# expect_reply WHAT EXPECTED...: counts the completion's reply, sorted, as
# passed when it is EXPECTED.
expect_reply() {
  local what=$1 got
  shift
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  if [[ $got == "$*" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what: got '$got', expected '$*'"
  fi
}

# t WORD-NUMBER CURRENT-WORD EXPECTED...
t() {
  local word=$1 current=$2
  shift 2
  COMP_WORDS=(tarnvox a b c d)
  COMP_WORDS[word]=$current
  COMP_CWORD=$word
  _tarnvox
  expect_reply "word $word '$current'" "$@"
}

t 1 ''      bass.json lead.json songs
t 1 'b'     bass.json
t 1 'songs/' songs/pad.json
t 2 ''
t 2 'b'
t 3 ''      songs table.asm
t 3 'n'
t 4 ''

# c LINE EXPECTED...: completes the last word of LINE, after its last space,
# as tarnvox-check's.
c() {
  local line=$1
  shift
  local words
  read -ra words <<<"${line% *}"
  COMP_WORDS=("${words[@]}" "${line##* }")
  COMP_CWORD=${#words[@]}
  _tarnvox_check
  expect_reply "'$line'" "$@"
}

c 'tarnvox-check '                       bass.json lead.json songs
c 'tarnvox-check -'                      -- --explain --fix --help --label --stdout --verbose --version -v
c 'tarnvox-check --v'                    --verbose --version
c 'tarnvox-check --e'                    --explain
c 'tarnvox-check --fix --s'              --stdout
c 'tarnvox-check --label '
c 'tarnvox-check --label b'
c 'tarnvox-check --label bass b'         bass.json
# Bash splits --label=b into --label, = and b.
c 'tarnvox-check --label = b'
c 'tarnvox-check --label = bass b'       bass.json
c 'tarnvox-check bass.json songs/'       songs/pad.json
c 'tarnvox-check --explain -- '          bass.json lead.json songs
c 'tarnvox-check -- --label '            bass.json lead.json songs
c 'tarnvox-check -- --e'

if [[ -n $checker ]]; then
  mkdir bin && ln -s "$checker" bin/tarnvox-check
  PATH="$scratch/bin:$PATH"
  c 'tarnvox-check -Wno-r'                -Wno-range
  c 'tarnvox-check -Wno-un'               -Wno-unseen -Wno-unseen-unknown
  c 'tarnvox-check -Wunk'                 -Wunknown-field
  c 'tarnvox-check -Wno-unk'
  c 'tarnvox-check -Wno-e'                -Wno-empty -Wno-error=
  c 'tarnvox-check -Wno-error = n'        nested non-finite not-a-number not-json not-object
  c 'tarnvox-check -Wno-error = l'        label lenient-json level-source
  c 'tarnvox-check -Wno-error = u'        unseen unseen-unknown
  c 'tarnvox-check -Werror = u'           unknown-field unseen unseen-unknown
  c 'tarnvox-check --label = -W'
  c 'tarnvox-check -- -Wno-r'
  COMP_WORDS=(tarnvox-check -Wno-error =) COMP_CWORD=2
  _tarnvox_check
  expect_reply "'tarnvox-check -Wno-error='" cut-short duplicate empty label lenient-json \
    level-source nested non-finite not-a-number not-json not-object pairless range typo unseen \
    unseen-unknown
fi

printf '%d passed, %d failed\n' "$passed" "$failed"
((failed == 0))
