#!/usr/bin/env bash
# The mutation check: applies each mutant of mutants.txt on its own to a
# scratch copy of the tracked files, builds it and runs the whole test suite
# there, and fails when a mutant survives that is not listed as equivalent,
# when an equivalent one is killed, or when a mutant does not apply.
#
# usage: tests/mutation/run.sh [mutants file]   (from a git work tree)
#
# TARNVOX_MUTATION_CMAKE, when set, holds more arguments for the build's
# configuration, such as a cross build's; TARNVOX_MUTATION_TESTS a regular
# expression that picks the tests to run, instead of all of them.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source=$(realpath "$here/../..")
mutants=$(realpath "${1:-$here/mutants.txt}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/source
build=$work/build
started=$(date +%s)

mkdir "$copy"
(cd "$source" && git ls-files -z | xargs -0 cp --parents -t "$copy")
echo "mutation: building and testing the unchanged copy"
# Warnings are not errors here: a mutant that leaves a variable unused must
# still be killed by a test, not by the compiler. Without link-time
# optimisation a mutant's build takes under 2 s instead of 13 s on two cores,
# and what the tests see is the same program; the test programs are compiled
# a few files at a time (see tests/CMakeLists.txt).
read -ra more_configuration <<<"${TARNVOX_MUTATION_CMAKE:-}"
# Each mutant's file is put back before the next one, and make then compiles
# it again with all that includes it: ccache, with a cache of this run's own,
# gives those objects back at once (a header's mutant cost twice its build).
if command -v ccache >/dev/null; then
  export CCACHE_DIR=$work/ccache
  more_configuration+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$copy" -B "$build" -DTARNVOX_TESTS=ON -DTARNVOX_WERROR=OFF -DCMAKE_BUILD_TYPE=Release \
  -DTARNVOX_LTO=OFF -DTARNVOX_UNITY_TESTS=ON \
  "${more_configuration[@]}" \
  >"$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
jobs=$(nproc)
suite() { ctest --test-dir "$build" --parallel "$jobs" --timeout 300 "$@" >"$work/log" 2>&1; }
# test_programs PROGRAM...: for each test, one line: its name, then the
# PROGRAMs that its command or its environment names, each after a tab; and
# * for a test that is given the whole build folder.
test_programs() {
  ctest --test-dir "$build" --show-only=json-v1 | perl -MJSON::PP -e '
    my ($build, @programs) = @ARGV;
    my %program = map { $_ => 1 } @programs;
    local $/;
    for my $test (@{decode_json(<STDIN>)->{tests}}) {
      my @words = @{$test->{command} // []};
      for my $property (@{$test->{properties}}) {
        next unless $property->{name} eq "ENVIRONMENT";
        push @words, map { s/^[^=]*=//r } @{$property->{value}};
      }
      my %uses;
      for my $word (@words) {
        $uses{"*"} = 1 if $word eq $build;
        $program{$_} and $uses{$_} = 1 for ($word, split /\s+/, $word);
      }
      print join("\t", $test->{name}, sort keys %uses), "\n";
    }' "$build" "$@"
}
# The suite runs in parts, cheapest first, and a mutant's run ends with the
# first part that fails: GoogleTest's cases, named Suite.Case, in a second
# or two, where most mutants fall; then the other scripts, in two seconds;
# then the command-line cases, in four; then the output cases once more
# through --fix, which a mutant of the output that the converter's own run
# of them kills need not wait for; last the consumer's game build, in ten. Pinned to two cores, one part for all took 10.7 s a mutant that got
# past GoogleTest's cases.
# build_and_test [FILE]: FILE is the mutated file. For a FILE in src/ only
# the tests run that name a program whose bytes it changed: a program built
# as in the unchanged copy cannot fail a test that passed there, and the
# tests that name no program read nothing of src/. There each unit-test
# program is built and run first on its own, so that a mutant that its cases
# kill waits for no other program's build. The game build runs only for a
# FILE outside src/: what it could catch of the programs, the cases catch
# first. Where they do not, the mutant survives and is reported.
build_and_test() {
  local file=${1:-} names=() unit
  if [[ -n ${TARNVOX_MUTATION_TESTS:-} ]]; then
    build || return 2
    suite -R "$TARNVOX_MUTATION_TESTS" || return 1
    return 0
  fi
  if [[ $file != src/* ]]; then
    build || return 2
    mapfile -t names < <(cut -f1 "$work/tests")
    part '\.' '' --stop-on-failure || return 1
    part '' '\.|^cli_|^consumer$' || return 1
    part '^cli_' '^cli_fix_' || return 1
    part '^cli_fix_' '' || return 1
    part '^consumer$' '' || return 1
    return 0
  fi
  for unit in "${units[@]}"; do
    build --target "$(basename "$unit")" || return 2
    changed "$unit"
    part '\.' '' --stop-on-failure || return 1
  done
  build || return 2
  changed "${built[@]}"
  part '' '\.|^cli_|^consumer$' || return 1
  part '^cli_' '^cli_fix_' || return 1
  part '^cli_fix_' '' || return 1
}
build() { cmake --build "$build" --parallel "$jobs" "$@" >"$work/log" 2>&1; }
# changed PROGRAM...: puts into names the tests that name one of the
# PROGRAMs whose bytes differ from the unchanged copy's build.
changed() {
  local program uses sum
  local -A differs=()
  for program in "$@"; do
    sum=$(sha256sum <"$program")
    [[ ${sum%% *} == "${original[$program]}" ]] || differs[$program]=1
  done
  names=()
  while IFS=$'\t' read -ra uses; do
    for program in "${uses[@]:1}"; do
      [[ -n ${differs[$program]:-} ]] && names+=("${uses[0]}") && break
    done
  done <"$work/tests"
  return 0
}
# part PICK LEAVE [ARGUMENTS...]: runs, with the ARGUMENTS, those of the
# tests in names whose names match PICK and not LEAVE (extended regular
# expressions; an empty one picks all, or leaves none), if there are any.
part() {
  local pick=$1 leave=$2 chosen=() name
  shift 2
  for name in "${names[@]}"; do
    [[ -n $pick && ! $name =~ $pick ]] && continue
    [[ -n $leave && $name =~ $leave ]] && continue
    chosen+=("$name")
  done
  ((${#chosen[@]} > 0)) || return 0
  suite -R "$(perl -e 'print "^(", join("|", map { quotemeta } @ARGV), ")\$"' "${chosen[@]}")" "$@"
}
build || { cat "$work/log"; exit 1; }
# Each program of the unchanged copy's build with the checksum of its bytes,
# the tests with the programs they name, and the unit tests' programs.
declare -A original=()
built=()
while read -r sum program; do
  original[$program]=$sum
  built+=("$program")
done < <(find "$build" -name CMakeFiles -prune -o -type f -perm -u+x -print0 | sort -z |
  xargs -0 sha256sum)
test_programs "${built[@]}" >"$work/tests"
mapfile -t units < <(grep -P '^[^\t]*\.[^\t]*\t' "$work/tests" | cut -f2- | tr '\t' '\n' |
  awk '$0 != "*" && !seen[$0]++')
if ! build_and_test; then
  echo "mutation: the unchanged copy does not pass its tests"
  cat "$work/log"
  exit 1
fi

# apply FILE FROM TO: replaces the one FROM in FILE by TO, where ↵ stands for
# a line break in both. Fails when FROM does not stand exactly once.
apply() {
  perl -CSDA -e '
    my ($file, $from, $to) = @ARGV;
    s/\x{21B5}/\n/g for ($from, $to);
    local $/;
    open(my $in, "<:encoding(UTF-8)", $file) or die "$file: $!\n";
    my $text = <$in>;
    close $in;
    my $count = () = $text =~ /\Q$from\E/g;
    die "found $count times\n" if $count != 1;
    $text =~ s/\Q$from\E/$to/;
    open(my $out, ">:encoding(UTF-8)", $file) or die "$file: $!\n";
    print $out $text;
  ' "$@"
}

total=0 killed=0 at_build=0 equivalent=0
problems=()
# run KIND FILE WHAT FROM TO: one mutant; KIND is @, or = for an equivalent.
run() {
  local kind=$1 file=$2 what=$3 from=$4 to=$5 outcome
  total=$((total + 1))
  cp "$copy/$file" "$work/original"
  if ! apply "$copy/$file" "$from" "$to" 2>"$work/apply"; then
    problems+=("does not apply ($(cat "$work/apply")): $file: $what")
    return
  fi
  if build_and_test "$file"; then outcome=survived; else
    case $? in
      2) outcome="killed by the build" ;;
      *) outcome=killed ;;
    esac
  fi
  cp "$work/original" "$copy/$file"
  printf '%-20s %s: %s\n' "$outcome" "$file" "$what"
  case $kind$outcome in
    @survived) problems+=("SURVIVED: $file: $what") ;;
    =survived) equivalent=$((equivalent + 1)) ;;
    =*) problems+=("listed as equivalent but $outcome: $file: $what") ;;
    @killed) killed=$((killed + 1)) ;;
    @*) killed=$((killed + 1)) at_build=$((at_build + 1)) ;;
  esac
}

kind='' file='' what='' from='' to=''
flush() {
  [[ -n $kind ]] && run "$kind" "$file" "$what" "$from" "$to"
  kind='' from='' to=''
}
# Read whole first, so that an edit of the file during a run cannot shift it.
mapfile -t lines <"$mutants"
for line in "${lines[@]}"; do
  case $line in
    '@ '* | '= '*)
      flush
      kind=${line:0:1}
      file=${line:2}
      file=${file%% | *}
      what=${line#* | }
      ;;
    '- '*) from=${line:2} ;;
    '+' | '+ '*) to=${line:2} ;;
  esac
done
flush

printf '\n%d mutants: %d killed (%d by the build), %d equivalent, in %d s\n' \
  "$total" "$killed" "$at_build" "$equivalent" "$(($(date +%s) - started))"
if ((${#problems[@]} > 0)); then
  printf '%s\n' "${problems[@]}"
  exit 1
fi
