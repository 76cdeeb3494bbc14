#!/usr/bin/env bash
# Runs the converter and the fuzz target's replay under valgrind's memcheck,
# which sees what AddressSanitizer does not: a read of memory that was never
# written. The reader leaves its block uninitialised past the data, so every
# path through a block's end is run here: the fixture patches, the fuzz
# corpus, and patches whose lines fall on the block's end at many offsets.
#
# usage: tests/memcheck.sh <build folder>   (a build with the tests)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
source "$here/../tools/require_tools.sh"
require_tools memcheck.sh valgrind=valgrind perl=perl-base
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Lines of every length from 1 to 1100 characters, pairs and not, some cut
# at 511: some 600 KB, so that lines and windows end at the block's end at
# many offsets, with and without a newline there.
perl -e '
  for my $length (1 .. 1100) {
    my $key = $length % 3 ? "osc0_gain" : "x" x ($length % 140);
    my $pair = "  \"$key\": " . ($length % 7 ? "1.5," : "-0.25e1");
    print $length % 2 ? $pair . " " x ($length - length $pair > 0 ? $length - length $pair : 0)
                      : " " x $length, "\n";
  }' >"$work/lengths.json"
# One line of 200,000 characters with a pair at its start, then pairs.
perl -e 'print "  \"osc0_gain\": 2, \"", "x" x 200000, "\"\n  \"osc1_gain\": 3\n"' >"$work/long.json"
# The last line without its newline, and a pair as the last bytes.
printf '{\n  "osc0_gain": 1' >"$work/no_newline.json"
patches=("$here"/cli/patches/*.json "$work"/*.json)

memcheck=(valgrind -q --error-exitcode=99 --exit-on-first-error=yes)
failed=0
for patch in "${patches[@]}"; do
  status=0
  "${memcheck[@]}" "$build/tarnvox" "$patch" l >/dev/null 2>"$work/err" || status=$?
  if ((status == 99)); then
    grep -v '^Tarnvox: ' "$work/err"
    echo "FAIL: memcheck: tarnvox $(basename "$patch")"
    failed=1
  fi
done
if ! "${memcheck[@]}" "$build/tests/fuzz/tarnvox_fuzz_replay" "$here/fuzz/corpus" \
  "$work"/*.json >/dev/null 2>"$work/err"; then
  cat "$work/err"
  echo "FAIL: memcheck: the fuzz target's replay"
  failed=1
fi
((failed == 0)) && echo "memcheck: ${#patches[@]} patches and the fuzz corpus, no error"
exit "$failed"
