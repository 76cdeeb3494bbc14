#!/usr/bin/env bash
# Runs the command-line cases: each case runs one command in a fresh folder
# holding copies of the fixture patches, then compares its exit status,
# standard output and standard error byte for byte with what is expected.
#
# usage: driver.sh <binary> <cases file>
#
# A case is one line:  t STATUS STDOUT STDERR COMMAND [CHECK]
#   STDOUT, STDERR  @name for a file in expected/, or text with \n escapes
#   COMMAND         a bash command run in the case's folder; the binary
#                   under test goes by its own name, `tarnvox` or
#                   `tarnvox-check`
#   CHECK           a bash command run there afterwards that must succeed,
#                   for files; $EXPECTED names the expected/ folder
set -u

binary=$(realpath "$1")
cases=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
export EXPECTED="$here/expected"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$binary" "$work/bin/$(basename "$binary")"
export PATH="$work/bin:$PATH"

passed=0
failed=0

# Writes what a STDOUT or STDERR field expects into file $2.
expectation() {
  if [[ $1 == @* ]]; then
    cp "$EXPECTED/${1#@}" "$2"
  else
    printf '%b' "$1" >"$2"
  fi
}

# Shows where the actual file $2 differs from the expected file $1.
difference() {
  diff -u --label expected --label actual "$1" "$2" | head -20 | sed 's/^/    /'
}

t() {
  local status=$1 stdout=$2 stderr=$3 command=$4 check=${5:-}
  local line=${BASH_LINENO[0]}
  local dir="$work/case$line"
  mkdir "$dir"
  cp -RL "$here/patches/." "$dir/"
  (cd "$dir" && exec bash -c "$command") >"$work/out" 2>"$work/err" </dev/null
  local actual=$?

  local problems=()
  [[ $actual == "$status" ]] || problems+=("status $actual, expected $status")
  expectation "$stdout" "$work/want-out"
  cmp -s "$work/want-out" "$work/out" || problems+=("stdout differs:
$(difference "$work/want-out" "$work/out")")
  expectation "$stderr" "$work/want-err"
  cmp -s "$work/want-err" "$work/err" || problems+=("stderr differs:
$(difference "$work/want-err" "$work/err")")
  if [[ -n $check ]] && ! (cd "$dir" && bash -c "$check") >"$work/check" 2>&1; then
    problems+=("check failed: $check
$(sed 's/^/    /' "$work/check")")
  fi

  if ((${#problems[@]} == 0)); then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s:%s: %s\n' "$(basename "$cases")" "$line" "$command"
    printf '  %s\n' "${problems[@]}"
  fi
  rm -rf "$dir"
}

# shellcheck source=/dev/null
source "$cases"

printf '%d passed, %d failed\n' "$passed" "$failed"
((failed == 0))
