#!/usr/bin/env bash
# Formats each manual page as man does for an 80-column terminal and fails on
# a groff warning, a line wider than 80 columns or a hyphenated word.
#
# usage: man_pages_test.sh <page>...
set -u
source "$(dirname "$0")/../tools/require_tools.sh"
require_tools man_pages_test.sh groff=groff-base perl=perl-base
failed=0
for page in "$@"; do
  name=$(basename "$page")
  warnings=$(groff -ww -t -man -z "$page" 2>&1)
  if [[ -n $warnings ]]; then
    printf 'FAIL %s: groff warns:\n%s\n' "$name" "$warnings"
    failed=1
  fi
  # man -l sets the line length from MANWIDTH; groff does the same with LL.
  text=$(groff -t -man -Tutf8 -rLL=80n -P-cbou "$page" 2>/dev/null)
  wide=$(perl -CSD -ne 'print "  $.: $_" if length($_) > 81' <<<"$text")
  if [[ -n $wide ]]; then
    printf 'FAIL %s: lines wider than 80 columns:\n%s\n' "$name" "$wide"
    failed=1
  fi
  # groff marks a hyphenation with U+2010 at the end of a line.
  hyphenated=$(grep -n $'\u2010$' <<<"$text")
  if [[ -n $hyphenated ]]; then
    printf 'FAIL %s: hyphenated at the end of a line:\n%s\n' "$name" "$hyphenated"
    failed=1
  fi
done
((failed == 0)) && echo "${#@} pages fit 80 columns, unhyphenated, without warnings"
exit "$failed"
