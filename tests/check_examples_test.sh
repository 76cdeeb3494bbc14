#!/usr/bin/env bash
# Runs the checker's examples in the documentation and fails where a report
# shown there is not what the checker says.
# - In a manual page: the patch in the .EX block after a `.\" patch NAME`
#   mark is written to NAME; the `.B "..."` lines between the next
#   `.\" reports` and `.\" end`, each on a line of its own after a `.br`,
#   must be the reports of `tarnvox-check NAME`, all of them in order, or
#   of `tarnvox-check OPTIONS NAME` after a mark
#   `.\" patch NAME OPTIONS`; `[N spaces]` in the patch stands for N spaces,
#   for a line too long to show. A `.\" run ARGUMENTS` mark instead of the patch
#   mark runs `tarnvox-check ARGUMENTS` for the reports that follow.
# - In Markdown: the fenced block after `<!-- patch NAME -->` is written to
#   NAME; the fenced block after `<!-- reports of: ARGUMENTS -->` must be the
#   whole standard error of `tarnvox-check ARGUMENTS`, run in the same folder,
#   where examples/ is the source tree's; and the fenced block after
#   `<!-- output of: ARGUMENTS -->` the whole standard output of it.
# - A manual page must also show, for every class that `tarnvox-check --help`
#   lists, a report of that class among its examples.
#
# usage: check_examples_test.sh <tarnvox-check> <source folder> <page or Markdown>...
set -euo pipefail
checker=$(realpath "$1")
source=$(realpath "$2")
shift 2
files=()
for file in "$@"; do files+=("$(realpath "$file")"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$source/examples" "$work/examples"
cd "$work"
for file in "${files[@]}"; do
  CHECKER=$checker perl -e '
    use strict;
    use warnings;
    my ($file) = @ARGV;
    my ($failed, $passed) = (0, 0);
    my @lines = do { open(my $in, "<", $file) or die "$file: $!\n"; <$in> };
    chomp @lines;
    sub roff { my $t = shift; $t =~ s/\\\(dq/"/g; $t =~ s/\\-/-/g; $t =~ s/\\&//g; $t =~ s/\\e/\\/g; $t }
    sub write_file { open(my $out, ">", $_[0]) or die "$_[0]: $!\n"; print $out $_[1]; }
    sub run {
      my $command = "\"$ENV{CHECKER}\" $_[0] 2>&1 >/dev/null";
      my @reports = `$command`;
      return @reports;
    }
    sub output { my $command = "\"$ENV{CHECKER}\" $_[0] 2>/dev/null"; return `$command`; }
    my $i = 0;
    # block START: the lines of the fenced block (or .EX block) from START on.
    sub block {
      my ($start, $open, $close) = @_;
      my $j = $start;
      $j++ while $j < @lines && $lines[$j] !~ $open;
      my @text;
      for ($j++; $j < @lines && $lines[$j] !~ $close; $j++) { push @text, $lines[$j]; }
      return ($j, @text);
    }
    while ($i < @lines) {
      my $line = $lines[$i];
      if ($line =~ /^\.\\" (patch|run) (.+)$/) {
        my $name = $2;
        if ($1 eq "patch") {
          my $options = $name =~ s/ (.*)$// ? "$1 " : "";
          my ($end, @text) = block($i, qr/^\.EX$/, qr/^\.EE$/);
          my $patch = join("", map { roff($_) . "\n" } @text);
          $patch =~ s/\[(\d+) spaces\]/" " x $1/ge;
          write_file($name, $patch);
          $name = "$options$name";
          $i = $end;
        }
        $i++ while $i < @lines && $lines[$i] ne q{.\" reports};
        my @wanted;
        for ($i++; $i < @lines && $lines[$i] ne q{.\" end}; $i++) {
          next unless $lines[$i] =~ /^\.B "(.*)"$/;
          if (@wanted && $lines[$i - 1] ne ".br") {
            $failed++;
            print "FAIL $file: no .br before a report, which then runs on from the one before:\n  $1\n";
          }
          push @wanted, roff($1);
        }
        # Every report, in order; the counts that --verbose adds are no report.
        my @got = grep { !/^tarnvox-check: / } map { chomp; $_ } run($name);
        if ("@wanted" eq "@got") { $passed++; } else {
          $failed++;
          print "FAIL $file: $name gives:\n", map({ "  $_\n" } @got), "  but shows:\n",
            map { "  $_\n" } @wanted;
        }
      } elsif ($line =~ /^<!-- patch (\S+) -->$/) {
        my ($end, @text) = block($i, qr/^```/, qr/^```$/);
        write_file($1, join("", map { "$_\n" } @text));
        $i = $end;
      } elsif ($line =~ /^<!-- (reports|output) of: (.*) -->$/) {
        my ($stream, $arguments) = ($1, $2);
        my ($end, @text) = block($i, qr/^```/, qr/^```$/);
        my $want = join("", map { "$_\n" } @text);
        my $got = join("", $stream eq "reports" ? run($arguments) : output($arguments));
        if ($got eq $want) { $passed++; } else {
          $failed++;
          print "FAIL $file: tarnvox-check $arguments gives:\n$got";
        }
        $i = $end;
      }
      $i++;
    }
    die "$file: no examples found\n" if $passed + $failed == 0;
    if ($file =~ /\.\d(\.in)?$/) {
      my $listed = 0;
      for (`"$ENV{CHECKER}" --help`) {
        $listed = 1, next if /^The classes/;
        last if $listed && !/^  [a-z]/;
        next unless $listed;
        my ($name) = /^  (\S+)/;
        my $suffix = " [\\-W" . join("\\-", split(/-/, $name)) . "]\"";
        my $shown = grep { /^\.B "/ && substr($_, -length($suffix)) eq $suffix } @lines;
        next if $shown;
        $failed++;
        print "FAIL $file: no example of a report of the class $name\n";
      }
      die "$file: tarnvox-check --help lists no classes\n" unless $listed;
    }
    print "$file: $passed examples as shown, $failed not\n";
    exit($failed ? 1 : 0);
  ' "$file" || failed=1
done
exit "${failed:-0}"
