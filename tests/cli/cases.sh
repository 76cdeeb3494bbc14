# Command-line cases for driver.sh: t STATUS STDOUT STDERR COMMAND [CHECK]
# shellcheck shell=bash disable=SC2016
require_tools cases.sh /usr/bin/time=time perl=perl-base flock=util-linux prlimit=util-linux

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
# Its faults are the program's own, not the sanitizer's to report.
fault='env LD_PRELOAD="$TARNVOX_FAULT_SHIM" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:handle_sigill=0" TARNVOX_FAULT'

# Conversions
t 0 @bass.asm       ''  'tarnvox bass.json bass'
t 0 @full.asm       ''  'tarnvox full.json full'
t 0 ''              ''  'tarnvox bass.json bass out.asm'  'cmp out.asm "$EXPECTED/bass.asm"'
t 0 ''              ''  'tarnvox bass.json bass out.asm extra more'  'cmp out.asm "$EXPECTED/bass.asm"'
t 0 ''              ''  'printf "old table, longer than the new one\n%.0s" {1..99} > out.asm; tarnvox bass.json bass out.asm'  'cmp out.asm "$EXPECTED/bass.asm"'
t 1 ''              'Tarnvox: cannot write bass.json: it is the patch being converted\n'  'cp bass.json kept; tarnvox bass.json bass bass.json'  'cmp bass.json kept'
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
t 1 '' 'Tarnvox: unknown1.json has a field this does not know: lfo0_noSuchParameter\nTarnvox: 1 unknown field, so nothing was written.\n'  'tarnvox unknown1.json bass out.asm'  '[ ! -e out.asm ]'
t 1 '' 'Tarnvox: unknown1.json has a field this does not know: lfo0_noSuchParameter\nTarnvox: 1 unknown field, so nothing was written.\n'  'cp full.json out.asm; tarnvox unknown1.json bass out.asm'  'cmp out.asm full.json'
# A message longer than a kilobyte, for a patch path of 1,200 characters
t 1 '' "Tarnvox: $(printf './%.0s' {1..600})unknown1.json has a field this does not know: lfo0_noSuchParameter\\nTarnvox: 1 unknown field, so nothing was written.\\n"  "tarnvox $(printf './%.0s' {1..600})unknown1.json bass"

# Outputs that cannot be opened, after the patch was read whole
t 1 '' 'Tarnvox: cannot write no/such/dir/out.asm\n'  'tarnvox bass.json bass no/such/dir/out.asm'
t 1 '' 'Tarnvox: cannot write .\n'                    'tarnvox bass.json bass .'
t 1 '' 'Tarnvox: unknown1.json has a field this does not know: lfo0_noSuchParameter\nTarnvox: 1 unknown field, so nothing was written.\n'  'tarnvox unknown1.json bass no/such/dir/out.asm'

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
t 1 '' 'Tarnvox: cannot write full.json: it is the patch being converted\n'  'cp full.json kept; trap "" XFSZ; ulimit -f 1; tarnvox full.json full full.json'  "cmp full.json kept && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'          "echo old > out.asm; $fault='pwrite f' tarnvox bass.json bass out.asm"  "echo old | cmp - out.asm && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'          "echo old > out.asm; $fault='pwrite hn' tarnvox bass.json bass out.asm"  "echo old | cmp - out.asm && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'          "$fault='pwrite f' tarnvox bass.json bass out.asm"  "[ ! -e out.asm ] && $no_strays"
t 143 '' ''                                       "echo old > out.asm; $fault='signal TERM' tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"
# (an ignored signal is not caught: the new file is not removed, but replaces the old one)
t 0 ''  ''                                        "trap '' TERM; echo old > out.asm; stat -c %i out.asm > inode; $fault='signal TERM' tarnvox bass.json bass out.asm"  "cmp out.asm \"\$EXPECTED/bass.asm\" && [ \"\$(stat -c %i out.asm)\" != \"\$(cat inode)\" ] && $no_strays"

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
t 1 '' 'Tarnvox: cannot write other.json: it is the patch being converted\n' 'cp full.json kept; ln full.json other.json; ulimit -f 1; tarnvox full.json full other.json'  'cmp full.json kept && [ full.json -ef other.json ]'
t 1 '' 'Tarnvox: cannot write link.json: it is the patch being converted\n'  'cp full.json kept; ln -s full.json link.json; ulimit -f 1; tarnvox full.json full link.json'  "cmp full.json kept && [ -L link.json ] && $no_strays"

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
t 129 '' '' "echo old > out.asm; $fault='signal HUP' tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"
t 130 '' '' "echo old > out.asm; $fault='signal INT' tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"
# qemu-user writes a line of its own for a signal that dumps core.
if [[ -n ${TARNVOX_EMULATED:-} ]]; then skip "under qemu-user, which reports SIGQUIT itself"; else
  t 131 '' '' "ulimit -c 0; echo old > out.asm; $fault='signal QUIT' tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"
fi
t 143 '' '' "$fault='signal TERM' tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "[ ! -e out.asm ] && $no_strays"
t 143 '' '' "echo old > out.asm; ln out.asm other.asm; $fault='signal TERM' tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "cmp out.asm $bass && [ out.asm -ef other.asm ]"

# A new file that cannot be made like the old one, or put in its place: in
# place instead, or nothing where that fails too
t 0 '' '' "echo old > out.asm; chmod 604 out.asm; $note_inode $fault=fchmod tarnvox bass.json bass out.asm"  "cmp out.asm $bass && [ \"\$(stat -c %a out.asm)\" = 604 ] && $same_inode && $no_strays"
t 0 '' '' "echo old > out.asm; $note_inode $fault=renameat tarnvox bass.json bass out.asm"  "cmp out.asm $bass && $same_inode && $no_strays"
# A name already taken, by another user's file or another run's, is left alone
t 0 '' ''  "echo old > out.asm; $fault=taken tarnvox bass.json bass out.asm"  "cmp out.asm $bass && [ \"\$(cat .tarnvox-??????)\" = taken ]"
t 1 '' 'Tarnvox: cannot write out.asm\n'  "$fault='pwrite hf' tarnvox bass.json bass out.asm"  "[ ! -e out.asm ] && $no_strays"
# ...and the set-id and sticky bits kept
t 0 '' '' "echo old > out.asm; chmod 7755 out.asm; tarnvox bass.json bass out.asm"  "cmp out.asm $bass && [ \"\$(stat -c %a out.asm)\" = 7755 ] && $no_strays"

# Written in place: shortened where the old file was longer, and with its
# set-user-id bit, which the system clears on a write by its owner, set again
t 0 '' '' 'printf "old table, longer than the new one\n%.0s" {1..99} > out.asm; ln out.asm other.asm; tarnvox bass.json bass out.asm'  "cmp out.asm $bass && [ out.asm -ef other.asm ]"
as_root 0 '' ''  "echo old > out.asm; ln out.asm other.asm; chown 65534 out.asm; chmod 4755 out.asm; chmod 777 .; $copy $nobody bass.json bass out.asm"  "cmp out.asm $bass && [ \"\$(stat -c %u:%a out.asm)\" = 65534:4755 ]"

# Written in place and failing. Before an old byte changed, the file is as
# it was, its length and times too; after, the old bytes are written back;
# where that fails too, the file is emptied and dated 1970, so that make
# makes it again, and its name removed, but not the name of a file or link
# that took it meanwhile. The in-place writes here: the bytes past the old
# end, then the old bytes, half of them, then the rest, then the writes back.
dated='touch -d @1000000000 out.asm;'
old_kept='echo old | cmp - out.asm && [ out.asm -ef other.asm ] && [ "$(stat -c %Y out.asm)" = 1000000000 ]'
epoch_empty='[ ! -s other.asm ] && [ "$(stat -c %Y other.asm)" = 0 ]'
t 1 '' 'Tarnvox: cannot write out.asm\n'  "echo old > out.asm; ln out.asm other.asm; $dated $fault='pwrite f' tarnvox bass.json bass out.asm"  "$old_kept"
t 1 '' 'Tarnvox: cannot write out.asm\n'  "echo old > out.asm; ln out.asm other.asm; $dated $fault='pwrite on' tarnvox bass.json bass out.asm"  "$old_kept"
t 1 '' 'Tarnvox: cannot write out.asm\n'  "echo old > out.asm; ln out.asm other.asm; $dated $fault='pwrite ohfo' tarnvox bass.json bass out.asm"  "$old_kept"
t 1 '' 'Tarnvox: cannot write out.asm, and its old bytes could not be put back: it was emptied and removed\n'  "echo old > out.asm; ln out.asm other.asm; $fault='pwrite ohf' tarnvox bass.json bass out.asm"  "[ ! -e out.asm ] && $epoch_empty"
t 1 '' 'Tarnvox: cannot write out.asm, and its old bytes could not be put back: it was emptied and dated 1970\n'  "echo old > out.asm; ln out.asm other.asm; echo decoy > decoy; $fault='pwrite ohf,swap decoy out.asm' tarnvox bass.json bass out.asm"  "echo decoy | cmp - out.asm && $epoch_empty"
t 1 '' 'Tarnvox: cannot write out.asm, and its old bytes could not be put back: it was emptied and dated 1970\n'  "echo old > out.asm; ln out.asm other.asm; $fault='pwrite ohf,symlink other.asm out.asm' tarnvox bass.json bass out.asm"  "[ -L out.asm ] && $epoch_empty"
# A shorter table, whose write in place ends by cutting the old file short
t 1 '' 'Tarnvox: cannot write out.asm\n'  "printf 'old %.0s' {1..2000} > out.asm; cp out.asm kept; ln out.asm other.asm; $fault='pwrite hfo' tarnvox bass.json bass out.asm"  'cmp out.asm kept && [ out.asm -ef other.asm ]'
# A file system that cannot reserve room is written all the same
t 0 '' ''  "echo old > out.asm; ln out.asm other.asm; $fault=fallocate tarnvox bass.json bass out.asm"  "cmp out.asm $bass && [ out.asm -ef other.asm ]"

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

# A patch is never overwritten: neither the patch by any of its names nor a
# file that holds JSON, as the third patch of `tarnvox *.json` would be;
# other text is replaced. A file that the caller cannot read is not looked
# into.
t 1 '' 'Tarnvox: cannot write c.json: it holds JSON, so it may be a patch\n'  'mkdir g; cp bass.json g/a.json; cp full.json g/b.json; cp empty.json g/c.json; cd g && tarnvox *.json'  'cmp g/c.json empty.json && [ "$(ls -A g | tr "\n" " ")" = "a.json b.json c.json " ]'
t 1 '' 'Tarnvox: cannot write /dev/stdout: it is the patch being converted\n'  'cp bass.json kept; tarnvox bass.json bass /dev/stdout >> bass.json'  'cmp bass.json kept'
json_forms='for form in "{}" "[1]" " \t\r\n{" "\xEF\xBB\xBF{" "\xEF\xBB\xBF\n  [" "$(printf "%5000s[" "")"; do
  printf "$form" > out.asm; cp out.asm kept
  tarnvox bass.json bass out.asm 2> err && exit 1
  grep -q "holds JSON" err && cmp out.asm kept || { echo "refused: $form"; exit 1; }
done
for form in "" " \n" "; a table\n" "\xEF\xBB\xBF; a table" "x{" "\xEF\xBB{"; do
  printf "$form" > out.asm
  tarnvox bass.json bass out.asm && cmp out.asm "$EXPECTED/bass.asm" || { echo "replaced: $form"; exit 1; }
done'
t 0 '' '' "$json_forms"
as_root 0 '' ''  "echo '{' > out.asm; chown 65534 out.asm; chmod 200 out.asm; chmod 777 .; $copy $nobody bass.json bass out.asm"  "cmp out.asm $bass"

# In place, to the byte: a table exactly as long as the file-size limit is
# written, one a byte longer is not
t 0 '' ''  'n=$(tarnvox bass.json bass | wc -c); echo old > out.asm; ln out.asm other.asm; prlimit --fsize="$n" tarnvox bass.json bass out.asm'  "cmp out.asm $bass"
t 1 '' 'Tarnvox: cannot write out.asm\n'  'n=$(tarnvox bass.json bass | wc -c); echo old > out.asm; ln out.asm other.asm; prlimit --fsize=$((n - 1)) tarnvox bass.json bass out.asm'  'echo old | cmp - out.asm'

# Runs writing one file in place take turns: the second run waits while the
# first is paused in the middle of its write. A lock held by another
# process for longer than a few seconds makes the run give up, the old table
# whole; a file that lost its name while the run waited for the lock is not
# written, but the name is looked up again.
# A case goes on when a run has made a mark (the fault shim's `pause` and
# `waiting`, a lease's holder), never after a pause of a guessed length.
# `made MARK PID` fails when process PID ended without making it, and after
# 30 s, for a run that hangs before it.
made='made() { local i; for ((i = 0; i < 3000; i++)); do [ -e "$1" ] && return; kill -0 "$2" 2> /dev/null || [ -e "$1" ] || { echo "the run ended before it made $1"; exit 1; }; sleep 0.01; done; echo "no $1 after 30 s"; exit 1; };'
t 0 '' ''  "$made echo old > out.asm; ln out.asm other.asm; $fault='pause paused' tarnvox full.json full out.asm & made paused \$!; $fault='waiting waiting' tarnvox bass.json bass out.asm & made waiting \$!; rm paused; wait"  "cmp out.asm $bass"
t 1 '' 'Tarnvox: cannot write out.asm\n'  'echo old > out.asm; ln out.asm other.asm; exec 9>> out.asm; flock 9; SECONDS=0; timeout 8 tarnvox bass.json bass out.asm 9>&-; status=$?; echo $SECONDS > took; exit $status'  'echo old | cmp - out.asm && (($(cat took) < 8))'
t 0 '' ''  "$made echo old > out.asm; ln out.asm other.asm; exec 9>> out.asm; flock 9; $fault='waiting waiting' tarnvox bass.json bass out.asm 9>&- & made waiting \$!; mv out.asm moved.asm; exec 9>&-; wait \$!"  "cmp out.asm $bass && echo old | cmp - moved.asm && [ moved.asm -ef other.asm ]"
t 1 '' 'Tarnvox: cannot write out.asm\n'  "echo old > out.asm; $fault=renameat-folder tarnvox bass.json bass out.asm"  "[ -d out.asm ] && $no_strays"

# A replacement's bytes are on the disk before it takes the output's name
t 0 '' ''  "echo old > out.asm; $fault='calls calls' tarnvox bass.json bass out.asm"  "[ \"\$(cat calls)\" = \"fdatasync
renameat\" ] && cmp out.asm $bass"
# A replacement is private while it is written, whatever the umask
t 0 '' ''  "umask 000; echo old > out.asm; chmod 666 out.asm; $fault='mode modes' tarnvox bass.json bass out.asm"  "[ \"\$(cat modes)\" = 600 ] && [ \"\$(stat -c %a out.asm)\" = 666 ] && cmp out.asm $bass"

# A table larger than a pipe's buffer, through /dev/stdout to a reader that
# starts once the pipe is full, that is once the run waits or gave up.
# until_full: perl waits until the pipe on its standard input holds what
# fcntl's F_GETPIPE_SZ (1032) says it can, by ioctl's FIONREAD: the system
# headers' number where perl has them, else that of most architectures. 30 s
# only ends a case that would hang.
until_full='my $fionread = eval { require "sys/ioctl.ph"; FIONREAD() } // 0x541B;
my $size = fcntl(STDIN, 1032, 0) or die "no pipe size: $!";
for (1 .. 3000) { ioctl(STDIN, $fionread, my $n = pack("i", 0)) or die "no FIONREAD: $!";
  last if unpack("i", $n) >= $size; select(undef, undef, undef, 0.01) }'
label_of_80k=$(printf 'x%.0s' {1..40000})
t 0 '' ''  "tarnvox full.json $label_of_80k > want; tarnvox full.json $label_of_80k /dev/stdout | { perl -e '$until_full'; cat; } > got; exit \${PIPESTATUS[0]}"  'cmp got want'
# and to a FIFO whose reader stops reading: SIGTERM still ends the run. The
# signal comes once the first byte was read, so the run is writing what the
# FIFO cannot hold. The FIFO's other reader, which never reads, lets go
# after 20 s, so that a run that ignored the signal ends all the same.
t 143 '' ''  "mkfifo out.asm; exec 3<>out.asm; sleep 20 <&3 & holder=\$!; exec 3<&-; tarnvox full.json $label_of_80k out.asm & run=\$!; dd bs=1 count=1 status=none of=/dev/null < out.asm; kill -TERM \$run; wait \$run; status=\$?; kill \$holder; exit \$status"  '[ -p out.asm ]'

# Every ending signal of the documented list, sent once, to a replacement of
# an old table and to a new output: the run ends by that signal, the old
# table whole and no new file left; so for a real fault, and for a signal
# that comes just as the new file is made.
ending_signals='HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT IO XCPU VTALRM PROF PWR SYS RTMIN RTMIN+1 RTMAX-1 RTMAX'
each_signal='ulimit -c 0; { for name in $signals; do
  number=$(kill -l "$name") || continue
  echo old > out.asm
  '"$fault"'="signal $number" tarnvox bass.json bass out.asm 2> /dev/null
  status=$?
  echo old | cmp -s - out.asm && [ -z "$(ls -A | grep tarnvox-)" ] && ((status == 128 + number)) || { echo "SIG$name: status $status"; exit 1; }
  rm out.asm
  '"$fault"'="signal $number" tarnvox bass.json bass out.asm 2> /dev/null
  status=$?
  [ ! -e out.asm ] && [ -z "$(ls -A | grep tarnvox-)" ] && ((status == 128 + number)) || { echo "SIG$name, new output: status $status"; exit 1; }
done; } 2> /dev/null'
# qemu-user writes a line of its own for a signal that dumps core, and
# takes the real-time signals for itself.
if [[ -n ${TARNVOX_EMULATED:-} ]]; then
  t 0 '' '' "signals='HUP INT USR1 USR2 PIPE ALRM TERM IO VTALRM PROF'; $each_signal"
else
  t 0 '' '' "signals='$ending_signals'; $each_signal"
  t 139 '' '' "ulimit -c 0; echo old > out.asm; $fault=segv tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"
  t 139 '' '' "ulimit -c 0; echo old > out.asm; $fault=segv-rename tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"
fi
t 143 '' ''  "echo old > out.asm; $fault='created TERM' tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"

# The shared-folder rule on every component of the path: another user's
# link as a folder of the path in a sticky folder that everyone may write
# is not followed; in a folder that is one but not the other, it is
shared_folder='mkdir vault; echo secret > vault/secret.asm; ln -s ../vault box/evil; chown -h 65534 box/evil; tarnvox bass.json bass box/evil/secret.asm'
as_root 1 '' 'Tarnvox: cannot write box/evil/secret.asm\n'  "mkdir -m 1777 box; chmod 700 .; $shared_folder"  "echo secret | cmp - vault/secret.asm && $no_strays"
as_root 0 '' ''  "mkdir -m 0777 box; $shared_folder"  "cmp vault/secret.asm $bass && $no_strays"
as_root 0 '' ''  "mkdir -m 1755 box; $shared_folder"  "cmp vault/secret.asm $bass && $no_strays"
as_root 0 '' ''  "mkdir -m 1777 box; chown 65534 box; $shared_folder"  "cmp vault/secret.asm $bass && $no_strays"

# An output directly in the root folder, of a private root, replaced and
# written in place
in_own_root='mkdir -p r/sub r/proc; cp "$(command -v tarnvox)" r/tv; for lib in $(ldd r/tv | grep -o "/[^ ]*"); do cp --parents "$lib" r; done; cp bass.json r; echo old > r/out.asm;'
from_up='sed "s|from bass.json|from ../bass.json|" "$EXPECTED/bass.asm" | cmp - r/out.asm'
if [[ -n ${TARNVOX_EMULATED:-} ]]; then skip "under qemu-user, whose converter cannot run in a root of its own"; else
  as_root 0 '' ''  "$in_own_root unshare -m bash -c 'mount -t proc proc r/proc && unshare --root=r --wd=/sub /tv ../bass.json bass /out.asm'"  "$from_up && [ \"\$(ls -A r | grep -c tarnvox-)\" = 0 ]"
  as_root 0 '' ''  "$in_own_root ln r/out.asm r/other.asm; unshare -m bash -c 'mount -t proc proc r/proc && unshare --root=r --wd=/sub /tv ../bass.json bass /out.asm'"  "$from_up && [ r/out.asm -ef r/other.asm ]"
fi

# The copied converter as the first other user, with the fault shim copied
# where that user can load it, preloaded past setpriv into the converter.
nobody_with_fault='cp "$TARNVOX_FAULT_SHIM" shim.so; setpriv --reuid=65534 --regid=65534 --clear-groups env LD_PRELOAD="$PWD/shim.so" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" TARNVOX_FAULT'
# A set-id bit that the system drops on fchmod, where the caller is not in
# the file's group (here the folder's, which a new file gets): the new file
# cannot be made like the old one, so the table is written in place
as_root 0 '' ''  "mkdir g; chgrp 4242 g; chmod 2777 g; echo old > g/out.asm; chown 65534:4242 g/out.asm; chmod 2775 g/out.asm; (cd g && $note_inode); $copy $nobody bass.json bass g/out.asm"  "cmp g/out.asm $bass && [ \"\$(stat -c %u:%g:%a g/out.asm)\" = 65534:4242:775 ] && (cd g && $same_inode)"
# Written in place, only the set-id bit that the write cleared is set again:
# the owner's chmod meanwhile stands
as_root 0 '' ''  "echo old > out.asm; ln out.asm other.asm; chown 65534 out.asm; chmod 4755 out.asm; chmod 777 .; $made $copy $nobody_with_fault='pause paused' ./tv bass.json bass out.asm & made paused \$!; chmod 4700 out.asm; rm paused; wait \$!"  "cmp out.asm $bass && [ \"\$(stat -c %a out.asm)\" = 4700 ]"

# Past the file-size limit, a write in place does not begin: the old table
# keeps its time also for another user, who could not set it back
as_root 1 '' 'Tarnvox: cannot write out.asm\n'  "echo old > out.asm; ln out.asm other.asm; chmod 666 out.asm; touch -d @1000000000 out.asm; chmod 777 .; $copy ulimit -f 1; $nobody full.json full out.asm"  'echo old | cmp - out.asm && [ "$(stat -c %Y out.asm)" = 1000000000 ]'
# A write in place that fails where the caller may write the file but not
# its folder: the emptied file keeps its name, dated 1970
as_root 1 '' 'Tarnvox: cannot write ro/out.asm, and its old bytes could not be put back: it was emptied and dated 1970\n'  "mkdir ro; echo old > ro/out.asm; ln ro/out.asm ro/other.asm; chown 65534 ro/out.asm; chmod 555 ro; $copy $nobody_with_fault='pwrite ohf' ./tv bass.json bass ro/out.asm"  '[ ! -s ro/out.asm ] && [ "$(stat -c %Y ro/out.asm)" = 0 ]'

# An append-only folder takes no replacement: an old table there is written
# in place, a new one made under its own name, and no other file is left
can_append_only=false
append_probe=$(mktemp -d)
if [[ $(id -u) == 0 ]] && chattr +a "$append_probe" 2>/dev/null; then
  chattr -a "$append_probe"
  can_append_only=true
fi
rm -rf "$append_probe"
append_only() { if $can_append_only; then t "$@"; else skip "needs root and chattr (Debian: e2fsprogs) on a file system with attributes"; fi; }
append_only 0 '' ''  'mkdir d; echo old > d/out.asm; chattr +a d; tarnvox bass.json bass d/out.asm; status=$?; chattr -a d; exit $status'  "cmp d/out.asm $bass && [ \"\$(ls -A d)\" = out.asm ]"
append_only 0 '' ''  'mkdir d; chattr +a d; tarnvox bass.json bass d/out.asm; status=$?; chattr -a d; exit $status'  "cmp d/out.asm $bass && [ \"\$(ls -A d)\" = out.asm ]"

# A read lease, as file servers take, is waited for until its holder lets
# go, as `cat >` waits (a holder that hears of no open lets go after 10 s)
lease='use Fcntl; sysopen(my $f, "out.asm", O_RDONLY) or die; my $broken = 0;
$SIG{IO} = sub { $broken = 1 }; fcntl($f, 1024, F_RDLCK) or die "no lease: $!";
open(my $m, ">", "paused"); close $m;
for (1 .. 200) { last if $broken; select(undef, undef, undef, 0.05) } select(undef, undef, undef, 0.3); fcntl($f, 1024, F_UNLCK)'
t 0 '' ''  "$made echo old > out.asm; perl -e '$lease' & made paused \$!; tarnvox bass.json bass out.asm; status=\$?; wait; exit \$status"  "cmp out.asm $bass"

# A full copy-on-write file system, which reserves no room for overwriting
# bytes that exist: a table as long as the old one fails as it overwrites
# them, and the old table and its other link are kept. A small btrfs image,
# mounted in a mount namespace of the case's own.
can_btrfs=false
if $can_be_root && command -v mkfs.btrfs >/dev/null && [[ -e /dev/loop-control ]]; then can_btrfs=true; fi
on_btrfs() { if $can_btrfs; then t "$@"; else skip "needs root, a loop device and mkfs.btrfs (Debian: btrfs-progs)"; fi; }
on_btrfs 1 '' 'Tarnvox: cannot write m/out.asm\n'  "truncate -s 20m image; mkfs.btrfs -q -M image > /dev/null 2>&1; mkdir m; unshare -m bash -c 'label=\$(printf \"x%.0s\" {1..20000}); mount -o loop image m || exit 2; tarnvox full.json y\$label m/out.asm && ln m/out.asm m/other.asm && cp m/out.asm kept && { head -c 32m /dev/zero > m/fill; sync; head -c 1m /dev/zero > m/more; sync; } 2> /dev/null; tarnvox full.json z\$label m/out.asm; status=\$?; cmp m/out.asm kept && [ m/out.asm -ef m/other.asm ] && echo kept > verdict; exit \$status'; status=\$?; rm image; exit \$status"  '[ "$(cat verdict)" = kept ]'
