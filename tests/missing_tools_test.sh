#!/usr/bin/env bash
# A test helper run without a tool it needs stops at once and names the
# Debian package, rather than failing later with the shell's complaint.
#
# usage: missing_tools_test.sh <manual page>
set -u
here=$(dirname "$(realpath "$0")")
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
# A PATH with the base tools the helpers use, and neither groff nor time.
for tool in bash basename cat dirname grep perl realpath; do
  ln -s "$(type -P "$tool")" "$bin/$tool"
done

passed=0
failed=0
# t EXPECTED-STDERR COMMAND: COMMAND fails with exactly EXPECTED-STDERR.
t() {
  local expected=$1 got status
  got=$(PATH=$bin bash -c "$2" 2>&1 >/dev/null)
  status=$?
  if ((status != 0)) && [[ $got == "$expected" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL: %s\n  status %d, stderr: %s\n  expected: %s\n' "$2" "$status" "$got" "$expected"
  fi
}

t 'man_pages_test.sh: missing: groff (Debian: groff-base)' "'$here/man_pages_test.sh' '$1'"
# The shell's keyword time is not the program that the cases call.
t 'cases.txt: missing: time (Debian: time)
cases.txt: missing: /nonexistent/time (Debian: time)' \
  "source '$here/../tools/require_tools.sh'; require_tools cases.txt time=time /nonexistent/time=time perl=perl-base; echo went on"

printf '%d passed, %d failed\n' "$passed" "$failed"
((failed == 0))
