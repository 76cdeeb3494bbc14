# Command-line cases for driver.sh: t STATUS STDOUT STDERR COMMAND [CHECK]
# shellcheck shell=bash disable=SC2016
require_tools cases.sh /usr/bin/time=time perl=perl-base

# A 256 MiB patch on one line: its start holds a pair, its rest is read past.
long_line='{ printf "\"osc0_gain\": 1, \"note\": \""; head -c 268435456 /dev/zero | tr "\0" x; printf "\"\n\"osc1_gain\": 4\n"; }'
# Two million short lines.
many_lines='{ echo "{"; yes "  \"osc0_gain\": 1," | head -n 2000000; echo "  \"osc1_gain\": 4"; echo "}"; }'
# Random bytes, and the full patch with bytes overwritten at random: every run
# gives a table with status 0, or "Tarnvox: " lines only, status 1 and no
# table. perl is the byte source because it repeats for a given srand.
random_patches='for i in $(seq 1 150); do
  perl -e "srand($i); print map { chr(int(rand(256))) } 1 .. rand(3000)" > r$i.json
  perl -0777 -pe "srand($i); substr(\$_, rand(length), 1) = chr(rand(256)) for 1 .. 1 + rand(40)" full.json > m$i.json
done
for patch in r*.json m*.json; do
  tarnvox "$patch" l > out 2> err; status=$?
  case $status in
    0) [ -s out ] && [ ! -s err ] ;;
    1) [ ! -s out ] && [ -s err ] && ! grep -aqv "^Tarnvox: " err ;;
    *) false ;;
  esac || { echo "$patch: status $status"; exit 1; }
done'
# Peak resident memory of the converter, in KiB: a few MiB, or what a
# sanitizer build needs beside them.
small_memory='(( $(cat rss) < ${TARNVOX_PEAK_RSS_KIB:-8192} ))'
# A replacement left behind, here or in a folder below.
no_strays='[ -z "$(find . -name ".tarnvox-??????")" ]'
# The converter with a failure injected, as TARNVOX_FAULT names it (see
# shim/fault_shim.cpp). A sanitizer runtime must not insist on coming first.
fault='env LD_PRELOAD="$TARNVOX_FAULT_SHIM" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" TARNVOX_FAULT'

# Conversions
t 0 @bass.asm       ''  'tarnvox bass.json bass'
t 0 @full.asm       ''  'tarnvox full.json full'
t 0 ''              ''  'tarnvox bass.json bass out.asm'  'cmp out.asm "$EXPECTED/bass.asm"'
t 0 ''              ''  'tarnvox bass.json bass out.asm extra more'  'cmp out.asm "$EXPECTED/bass.asm"'
t 0 ''              ''  'printf "old table, longer than the new one\n%.0s" {1..99} > out.asm; tarnvox bass.json bass out.asm'  'cmp out.asm "$EXPECTED/bass.asm"'
t 0 ''              ''  'tarnvox bass.json bass bass.json'  'cmp bass.json "$EXPECTED/bass.asm"'
t 0 ''              ''  'cp bass.json -; tarnvox - bass --'  'sed "s/from bass.json/from -/" "$EXPECTED/bass.asm" | cmp - ./--'
t 0 @long_line.asm  ''  "$long_line | /usr/bin/time -f %M -o rss tarnvox /dev/stdin long"  "$small_memory"
t 0 @many_lines.asm ''  "$many_lines | /usr/bin/time -f %M -o rss tarnvox /dev/stdin many"  "$small_memory"

# Older patches get level source 1, marked
t 0 @empty.asm        ''  'tarnvox empty.json empty'
t 0 @level0.asm       ''  'tarnvox level0.json level0'
t 0 @level_string.asm ''  'tarnvox level_string.json level_string'

# Mangled patches: NUL, 0xFF, an open quote, half numbers, a 128-character
# key all give no pair; a 127-character key is a key
t 0 @mangled.asm ''            'tarnvox mangled.json mangled'
t 1 ''           @key127.err   'tarnvox key127.json k'
t 0 ''           ''            "$random_patches"

# Usage: fewer than two arguments; no argument is a flag
t 2 '' @usage.txt  'tarnvox'
t 2 '' @usage.txt  'tarnvox bass.json'
t 2 '' @usage.txt  'tarnvox --help'
t 2 '' 'Usage: ./tarnvox <patch.json> <label> [output.asm]\n\nTurns a mellowDeck patch into a table for the sound device: a count, then that\nmany parameter and value pairs. Hand the label to playPatch.\n'  'ln -s "$(command -v tarnvox)" tarnvox; ./tarnvox'
t 1 '' 'Tarnvox: cannot read --help\n'  'tarnvox --help bass'

# Patches that cannot be read
t 1 '' 'Tarnvox: cannot read missing.json\n'  'tarnvox missing.json bass out.asm'  '[ ! -e out.asm ]'
t 1 '' 'Tarnvox: cannot read -\n'             'tarnvox - bass'
t 1 '' 'Tarnvox: cannot read .\n'             'tarnvox . bass out.asm'  '[ ! -e out.asm ]'

# Unknown fields: all reported in file order, then refused; nothing is written
t 1 '' 'Tarnvox: unknown2.json has a field this does not know: bogus\nTarnvox: unknown2.json has a field this does not know: Osc0_gain\nTarnvox: 2 unknown fields, so nothing was written.\n'  'tarnvox unknown2.json bass'
t 1 '' 'Tarnvox: unknown1.json has a field this does not know: lfo0_depth\nTarnvox: 1 unknown field, so nothing was written.\n'  'tarnvox unknown1.json bass out.asm'  '[ ! -e out.asm ]'
t 1 '' 'Tarnvox: unknown1.json has a field this does not know: lfo0_depth\nTarnvox: 1 unknown field, so nothing was written.\n'  'cp full.json out.asm; tarnvox unknown1.json bass out.asm'  'cmp out.asm full.json'
# A message longer than a kilobyte, for a patch path of 1,200 characters
t 1 '' "Tarnvox: $(printf './%.0s' {1..600})unknown1.json has a field this does not know: lfo0_depth\\nTarnvox: 1 unknown field, so nothing was written.\\n"  "tarnvox $(printf './%.0s' {1..600})unknown1.json bass"

# Outputs that cannot be opened, after the patch was read whole
t 1 '' 'Tarnvox: cannot write no/such/dir/out.asm\n'  'tarnvox bass.json bass no/such/dir/out.asm'
t 1 '' 'Tarnvox: cannot write .\n'                    'tarnvox bass.json bass .'
t 1 '' 'Tarnvox: unknown1.json has a field this does not know: lfo0_depth\nTarnvox: 1 unknown field, so nothing was written.\n'  'tarnvox unknown1.json bass no/such/dir/out.asm'

# Writes that fail are failures, and lose nothing: a regular file is replaced
# only by a whole table. The 1 KiB file-size limit cuts the 2.5 KB full table
# but lets stderr through.
# Descriptor 4 is a pipe whose reading end is closed before the converter
# starts, so that its first write fails however late it comes.
closed_pipe='mkfifo pipe; exec 3<>pipe 4>pipe 3<&-;'
t 1 '' 'Tarnvox: cannot write standard output\n'  'tarnvox bass.json bass > /dev/full'  '[ -c /dev/full ]'
t 1 '' 'Tarnvox: cannot write /dev/full\n'        'tarnvox bass.json bass /dev/full'    '[ -c /dev/full ]'
t 1 '' 'Tarnvox: cannot write standard output\n'  'tarnvox bass.json bass >&-'
t 1 '' 'Tarnvox: cannot write standard output\n'  "$closed_pipe trap '' PIPE; tarnvox bass.json bass >&4"
t 1 @bass.asm 'Tarnvox: cannot write standard output\n'  "$fault=ferror tarnvox bass.json bass"
t 1 '' 'Tarnvox: cannot write out.asm\n'          'trap "" XFSZ; ulimit -f 1; tarnvox full.json full out.asm'  "[ ! -e out.asm ] && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'          'echo old > out.asm; trap "" XFSZ; ulimit -f 1; tarnvox full.json full out.asm'  "echo old | cmp - out.asm && $no_strays"
t 1 '' 'Tarnvox: cannot write full.json\n'        'cp full.json kept; trap "" XFSZ; ulimit -f 1; tarnvox full.json full full.json'  "cmp full.json kept && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'          "echo old > out.asm; $fault=fclose tarnvox bass.json bass out.asm"  "echo old | cmp - out.asm && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'          "echo old > out.asm; $fault=ferror tarnvox bass.json bass out.asm"  "echo old | cmp - out.asm && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'          "$fault=fclose tarnvox bass.json bass out.asm"  "[ ! -e out.asm ] && $no_strays"
t 143 '' ''                                       "echo old > out.asm; $fault=sigterm tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"
t 0 ''  ''                                        "trap '' TERM; echo old > out.asm; $fault=sigterm tarnvox bass.json bass out.asm"  "cmp out.asm \"\$EXPECTED/bass.asm\" && $no_strays"

# A replacement keeps the old file's permission bits; a new output gets those
# of the umask...
t 0 '' ''  'echo old > out.asm; chmod 604 out.asm; tarnvox bass.json bass out.asm'  "[ \"\$(stat -c %a out.asm)\" = 604 ] && cmp out.asm \"\$EXPECTED/bass.asm\" && $no_strays"
t 0 '' ''  'umask 027; tarnvox bass.json bass out.asm'                              '[ "$(stat -c %a out.asm)" = 640 ]'
# ...and its owner and group, where the process may set them: as root
t 0 '' ''  'echo old > out.asm; [ "$(id -u)" != 0 ] || chown 65534:65534 out.asm; tarnvox bass.json bass out.asm'  '[ "$(id -u)" != 0 ] || [ "$(stat -c %u:%g out.asm)" = 65534:65534 ]'

# A symbolic link keeps its meaning, a file with two links stays shared, and a
# name of 250 characters still leaves room for a replacement's
t 0 '' ''                                        'echo old > real.asm; ln -s real.asm link.asm; tarnvox bass.json bass link.asm'  '[ -L link.asm ] && cmp real.asm "$EXPECTED/bass.asm"'
t 1 '' 'Tarnvox: cannot write link.asm\n'        'touch real.asm; ln -s real.asm link.asm; trap "" XFSZ; ulimit -f 1; tarnvox full.json full link.asm'  '[ -L link.asm ] && [ -f real.asm ]'
t 0 '' ''                                        'echo old > a.asm; ln a.asm b.asm; tarnvox bass.json bass b.asm'  'cmp a.asm "$EXPECTED/bass.asm" && cmp b.asm a.asm'
t 0 '' ''                                        "echo old > $(printf 'n%.0s' {1..250}); tarnvox bass.json bass n*"  "cmp n* \"\$EXPECTED/bass.asm\""
t 1 "" "Tarnvox: cannot write $(printf 'n%.0s' {1..250})\\n"  "echo old > $(printf 'n%.0s' {1..250}); trap '' XFSZ; ulimit -f 1; tarnvox full.json full n*"  "echo old | cmp - n* && $no_strays"
t 141 '' ''                                       "$closed_pipe tarnvox bass.json bass >&4"

# The output's edge cases: what each leaves on disk, its bytes and its rights.
# Cases for a second user or a mount need root, util-linux's setpriv and
# unshare, and those for ACLs need setfacl (Debian: acl); elsewhere they are
# skipped with the reason.
bass='"$EXPECTED/bass.asm"'
full='"$EXPECTED/full.asm"'
# A label that makes the table of full.json 12 KB long.
label_of_12k=$(printf 'x%.0s' {1..5000})
# The converter copied where any user may run it, and two other users.
copy='cp "$(command -v tarnvox)" tv;'
nobody='setpriv --reuid=65534 --regid=65534 --clear-groups ./tv'
nobody_in_4242='setpriv --reuid=65534 --regid=65534 --groups=4242 ./tv'
other_user='setpriv --reuid=65533 --regid=65533 --clear-groups ./tv'
# The output file's inode before the run, and a check that it is the same,
# or another, afterwards: written in place, or replaced.
note_inode='stat -c %i out.asm > inode;'
same_inode='[ "$(stat -c %i out.asm)" = "$(cat inode)" ]'
new_inode='[ "$(stat -c %i out.asm)" != "$(cat inode)" ]'
can_be_root=false
if [[ $(id -u) == 0 ]] && unshare -m true 2>/dev/null && command -v setpriv >/dev/null; then
  can_be_root=true
fi
as_root() { if $can_be_root; then t "$@"; else skip "needs root, unshare and setpriv"; fi; }
can_set_acl=false
acl_probe=$(mktemp)
if setfacl -m u:65534:r "$acl_probe" 2>/dev/null; then can_set_acl=true; fi
rm -f "$acl_probe"
with_acl() { if $can_set_acl; then t "$@"; else skip "needs setfacl (Debian: acl) on a file system with ACLs"; fi; }

# Past a file-size limit, with SIGXFSZ at its default action: a write that
# fails, status 1, the old table kept; in place too, even when the old file
# is longer than the limit, and for a hard link or a symbolic link to the
# patch itself
t 1 '' 'Tarnvox: cannot write out.asm\n'    'ulimit -f 1; tarnvox full.json full out.asm'  "[ ! -e out.asm ] && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'    'tarnvox bass.json bass out.asm; ulimit -f 1; tarnvox full.json full out.asm'  "cmp out.asm $bass && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'    'tarnvox bass.json bass out.asm; ln out.asm other.asm; ulimit -f 1; tarnvox full.json full out.asm'  "cmp out.asm $bass && [ out.asm -ef other.asm ]"
t 1 '' 'Tarnvox: cannot write out.asm\n'    'printf "x%.0s" {1..3000} > out.asm; cp out.asm kept; ln out.asm other.asm; ulimit -f 1; tarnvox full.json full out.asm'  'cmp out.asm kept && [ out.asm -ef other.asm ]'
t 1 '' 'Tarnvox: cannot write other.json\n' 'cp full.json kept; ln full.json other.json; ulimit -f 1; tarnvox full.json full other.json'  'cmp full.json kept && [ full.json -ef other.json ]'
t 1 '' 'Tarnvox: cannot write link.json\n'  'cp full.json kept; ln -s full.json link.json; ulimit -f 1; tarnvox full.json full link.json'  "cmp full.json kept && [ -L link.json ] && $no_strays"

# Links are followed to the file that they end at, which is replaced in its
# own folder and keeps its bits; a dangling link gets its file; a loop, and
# /dev/stdout, which names an open file
t 0 '' '' 'mkdir -p a/b; echo old > a/b/out.asm; chmod 640 a/b/out.asm; (cd a/b && '"$note_inode"'); ln -s b/out.asm a/l1; ln -s "$PWD/a/l1" l2; tarnvox bass.json bass l2'  '[ -L l2 ] && [ -L a/l1 ] && cmp a/b/out.asm "$EXPECTED/bass.asm" && [ "$(stat -c %a a/b/out.asm)" = 640 ] && (cd a/b && '"$new_inode) && $no_strays"
t 0 '' '' 'ln -s new.asm link.asm; tarnvox bass.json bass link.asm'  "[ -L link.asm ] && cmp new.asm $bass && $no_strays"
t 1 '' 'Tarnvox: cannot write a.asm\n'  'ln -s b.asm a.asm; ln -s a.asm b.asm; tarnvox bass.json bass a.asm'  '[ -L a.asm ] && [ -L b.asm ]'
t 0 @bass.asm '' 'tarnvox bass.json bass /dev/stdout'
t 0 @bass.asm '' 'tarnvox bass.json bass /dev/stdout | cat'

# Concurrent runs through a symbolic link, or on a file with two links, end
# with one run's whole table
concurrent='tarnvox bass.json bass > a; tarnvox full.json full > b
for round in $(seq 20); do
  for run in 1 2; do tarnvox bass.json bass link.asm & tarnvox full.json full link.asm & done
  wait
  cmp -s out.asm a || cmp -s out.asm b || { echo "round $round: a mixed table"; exit 1; }
done'
t 0 '' '' "echo old > out.asm; ln -s out.asm link.asm; $concurrent"  "[ -L link.asm ] && $no_strays"
t 0 '' '' "echo old > out.asm; ln out.asm link.asm; $concurrent"     '[ out.asm -ef link.asm ]'

# Names of 255 bytes and paths of 4,095, the longest the system takes
long_name=$(printf 'n%.0s' {1..255})
long_folder=./$(printf "$(printf 'd%.0s' {1..250})/%.0s" {1..16})
long_path=$long_folder$(printf 'o%.0s' {1..77})
t 0 '' '' "echo old > $long_name; tarnvox bass.json bass $long_name"  "cmp $long_name $bass && $no_strays"
t 1 '' "Tarnvox: cannot write $long_name\\n"  "tarnvox bass.json bass $long_name; ulimit -f 1; tarnvox full.json full $long_name"  "cmp $long_name $bass && $no_strays"
t 0 '' '' "mkdir -p $long_folder; echo old > $long_path; tarnvox bass.json bass $long_path"  "cmp $long_path $bass && $no_strays"
# (a limit of 5 KiB lets the 4 KB message through)
t 1 '' "Tarnvox: cannot write $long_path\\n"  "mkdir -p $long_folder; tarnvox bass.json bass $long_path; ulimit -f 5; tarnvox full.json $label_of_12k $long_path"  "cmp $long_path $bass && $no_strays"

# Ending signals: each removes the new file, for a new output as for a
# replacement; written in place, the table is whole before the signal acts
t 129 '' '' "echo old > out.asm; $fault=sighup tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"
t 130 '' '' "echo old > out.asm; $fault=sigint tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"
# qemu-user writes a line of its own for a signal that dumps core.
if [[ -n ${TARNVOX_EMULATED:-} ]]; then skip "under qemu-user, which reports SIGQUIT itself"; else
  t 131 '' '' "ulimit -c 0; echo old > out.asm; $fault=sigquit tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"
fi
t 143 '' '' "$fault=sigterm tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "[ ! -e out.asm ] && $no_strays"
t 143 '' '' "echo old > out.asm; ln out.asm other.asm; $fault=sigterm tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "cmp out.asm $bass && [ out.asm -ef other.asm ]"

# A new file that cannot be made like the old one, or put in its place: in
# place instead, or nothing where that fails too
t 0 '' '' "echo old > out.asm; chmod 604 out.asm; $note_inode $fault=fchmod tarnvox bass.json bass out.asm"  "cmp out.asm $bass && [ \"\$(stat -c %a out.asm)\" = 604 ] && $same_inode && $no_strays"
t 0 '' '' "echo old > out.asm; $note_inode $fault=renameat tarnvox bass.json bass out.asm"  "cmp out.asm $bass && $same_inode && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'  "echo old > out.asm; $fault=fdopen tarnvox bass.json bass out.asm"  "echo old | cmp - out.asm && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'  "$fault=fdopen tarnvox bass.json bass out.asm"  "[ ! -e out.asm ] && $no_strays"
# ...and the set-id and sticky bits kept
t 0 '' '' "echo old > out.asm; chmod 7755 out.asm; tarnvox bass.json bass out.asm"  "cmp out.asm $bass && [ \"\$(stat -c %a out.asm)\" = 7755 ] && $no_strays"

# Written in place: shortened where the old file was longer, and with its
# set-user-id bit, which the system clears on a write by its owner, set again
t 0 '' '' 'printf "old table, longer than the new one\n%.0s" {1..99} > out.asm; ln out.asm other.asm; tarnvox bass.json bass out.asm'  "cmp out.asm $bass && [ out.asm -ef other.asm ]"
as_root 0 '' ''  "echo old > out.asm; ln out.asm other.asm; chown 65534 out.asm; chmod 4755 out.asm; chmod 777 .; $copy $nobody bass.json bass out.asm"  "cmp out.asm $bass && [ \"\$(stat -c %u:%a out.asm)\" = 65534:4755 ]"

# Written in place and failing: before an old byte changed, the old table is
# kept; after, the file is emptied and its name removed, but not the name of
# a file that took it meanwhile
t 1 '' 'Tarnvox: cannot write out.asm\n'  "echo old > out.asm; ln out.asm other.asm; $fault=ferror tarnvox bass.json bass out.asm"  'echo old | cmp - out.asm && [ out.asm -ef other.asm ]'
t 1 '' 'Tarnvox: cannot write out.asm\n'  "echo old > out.asm; ln out.asm other.asm; $fault=fclose tarnvox bass.json bass out.asm"  '[ ! -e out.asm ] && [ ! -s other.asm ]'
t 1 '' 'Tarnvox: cannot write out.asm\n'  "echo old > out.asm; ln out.asm other.asm; echo decoy > decoy; $fault='swap decoy out.asm' tarnvox bass.json bass out.asm"  'echo decoy | cmp - out.asm && [ ! -s other.asm ]'

# A FIFO is written when something reads it. (The time limits here only end
# a case that would hang: 20 s is ample for qemu on a busy machine, where
# the case takes under one. A reader that would wait for a converter that
# never opened the FIFO is let go by a writer of the case's own, and a FIFO
# that must not be written has a reader, so that a wrong write does not
# hang either.)
t 0 '' '' 'mkfifo out.asm; timeout 20 cat out.asm > got & tarnvox bass.json bass out.asm; exec 4<>out.asm 4>&-; wait'  "cmp got $bass"

# Another user's rights: a folder that takes no new file, a read-only file, a
# file whose group the user shares, a set-group-id file of the user's, with
# its group or without (where the system drops the bit, as for any write of
# a user outside the group), another user's file in a sticky folder
as_root 1 '' 'Tarnvox: cannot write ro/out.asm\n'  "mkdir ro; tarnvox bass.json bass ro/out.asm; chown 65534 ro/out.asm; chmod 555 ro; $copy ulimit -f 1; $nobody full.json full ro/out.asm"  "cmp ro/out.asm $bass && [ \"\$(ls -A ro)\" = out.asm ]"
as_root 0 '' ''  "mkdir ro; echo old > ro/out.asm; chown 65534 ro/out.asm; chmod 555 ro; $copy $nobody bass.json bass ro/out.asm"  "cmp ro/out.asm $bass && [ \"\$(ls -A ro)\" = out.asm ]"
as_root 1 '' 'Tarnvox: cannot write out.asm\n'  "tarnvox bass.json bass out.asm; chown 65534 out.asm; chmod 444 out.asm; chmod 777 .; $copy $nobody full.json full out.asm"  "cmp out.asm $bass && [ \"\$(stat -c %u:%a out.asm)\" = 65534:444 ] && $no_strays"
as_root 0 '' ''  "echo old > out.asm; chown 0:4242 out.asm; chmod 664 out.asm; chmod 777 .; $copy $nobody_in_4242 bass.json bass out.asm"  "cmp out.asm $bass && [ \"\$(stat -c %u:%g:%a out.asm)\" = 0:4242:664 ] && $no_strays"
as_root 0 '' ''  "echo old > out.asm; chown 65534:4242 out.asm; chmod 2775 out.asm; $note_inode chmod 777 .; $copy $nobody_in_4242 bass.json bass out.asm"  "cmp out.asm $bass && [ \"\$(stat -c %u:%g:%a out.asm)\" = 65534:4242:2775 ] && $new_inode && $no_strays"
as_root 0 '' ''  "echo old > out.asm; chown 65534:4242 out.asm; chmod 2775 out.asm; $note_inode chmod 777 .; $copy $nobody bass.json bass out.asm"  "cmp out.asm $bass && [ \"\$(stat -c %u:%g:%a out.asm)\" = 65534:4242:775 ] && $same_inode && $no_strays"
as_root 0 '' ''  "mkdir -m 1777 shared; echo old > shared/out.asm; chown 65534 shared/out.asm; chmod 666 shared/out.asm; $copy $other_user bass.json bass shared/out.asm"  "cmp shared/out.asm $bass && [ \"\$(stat -c %u:%a shared/out.asm)\" = 65534:666 ] && $no_strays"

# In a sticky folder that everyone may write, a link or FIFO is used only when
# it is the caller's or the folder owner's
as_root 1 '' 'Tarnvox: cannot write shared/out.asm\n'  "mkdir -m 1777 shared; echo secret > secret; ln -s ../secret shared/out.asm; chown -h 65534 shared/out.asm; tarnvox bass.json bass shared/out.asm"  "echo secret | cmp - secret && [ -L shared/out.asm ] && $no_strays"
as_root 0 '' ''  "mkdir -m 1777 shared; echo secret > secret; ln -s ../secret shared/out.asm; chown -h 65534 shared shared/out.asm; tarnvox bass.json bass shared/out.asm"  "cmp secret $bass && [ -L shared/out.asm ] && $no_strays"
as_root 0 '' ''  "mkdir -m 1777 shared; echo old > mine; chmod 666 mine; ln -s ../mine shared/out.asm; chown -h 65534 shared/out.asm; $copy $nobody bass.json bass shared/out.asm"  "cmp mine $bass && $no_strays"
as_root 1 '' 'Tarnvox: cannot write shared/out.asm\n'  "mkdir -m 1777 shared; mkfifo shared/out.asm; chown 65534 shared/out.asm; exec 3<>shared/out.asm; timeout 20 tarnvox bass.json bass shared/out.asm"  '[ -p shared/out.asm ]'

# Mounts: a file bind-mounted over the output is written in place, a
# read-only one is not written, and a file system without a free inode takes
# the table in place, reserving its room first (holes too), also where it
# cannot reserve; a full one fails the new file
in_tmpfs() { echo "mkdir d; unshare -m bash -c 'mount -t tmpfs -o $1 tarnvox-case d && $2; status=\$?; cp -a d saved; exit \$status'"; }
as_root 0 '' ''  "echo old > src.asm; touch out.asm; unshare -m bash -c 'mount --bind src.asm out.asm && tarnvox bass.json bass out.asm'"  "cmp src.asm $bass && [ ! -s out.asm ] && $no_strays"
as_root 1 '' 'Tarnvox: cannot write out.asm\n'  "tarnvox bass.json bass src.asm; touch out.asm; unshare -m bash -c 'mount --bind src.asm out.asm && ulimit -f 1 && tarnvox full.json full out.asm'"  "cmp src.asm $bass && $no_strays"
as_root 1 '' 'Tarnvox: cannot write d/out.asm\n'  "mkdir d; tarnvox bass.json bass d/out.asm; unshare -m bash -c 'mount --bind -o ro d d && tarnvox full.json full d/out.asm'"  "cmp d/out.asm $bass && $no_strays"
as_root 0 '' ''  "$(in_tmpfs size=1m,nr_inodes=2 'tarnvox bass.json bass d/out.asm && tarnvox full.json full d/out.asm')"  "cmp saved/out.asm $full && [ \"\$(ls -A saved)\" = out.asm ]"
as_root 1 '' 'Tarnvox: cannot write d/out.asm\n'  "$(in_tmpfs size=1m,nr_inodes=2 'tarnvox bass.json bass d/out.asm && (ulimit -f 1; tarnvox full.json full d/out.asm)')"  "cmp saved/out.asm $bass && [ \"\$(ls -A saved)\" = out.asm ]"
as_root 1 '' 'Tarnvox: cannot write d/out.asm\n'  "$(in_tmpfs size=16k,nr_inodes=3 "tarnvox bass.json bass d/out.asm && head -c 8192 /dev/zero > d/fill && tarnvox full.json $label_of_12k d/out.asm")"  "cmp saved/out.asm $bass"
as_root 1 '' 'Tarnvox: cannot write d/out.asm\n'  "$(in_tmpfs size=16k,nr_inodes=3 "tarnvox bass.json bass d/out.asm && head -c 8192 /dev/zero > d/fill && $fault=fallocate tarnvox full.json $label_of_12k d/out.asm")"  "cmp saved/out.asm $bass"
as_root 1 '' 'Tarnvox: cannot write d/out.asm\n'  "$(in_tmpfs size=16k,nr_inodes=3 "truncate -s 16k d/out.asm && head -c 16384 /dev/zero > d/fill && tarnvox full.json $label_of_12k d/out.asm")"  'head -c 16384 /dev/zero | cmp - saved/out.asm'
as_root 1 '' 'Tarnvox: cannot write d/out.asm\n'  "$(in_tmpfs size=8k 'tarnvox bass.json bass d/out.asm && head -c 4096 /dev/zero > d/fill && tarnvox full.json full d/out.asm')"  "cmp saved/out.asm $bass && [ -z \"\$(find saved -name '.tarnvox-*')\" ]"

# Access ACLs: a replacement keeps the old file's, and gets none from the
# folder's default ACL where the old file had none; a new output gets what
# creating a file there gives
with_acl 0 '' ''  "echo old > out.asm; setfacl -m u:65534:rw,g::r out.asm; getfacl -c out.asm > acl; stat -c %a out.asm > mode; $note_inode tarnvox bass.json bass out.asm"  "cmp out.asm $bass && getfacl -c out.asm | cmp acl - && stat -c %a out.asm | cmp mode - && $new_inode && $no_strays"
with_acl 0 '' ''  'mkdir d; setfacl -d -m u:65534:rwx d; echo old > d/out.asm; setfacl -b d/out.asm; chmod 640 d/out.asm; tarnvox bass.json bass d/out.asm'  "cmp d/out.asm $bass && [ -z \"\$(getfacl -cs d/out.asm)\" ] && [ \"\$(stat -c %a d/out.asm)\" = 640 ]"
with_acl 0 '' ''  'mkdir d; setfacl -d -m u:65534:rw d; tarnvox bass.json bass d/out.asm; touch d/made'  "cmp d/out.asm $bass && [ \"\$(getfacl -c d/out.asm)\" = \"\$(getfacl -c d/made)\" ]"
