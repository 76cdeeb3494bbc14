#!/usr/bin/env bash
# Runs the command-line cases: each case runs one command in a fresh folder
# holding copies of the fixture patches, then compares its exit status,
# standard output and standard error byte for byte with what is expected.
#
# usage: driver.sh <binary> <cases file> [K/N [BINDINGS]]
#   K/N       only the K-th of every N cases, so that N runs side by side
#             share the cases between them
#   BINDINGS  a bash script beside the cases file, sourced after its
#             prelude: the fragments that differ between runs of one cases
#             file against two programs, such as the command that writes a
#             file, added to the array `fragments`; it may keep files that
#             its fragments name under $work, the driver's folder, which
#             goes when the run ends
# TARNVOX_FAULT_SHIM names the fault shim (shim/) for the cases that inject
# a fault; ctest sets it, and by hand it is the build's, beside the binary.
#
# A cases file is plain blocks, one a case, read line by line:
#   case: NAME            starts the case; NAME is unique, and names it
#   patch FILE:           the lines of "| " that follow are written to FILE
#                         before the command, as printf's %b reads them
#                         (\r, \t, \xHH, \\ for a backslash), each ended by
#                         a newline but the one that ends in \c
#   run: COMMAND          a bash command run in the case's folder; the binary
#                         under test goes by its own name, `tarnvox` or
#                         `tarnvox-check`. Lines of "  " that follow continue
#                         it on a line of its own; after a line that ends in
#                         "\" they continue that line, the "\" dropped
#   check: CHECK          a bash command run there afterwards that must
#                         succeed, for files; $EXPECTED names the expected/
#                         folder. Continued as run is
#   needs: NAME...        what the case needs of the machine; without it, the
#                         case is skipped with the reason that the prelude's
#                         function needs_NAME prints
#   status: STATUS        the exit status
#   stdout: | stderr:     the lines of "| " that follow, byte for byte; "|"
#                         alone is an empty line. Without, nothing is expected;
#                         `stdout: @name` expects a file of expected/
# Lines of "#" between blocks are comments. A line `prelude: FILE` names a
# bash script beside the cases file, sourced before the first case: its
# probes define the needs_NAME functions, and the variables that its array
# `fragments` names are fragments: `$NAME` of one in a run or check stands
# for its text, put in before the command runs, so that a long or shared
# piece of command is written once; in a status and in the lines of stdout
# and stderr too, where the bindings make them differ between programs.
set -u

binary=$(realpath "$1")
cases=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
# For a prelude: require_tools, to name what its cases need.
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
# ctest names the shim; run by hand, the driver takes the one built beside
# the binary, and without one the cases that inject a fault say so.
built_shim=$(dirname "$binary")/tests/libtarnvox_fault_shim.so
if [[ -z ${TARNVOX_FAULT_SHIM:-} && -f $built_shim ]]; then
  export TARNVOX_FAULT_SHIM=$built_shim
fi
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

# The prelude's fragments, by name (see the top).
declare -A fragment=()
# Sets `expanded` to the text $1 with each $NAME of a fragment replaced by the
# fragment's text, which is taken as it stands.
expand_fragments() {
  local rest=$1 name
  expanded=''
  while [[ $rest =~ \$([A-Za-z_][A-Za-z0-9_]*) ]]; do
    name=${BASH_REMATCH[1]}
    expanded+=${rest%%"${BASH_REMATCH[0]}"*}
    rest=${rest#*"${BASH_REMATCH[0]}"}
    if [[ -n ${fragment[$name]+set} ]]; then
      expanded+=${fragment[$name]}
    else
      expanded+=${BASH_REMATCH[0]}
    fi
  done
  expanded+=$rest
}

# The blocks of the cases file (see the top).
blocks() {
  local line name='' at='' status='' command='' check='' into='' patch_name='' patch_lines=()
  local number=0 file text piece file_name needs='' need reason expanded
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
    reason=''
    for need in $needs; do
      declare -F "needs_$need" >/dev/null ||
        { echo "driver.sh: $file_name:$at: the case '$name' needs '$need', which no prelude knows" >&2; exit 2; }
      reason=$("needs_$need")
      [[ -z $reason ]] || break
    done
    expand_fragments "$status"
    status=$expanded
    if ! mine; then
      :
    elif [[ -n $reason ]]; then
      skipped=$((skipped + 1))
      printf 'SKIP %s:%s: %s: %s\n' "$file_name" "$at" "$name" "$reason"
    else
      expand_fragments "$command"
      command=$expanded
      expand_fragments "$check"
      run_case "$file_name:$at: $name" "$at" "$status" "$command" "$expanded"
    fi
    name='' status='' command='' check='' into='' patch_name='' patch_lines=() needs=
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
          stdout | stderr)
            expand_fragments "${line:2}"
            printf '%s\n' "$expanded" >>"$work/want-${into:3}"
            ;;
          *)
            echo "driver.sh: $file_name:$number: a line of \"|\" outside a block" >&2
            exit 2
            ;;
        esac
        ;;
      '  '*)
        case $into in
          run) continue_text command "${line:2}" ;;
          check) continue_text check "${line:2}" ;;
          *)
            echo "driver.sh: $file_name:$number: a line of \"  \" after no run or check" >&2
            exit 2
            ;;
        esac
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
      'check: '*) check=${line#check: } into=check ;;
      'needs: '*) needs=${line#needs: } into='' ;;
      'prelude: '*) into='' ;;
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

# Continues the text in the variable named $1 by the line $2 (see run at
# the top).
continue_text() {
  local -n continued_text=$1
  if [[ $continued_text == *\\ ]]; then
    continued_text=${continued_text%\\}$2
  else
    continued_text+=$'\n'$2
  fi
}

fragments=()
prelude=$(sed -n 's/^prelude: //p' "$cases")
for script in "$prelude" "${4:-}"; do
  [[ -n $script ]] || continue
  # shellcheck source=/dev/null
  source "$(dirname "$cases")/$script"
done
for name in "${fragments[@]}"; do
  fragment[$name]=${!name}
done
blocks

printf '%d passed, %d failed' "$passed" "$failed"
((skipped == 0)) || printf ', %d skipped' "$skipped"
printf '\n'
((failed == 0))
