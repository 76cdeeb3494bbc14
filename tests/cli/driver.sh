#!/usr/bin/env bash
# Runs the command-line cases: each case runs one command in a fresh folder
# holding copies of the fixture patches, then compares its exit status,
# standard output and standard error byte for byte with what is expected.
#
# usage: driver.sh <binary> <cases file> [K/N]
#   K/N   only the K-th of every N cases, so that N runs side by side share
#         the cases between them
#
# A cases file ending in .sh is a bash script, sourced, whose cases are
# each one line:  t STATUS STDOUT STDERR COMMAND [CHECK]
#   STDOUT, STDERR  @name for a file in expected/, or text with \n escapes
#   COMMAND         a bash command run in the case's folder; the binary
#                   under test goes by its own name, `tarnvox` or
#                   `tarnvox-check`
#   CHECK           a bash command run there afterwards that must succeed,
#                   for files; $EXPECTED names the expected/ folder
# A case that this machine cannot run calls `skip REASON` instead of t.
#
# Any other cases file is plain blocks, one a case, read line by line:
#   case: NAME            starts the case; NAME is unique, and names it
#   patch FILE:           the lines of "| " that follow are written to FILE
#                         before the command, as printf's %b reads them
#                         (\r, \t, \xHH, \\ for a backslash), each ended by
#                         a newline but the one that ends in \c
#   run: COMMAND          as above; lines of "  " that follow continue it
#   check: CHECK          as above
#   status: STATUS        the exit status
#   stdout: | stderr:     the lines of "| " that follow, byte for byte; "|"
#                         alone is an empty line. Without, nothing is expected;
#                         `stdout: @name` expects a file of expected/
# Lines of "#" between blocks are comments.
set -u

binary=$(realpath "$1")
cases=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
# For the cases file: require_tools, to name what its cases need.
source "$here/../../tools/require_tools.sh"
export EXPECTED="$here/expected"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A case may run the converter as another user, in its own folder.
chmod 711 "$work"
mkdir "$work/bin"
ln -s "$binary" "$work/bin/$(basename "$binary")"
# The fault shim is preloaded through LD_PRELOAD, which splits its list at
# spaces: a copy of it, where the build folder's name cannot split it.
if [[ -n ${TARNVOX_FAULT_SHIM:-} ]]; then
  mkdir "$work/lib"
  cp "$TARNVOX_FAULT_SHIM" "$work/lib/"
  TARNVOX_FAULT_SHIM=$work/lib/$(basename "$TARNVOX_FAULT_SHIM")
fi
# Under an emulator the binary is a launcher, which starts the program that
# TARNVOX_EMULATED names: a copy of that program, where the other user can
# reach it too, whatever folder the build lies in.
if [[ -n ${TARNVOX_EMULATED:-} ]]; then
  mkdir "$work/emulated"
  cp "$TARNVOX_EMULATED" "$work/emulated/"
  TARNVOX_EMULATED=$work/emulated/$(basename "$TARNVOX_EMULATED")
fi
export PATH="$work/bin:$PATH"

passed=0
failed=0
skipped=0

shard=${3:-1/1}
shard_index=${shard%/*}
shard_count=${shard#*/}
dealt=0
# Whether the next case falls to this run: the cases are dealt out in turn.
mine() {
  dealt=$((dealt + 1))
  (((dealt - 1) % shard_count == shard_index - 1))
}

# The line of the cases file that holds the case, also through a helper
# function defined there.
case_line() {
  local i
  for ((i = 1; i < ${#FUNCNAME[@]}; i++)); do
    if [[ ${FUNCNAME[i + 1]:-} == source ]]; then
      echo "${BASH_LINENO[i]}"
      return
    fi
  done
}

skip() {
  mine || return 0
  skipped=$((skipped + 1))
  printf 'SKIP %s:%s: %s\n' "$(basename "$cases")" "$(case_line)" "$1"
}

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

# run_case WHERE ID STATUS COMMAND CHECK: runs one case in the folder
# $work/caseID; its patch, when it has one, is $work/patch, to be written as
# $patch_name, and its expected output is in $work/want-out and
# $work/want-err. WHERE names the case.
run_case() {
  local where=$1 status=$3 command=$4 check=$5
  local dir="$work/case$2"
  mkdir "$dir"
  cp -RL "$here/patches/." "$dir/"
  [[ -z ${patch_name:-} ]] || cp "$work/patch" "$dir/$patch_name"
  (cd "$dir" && exec bash -c "$command") >"$work/out" 2>"$work/err" </dev/null
  local actual=$?

  local problems=()
  [[ $actual == "$status" ]] || problems+=("status $actual, expected $status")
  cmp -s "$work/want-out" "$work/out" || problems+=("stdout differs:
$(difference "$work/want-out" "$work/out")")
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
    printf 'FAIL %s: %s\n' "$where" "$command"
    if [[ -n ${patch_name:-} ]]; then
      printf '  with %s:\n' "$patch_name"
      sed 's/^/    | /' "$work/patch"
    fi
    printf '  %s\n' "${problems[@]}"
  fi
  rm -rf "$dir"
}

t() {
  mine || return 0
  local status=$1 stdout=$2 stderr=$3 command=$4 check=${5:-}
  expectation "$stdout" "$work/want-out"
  expectation "$stderr" "$work/want-err"
  local line
  line=$(case_line)
  patch_name='' run_case "$(basename "$cases"):$line" "$line" "$status" "$command" "$check"
}

# The blocks of a cases file that is not a script (see the top).
blocks() {
  local line name='' at='' status='' command='' check='' into='' patch_name='' patch_lines=()
  local number=0 file text piece file_name
  file_name=$(basename "$cases")
  local -A seen=()
  # flush: runs the block read so far, if there is one.
  flush() {
    [[ -n $name ]] || return 0
    [[ -n $status && -n $command ]] ||
      { echo "driver.sh: $file_name:$at: the case '$name' has no status or no run" >&2; exit 2; }
    if [[ -n $patch_name ]]; then
      text=''
      for piece in "${patch_lines[@]}"; do
        text+=$piece$'\n'
      done
      printf '%b' "$text" >"$work/patch"
    fi
    if mine; then
      run_case "$file_name:$at: $name" "$at" "$status" "$command" "$check"
    fi
    name='' status='' command='' check='' into='' patch_name='' patch_lines=()
    : >"$work/want-out"
    : >"$work/want-err"
  }
  : >"$work/want-out"
  : >"$work/want-err"
  while IFS= read -r line || [[ -n $line ]]; do
    number=$((number + 1))
    case $line in
      '| '* | '|')
        case $into in
          patch) patch_lines+=("${line:2}") ;;
          stdout) printf '%s\n' "${line:2}" >>"$work/want-out" ;;
          stderr) printf '%s\n' "${line:2}" >>"$work/want-err" ;;
          *)
            echo "driver.sh: $file_name:$number: a line of \"|\" outside a block" >&2
            exit 2
            ;;
        esac
        ;;
      '  '*)
        [[ $into == run ]] ||
          { echo "driver.sh: $file_name:$number: a line of \"  \" after no run" >&2; exit 2; }
        command+=$'\n'${line:2}
        ;;
      'case: '*)
        flush
        name=${line#case: } at=$number
        [[ -z ${seen[$name]:-} ]] ||
          { echo "driver.sh: $file_name:$number: a second case '$name'" >&2; exit 2; }
        seen[$name]=1
        ;;
      'patch '*:) patch_name=${line#patch } patch_name=${patch_name%:} into=patch ;;
      'run: '*) command=${line#run: } into=run ;;
      'check: '*) check=${line#check: } into='' ;;
      'status: '*) status=${line#status: } into='' ;;
      'stdout: @'* | 'stderr: @'*)
        file=${line#*@}
        cp "$EXPECTED/$file" "$work/want-${line:3:3}"
        into=''
        ;;
      'stdout:') into=stdout ;;
      'stderr:') into=stderr ;;
      '#'* | '') into='' ;;
      *) echo "driver.sh: $file_name:$number: a line the driver does not know: $line" >&2; exit 2 ;;
    esac
  done <"$cases"
  flush
}

if [[ $cases == *.sh ]]; then
  # shellcheck source=/dev/null
  source "$cases"
else
  blocks
fi

printf '%d passed, %d failed' "$passed" "$failed"
((skipped == 0)) || printf ', %d skipped' "$skipped"
printf '\n'
((failed == 0))
